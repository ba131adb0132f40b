// "MAESTRO PRO" on a folder alias of dBase tables written for the test.

#include <gtest/gtest.h>

#include <QDir>

#include "app/config.h"
#include "db_test_support.h"
#include "paradox_writer.h"
#include "sources/db/converters.h"

namespace creavelt::test {
namespace {

// Fixture: alias Velt on the source folder and VAT 22 mapped to 21, then VENDITE.DBF and
// arcart_v.dbf written from the base rows.
class MaestroProTest : public testing::Test {
 protected:
  void SetUp() override {
    ws.addAlias("Velt", "folder", ws.source);
    ws.addRaccordo("22", "21");  // 10 has no mapping: the converter falls back to "10"
    writeSources({});
  }
  // Rewrites both tables from the base rows plus extra sales and extraLines. writeDbf truncates,
  // so a call from a test replaces the files written in SetUp.
  void writeSources(const std::vector<std::vector<QString>>& extra,
                    const std::vector<std::vector<QString>>& extraLines = {}) {
    // Registration 1 has padded text and 2 only a fiscal code; then comes a deleted row.
    // Registrations 3 and 4 have CAPs "abc" and "100", and 5 is tipo N. 6 is in April, and 7 is an
    // earlier year's invoice that reuses number 2.
    std::vector<std::vector<QString>> vendite = {
        // NUMREG NUMFAT DATAFAT DATADOC TIPO IMPONIBILE IMPOSTA TOTALE CLIENTE PIVACF CODFISC INDIRIZZO CITTA CAP
        {"1", "1", "02/03/2015", "03/03/2015", "F", "100.00", "22.00", "122.00", "  Rossi Srl  ", "01234567890",
         "01234567890", " Via Roma 1", "Milano ", "20100"},
        {"2", "2", "05/03/2015", "05/03/2015", "F", "1.25", "0.24", "1.49", "Bianchi Mario", "", "BNCMRA80A01F205X",
         "", "", ""},
        {"*DELETED*"},
        {"3", "3", "05/03/2015", "05/03/2015", "F", "1.35", "0.26", "1.61", "Verdi", "", "", "", "", "abc"},
        {"4", "4", "09/03/2015", "09/03/2015", "F", "165.50", "22.00", "187.50", "Neri", "", "", "", "", "100"},
        {"5", "5", "10/03/2015", "12/03/2015", "N", "100.00", "22.00", "122.00", "Rossi Srl", "", "", "", "", ""},
        {"6", "6", "02/04/2015", "02/04/2015", "F", "50.00", "11.00", "61.00", "Aprile", "", "", "", "", ""},
        {"7", "2", "15/03/2014", "15/03/2014", "F", "10.00", "2.20", "12.20", "Anno prima", "", "", "", "", ""},
    };
    vendite.insert(vendite.end(), extra.begin(), extra.end());
    writeDbf(QDir(ws.source).filePath("VENDITE.DBF"),
             {{"NUMREG", 'N', 6}, {"NUMFAT", 'N', 6}, {"DATAFAT", 'C', 10}, {"DATADOC", 'C', 10}, {"TIPO", 'C', 1},
              {"IMPONIBILE", 'N', 12, 2}, {"IMPOSTA", 'N', 12, 2}, {"TOTALE", 'N', 12, 2}, {"CLIENTE", 'C', 40},
              {"PIVACF", 'C', 11}, {"CODFISC", 'C', 16}, {"INDIRIZZO", 'C', 40}, {"CITTA", 'C', 30}, {"CAP", 'C', 5}},
             vendite);
    // Lines are keyed by NUMREG. The line for registration 8 matches no sale.
    std::vector<std::vector<QString>> lines = {
        {"1", "22", "60.00"}, {"1", "22", "40.00"}, {"2", "10", "0.25"}, {"2", "22", "1.00"},  {"3", "22", "1.00"},
        {"3", "10", "0.35"},  {"4", "22", "45.50"}, {"4", "10", "120.00"}, {"5", "22", "100.00"}, {"6", "22", "50.00"},
        {"7", "22", "10.00"}, {"8", "22", "10.00"}};
    lines.insert(lines.end(), extraLines.begin(), extraLines.end());
    writeDbf(QDir(ws.source).filePath("arcart_v.dbf"), {{"NUMREG", 'N', 6}, {"IVA", 'N', 5, 2}, {"IMPORTO", 'N', 12, 2}},
             lines);
  }
  DbWorkspace ws;
};

TEST_F(MaestroProTest, MonthModeWritesTheMonthsDocumentsWithHalfEvenTaxesAndAgreedTotals) {
  ASSERT_EQ(ws.run(MaestroPro, monthSelection(3, 2015)), std::nullopt);
  // Registrations 1 to 5 fall in March, giving 1 + 2 * 5 records.
  ASSERT_EQ(ws.ftDat.size(), 11);  // header, then document and customer records (Pagato off)
  EXPECT_EQ(ws.ftDat[0].toStdString(), plainHeader());
  // Two lines at 22% summed into one group.
  EXPECT_EQ(ws.ftDat[1].toStdString(),
            documentRecord({"1", "02/03/2015", false, {"21"}, {"22,00"}, {"100,00"}, "100,00", "22,00", "122,00", "A"}));
  // Blanks around name, address and city are trimmed. The source has no province column, so it is
  // blank.
  EXPECT_EQ(ws.ftDat[2].toStdString(), customerRecord({"Rossi Srl", "01234567890", "01234567890", "Via Roma 1", "Milano",
                                                        "20100", "", 'N'}));
  // 0.25 at 10%: 2.5 cents, halves to even -> 0.02; 0.35 at 10%: 3.5 cents -> 0.04. (The
  // first group keeps its own tax; the last one absorbs any difference from the totals.)
  EXPECT_EQ(ws.ftDat[3].toStdString(), documentRecord({"2", "05/03/2015", false, {"10", "21"}, {"0,02", "0,22"},
                                                        {"0,25", "1,00"}, "1,25", "0,24", "1,49", "A"}));
  // A fiscal code without a VAT number makes the natural flag S, and an empty CAP is written as
  // 00000.
  EXPECT_EQ(ws.ftDat[4].toStdString(),
            customerRecord({"Bianchi Mario", "", "BNCMRA80A01F205X", "", "", "00000", "", 'S'}));
  EXPECT_EQ(ws.ftDat[5].toStdString(),
            documentRecord({"3", "05/03/2015", false, {"10", "21"}, {"0,04", "0,22"}, {"0,35", "1,00"}, "1,35",
                            "0,26", "1,61", "A"}));
  // CAP "abc" is not a number and also becomes 00000.
  EXPECT_EQ(ws.ftDat[6].toStdString(), customerRecord({"Verdi", "", "", "", "", "00000", "", 'N'}));
  // Taxes 12.00 + 10.01 = 22.01 against the document's 22.00: the last group gives 0.01.
  EXPECT_EQ(ws.ftDat[7].toStdString(), documentRecord({"4", "09/03/2015", false, {"10", "21"}, {"12,00", "10,00"},
                                                        {"120,00", "45,50"}, "165,50", "22,00", "187,50", "A"}));
  // CAP "100" is zero-padded to five digits.
  EXPECT_EQ(ws.ftDat[8].toStdString(), customerRecord({"Neri", "", "", "", "", "00100", "", 'N'}));
  // Tipo "N": a credit note with the activity of credit notes.
  EXPECT_EQ(ws.ftDat[9].toStdString(),
            documentRecord({"5", "10/03/2015", true, {"21"}, {"22,00"}, {"100,00"}, "100,00", "22,00", "122,00", "B"}));

  // The credit note is subtracted. Code 10 gets 0.25 + 0.35 + 120 = 120.6 taxable and 0.02 + 0.04
  // + 12 = 12.06 tax. Code 21 gets 100 + 1 + 1 + 45.5 - 100 = 47.5 and 22 + 0.22 + 0.22 + 10 - 22
  // = 10.44.
  EXPECT_EQ(ws.riepilogo(), QStringList({"10||120.6|12.06", "21||47.5|10.44"}));
  // The month gauge equals the five March documents.
  EXPECT_EQ(ws.sink.maximum, 5);
  EXPECT_EQ(ws.sink.statuses.front(), "Attendere raccolta dati......");
  EXPECT_TRUE(ws.sink.statuses.contains("Elaborazione data 02/03/2015"));
  EXPECT_EQ(ws.sink.statuses.back(), "Procedura Terminata.");
  EXPECT_TRUE(QFile::exists(QDir(ws.out).filePath("FT.PDF")));
}

TEST_F(MaestroProTest, NumberAndDateModesSelectTheirDocuments) {
  // Numbers 2 to 3 of the selected year, matched on NUMFAT.
  ASSERT_EQ(ws.run(MaestroPro, numberSelection(2, 3, 2015)), std::nullopt);
  QStringList numbers;
  for (const QString& d : ws.documentRecords()) numbers << d.left(6).trimmed();
  EXPECT_EQ(numbers, QStringList({"2", "3"}));  // not number 2 of 2014
  EXPECT_TRUE(ws.sink.statuses.contains("Elaborazione numero 2"));

  // Three documents fall in the range. The gauge counts the seven live rows of VENDITE, out of
  // eight written with the deleted one.
  ASSERT_EQ(ws.run(MaestroPro, dateSelection("05/03/2015", "09/03/2015")), std::nullopt);
  numbers.clear();
  for (const QString& d : ws.documentRecords()) numbers << d.left(6).trimmed();
  EXPECT_EQ(numbers, QStringList({"2", "3", "4"}));
  EXPECT_EQ(ws.sink.maximum, 7);  // every document counts, skipped ones too
  EXPECT_EQ(ws.sink.position, 7);

  // A month without documents: the header alone, an empty summary, a finished run.
  ASSERT_EQ(ws.run(MaestroPro, monthSelection(1, 2015)), std::nullopt);
  // ftDat holds only the header.
  EXPECT_EQ(ws.ftDat, QStringList({QString::fromStdString(plainHeader())}));
  EXPECT_TRUE(ws.riepilogo().isEmpty());
  EXPECT_EQ(ws.sink.statuses.back(), "Procedura Terminata.");
}

// Registrations of the month with gaps between them (and lines of other months' in the
// gaps): each document still gets its own lines, those written apart added together.
TEST_F(MaestroProTest, RegistrationsWithGapsGetTheirOwnLines) {
  // Registrations 40 and 50 are in March and 45 in April. The lines of 40 are written apart, with
  // 50's and 45's between them.
  writeSources({{"40", "8", "20/03/2015", "20/03/2015", "F", "30.00", "6.60", "36.60", "Gialli", "", "", "", "", ""},
                {"50", "9", "21/03/2015", "21/03/2015", "F", "10.00", "1.00", "11.00", "Viola", "", "", "", "", ""},
                {"45", "7", "02/04/2015", "02/04/2015", "F", "7.00", "1.54", "8.54", "Aprile", "", "", "", "", ""}},
               {{"50", "10", "10.00"}, {"40", "22", "10.00"}, {"45", "22", "7.00"}, {"40", "22", "20.00"}});
  ASSERT_EQ(ws.run(MaestroPro, monthSelection(3, 2015)), std::nullopt);
  // Two more March documents add two records each to the 11.
  ASSERT_EQ(ws.ftDat.size(), 15);
  // Registration 40's two lines, 10,00 and 20,00 at 22, add up to 30,00 with 6,60 tax.
  EXPECT_EQ(ws.ftDat[11].toStdString(),
            documentRecord({"8", "20/03/2015", false, {"21"}, {"6,60"}, {"30,00"}, "30,00", "6,60", "36,60", "A"}));
  EXPECT_EQ(ws.ftDat[13].toStdString(),
            documentRecord({"9", "21/03/2015", false, {"10"}, {"1,00"}, {"10,00"}, "10,00", "1,00", "11,00", "A"}));
}

TEST_F(MaestroProTest, PagatoAddsTheCollectionWithTheDocumentsDataDoc) {
  ws.brevanta->config().setFlag(u"Pagato", true);
  // One collection record follows each of the five documents' customer records: 11 + 5.
  ASSERT_EQ(ws.run(MaestroPro, monthSelection(3, 2015)), std::nullopt);
  ASSERT_EQ(ws.ftDat.size(), 16);
  // The collection record is 240 blanks, causal INC, the document's DATADOC rather than its
  // DATAFAT, and 20 blanks.
  EXPECT_EQ(ws.ftDat[3].toStdString(), "BBBBBB" + spaces(240) + "INC" + "03/03/2015" + spaces(20));
}

TEST_F(MaestroProTest, DateModeStopsAtADocumentDateThatIsNotADate) {
  // DATAFAT holds an impossible day and DATADOC is empty.
  writeSources({{"8", "8", "31/02/2015", "", "F", "10.00", "2.20", "12.20", "X", "", "", "", "", ""}});
  const auto error = ws.run(MaestroPro, dateSelection("01/03/2015", "31/03/2015"));
  ASSERT_TRUE(error.has_value());
  EXPECT_TRUE(error->contains("Documento 8 del 31/02/2015")) << error->toStdString();
  // The error discards the output, so no FT.DAT is left.
  EXPECT_FALSE(QFile::exists(QDir(ws.out).filePath("FT.DAT")));
}

TEST_F(MaestroProTest, ADocumentWithoutLinesStopsTheRunNamingIt) {
  // Registration 9 has no line in arcart_v.
  writeSources({{"9", "9", "11/03/2015", "11/03/2015", "F", "10.00", "2.20", "12.20", "X", "", "", "", "", ""}});
  const auto error = ws.run(MaestroPro, monthSelection(3, 2015));
  ASSERT_TRUE(error.has_value());
  EXPECT_TRUE(error->startsWith("Documento 9 del 11/03/2015: nessuna riga del documento nella tabella arcart_v"))
      << error->toStdString();
  EXPECT_FALSE(QFile::exists(QDir(ws.out).filePath("FT.DAT")));
}

TEST_F(MaestroProTest, AMissingAliasOrTableStopsTheRun) {
  // The error message must name the missing table.
  QFile::remove(QDir(ws.source).filePath("arcart_v.dbf"));
  const auto error = ws.run(MaestroPro, monthSelection(3, 2015));
  ASSERT_TRUE(error.has_value());
  EXPECT_TRUE(error->contains("arcart_v")) << error->toStdString();
}

TEST(MaestroProParadox, ReadsTheProgramsOwnParadoxTables) {
  DbWorkspace ws;
  ws.addAlias("Velt", "folder", ws.source);
  // Mixed-case table and field names, with NumFat 31 as the number written. Null PIvaCf and
  // Indirizzo become blanks, and a fiscal code alone gives flag S.
  writeParadox(QDir(ws.source).filePath("Vendite.DB"),
               {{"NumReg", 'N'}, {"NumFat", 'S'}, {"DataFat", 'A', 10}, {"DataDoc", 'A', 10}, {"Tipo", 'A', 1},
                {"Imponibile", 'N'}, {"Imposta", 'N'}, {"Totale", 'N'}, {"Cliente", 'A', 40}, {"PIvaCf", 'A', 11},
                {"CodFisc", 'A', 16}, {"Indirizzo", 'A', 40}, {"Citta", 'A', 30}, {"Cap", 'A', 5}},
               {{1, 31, "04/03/2015", "04/03/2015", "F", 1.25, 0.24, 1.49, QString::fromUtf8("Caffè Città"), QVariant(),
                 "BNCMRA80A01F205X", QVariant(), "Forlì", "47121"}});
  writeParadox(QDir(ws.source).filePath("ARCART_V.DB"), {{"numreg", 'N'}, {"iva", 'N'}, {"importo", 'N'}},
               {{1, 10, 0.25}, {1, 22, 1.0}});
  ASSERT_EQ(ws.run(MaestroPro, monthSelection(3, 2015)), std::nullopt);
  // The header, one document and its customer.
  ASSERT_EQ(ws.ftDat.size(), 3);
  EXPECT_EQ(ws.ftDat[1].toStdString(), documentRecord({"31", "04/03/2015", false, {"10", "22"}, {"0,02", "0,22"},
                                                        {"0,25", "1,00"}, "1,25", "0,24", "1,49", "A"}));
  // Windows-1252 text of the table, written in the file's Windows-1252.
  EXPECT_EQ(ws.ftDat[2].toLatin1().toStdString(),
            customerRecord({QString::fromUtf8("Caffè Città"), "", "BNCMRA80A01F205X", "", QString::fromUtf8("Forlì"),
                            "47121", "", 'S'}));
}

}  // namespace
}  // namespace creavelt::test
