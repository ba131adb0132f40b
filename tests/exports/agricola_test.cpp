// "TS GAMMA": fixed-position TESTA and CORPO records.
#include <gtest/gtest.h>

#include "app/config.h"
#include "base/text.h"
#include "export_test_support.h"

using namespace creavelt;
using namespace creavelt::exports_test;

namespace {

std::string testa(const std::string& number, const std::string& yymmdd, const std::string& totalCents,
                  const std::string& taxableCents) {
  // Fields go into an 800-character line; the 12-digit total written at 765 ends at 776, the
  // position the truncated-record error below cites.
  return FixedLine(800).put(1, "TESTA").put(12, number).put(189, yymmdd).put(765, totalCents).put(778, taxableCents).text;
}

std::string corpo(const std::string& type, const std::string& taxableCents, const std::string& rate) {
  // The 13-digit taxable at 152 and the two-character rate at 208 fill the 210-character CORPO
  // record to its end.
  return FixedLine(210).put(1, "CORPO").put(12, type).put(152, taxableCents).put(208, rate).text;
}

QByteArray lines(const std::vector<std::string>& records) {
  std::string bytes;
  // Every record, the last included, ends with a single LF.
  for (const std::string& r : records) bytes += r + "\n";
  return QByteArray::fromStdString(bytes);
}

class Agricola : public ::testing::Test {
 protected:
  Office office;
  void SetUp() override {
    // Rate codes 22, 10 and 04 are linked to the accounts 400001, 400010 and 400004 that the
    // BBBBBB lines below list.
    office.raccordo("22", "22", "400001");
    office.raccordo("10", "10", "400010");
    office.raccordo("04", "04", "400004");
  }
  void source(const std::vector<std::string>& records) {
    // The source file is written in the office and its path stored as StringaSQL, which the TS
    // GAMMA run reads.
    office.config().set(u"StringaSQL", office.writeSource(QStringLiteral("gamma.txt"), lines(records)));
  }
};

}  // namespace

