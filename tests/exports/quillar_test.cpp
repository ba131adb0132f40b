// "WREV OM": dati.txt, document lines "TD" and their VAT lines "DD".
#include <gtest/gtest.h>

#include <map>

#include "app/config.h"
#include "app/sql.h"
#include "base/text.h"
#include "export_test_support.h"

using namespace creavelt;
using namespace creavelt::exports_test;

namespace {

// A line of `count` fields separated by ";", the given ones filled.
std::string fields(const char* type, int count, const std::map<int, QString>& values) {
  // Makes one empty field per position, puts the type in field 1 and places the given values at
  // their 1-based numbers, which must lie within count; toCp1252 turns the joined text into bytes.
  // A td line has 24 fields, so 23 separators.
  QStringList f;
  for (int i = 1; i <= count; ++i) f << QString();
  f[0] = QString::fromLatin1(type);
  for (const auto& [n, v] : values) f[n - 1] = v;
  return toCp1252(f.join(u';'));
}
std::string td(const std::map<int, QString>& v) { return fields("TD", 24, v); }
std::string dd(const std::map<int, QString>& v) { return fields("DD", 8, v); }

// Every line, the last one included, ends in CR LF.
QByteArray crlf(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& l : lines) bytes += l + "\r\n";
  return QByteArray::fromStdString(bytes);
}

// With no withholding account or code set, the places that hold 250100 and 30 in the DANEA header
// hold blanks and 00 here.
const std::string kPlainHeader = "******15/01/2026" + sp(63) + sp(9) + sp(28) + "     0" + "     0" + "N 1N" + "00" +
                                 "1" + sp(122) + "000000000000000000" + "000000" + "00";

class Quillar : public ::testing::Test {
 protected:
  Office office;
  void SetUp() override {
    // Source rates map to keys and accounts: 22 to 22 and 400001, 41 to N4 and 400002, 01 to 01
    // and 400003, 10 to 10 and 400010. The accounting records list the accounts in the order of
    // the document's keys.
    office.raccordo("22", "22", "400001");
    office.raccordo("41", "N4", "400002");
    office.raccordo("01", "01", "400003");
    office.raccordo("10", "10", "400010");
    // With Pagato on, each accounting record ends in INC and the document date.
    office.config().setFlag(u"Pagato", true);
    office.config().set(u"CausaleIncasso", QStringLiteral("INC"));
  }
  QString write(const std::vector<std::string>& lines) {
    // dati.txt goes in the output folder, where WREV OM reads it.
    return office.writeSource(QStringLiteral("dati.txt"), crlf(lines), true);
  }
  std::vector<std::string> sample() {
    // Thirteen lines, which is the gauge maximum checked below; the first line and the XX line are
    // of neither type and are passed over.
    return {
        "INTESTAZIONE;export",
        td({{2, "1"}, {3, "05/03/2015"}, {6, "100.00"}, {7, "22.00"}, {8, "0.00"}, {11, "122.00"}, {13, "Rossi"},
            {14, "Mario"}, {19, "Via Roma 1"}, {20, "Città di Castello"}, {21, "06012"}, {22, "PG"},
            {23, "RSSMRA80A01F205X"}}),
        dd({{2, "1"}, {3, "Merce"}, {7, "100.00"}, {8, "22"}}),
        // A document line followed directly by another one is replaced by it.
        td({{2, "2"}, {3, "06/03/2015"}, {6, "1.00"}, {7, "0"}, {8, "0"}, {11, "1.00"}, {13, "Scartato"}}),
        td({{2, "3"}, {3, "07/03/2015"}, {6, "50.00"}, {7, "2.22"}, {8, "10.25"}, {11, "62.47"}, {13, "Bianchi Srl"},
            {19, "Via Verdi 2"}, {20, "Roma"}, {21, "100"}, {22, "RM"}, {23, "01234567890"}, {24, "01234567890"}}),
        dd({{2, "1"}, {3, "Servizio"}, {7, "50.00"}, {8, "41"}}),            // above 40: no tax
        dd({{2, "2"}, {3, "Commissione vendita"}, {7, "10.00"}, {8, "22"}}),  // "Comm": key 01
        dd({{2, "3"}, {3, "Spese"}, {7, "0.25"}, {8, "10"}}),                // 2,5 cents: to the even 2
        dd({{2, "0"}, {3, "Nota"}, {7, "5.00"}, {8, "22"}}),                 // progressive 0: ignored
        dd({{2, "4"}, {3, "Vuota"}, {7, "5.00"}, {8, ""}}),                  // no rate: ignored
        "XX;riga di servizio",
        td({{2, "4"}, {3, "08/03/2015"}, {6, "10.00"}, {7, "2.20"}, {8, "0"}, {11, "12.20"}, {13, "Verdi"},
            {14, "Anna"}}),
        dd({{2, "1"}, {3, "Merce"}, {7, "10.00"}, {8, "22"}}),
    };
  }
};

}  // namespace

