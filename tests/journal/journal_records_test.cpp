// Records of FT.DAT, byte for byte. Every expected line is spelled out field by field from
// the layout tables: positions, widths, pads and literals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "base/run_error.h"
#include "journal/journal_writer.h"
#include "read_back.h"

using namespace creavelt;

namespace {

std::string sp(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
const std::string Z = "         0,00";  // the zero amount
// Builds Money from euro cents; 10000 is 100,00.
Money eur(std::int64_t cents) { return Money::fromCents(cents); }

// The base document: one group at code 22 with 100,00 taxable and 22,00 tax, a total of 122,00 and
// activity "1".
JournalDocument invoice22() {
  JournalDocument d;
  d.number = QStringLiteral("12");
  d.date = QDate(2015, 3, 5);
  d.vatGroups = {{QStringLiteral("22"), eur(10000), eur(2200)}};
  d.taxableTotal = eur(10000);
  d.taxTotal = eur(2200);
  d.documentTotal = eur(12200);
  d.activity = QStringLiteral("1");
  return d;
}

// invoice22()'s document record, field by field.
std::string invoice22Record() {
  // 444 characters, the length every document record has.
  return "    12" "05/03/2015" + sp(7) + sp(3) + "22" "00" "00" "00" "00" +
         "        22,00" + Z + Z + Z + Z +              // taxes
         "       100,00" + Z + Z + Z + Z +              // taxables
         "       100,00" + "        22,00" + sp(26) + Z + Z + Z + Z + Z + "       122,00" + Z + sp(7) + "1" + sp(3) +
         sp(12) + "N" + sp(7) + Z + sp(91);
}

}  // namespace

// ---- header -----------------------------------------------------------------------------

struct HeaderCase {
  const char* name;
  HeaderOptions options;
  // The protocol character is passed separately from the options; when it is empty, a blank takes
  // its place.
  QString protocollo;
  std::string expected;
};

TEST(JournalHeader, EveryVariantByteForByte) {
  // A fixed date so each expected header carries 05/03/2015.
  const QDate today(2015, 3, 5);
  const std::string head = "******" "05/03/2015" + sp(63);
  const std::string zeros(18, '0');
  // The account "400500" is padded to 9 characters, and "20" replaces the "00" VAT field.
  HeaderOptions withholding{HeaderVariant::Withholding, QStringLiteral("400500"), QStringLiteral("20"),
                            QStringLiteral("000000")};
  HeaderOptions withholdingSdi = withholding;
  // Only the last 6-character code differs from the export-file variant.
  withholdingSdi.headerCode = QStringLiteral("054055");
  const HeaderCase cases[] = {
      {"plain", {HeaderVariant::Plain}, QStringLiteral("A"),
       head + sp(9) + sp(28) + "     0" + "     0" + "N 1N" + "00" + "A" + sp(122) + zeros + "000000" + "00"},
      {"plain with empty Protocollo", {HeaderVariant::Plain}, QString(),
       head + sp(9) + sp(28) + "     0" + "     0" + "N 1N" + "00" + " " + sp(122) + zeros + "000000" + "00"},
      {"plain-blank", {HeaderVariant::PlainBlank}, QStringLiteral("B"),
       head + sp(9) + sp(28) + sp(6) + sp(6) + "N 1N" + "00" + "B" + sp(122) + zeros + "000000" + "00"},
      {"range", {HeaderVariant::Range}, QStringLiteral("A"),
       head + sp(9) + sp(28) + "     1" + "   zzz" + "N 1N" + "00" + "A" + sp(122) + zeros + "000000" + "00"},
      {"withholding, export files", withholding, QStringLiteral("A"),
       head + "400500   " + sp(28) + sp(6) + sp(6) + "N 1N" + "20" + "A" + sp(122) + zeros + "000000" + "00"},
      {"withholding, electronic invoices", withholdingSdi, QStringLiteral("A"),
       head + "400500   " + sp(28) + sp(6) + sp(6) + "N 1N" + "20" + "A" + sp(122) + zeros + "054055" + "00"},
      {"short", {HeaderVariant::Short}, QStringLiteral("A"),
       head + sp(9) + sp(28) + "     0" + "     0" + "N 1N" + "00" + "A" + sp(122) + zeros + "054000"},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string got = JournalWriter::headerRecord(c.options, today, c.protocollo);
    EXPECT_EQ(got, c.expected);
    // The short variant drops the trailing "00": 281 instead of 283.
    EXPECT_EQ(got.size(), c.options.variant == HeaderVariant::Short ? 281u : 283u);
  }
  // The plain variant's positions 117-134, as the layout sums them up.
  EXPECT_EQ(JournalWriter::headerRecord({}, today, QStringLiteral("A")).substr(116, 18), "     0     0N 1N00");
}

// ---- document record -------------------------------------------------------------------

struct DocumentCase {
  const char* name;
  JournalDocument doc;
  std::string expected;
};

TEST(JournalDocumentRecord, LayoutCases) {
  JournalDocument one = invoice22();

  JournalDocument five = invoice22();
  // The blanks around " 123456 " are trimmed, so the six characters fill the number field exactly.
  five.number = QStringLiteral(" 123456 ");
  // Five groups fill every slot, with no "00" filler; N1 carries a zero tax.
  five.vatGroups = {{QStringLiteral("22"), eur(100000), eur(22000)},
                    {QStringLiteral("10"), eur(50000), eur(5000)},
                    {QStringLiteral("04"), eur(2500), eur(100)},
                    {QStringLiteral("N1"), eur(1000), eur(0)},
                    {QStringLiteral("05"), eur(2000), eur(100)}};
  // 1000 + 500 + 25 + 10 + 20 = 1555,00 taxable, 272,00 tax and 1827,00 total, all matching the
  // expected string.
  five.taxableTotal = eur(155500);
  five.taxTotal = eur(27200);
  five.documentTotal = eur(182700);

  JournalDocument credit = invoice22();
  // A credit note writes "C  " in the type field, K in the liability field, the section "002" and
  // activity "3".
  credit.isCreditNote = true;
  credit.liability = u'K';
  credit.section = QStringLiteral("002");
  credit.activity = QStringLiteral("3");

  // Negative values and halves: the pattern rounds half away from zero at the cent.
  JournalDocument signs = invoice22();
  // Raw values are in 1/10000 units: -2716050 is -271,605, which becomes -271,61; 12350 is 1,235,
  // which becomes 1,24; 50 is 0,005, which becomes 0,01.
  signs.vatGroups = {{QStringLiteral("22"), Money::fromRaw(-12345000), Money::fromRaw(-2716050)},
                     {QStringLiteral("10"), Money::fromRaw(12350), Money::fromRaw(50)},
                     {QStringLiteral("04"), Money::fromRaw(-12350), Money::fromRaw(-50)}};
  signs.taxableTotal = Money::fromRaw(-12345000);
  // -2716049 is -271,6049, which rounds to -271,60, one cent off the group's tax.
  signs.taxTotal = Money::fromRaw(-2716049);
  // -15061049 is -1506,1049, which becomes -1506,10.
  signs.documentTotal = Money::fromRaw(-15061049);

  JournalDocument withholding = invoice22();
  // The expected output shows the withholding twice: as a group with code "RA" and 20,00 in the
  // second slot, and again at position 341.
  withholding.withholding = eur(2000);

  const std::string tail5Zero = Z + Z + Z + Z + Z;
  const DocumentCase cases[] = {
      {"one group", one, invoice22Record()},
      {"five groups, no filler", five,
       "123456" "05/03/2015" + sp(7) + sp(3) + "22" "10" "04" "N1" "05" +
           "       220,00" "        50,00" "         1,00" "         0,00" "         1,00" +
           "      1000,00" "       500,00" "        25,00" "        10,00" "        20,00" +
           "      1555,00" + "       272,00" + sp(26) + tail5Zero + "      1827,00" + Z + sp(7) + "1" + sp(3) +
           sp(12) + "N" + sp(7) + Z + sp(91)},
      {"credit note with section and liability", credit,
       "    12" "05/03/2015" + sp(7) + "C  " + "22" "00" "00" "00" "00" +
           "        22,00" + Z + Z + Z + Z +
           "       100,00" + Z + Z + Z + Z +
           "       100,00" + "        22,00" + sp(26) + tail5Zero + "       122,00" + Z + sp(7) + "3" + "002" +
           sp(12) + "K" + sp(7) + Z + sp(91)},
      {"negative amounts and halves", signs,
       "    12" "05/03/2015" + sp(7) + sp(3) + "22" "10" "04" "00" "00" +
           "      -271,61" "         0,01" "        -0,01" + Z + Z +
           "     -1234,50" "         1,24" "        -1,24" + Z + Z +
           "     -1234,50" + "      -271,60" + sp(26) + tail5Zero + "     -1506,10" + Z + sp(7) + "1" + sp(3) +
           sp(12) + "N" + sp(7) + Z + sp(91)},
      {"withholding as one more group and at position 341", withholding,
       "    12" "05/03/2015" + sp(7) + sp(3) + "22" "RA" "00" "00" "00" +
           "        22,00" + Z + Z + Z + Z +
           "       100,00" + "        20,00" + Z + Z + Z +
           "       100,00" + "        22,00" + sp(26) + tail5Zero + "       122,00" + Z + sp(7) + "1" + sp(3) +
           sp(12) + "N" + sp(7) + "        20,00" + sp(91)},
  };
  for (const DocumentCase& c : cases) {
    SCOPED_TRACE(c.name);
    // "RA" is the code written for the withholding group; only the withholding case uses it.
    const std::string got = JournalWriter::documentRecord(c.doc, QStringLiteral("RA"));
    EXPECT_EQ(got.size(), 444u);
    EXPECT_EQ(got, c.expected);
    // Each record is also decoded and compared with the document it came from.
    test::expectDocumentReadsBack(got, c.doc, QStringLiteral("RA"));
  }
}

TEST(JournalDocumentRecord, AmountFieldRoundsHalfAwayFromZeroAtTheCent) {
  // The document total, positions 284-296, "#########0.00" right-aligned.
  struct Case {
    std::int64_t raw;  // 1/10000 units
    const char* field;
  };
  // -49 rounds to zero and carries no sign, and 9999999999950 becomes a value that fills all 13
  // characters with no leading blank.
  const Case cases[] = {
      {0, "         0,00"},
      {49, "         0,00"},          {50, "         0,01"},
      {-49, "         0,00"},         // rounds to zero: no sign
      {-50, "        -0,01"},
      {-149, "        -0,01"},        {-150, "        -0,02"},
      {250, "         0,03"},         {-250, "        -0,03"},  // ties go away from zero, not to even
      {10000, "         1,00"},       {12345678, "      1234,57"},
      {-12345000, "     -1234,50"},     {1000000, "       100,00"},
      {9999999999949, " 999999999,99"}, {-9999999999949, "-999999999,99"},
      {9999999999950, "1000000000,00"},
  };
  JournalDocument d = invoice22();
  for (const Case& c : cases) {
    d.documentTotal = Money::fromRaw(c.raw);
    // Index 283 is the 13-character total at positions 284 to 296.
    EXPECT_EQ(JournalWriter::documentRecord(d, {}).substr(283, 13), c.field) << c.raw;
  }
}

// ---- customer record -------------------------------------------------------------------

TEST(JournalCustomerRecord, TextFieldsCutPaddedAndEncoded) {
  CustomerData full;
  full.name = QStringLiteral("Caffè Rossi di Mario Rossi & Figli snc");  // 38 characters, cut to 30
  full.vatNumber = QStringLiteral("01234567890");
  full.fiscalCode = QStringLiteral("RSSMRA80A01H501U");
  full.address = QStringLiteral("Via Roma 1");
  // In the expected record, "è" and "ì" are written as the single bytes E8 and EC.
  full.city = QStringLiteral("Forlì");
  full.postcode = QStringLiteral("47121");
  full.province = QStringLiteral("FC");
  full.naturalPerson = u'S';
  test::expectCustomerReadsBack(JournalWriter::customerRecord(full), full);
  // The name is cut after "& F", the 30th character.
  EXPECT_EQ(JournalWriter::customerRecord(full),
            "AAAAAA" "Caff\xE8 Rossi di Mario Rossi & F" "01234567890" "RSSMRA80A01H501U" "Via Roma 1" + sp(20) +
                "Forl\xEC" + sp(20) + "47121" "FC" "S" + sp(23));

  CustomerData bare;  // empty province and postcode; no natural-person information
  bare.name = QStringLiteral("Bianchi");
  // A blank natural-person flag is written as a blank.
  bare.naturalPerson = u' ';
  test::expectCustomerReadsBack(JournalWriter::customerRecord(bare), bare);
  EXPECT_EQ(JournalWriter::customerRecord(bare),
            "AAAAAA" "Bianchi" + sp(23) + sp(11) + sp(16) + sp(30) + sp(25) + sp(5) + sp(2) + " " + sp(23));

  CustomerData numeric = bare;  // the numeric postcode variant: the converter hands over "00000"
  numeric.postcode = QStringLiteral("00000");
  numeric.naturalPerson = u'N';
  const std::string rec = JournalWriter::customerRecord(numeric);
  // A customer record is 149 characters.
  EXPECT_EQ(rec.size(), 149u);
  // The postcode starts at index 118, followed by the blank province and the N.
  EXPECT_EQ(rec.substr(118, 8), "00000  N");
}

// ---- counter-entry record --------------------------------------------------------------

TEST(JournalCounterRecord, EntriesAndCollection) {
  JournalDocument d = invoice22();
  // A 7-character account is padded to 9 characters; a 9-character one fills the field. -5050
  // cents is written as -50,50.
  d.counterEntries = {{QStringLiteral("5810001"), QStringLiteral("22"), eur(10000)},
                      {QStringLiteral("581000123"), QStringLiteral("10"), eur(-5050)}};
  // There are ten slots: 9-character accounts, 2-character codes and 13-character amounts, with
  // unused slots blank, then 13 blank collection characters and 20 blanks.
  EXPECT_EQ(JournalWriter::counterRecord(d),
            "BBBBBB" "5810001  " "581000123" + sp(9 * 8) + "22" "10" + sp(2 * 8) + "       100,00" "       -50,50" +
                sp(13 * 8) + sp(13) + sp(20));

  test::expectCounterReadsBack(JournalWriter::counterRecord(d), d);
  d.collection = Collection{QStringLiteral("INC"), QDate(2015, 3, 6)};
  test::expectCounterReadsBack(JournalWriter::counterRecord(d), d);
  EXPECT_EQ(JournalWriter::counterRecord(d),
            "BBBBBB" "5810001  " "581000123" + sp(9 * 8) + "22" "10" + sp(2 * 8) + "       100,00" "       -50,50" +
                sp(13 * 8) + "INC" "06/03/2015" + sp(20));

  JournalDocument collectionOnly = invoice22();
  // "IN" is padded to the 3-character causale.
  collectionOnly.collection = Collection{QStringLiteral("IN"), QDate(2015, 3, 5)};
  const std::string rec = JournalWriter::counterRecord(collectionOnly);
  EXPECT_EQ(rec, "BBBBBB" + sp(240) + "IN " "05/03/2015" + sp(20));
  // 6 + 240 + 13 + 20 = 279.
  EXPECT_EQ(rec.size(), 279u);
}

// ---- documents that do not fit ---------------------------------------------------------

TEST(JournalWriterRejects, DocumentsThatDoNotFitNameTheDocument) {
  struct Case {
    const char* name;
    std::function<void(JournalDocument&)> spoil;
    const char* why;
  };
  const Case cases[] = {
      {"six groups",
       [](JournalDocument& d) {
         // These five codes plus the original 22 make six groups, one more than the five slots.
         for (const char* c : {"10", "04", "05", "N1", "N2"}) d.vatGroups.push_back({QString::fromLatin1(c), eur(1), eur(0)});
       },
       "6 codici Iva"},
      {"five groups and a withholding",
       [](JournalDocument& d) {
         // Four codes plus 22 fill the five slots, and the withholding needs a sixth.
         for (const char* c : {"10", "04", "05", "N1"}) d.vatGroups.push_back({QString::fromLatin1(c), eur(1), eur(0)});
         d.withholding = eur(100);
       },
       "6 codici Iva compresa la ritenuta"},
      {"amount wider than 13", [](JournalDocument& d) { d.documentTotal = eur(1234567890123); }, "12345678901,23"},
      {"number wider than 6", [](JournalDocument& d) { d.number = QStringLiteral("1234567"); }, "1234567"},
      {"VAT code wider than 2", [](JournalDocument& d) { d.vatGroups[0].code = QStringLiteral("220"); }, "220"},
      {"eleven counter entries",
       [](JournalDocument& d) {
         // Counter entries are only checked when their record is to be written.
         d.writeCounterRecord = true;
         // Eleven entries, one more than the ten slots.
         d.counterEntries.assign(11, CounterEntry{QStringLiteral("5810001"), QStringLiteral("22"), eur(1)});
       },
       "11 contropartite"},
      {"account wider than 9",
       [](JournalDocument& d) {
         d.writeCounterRecord = true;
         // A 10-character account, one too wide.
         d.counterEntries = {{QStringLiteral("5810001234"), QStringLiteral("22"), eur(1)}};
       },
       "5810001234"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JournalDocument d = invoice22();
    c.spoil(d);
    JournalWriter w;  // not opened: the check comes before any byte is written
    try {
      w.WriteDocument(d);
      ADD_FAILURE() << "accepted";
    } catch (const RunError& e) {
      // The number is trimmed in the message, and the date is given as DD/MM/YYYY.
      EXPECT_TRUE(e.message().startsWith(QStringLiteral("Documento ") + d.number.trimmed() + QStringLiteral(" del 05/03/2015: ")))
          << e.message().toStdString();
      EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.why))) << e.message().toStdString();
    }
    // A rejected document is not counted.
    EXPECT_EQ(w.documentsWritten(), 0);
  }
}

