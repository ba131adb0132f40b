// "WINCAR": one fixed-position record per document, "FI" invoices and "NC" credit notes.
#include <gtest/gtest.h>

#include "app/config.h"
#include "export_test_support.h"

using namespace creavelt;
using namespace creavelt::exports_test;

namespace {

// One VAT group slot of a source record as three strings already padded to their field widths:
// code, taxable amount and tax. A default Group holds three empty strings.
struct Group {
  std::string code, taxable, tax;
};

// Builds a 390-character source line. Positions look 1-based: the 16-character tax code written at
// 375 ends exactly at 390.
FixedLine record(const std::string& type, const std::string& number, const std::string& date,
                 const std::string& liability, const std::vector<Group>& groups, const std::string& total) {
  FixedLine r(390);
  r.put(1, type).put(3, number).put(15, date).put(25, liability).put(365, total);
  // Group slot k puts its code at 210+10k, its taxable at 255+10k and its tax at 305+10k. For k=1
  // that is 220, 265 and 315, so the 10-character taxable ends at 274, the position the
  // short-record error in the last test names.
  for (std::size_t k = 1; k <= 5; ++k) {
    // unused slots: the fourth written as zero, the fifth left blank
    const Group g = k <= groups.size() ? groups[k - 1] : k == 4 ? Group{"  ", "      0.00", "      0.00"} : Group{};
    r.put(210 + 10 * k, g.code).put(255 + 10 * k, g.taxable).put(305 + 10 * k, g.tax);
  }
  return r;
}

// Takes the record by value and returns it with a public body's name, address, city, postcode and
// province. The same 11-digit number goes both at 139 and at 375, which is why customer5 below
// prints that number twice.
FixedLine comune(FixedLine r) {
  return r.put(32, "Comune di Mantova").put(72, "Via Roma 39").put(102, "Mantova").put(132, "46100").put(137, "MN")
      .put(139, "00189800204").put(375, "00189800204");
}

// Every record, the last included, ends in CRLF.
QByteArray lines(const std::vector<std::string>& records) {
  std::string bytes;
  for (const std::string& r : records) bytes += r + "\r\n";
  return QByteArray::fromStdString(bytes);
}

// The first line the export writes to FT.DAT, shared by the WINCAR tests. It ends differently from
// the Windent header, so the two are not interchangeable.
const std::string kShortHeader = "******15/01/2026" + sp(63) + sp(9) + sp(28) + "     0" + "     0" + "N 1N" + "00" +
                                 "1" + sp(122) + "000000000000000000" + "054000";

}  // namespace