TEST_F(Quillar, WritesEveryDocumentWithItsVatLinesAndCounterEntries) {
  write(sample());
  const DispatchOutcome outcome = office.run(QStringLiteral("WREV OM"));
  ASSERT_TRUE(outcome.succeeded) << office.sink.errors.join(u'\n').toStdString();
  EXPECT_EQ(outcome.finalStatus, QStringLiteral("Procedura Terminata."));
  EXPECT_EQ(office.sink.periodFrom, QStringLiteral("05/03/2015"));
  EXPECT_EQ(office.sink.periodTo, QStringLiteral("08/03/2015"));
  EXPECT_EQ(office.sink.gaugeMax, 13);
  // The statuses report each document's date.
  EXPECT_TRUE(office.sink.statuses.contains(QStringLiteral("Data 07/03/2015")));

  // Document 3: rate 41 gives key N4 with 50,00 and no tax; Commissione at 22 gives key 01 with
  // 10,00 and 2,20; rate 10 on 0,25 is 0,025, which becomes 0,02. That makes taxable 60,25, tax
  // 2,22 and total 62,47. Fields 13 and 14 are joined by a space and kept as written, a postcode
  // of 100 is padded to 00100, and a customer with no postcode gets 00000.
  const std::vector<std::string> expected = {
      kPlainHeader,
      // document 1
      "     1" "05/03/2015" + sp(7) + "   " + "2200000000" + "        22,00" + times(kZero, 4) + "       100,00" +
          times(kZero, 4) + "       100,00" + "        22,00" + sp(26) + times(kZero, 5) + "       122,00" + kZero +
          sp(7) + "A" + sp(3) + sp(12) + "N" + sp(7) + kZero + sp(91),
      "AAAAAA" "Rossi Mario                   " + sp(11) + "RSSMRA80A01F205X" + "Via Roma 1                    " +
          "Citt\xE0 di Castello        " + "06012" + "PG" + "S" + sp(23),
      "BBBBBB" "400001   " + sp(81) + "22" + sp(18) + "       100,00" + sp(117) + "INC" + "05/03/2015" + sp(20),
      // document 3: keys 41, Comm -> 01, 10
      "     3" "07/03/2015" + sp(7) + "   " + "N401100000" + kZero + "         2,20" + "         0,02" + kZero +
          kZero + "        50,00" + "        10,00" + "         0,25" + kZero + kZero + "        60,25" +
          "         2,22" + sp(26) + times(kZero, 5) + "        62,47" + kZero + sp(7) + "A" + sp(3) + sp(12) + "N" +
          sp(7) + kZero + sp(91),
      "AAAAAA" "Bianchi Srl                   " "01234567890" "01234567890     " "Via Verdi 2                   "
      "Roma                     " "00100" "RM" "N" + sp(23),
      "BBBBBB" "400002   400003   400010   " + sp(63) + "N40110" + sp(14) + "        50,00" + "        10,00" +
          "         0,25" + sp(91) + "INC" + "07/03/2015" + sp(20),
      // document 4, after a line of another type
      "     4" "08/03/2015" + sp(7) + "   " + "2200000000" + "         2,20" + times(kZero, 4) + "        10,00" +
          times(kZero, 4) + "        10,00" + "         2,20" + sp(26) + times(kZero, 5) + "        12,20" + kZero +
          sp(7) + "A" + sp(3) + sp(12) + "N" + sp(7) + kZero + sp(91),
      "AAAAAA" "Verdi Anna                    " + sp(11) + sp(16) + sp(30) + sp(25) + "00000" + sp(2) + "N" + sp(23),
      "BBBBBB" "400001   " + sp(81) + "22" + sp(18) + "        10,00" + sp(117) + "INC" + "08/03/2015" + sp(20),
  };
  EXPECT_EQ(office.ftDat(), expected);
  // 01, 10 and N4 come from document 3 alone. 22 adds documents 1 and 4: 100 + 10 = 110 and 22 +
  // 2.2 = 24.2. Document 2 leaves nothing.
  EXPECT_EQ(office.summary(), (std::vector<Office::SummaryRow>{
                                  {"01", "10", "2.2"}, {"10", "0.25", "0.02"}, {"22", "110", "24.2"}, {"N4", "50", "0"}}));
  // FT.PDF is written next to FT.DAT.
  EXPECT_EQ(office.outputFiles(), (QStringList{"FT.DAT", "FT.PDF", "dati.txt"}));
}