TEST(JournalWriterFile, HeaderAndRecordsEndWithCrLf) {
  const std::string path = testing::TempDir() + "journal_writer_file.dat";
  JournalWriter w;
  // Opens with a plain header dated 05/03/2015 and protocol "A".
  w.Open(std::filesystem::path(path), {HeaderVariant::Plain}, QDate(2015, 3, 5), QStringLiteral("A"), QString());
  JournalDocument d = invoice22();
  // invoice22 leaves writeCounterRecord as it is, and the expected output has no counter record
  // after this first document.
  w.WriteDocument(d);
  d.writeCounterRecord = true;
  w.WriteDocument(d);
  // The file is read back only after Close.
  w.Close();
  std::ifstream in(path, std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string header = "******" "05/03/2015" + sp(63) + sp(9) + sp(28) + "     0" "     0" "N 1N" "00" "A" +
                             sp(122) + std::string(18, '0') + "000000" "00";
  // The document has no customer data, so the customer record is blank except for the N in the
  // natural-person field.
  const std::string customer = "AAAAAA" + sp(30 + 11 + 16 + 30 + 25 + 5 + 2) + "N" + sp(23);
  // A counter record with no entries and no collection: 6 + 90 + 20 + 130 + 13 + 20 = 279
  // characters.
  const std::string counter = "BBBBBB" + sp(9 * 10) + sp(2 * 10) + sp(13 * 10) + sp(3 + 10) + sp(20);
  const std::string crlf = "\r\n";
  EXPECT_EQ(all, header + crlf + invoice22Record() + crlf + customer + crlf + invoice22Record() + crlf + customer + crlf +
                     counter + crlf);
  EXPECT_EQ(w.documentsWritten(), 2);
}

TEST(JournalWriterFile, CounterEntriesAreNotCheckedWhenTheirRecordIsNotWritten) {
  const std::string path = testing::TempDir() + "journal_writer_no_counter.dat";
  JournalWriter w;
  w.Open(std::filesystem::path(path), {HeaderVariant::Plain}, QDate(2015, 3, 5), QStringLiteral("A"), QString());
  JournalDocument d = invoice22();
  d.counterEntries.assign(11, CounterEntry{QStringLiteral("5810001"), QStringLiteral("22"), eur(1)});
  d.writeCounterRecord = false;
  EXPECT_NO_THROW(w.WriteDocument(d));
  w.Close();
  EXPECT_EQ(w.documentsWritten(), 1);
  std::ifstream in(path, std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Header, document and customer, each followed by CR LF: 285 + 446 + 151 = 882 bytes.
  EXPECT_EQ(all.size(), (283u + 2) + (444u + 2) + (149u + 2));
  // The eleven entries, which would otherwise be rejected, leave no counter record behind.
  EXPECT_EQ(all.find("BBBBBB"), std::string::npos);
}