TEST_F(Agricola, DocumentsFromTestaAndCorpoRecords) {
  FixedLine first(0);
  // Number 00000012 dated 150305 becomes document 12 of 05/03/2015; the header total 122,12 and
  // taxable 100,05 come from these cents.
  first.text = testa("00000012", "150305", "000000012212", "000000010005");
  first.put(25, "Azienda Agricola Verdi").put(57, "Strada Provinciale 12").put(89, "46100").put(94, "Mantova");
  first.put(119, "MN").put(121, "01234567890").put(132, "01234567890");
  FixedLine second(0);
  second.text = testa("00000013", "150310", "000000001040", "000000001000");
  second.put(25, "Neri Luca").put(132, "NRELCU70B02H501Y");
  source({
      first.text,
      corpo("00", "0000000006000", "22"),
      corpo("01", "0000000099900", "22"),  // not "00": ignored
      corpo("00", "0000000004000", "22"),  // the tax of 22 is computed on 100,00
      corpo("00", "0000000000005", "10"),  // 0,005 rounds away from zero to 0,01
      testa("01000099", "150308", "000000000100", "000000000100"),  // not "00": ignored
      corpo("01", "0000000000100", "22"),
      second.text,
      corpo("00", "0000000001000", "04"),
  });
  const DispatchOutcome outcome = office.run(QStringLiteral("TS GAMMA"));
  ASSERT_TRUE(outcome.succeeded) << office.sink.errors.join(u'\n').toStdString();
  // The period runs from the earliest to the latest kept document date, 05/03/2015 to 10/03/2015.
  EXPECT_EQ(office.sink.periodFrom, QStringLiteral("05/03/2015"));
  EXPECT_EQ(office.sink.periodTo, QStringLiteral("10/03/2015"));
  EXPECT_TRUE(office.sink.statuses.contains(QStringLiteral("Data 05/03/2015 n. 12")));

  // Document 12's tax column shows 22,07, which equals the header's 122,12 minus 100,05 rather
  // than the line taxes 22,00 + 0,01; document 13 likewise shows 10,40 − 10,00 = 0,40. Only CORPO
  // "00" lines count: 60,00 + 40,00 at 22 and 0,05 at 10.
  const std::vector<std::string> expected = {
      "******15/01/2026" + sp(63) + sp(9) + sp(28) + sp(6) + sp(6) + "N 1N" + "00" + "1" + sp(122) +
          "000000000000000000" + "000000" + "00",
      "    12" "05/03/2015" + sp(7) + "   " + "2210000000" + "        22,00" + "         0,01" + times(kZero, 3) +
          "       100,00" + "         0,05" + times(kZero, 3) + "       100,05" + "        22,07" + sp(26) +
          times(kZero, 5) + "       122,12" + kZero + sp(7) + "A" + sp(3) + sp(12) + "N" + sp(7) + kZero + sp(91),
      "AAAAAA" "Azienda Agricola Verdi        " "01234567890" "01234567890     " "Strada Provinciale 12         "
      "Mantova                  " "46100" "MN" "N" + sp(23),
      "BBBBBB" "400001   400010   " + sp(72) + "2210" + sp(16) + "       100,00" + "         0,05" + sp(104) + sp(13) +
          sp(20),
      "    13" "10/03/2015" + sp(7) + "   " + "0400000000" + "         0,40" + times(kZero, 4) + "        10,00" +
          times(kZero, 4) + "        10,00" + "         0,40" + sp(26) + times(kZero, 5) + "        10,40" + kZero +
          sp(7) + "A" + sp(3) + sp(12) + "N" + sp(7) + kZero + sp(91),
      "AAAAAA" "Neri Luca                     " + sp(11) + "NRELCU70B02H501Y" + sp(30) + sp(25) + "00000" + sp(2) +
          "S" + sp(23),
      "BBBBBB" "400004   " + sp(81) + "04" + sp(18) + "        10,00" + sp(117) + sp(13) + sp(20),
  };
  EXPECT_EQ(office.ftDat(), expected);
  // One row per rate code, sorted by code, with the ignored "01" records absent: 0,05 at 10% gives
  // 0.01 after rounding.
  EXPECT_EQ(office.summary(),
            (std::vector<Office::SummaryRow>{{"04", "10", "0.4"}, {"10", "0.05", "0.01"}, {"22", "100", "22"}}));
}

TEST_F(Agricola, ErrorsNameTheLineAndTheField) {
  struct Case {
    std::vector<std::string> records;
    const char* message;
  };
  // Each case breaks one field: a record cut at 700 characters, a letter in the taxable cents, and
  // 150231, a day that February lacks.
  const std::vector<Case> cases = {
      {{testa("00000012", "150305", "000000012212", "000000010005").substr(0, 700)},
       "File gamma.txt, riga 1, campo totale documento: il record è lungo 700 caratteri e non arriva alla posizione 776."},
      {{testa("00000012", "150305", "000000012212", "000000010005"), corpo("00", "00000000A6000", "22")},
       "File gamma.txt, riga 2, campo imponibile: \"00000000A6000\" non è un numero intero valido."},
      {{testa("00000012", "150231", "000000012212", "000000010005")},
       "File gamma.txt, riga 1, campo data documento: \"31/02/2015\" non è una data valida."},
  };
  for (const Case& c : cases) {
    // A fresh Office per case keeps one case's files and errors out of the next.
    Office fresh;
    fresh.raccordo("22", "22");
    fresh.config().set(u"StringaSQL", fresh.writeSource(QStringLiteral("gamma.txt"), lines(c.records)));
    EXPECT_FALSE(fresh.run(QStringLiteral("TS GAMMA")).succeeded);
    EXPECT_EQ(fresh.sink.errors, QStringList{QString::fromUtf8(c.message)});
    // A failed run leaves no output files behind.
    EXPECT_TRUE(fresh.outputFiles().isEmpty()) << c.message;
  }
}