TEST_F(Quillar, AKeyWithoutMappingStopsTheRunWithoutOutput) {
  // Without a mapping for 41, document 3 cannot be given its keys.
  execSql(office.brevanta->db(), QStringLiteral("DELETE FROM Raccordo WHERE IVA = '41'"));
  write(sample());
  const DispatchOutcome outcome = office.run(QStringLiteral("WREV OM"));
  EXPECT_FALSE(outcome.succeeded);
  ASSERT_EQ(office.sink.errors.size(), 1);
  // riga 5 is the TD line of document 3, counting the INTESTAZIONE line as 1.
  EXPECT_TRUE(office.sink.errors[0].contains(QStringLiteral("Codice \"41\": n. 3 del 07/03/2015 (dati.txt, riga 5)")))
      << office.sink.errors[0].toStdString();
  // The run stops without writing FT.DAT or FT.PDF.
  EXPECT_EQ(office.outputFiles(), QStringList{"dati.txt"});
}

TEST_F(Quillar, ErrorsNameTheFileTheLineAndTheField) {
  struct Case {
    std::vector<std::string> lines;
    const char* message;
  };
  // The cases are a letter O inside an amount, month 13, and a TD line of 6 fields where 24 are
  // needed; each message names the 1-based line.
  const std::vector<Case> cases = {
      {{td({{2, "1"}, {3, "05/03/2015"}, {6, "1"}, {7, "0"}, {8, "0"}, {11, "1"}}),
        dd({{2, "1"}, {7, "1O.00"}, {8, "22"}})},
       "File dati.txt, riga 2, campo 7: \"1O.00\" non è un numero valido."},
      {{td({{2, "1"}, {3, "05/13/2015"}, {6, "1"}, {7, "0"}, {8, "0"}, {11, "1"}})},
       "File dati.txt, riga 1, campo 3: \"05/13/2015\" non è una data valida."},
      {{"TD;1;05/03/2015;;;1.00"}, "File dati.txt, riga 1: la riga ha 6 campi, ne servono 24."},
  };
  for (const Case& c : cases) {
    // A fresh Office for each case keeps errors and outputs apart; only rate 22 needs a mapping.
    Office fresh;
    fresh.raccordo("22", "22", "400001");
    fresh.writeSource(QStringLiteral("dati.txt"), crlf(c.lines), true);
    EXPECT_FALSE(fresh.run(QStringLiteral("WREV OM")).succeeded);
    EXPECT_EQ(fresh.sink.errors, QStringList{QString::fromUtf8(c.message)});
    EXPECT_EQ(fresh.outputFiles(), QStringList{"dati.txt"}) << c.message;
  }
}

TEST_F(Quillar, AMissingSourceFileIsNamed) {
  // No dati.txt is written, so the run has no source.
  const DispatchOutcome outcome = office.run(QStringLiteral("WREV OM"));
  EXPECT_FALSE(outcome.succeeded);
  ASSERT_EQ(office.sink.errors.size(), 1);
  // The message gives the full path in the output folder, not just the file name.
  EXPECT_EQ(office.sink.errors[0],
            QStringLiteral("Impossibile aprire il file %1: il file non esiste.").arg(QDir(office.out).filePath("dati.txt")));
  EXPECT_TRUE(office.outputFiles().isEmpty());
}
