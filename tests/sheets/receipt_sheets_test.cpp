// The workbook converters with one document per row, on workbooks written by openpyxl.
// Expected records are spelled out from the FT.DAT layout tables.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "app/config.h"
#include "sheet_test_support.h"
#include "sources/files/converters.h"

using namespace creavelt;
using namespace creavelt::sheetstest;

namespace {
// Matches SheetWorkspace::today (2026-01-15) in the dd/MM/yyyy form the header record carries.
const std::string kToday = "15/01/2026";
const QString kDone = QStringLiteral("Procedura Terminata.");
QString s(const char* t) { return QString::fromUtf8(t); }
}  // namespace

TEST(Excel2, RatesCodesAndWarningsWithOrdinaryAccounts) {
  SheetWorkspace ws;
  // IVA is the key read from the sheet, CONTABILE the code written into document groups and
  // PARTITA the account written into counter entries.
  ws.addRaccordo(s("1"), s("E1"), s("580100001"));
  ws.addRaccordo(s("2"), s("E2"), s("580100002"));
  ws.addRaccordo(s("22"), s("22"), s("580200022"));
  ws.addRaccordo(s("60"), s("60"), s("580200060"));
  ws.addRaccordo(s("4"), s("04"), s("580200004"));
  ws.config().setFlag(u"Pagato", true);
  // Ordinary accounting adds a counter ("BBBBBB") record after each customer record. Ortelva's
  // test shows the records without it.
  ws.selection.contabilitaOrdinaria = true;
  // Cells are (row, column, value). Row 1 holds headings, and data rows start at row 2.
  ws.writeWorkbook({
      {1, 1, s("Data")}, {1, 2, s("Numero")},
      // 22 % on 100, code "60" (above 50: no tax), 30 in column 12 under Raccordo "1".
      {2, 1, dateCell("2015-03-05")}, {2, 2, s("1")}, {2, 4, s("mario rossi")}, {2, 5, s("rssmra85t10a562s")},
      {2, 6, s("22")}, {2, 7, 100}, {2, 8, s("60")}, {2, 9, 50}, {2, 12, 30}, {2, 14, s("202,00")},
      // Two lines with code 22 become one group; "10.50" is read as 10,50.
      {3, 1, s("06/03/2015")}, {3, 2, s("2")}, {3, 3, s("B")}, {3, 4, s("Bianchi Srl")}, {3, 5, s("12345678901")},
      {3, 6, s("22")}, {3, 7, s("10.50")}, {3, 8, s("22")}, {3, 9, 10}, {3, 10, s("04")}, {3, 11, s("0,25")},
      {3, 14, s("25,27")},
      // No taxable at all: a document without VAT groups; the code starts with three zeros.
      {4, 1, s("07/03/2015")}, {4, 2, s("3")}, {4, 4, s("Verdi")}, {4, 5, s("0001234567")},
      // Ten digits get their leading "0" before the check.
      {5, 1, s("08/03/2015")}, {5, 2, s("4")}, {5, 4, s("Neri")}, {5, 5, s("1234567890")}, {5, 6, s("22")},
      {5, 7, s("1")},
      // The data end at the first empty key cell: row 7 is never read.
      {7, 1, s("09/03/2015")}, {7, 2, s("99")}, {7, 7, s("abc")},
  });

  // Warnings alone still deliver output, so no error is returned.
  EXPECT_EQ(ws.run(Excel2), std::nullopt);
  EXPECT_EQ(ws.finalStatus, s("Procedura Terminata con warning."));
  EXPECT_TRUE(!ws.sink.messages.filter(s("warning: Procedura completata con Warning. Vedi il file ERRORI.TXT nella cartella ")).isEmpty())
      << ws.sink.messages.join(u'\n').toStdString();
  // The labels span the first and last dates actually read, 05/03 to 08/03; row 7 plays no part.
  EXPECT_EQ(ws.sink.labelFrom, s("05/03/2015"));
  EXPECT_EQ(ws.sink.labelTo, s("08/03/2015"));
  // The gauge counts the four data rows 2 to 5.
  EXPECT_EQ(ws.sink.gaugeMax, 4);
  EXPECT_EQ(ws.sink.gaugePos, 4);
  EXPECT_TRUE(ws.sink.statuses.contains(s("Elaborazione data 06/03/2015 aliquota 3")));
  EXPECT_TRUE(ws.exists(s("FT.PDF")));

  // Each document produces a document, customer and counter record in that order, after one
  // header. A 16-character fiscal code sets 'S', a VAT number 'N'. Column 3 ("B") replaces the
  // default activity F.
  const std::vector<std::string> expected = {
      headerRecord(Header::Range, kToday, "1"),
      documentRecord("1", "05/03/2015", {{"22", "22,00", "100,00"}, {"60", "0,00", "50,00"}, {"E1", "0,00", "30,00"}},
                     "180,00", "22,00", "202,00", "F"),
      customerRecord("MARIO ROSSI", "", "RSIZPU31L50T390K", "", "", "", "", 'S'),
      counterRecord({{"580200022", "22", "100,00"}, {"580200060", "60", "50,00"}, {"580100001", "E1", "30,00"}}, "INC",
                    "05/03/2015"),
      // 10,50 x 22 -> 2,31; 10 x 22 -> 2,20; 0,25 x 4 -> 0,01.
      documentRecord("2", "06/03/2015", {{"22", "4,51", "20,50"}, {"04", "0,01", "0,25"}}, "20,75", "4,52", "25,27",
                     "B"),
      customerRecord("BIANCHI SRL", "12345678901", "", "", "", "", "", 'N'),
      counterRecord({{"580200022", "22", "20,50"}, {"580200004", "04", "0,25"}}, "INC", "06/03/2015"),
      documentRecord("3", "07/03/2015", {}, "0,00", "0,00", "0,00", "F"),
      customerRecord("VERDI", "", "0001234567", "", "", "", "", 'S'),
      counterRecord({}, "INC", "07/03/2015"),
      documentRecord("4", "08/03/2015", {{"22", "0,22", "1,00"}}, "1,00", "0,22", "0,00", "F"),
      customerRecord("NERI", "01234567890", "", "", "", "", "", 'N'),
      counterRecord({{"580200022", "22", "1,00"}}, "INC", "08/03/2015"),
  };
  EXPECT_EQ(ws.records(s("FT.DAT")), expected);
  const std::vector<std::string> log = {
      "Ricevuta n. 2: Partita Iva errata",
      "Ricevuta n. 3: Codice Fiscale errato",
      "Ricevuta n. 4: Partita Iva errata",
  };
  // Warned rows are still written to FT.DAT. The log lists one line per check failure, in row
  // order.
  EXPECT_EQ(ws.records(s("ERRORI.TXT")), log);
}