// The file lists NC 5, FI 5, a line that is not a record and FI 4. The output orders them FI 4, FI
// 5, NC 5, and the "XX intestazione" line produces nothing. Dates arrive as both yyyy-mm-dd and
// dd-mm-yyyy and always come out as dd/mm/yyyy.
TEST(Wincar, SortsByIdentifierWithInvoicesBeforeCreditNotes) {
  Office office;
  // The third argument shows up as the account column of the BBBBBB lines, e.g. 400001 for group
  // 22.
  office.raccordo("22", "22", "400001");
  office.raccordo("04", "04", "400004");
  // The total checks out: 100.00 + 22.00 - 5.00 - 0.20 = 116.80. The output line sums the taxable
  // to 95,00 and the tax to 21,80.
  FixedLine rossi = record("FI", "0000000004", "2015-03-04", "      0",
                           {{"22", "    100.00", "     22.00"}, {"04", "     5.00-", "     0.20-"}}, "    116.80");
  // No value is written at 139 for this customer, so the output has 11 blanks before the tax code.
  // Its customer line carries "S" where the 11-digit numbers get "N".
  rossi.put(32, "Rossi Mario").put(72, "Via Roma 1").put(102, "Milano").put(132, "20100").put(137, "MI");
  rossi.put(375, "RSSMRA80A01F205X");
  const QByteArray source = lines({
      comune(record("NC", "0000000005", "06-03-2015", "    905", {{"22", "    100.00", "     22.00"}}, "    122.00")).text,
      comune(record("FI", "0000000005", "05-03-2015", "    905",
                    {{"22", "    500.00", "    110.00"}, {"10", "      0.00", "      0.00"}}, "    610.00"))
          .text,
      "XX intestazione",
      rossi.text,
  });
  // StringaSQL holds the path of the source file the run reads.
  office.config().set(u"StringaSQL", office.writeSource(QStringLiteral("wincar.txt"), source));

  const DispatchOutcome outcome = office.run(QStringLiteral("WINCAR"));
  // On failure the collected error messages are printed, so the cause is visible.
  ASSERT_TRUE(outcome.succeeded) << office.sink.errors.join(u'\n').toStdString();
  EXPECT_TRUE(office.sink.statuses.contains(QStringLiteral("Ordinamento documenti...")));
  // The period runs from the earliest date among the documents to the latest, whatever order the
  // file lists them in.
  EXPECT_EQ(office.sink.periodFrom, QStringLiteral("04/03/2015"));
  EXPECT_EQ(office.sink.periodTo, QStringLiteral("06/03/2015"));

  // Both number-5 documents share this customer line, so it appears twice in the expected output.
  const std::string customer5 = "AAAAAA" "Comune di Mantova             " "00189800204" "00189800204     "
                                "Via Roma 39                   " "Mantova                  " "46100" "MN" "N" +
                                sp(23);
  // After the header, each document yields three lines: the document line, an AAAAAA customer line
  // and a BBBBBB account line. Group codes are packed two characters each into a 10-character
  // field padded with zeros, e.g. "2204000000". FI 5's group "10", with zero amounts, appears
  // neither there nor in the summary.
  const std::vector<std::string> expected = {
      kShortHeader,
      // a trailing "-" makes the amount negative; amounts are written as read
      "     4" "04/03/2015" + sp(7) + "   " + "2204000000" + "        22,00" + "        -0,20" + times(kZero, 3) +
          "       100,00" + "        -5,00" + times(kZero, 3) + "        95,00" + "        21,80" + sp(26) +
          times(kZero, 5) + "       116,80" + kZero + sp(7) + "A" + sp(3) + sp(12) + "N" + sp(7) + kZero + sp(91),
      "AAAAAA" "Rossi Mario                   " + sp(11) + "RSSMRA80A01F205X" + "Via Roma 1                    " +
          "Milano                   " + "20100" + "MI" + "S" + sp(23),
      "BBBBBB" "400001   400004   " + sp(72) + "2204" + sp(16) + "       100,00" + "        -5,00" + sp(104) + sp(13) +
          sp(20),
      // liability 905: split payment, "J" for the invoice...
      "     5" "05/03/2015" + sp(7) + "   " + "2200000000" + "       110,00" + times(kZero, 4) + "       500,00" +
          times(kZero, 4) + "       500,00" + "       110,00" + sp(26) + times(kZero, 5) + "       610,00" + kZero +
          sp(7) + "A" + sp(3) + sp(12) + "J" + sp(7) + kZero + sp(91),
      customer5,
      "BBBBBB" "400001   " + sp(81) + "22" + sp(18) + "       500,00" + sp(117) + sp(13) + sp(20),
      // ...and "K" for the credit note that follows it
      "     5" "06/03/2015" + sp(7) + "C  " + "2200000000" + "        22,00" + times(kZero, 4) + "       100,00" +
          times(kZero, 4) + "       100,00" + "        22,00" + sp(26) + times(kZero, 5) + "       122,00" + kZero +
          sp(7) + "A" + sp(3) + sp(12) + "K" + sp(7) + kZero + sp(91),
      customer5,
      "BBBBBB" "400001   " + sp(81) + "22" + sp(18) + "       100,00" + sp(117) + sp(13) + sp(20),
  };
  // The whole file is compared line by line, header included.
  EXPECT_EQ(office.ftDat(), expected);
  // Totals per group code, sorted by code, with credit notes subtracted. For group 22 the taxable
  // is 100 + 500 - 100 = 500 and the tax is 22 + 110 - 22 = 110.
  EXPECT_EQ(office.summary(), (std::vector<Office::SummaryRow>{{"04", "-5", "-0.2"}, {"22", "500", "110"}}));
  // Only the two results remain after the run.
  EXPECT_EQ(office.outputFiles(), (QStringList{"FT.DAT", "FT.PDF"})) << "no sort file is left behind";
}