TEST(Ortelva, AmountsWithCommaOrDotAndTheOrdinaryCheckBox) {
  // Both settings run on the same workbook. The only difference is whether the counter records are
  // present.
  for (const bool ordinaria : {false, true}) {
    SCOPED_TRACE(ordinaria);
    SheetWorkspace ws;
    ws.addRaccordo(s("1"), s("E1"));
    ws.addRaccordo(s("2"), s("E2"));
    ws.addRaccordo(s("E2"), s("V2"));  // the counter entry's code is looked up once more
    ws.config().setFlag(u"Pagato", true);
    // Row 2's total 19,75 equals 12,50 + 7,25; "7.25" and "19.75" are read with the dot as decimal
    // point.
    ws.selection.contabilitaOrdinaria = ordinaria;
    ws.writeWorkbook({
        {2, 1, s("05/03/2015")}, {2, 2, s("10")}, {2, 4, s("rossi")}, {2, 5, s("12345678903")},
        {2, 6, s("12,50")}, {2, 7, s("7.25")}, {2, 8, s("19.75")},
        {3, 1, s("06/03/2015")}, {3, 2, s("11")}, {3, 3, s("C")}, {3, 4, s("Bianchi")}, {3, 5, s("1234567897")},
        {3, 6, 100}, {3, 8, s("1.234,50")},
    });

    EXPECT_EQ(ws.run(Ortelva), std::nullopt);
    EXPECT_EQ(ws.finalStatus, kDone);
    EXPECT_TRUE(ws.sink.messages.contains(s("info: Procedura Terminata.")));
    EXPECT_FALSE(ws.exists(s("ERRORI.TXT")));

    std::vector<std::string> expected = {
        headerRecord(Header::Range, kToday, "1"),
        documentRecord("10", "05/03/2015", {{"E1", "0,00", "12,50"}, {"E2", "0,00", "7,25"}}, "19,75", "0,00", "19,75",
                       "F"),
        customerRecord("ROSSI", "12345678903", "", "", "", "", "", 'N'),
    };
    if (ordinaria) {
      // These Raccordo rows have no PARTITA, so both entries use ContoIvaDefault 580000001. E1
      // stays E1 because no row has IVA "E1".
      expected.push_back(counterRecord({{"580000001", "E1", "12,50"}, {"580000001", "V2", "7,25"}}, "INC", "05/03/2015"));
    }
    // "1.234,50" reads the dot as a thousands mark, giving 1234,50. The document total comes from
    // column 8, not from the taxable sum of 100,00.
    expected.push_back(documentRecord("11", "06/03/2015", {{"E1", "0,00", "100,00"}}, "100,00", "0,00", "1234,50", "C"));
    // The ten-digit VAT number is padded to eleven and passes, since no ERRORI.TXT is written.
    expected.push_back(customerRecord("BIANCHI", "01234567897", "", "", "", "", "", 'N'));
    if (ordinaria) expected.push_back(counterRecord({{"580000001", "E1", "100,00"}}, "INC", "06/03/2015"));
    EXPECT_EQ(ws.records(s("FT.DAT")), expected);
  }
}

TEST(SheetOutcome, OneBadDateAndThreeWarningsLeaveOnlyTheLog) {
  SheetWorkspace ws;
  ws.addRaccordo(s("1"), s("E1"));
  ws.addRaccordo(s("2"), s("E2"));
  // Files of an earlier run must not survive as if this run had made them.
  for (const char* name : {"FT.DAT", "FT.PDF", "ERRORI.TXT"}) {
    // Stale files are planted so the test can show the run removes them.
    QFile f(QDir(ws.out).filePath(s(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
  }
  ws.writeWorkbook({
      {2, 1, s("5/3/2015")}, {2, 2, s("1")}, {2, 4, s("a")}, {2, 6, 10},
      {3, 1, s("06/03/2015")}, {3, 2, s("2")}, {3, 4, s("b")}, {3, 5, s("12345678903")}, {3, 6, 10},
      {4, 1, s("07/03/2015")}, {4, 2, s("3")}, {4, 4, s("c")}, {4, 5, s("0")}, {4, 6, 10},
      {5, 1, s("08/03/2015")}, {5, 2, s("4")}, {5, 4, s("d")}, {5, 5, s("AAAAAA00A00A000")}, {5, 6, 10},
  });

  // Data errors (unlike warnings) make run() return an error, and no journal is delivered.
  EXPECT_TRUE(ws.run(Ortelva).has_value());
  EXPECT_EQ(ws.finalStatus, s("Procedura completata con errori."));
  EXPECT_TRUE(!ws.sink.messages.filter(s("error: Riscontrati errori nei dati. Vedi il file ERRORI.TXT nella cartella ")).isEmpty())
      << ws.sink.messages.join(u'\n').toStdString();
  // Only the new log is left; the planted FT.DAT and FT.PDF are gone.
  EXPECT_EQ(ws.outputFiles(), QStringList{s("ERRORI.TXT")});
  // Row 1 fails twice, on the unpadded date "5/3/2015" and on its empty VAT cell. Row 2 passes.
  // Row 3's "0" and row 4's 15-character code fail their checks.
  const std::vector<std::string> log = {
      "Ricevuta n. 1: Data non valida",
      "Ricevuta n. 1: Partita Iva errata",
      "Ricevuta n. 3: Partita Iva errata",
      "Ricevuta n. 4: Codice Fiscale errato",
  };
  EXPECT_EQ(ws.records(s("ERRORI.TXT")), log);
}

TEST(SheetOutcome, EachMemberWritesItsOwnBadDateLine) {
  struct Case {
    const char* name;
    void (*converter)(RunContext&);
    std::vector<Cell> cells;
    const char* line;
  };
  // Excel2's error line also reads the ISO-looking text as a bad date. Polivalente's date is in
  // column 28 and its number in column 30. Darvet drops the leading year 2015 from "2015777" and
  // writes "Fattura" instead of "Ricevuta".
  const std::vector<Case> cases = {
      {"Excel2 ten characters that are no date", Excel2,
       {{2, 1, s("2015-03-05")}, {2, 2, s("5")}, {2, 5, s("12345678903")}},
       "Ricevuta n. 5: Data non valida"},
      {"Polivalente seven digits", Polivalente,
       {{2, 28, s("5032015")}, {2, 30, s("9/B")}, {2, 8, s("12345678903")}},
       "Ricevuta n. 9/B: Data non valida"},
      {"Darvet month 13, year taken off the number", Darvet,
       {{2, 1, s("x")}, {2, 3, s("2015777")}, {2, 4, s("32/13/2015")}},
       "Fattura n. 777: Data non valida"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SheetWorkspace ws;
    ws.addRaccordo(s("1"), s("E1"));
    ws.addRaccordo(s("2"), s("E2"));
    ws.writeWorkbook(c.cells);
    EXPECT_TRUE(ws.run(c.converter).has_value());
    EXPECT_EQ(ws.finalStatus, s("Procedura completata con errori."));
    // Exactly one log line is expected, so a bad date produces no other warning for these rows.
    EXPECT_EQ(ws.records(s("ERRORI.TXT")), std::vector<std::string>{c.line});
    EXPECT_EQ(ws.outputFiles(), QStringList{s("ERRORI.TXT")});
  }
}

TEST(SheetOutcome, EmptyFirstKeyCellGivesAHeaderOnlyJournal) {
  struct Case {
    const char* name;
    void (*converter)(RunContext&);
    std::vector<Cell> cells;
    Header header;
  };
  // The header variant depends on the converter. Buffetti's filled cell at row 5 and its row 6
  // with an empty column 1 still give no documents.
  const std::vector<Case> cases = {
      {"Excel2", Excel2, {{1, 1, s("Data")}, {3, 1, s("05/03/2015")}}, Header::Range},
      {"Ortelva", Ortelva, {{1, 1, s("Data")}, {2, 2, s("1")}}, Header::Range},
      // Polivalente's key is column 28: a filled column 1 does not count.
      {"Polivalente", Polivalente, {{2, 1, s("05/03/2015")}, {2, 30, s("1")}}, Header::Plain},
      {"Darvet", Darvet, {{2, 4, s("05/03/2015")}}, Header::PlainBlank},
      {"Buffetti", Buffetti, {{5, 1, s("1")}, {6, 4, s("Fattura")}}, Header::PlainBlank},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SheetWorkspace ws;
    ws.writeWorkbook(c.cells);
    EXPECT_EQ(ws.run(c.converter), std::nullopt);
    EXPECT_EQ(ws.finalStatus, kDone);
    // Even with no documents, a header record is written along with FT.PDF.
    EXPECT_EQ(ws.records(s("FT.DAT")), std::vector<std::string>{headerRecord(c.header, kToday, "1")});
    EXPECT_EQ(ws.outputFiles(), (QStringList{s("FT.DAT"), s("FT.PDF")}));
    // The maximum is 0 rather than Recorder's initial -1, so the gauge is still set when no row is
    // read.
    EXPECT_EQ(ws.sink.gaugeMax, 0);
  }
}

TEST(SheetOutcome, AnAmountThatDoesNotConvertStopsTheRunNamingTheCell) {
  struct Case {
    const char* name;
    void (*converter)(RunContext&);
    std::vector<Cell> cells;
    const char* message;
    const char* status;
  };
  // Excel2's bad amount sits in row 3 after a valid row 2, so the run stops midway. Polivalente
  // rejects "10.20" even though other converters read the dot as a decimal point.
  const std::vector<Case> cases = {
      {"Excel2", Excel2,
       {{2, 1, s("05/03/2015")}, {2, 2, s("1")}, {2, 6, s("22")}, {2, 7, 10},
        {3, 1, s("06/03/2015")}, {3, 2, s("2")}, {3, 6, s("22")}, {3, 7, s("12,3,4")}},
       "Importo non valido nella riga 3, colonna 7 (cella G3): \"12,3,4\".", "Procedura interrotta alla riga 3."},
      // Polivalente's amounts take only the decimal comma.
      {"Polivalente", Polivalente,
       {{2, 28, s("05032015")}, {2, 30, s("1")}, {2, 31, s("10.20")}, {2, 32, s("2")}},
       "Importo non valido nella riga 2, colonna 31 (cella AE2): \"10.20\".", "Procedura interrotta alla riga 2."},
      {"Ortelva", Ortelva,
       {{2, 1, s("05/03/2015")}, {2, 2, s("1")}, {2, 8, s("dieci")}},
       "Importo non valido nella riga 2, colonna 8 (cella H2): \"dieci\".", "Procedura interrotta alla riga 2."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SheetWorkspace ws;
    ws.addRaccordo(s("1"), s("E1"));
    ws.addRaccordo(s("22"), s("22"));
    ws.writeWorkbook(c.cells);
    // The message gives row, column number, spreadsheet cell name (column 7 -> G, column 31 -> AE)
    // and the raw cell text.
    EXPECT_EQ(ws.run(c.converter).value_or(QString()).toStdString(), c.message);
    EXPECT_EQ(ws.finalStatus.toStdString(), c.status);
    // Nothing is kept, not even what Excel2's valid row 2 produced before the stop.
    EXPECT_EQ(ws.outputFiles(), QStringList{});  // no FT.DAT, FT.PDF, ERRORI.TXT or temporary file
  }
}

TEST(Darvet, FixedPartYearlessNumbersAndAddress) {
  SheetWorkspace ws;
  ws.addRaccordo(s("1"), s("D1"));
  ws.addRaccordo(s("2"), s("D2"));
  // A Raccordo row keyed "D1" changes the counter entry's code to C1, while the document group
  // keeps D1.
  ws.addRaccordo(s("D1"), s("C1"));
  ws.selection.contabilitaOrdinaria = true;
  ws.writeWorkbook({
      {2, 1, s("x")}, {2, 3, 123}, {2, 4, dateCell("2015-03-05")}, {2, 5, s(" rossi ")}, {2, 6, s("mario")},
      {2, 7, s("rssmra85t10a562s")}, {2, 8, s("12345678903")}, {2, 9, s("via roma 1")}, {2, 10, 20100},
      {2, 11, s("milano")}, {2, 12, s("mi")}, {2, 26, s("110,20")}, {2, 27, s("22,00")}, {2, 28, s("132,20")},
      {3, 1, s("x")}, {3, 3, s("2015123")}, {3, 4, s("06/03/2015")}, {3, 5, s("Bianchi")}, {3, 7, s("12345678903")},
      {3, 8, s("123 456 789 03")}, {3, 26, s("10,20")}, {3, 27, s("2,24")}, {3, 28, s("10,20")},
  });

  EXPECT_EQ(ws.run(Darvet), std::nullopt);
  EXPECT_EQ(ws.finalStatus, kDone);
  EXPECT_EQ(ws.sink.labelFrom, s("05/03/2015"));
  EXPECT_EQ(ws.sink.labelTo, s("06/03/2015"));
  // The name joins surname and first name, trimmed and uppercased. The numeric postcode cell 20100
  // becomes text. Of taxable 110,20, the fixed 10,20 goes to D2 untaxed and the remaining 100,00
  // to D1 with tax 22,00.
  const std::vector<std::string> expected = {
      headerRecord(Header::PlainBlank, kToday, "1"),
      documentRecord("123", "05/03/2015", {{"D1", "22,00", "100,00"}, {"D2", "0,00", "10,20"}}, "110,20", "22,00",
                     "132,20", "A"),
      customerRecord("ROSSI MARIO", "12345678903", "RSIZPU31L50T390K", "VIA ROMA 1", "MILANO", "20100", "MI", 'S'),
      counterRecord({{"580000001", "C1", "100,00"}, {"580000001", "D2", "10,20"}}, "", ""),
      // 10,20 or less: only the fixed group; the fiscal code repeats the VAT number.
      documentRecord("123", "06/03/2015", {{"D2", "0,00", "10,20"}}, "10,20", "0,00", "10,20", "A"),
      customerRecord("BIANCHI", "12345678903", "", "", "", "", "", 'N'),
      counterRecord({{"580000001", "D2", "10,20"}}, "", ""),
  };
  EXPECT_EQ(ws.records(s("FT.DAT")), expected);
  EXPECT_FALSE(ws.exists(s("ERRORI.TXT")));
}

TEST(Polivalente, EightDigitDatesAndRatesImpliedByTheTax) {
  SheetWorkspace ws;
  ws.addRaccordo(s("22"), s("P2"));
  ws.addRaccordo(s("1"), s("P1"));
  // Pagato does not add counter records, so each document yields only a document record and a
  // customer record.
  ws.config().setFlag(u"Pagato", true);  // without "Contabilità Ordinaria": still two records
  ws.writeWorkbook({
      {2, 28, s("05032015")}, {2, 30, s("7/A")}, {2, 8, s("12345678903")}, {2, 9, s("rossi")}, {2, 10, s("mario")},
      {2, 31, s("100,00")}, {2, 32, s("22,00")},
      // Rate 10 has no Raccordo row: the row "1" takes it.
      {3, 28, 6032015}, {3, 30, s("8")}, {3, 8, s("AAAAAA00A00A000I")}, {3, 9, s("verdi")}, {3, 10, s("anna")},
      {3, 31, s("50")}, {3, 32, s("5,00")},
  });

  // A number cell loses the leading zero of 06032015, leaving seven digits, and the run fails.
  EXPECT_TRUE(ws.run(Polivalente).has_value());  // a number cell 6032015 has seven digits
  EXPECT_EQ(ws.records(s("ERRORI.TXT")), std::vector<std::string>{"Ricevuta n. 8: Data non valida"});

  // Same cells with the date as text. The default name overwrites book.xlsx.
  ws.writeWorkbook({
      {2, 28, s("05032015")}, {2, 30, s("7/A")}, {2, 8, s("12345678903")}, {2, 9, s("rossi")}, {2, 10, s("mario")},
      {2, 31, s("100,00")}, {2, 32, s("22,00")},
      {3, 28, s("06032015")}, {3, 30, s("8")}, {3, 8, s("AAAAAA00A00A000I")}, {3, 9, s("verdi")}, {3, 10, s("anna")},
      {3, 31, s("50")}, {3, 32, s("5,00")},
  });
  EXPECT_EQ(ws.run(Polivalente), std::nullopt);
  EXPECT_EQ(ws.finalStatus, kDone);
  // The labels keep the raw eight-digit text, while the records reformat it as dd/MM/yyyy.
  EXPECT_EQ(ws.sink.labelFrom, s("05032015"));
  EXPECT_EQ(ws.sink.labelTo, s("06032015"));
  // The rate is derived from tax and taxable: 22,00 / 100,00 gives 22 (P2), 5,00 / 50,00 gives 10,
  // which has no row and falls back to "1" (P1). Totals are taxable plus tax, 122,00 and 55,00.
  const std::vector<std::string> expected = {
      headerRecord(Header::Plain, kToday, "1"),
      documentRecord("7", "05/03/2015", {{"P2", "22,00", "100,00"}}, "100,00", "22,00", "122,00", "F"),
      customerRecord("ROSSI MARIO", "12345678903", "", "", "", "", "", 'N'),
      documentRecord("8", "06/03/2015", {{"P1", "5,00", "50,00"}}, "50,00", "5,00", "55,00", "F"),
      customerRecord("VERDI ANNA", "", "AAAAAA00A00A000I", "", "", "", "", 'S'),
  };
  EXPECT_EQ(ws.records(s("FT.DAT")), expected);
}

TEST(SheetOutcome, AKeyWithoutRaccordoRowStopsTheRunNamingIt) {
  SheetWorkspace ws;
  ws.addRaccordo(s("1"), s("E1"));
  // Column 7 is keyed "2" in Ortelva, and only "1" has a Raccordo row.
  ws.writeWorkbook({{2, 1, s("05/03/2015")}, {2, 2, s("5")}, {2, 5, s("12345678903")}, {2, 7, 10}});
  const std::optional<QString> error = ws.run(Ortelva);
  ASSERT_TRUE(error.has_value());
  // The error names the missing key, the document number and the sheet row.
  EXPECT_TRUE(error->contains(s("Codice \"2\": Ricevuta n. 5 (riga 2)"))) << error->toStdString();
  EXPECT_EQ(ws.outputFiles(), QStringList{});
}

TEST(SheetOutcome, AnUnreadableWorkbookLeavesNoFileOfAnEarlierRun) {
  for (void (*converter)(RunContext&) : {Excel2, Buffetti}) {
    SheetWorkspace ws;
    for (const char* name : {"FT.DAT", "FT.PDF", "ERRORI.TXT"}) {
      QFile f(QDir(ws.out).filePath(s(name)));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("old");
    }
    const QString missing = ws.dir.filePath(s("manca.xlsx"));
    // StringaSQL points at a file that does not exist; the error must name it.
    ws.config().set(u"StringaSQL", missing);
    const std::optional<QString> error = ws.run(converter);
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->contains(s("manca.xlsx"))) << error->toStdString();
    // The planted files from an earlier run are removed even though nothing new was written.
    EXPECT_EQ(ws.outputFiles(), QStringList{});
  }
}