// Four invoices share number and type. The March dates compare from "03-2015" against Verdi's
// "04-2015", so Verdi goes last although it is first in the file. Bianchi precedes rossi, and
// rossi and ROSSI keep their file order.
TEST(Wincar, RecordsWithTheSameIdentifierAreOrderedByTheWholeRestOfTheLine) {
  Office office;
  office.raccordo("22", "22", "400001");
  const Group g{"22", "    100.00", "     22.00"};
  // The name goes at 32. The customer line shows it as the 30 characters after the six-character
  // tag.
  auto named = [&](const std::string& date, const std::string& name) {
    return record("FI", "0000000007", date, "      0", {g}, "    122.00").put(32, name).text;
  };
  // The same number and type: the date decides from its fourth character on, then the name,
  // letter case ignored; records equal but for letter case keep the order of the file.
  office.config().set(u"StringaSQL", office.writeSource(QStringLiteral("wincar.txt"),
                                                        lines({named("05-04-2015", "Verdi"), named("05-03-2015", "rossi"),
                                                               named("05-03-2015", "ROSSI"), named("05-03-2015", "Bianchi")})));
  const DispatchOutcome outcome = office.run(QStringLiteral("WINCAR"));
  ASSERT_TRUE(outcome.succeeded) << office.sink.errors.join(u'\n').toStdString();
  std::vector<std::string> customers;
  for (const std::string& r : office.ftDat()) {
    // rfind with start 0 acts as a starts-with test. substr(6, 30) cuts the name field out of the
    // AAAAAA line.
    if (r.rfind("AAAAAA", 0) == 0) customers.push_back(r.substr(6, 30));
  }
  EXPECT_EQ(customers, (std::vector<std::string>{"Bianchi" + sp(23), "rossi" + sp(25), "ROSSI" + sp(25), "Verdi" + sp(25)}));
}

// Each case gets a fresh Office, must fail with exactly one message and must leave no output
// files. In the first case the record with number 1 would sort first, yet the message still says
// riga 2.
TEST(Wincar, ErrorsNameTheLineOfTheFileNotOfTheSortedOrder) {
  struct Case {
    std::vector<std::string> records;
    const char* message;
  };
  const Group g{"22", "    100.00", "     22.00"};
  // In case two, 380 characters leave the tax code at 375 incomplete. In case three, number 3
  // sorts first, so the 100-character record number 9 and the bad liability of number 5 are never
  // reported. In case four, the letter O stands where zeros belong.
  const std::vector<Case> cases = {
      {{record("FI", "0000000009", "05-03-2015", "      0", {g}, "    122.00").text,
        record("FI", "0000000001", "05-03-2015", "  A905 ", {g}, "    122.00").text},
       "File wincar.txt, riga 2, campo esigibilità: \"  A905 \" non è un numero intero valido."},
      {{record("FI", "0000000001", "05-03-2015", "      0", {g}, "    122.00").text.substr(0, 380)},
       "File wincar.txt, riga 1, campo codice fiscale: il record è lungo 380 caratteri e non arriva alla posizione 390."},
      // Of two short records the first in the order stops the run; a record after it is never read.
      {{record("FI", "0000000009", "05-03-2015", "      0", {g}, "    122.00").text.substr(0, 100),
        record("FI", "0000000003", "05-03-2015", "      0", {g}, "    122.00").text.substr(0, 200),
        record("FI", "0000000005", "05-03-2015", "  A905 ", {g}, "    122.00").text},
       "File wincar.txt, riga 2, campo imponibile 1: il record è lungo 200 caratteri e non arriva alla posizione 274."},
      {{record("NC", "0000000001", "05-03-2015", "      0", {{"22", "   1OO.00 ", "     22.00"}}, "    122.00").text},
       "File wincar.txt, riga 1, campo imponibile 1: \"   1OO.00 \" non è un numero valido."},
  };
  for (const Case& c : cases) {
    Office office;
    // The mapping here has no account argument.
    office.raccordo("22", "22");
    office.config().set(u"StringaSQL", office.writeSource(QStringLiteral("wincar.txt"), lines(c.records)));
    EXPECT_FALSE(office.run(QStringLiteral("WINCAR")).succeeded);
    EXPECT_EQ(office.sink.errors, QStringList{QString::fromUtf8(c.message)});
    // A failed run writes neither FT.DAT nor FT.PDF.
    EXPECT_TRUE(office.outputFiles().isEmpty()) << c.message;
  }
}
