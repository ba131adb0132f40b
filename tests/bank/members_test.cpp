/*
 * Runs each bank converter on statement files written here and compares the INPA bytes with
 * records built by rec. It also checks the final status, the messages, the period labels, the
 * gauge and the statuses the sink recorded. Every test sets up its own BankFixture, adds Banche
 * rows keyed by the member's name, writes a workbook, a CSV or CBI text, and calls run. The stop
 * tests check that a bad row is named in a single message and in the final status, and that no
 * INPA is left. The last tests reach members through their WorkbookLayout and move every column
 * and row, to show that the layout alone decides what is read.
 */
#include <gtest/gtest.h>

#include "bank/converters.h"
#include "bank/workbook_layouts.h"
#include "tests/bank/bank_fixture.h"

using namespace creavelt;
using namespace banktest;

namespace {

// kDone is the plain success status. kOthers is the status expected when some rows had causals
// with no Banche row for the member.
const QString kDone = QStringLiteral("Procedura Terminata.");
const QString kOthers = QStringLiteral("Procedura Terminata - presenza di altre causali");

// Joins the expected records in the order the converter must write them.
std::string cat(std::initializer_list<std::string> records) {
  std::string out;
  for (const auto& r : records) out += r;
  return out;
}

// A CBI movement record (type 62), 120 characters.
QByteArray cbi62(const char* valueDate, const char* opDate, char sign, const char* amount15, const char* causal,
                 const char* description) {
  // The result is 120 characters plus CRLF only if the dates are 6 characters, amount15 is 15 and
  // causal is 2; otherwise every later field shifts.
  std::string l = " 62";
  l += "0000001";      // progressive
  l += "001";          // movement number
  l += valueDate;      // 14-19
  l += opDate;         // 20-25
  l += sign;           // 26
  l += amount15;       // 27-41
  l += causal;         // 42-43
  l += std::string(43, ' ');  // 44-86
  std::string d = description;
  d.resize(30, ' ');
  l += d;              // 87-116
  l += "    ";
  return QByteArray::fromStdString(l + "\r\n");
}

}  // namespace

// The credit BONIFICO gives a main entry plus a CASSA1 counter-entry dated 01/04/2015, from
// "01.04.15" in its text. The debit, whose causal is two no-break spaces, is written with the "@"
// row's accounts and has no counter-entry. COMMISSIONI has no UNICREDIT XLS row and lowercase
// "bonifico" matches none, so both rows are skipped and the status becomes kOthers. SALDO has no
// date in its text, so its counter-entry takes the value date 09/04/2015.
TEST(UnicreditXLS, MapsCausalsWritesCounterEntriesAndCountsTheRest) {
  BankFixture f;
  const QString k = QStringLiteral("UNICREDIT XLS");
  f.banche(k, "BONIFICO", "DARE1", "AVERE1", {}, "CASSA1");
  f.banche(k, "@", "DARE2", "AVERE2");
  f.banche("UNIPOL XLS", "COMMISSIONI", "X", "Y");  // another layout's row is not seen
  const QString file = f.writeXlsx("estratto.xlsx",
                                   {{"Estratto conto"},
                                    {},
                                    {},
                                    {"Data", "Valuta", "Descrizione", "Importo", "Causale"},
                                    {"d:2015-04-03", "d:2015-04-04", "BONIFICO DEL 01.04.15 RIF", "n:1234.56", "BONIFICO"},
                                    {"05/04/2015", "", "GIROCONTO", "n:-1234.5", "\u00a0\u00a0"},
                                    {"06/04/2015", "07/04/2015", "COMMISSIONI", "n:-2", "COMMISSIONI"},
                                    {"07/04/2015", "08/04/2015", "ACCREDITO", "n:10", "bonifico"},
                                    {"08/04/2015", "09/04/2015", "SALDO", "n:5", "BONIFICO"}});
  const Outcome o = f.run(UnicreditXLS, file);
  ASSERT_TRUE(o.succeeded) << o.messages.join(u'|').toStdString();
  EXPECT_EQ(o.inpa, cat({rec("03042015", 'C', "BONIFICO DEL 01.04.15 RIF", "000000001234,56", "AVERE1", "DARE1"),
                         rec("01042015", 'C', "BONIFICO DEL 01.04.15 RIF", "000000001234,56", "CASSA1", "AVERE1"),
                         rec("05042015", 'F', "GIROCONTO", "000000001234,50", "DARE2", "AVERE2"),
                         rec("08042015", 'C', "SALDO", "000000000005,00", "AVERE1", "DARE1"),
                         rec("09042015", 'C', "SALDO", "000000000005,00", "CASSA1", "AVERE1")}));
  EXPECT_EQ(o.finalStatus, kOthers);
  EXPECT_EQ(o.messages, QStringList{kDone});
  // The period runs from the first to the last operation date written, 03/04 to 08/04; the
  // counter-entry dates 01/04 and 09/04 do not widen it.
  EXPECT_EQ(o.periodFrom, QStringLiteral("03/04/2015"));
  EXPECT_EQ(o.periodTo, QStringLiteral("08/04/2015"));
  // The gauge maximum is the five data rows, skipped ones included, and the gauge ends at that
  // maximum.
  EXPECT_EQ(o.gaugeMax, 5);
  EXPECT_EQ(o.gaugePos, 5);
  EXPECT_TRUE(o.statuses.contains(QStringLiteral("Attendere raccolta dati......")));
  EXPECT_TRUE(o.statuses.contains(QStringLiteral("Elaborazione data 01/04/2015")));
}

// A bad date or amount stops the run at its row: the message names it, the final status
// says the run stopped there, and no INPA is left, not even the records before it.
TEST(UnicreditXLS, StopsAtTheRowOfABadDateOrAmount) {
  struct Case {
    const char* name;
    std::vector<std::string> badRow;
    const char* message;
  };
  // In every case the bad row is the second data row, and the data starts at row 5, so it is sheet
  // row 6. A text amount, whether not a number or written with a dot decimal, is reported with the
  // same date message, while an amount too wide for INPA has a message of its own.
  const Case cases[] = {
      {"short date", {"1/4/2015", "", "X", "n:1", "BONIFICO"}, "Errore decodifica data riga: 6"},
      {"not a date", {"31/04/2015", "", "X", "n:1", "BONIFICO"}, "Errore decodifica data riga: 6"},
      {"not a number", {"05/04/2015", "", "X", "abc", "BONIFICO"}, "Errore decodifica data riga: 6"},
      {"dot decimals", {"05/04/2015", "", "X", "12.50", "BONIFICO"}, "Errore decodifica data riga: 6"},
      {"too wide", {"05/04/2015", "", "X", "n:1000000000000", "BONIFICO"},
       "Riga 6: importo \"1000000000000,00\" più lungo di 15 caratteri, non rappresentabile nel file INPA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BankFixture f;
    f.banche("UNICREDIT XLS", "BONIFICO", "D", "A");
    const QString file = f.writeXlsx("e.xlsx", {{"d:2015-04-03", "", "BONIFICO", "n:1", "BONIFICO"}, c.badRow,
                                                {"d:2015-04-07", "", "BONIFICO", "n:1", "BONIFICO"}},
                                     5);
    const Outcome o = f.run(UnicreditXLS, file);
    EXPECT_FALSE(o.succeeded);
    ASSERT_EQ(o.messages.size(), 1);
    EXPECT_EQ(o.messages[0], QString::fromUtf8(c.message));
    EXPECT_EQ(o.finalStatus, QStringLiteral("Procedura interrotta alla riga 6"));
    EXPECT_FALSE(o.inpaExists);
  }
}

TEST(UnicreditXLS, AStatementWithoutRowsGivesAnEmptyInpa) {
  BankFixture f;
  // With headers only and no Banche rows, the run still succeeds and commits an INPA of zero
  // bytes.
  const QString file = f.writeXlsx("vuoto.xlsx", {{"Estratto conto"}, {}, {}, {"Data", "Valuta"}});
  const Outcome o = f.run(UnicreditXLS, file);
  EXPECT_TRUE(o.succeeded);
  EXPECT_EQ(o.messages, QStringList{QStringLiteral("Nessun movimento nel file.")});
  EXPECT_EQ(o.finalStatus, kDone);
  EXPECT_TRUE(o.inpaExists);
  EXPECT_EQ(o.inpa, "");
}

TEST(UnicreditXLS, AFileThatIsNotAStatementIsNamed) {
  BankFixture f;
  // Ten bytes that are not a workbook, saved under an .xls name. The single message must contain
  // the file name.
  const Outcome o = f.run(UnicreditXLS, f.writeText("foto.xls", QByteArray("\x89PNG\r\n\x1a\n\0\0", 10)));
  EXPECT_FALSE(o.succeeded);
  ASSERT_EQ(o.messages.size(), 1);
  EXPECT_TRUE(o.messages[0].contains(QStringLiteral("foto.xls"))) << o.messages[0].toStdString();
  EXPECT_FALSE(o.inpaExists);
}

// The members that differ only in columns: one debit and one credit movement each, the
// credit one with a cash counter-entry dated by the value date (no date in its description).
TEST(TableMembers, ReadTheirColumns) {
  struct Case {
    // counterEntry is false for the two HBG members. Their descriptions come from a fixed text
    // plus the date rather than from a column.
    const char* key;
    Converter converter;
    bool csv;
    std::vector<std::vector<std::string>> rows;  // from row 1
    std::string debitDescription, creditDescription;
    bool counterEntry = true;
  };
  // blank(n) is a row of n empty cells. with sets cells by 1-based column and grows the row when a
  // column lies past its end.
  auto blank = [](int n) { return std::vector<std::string>(static_cast<std::size_t>(n)); };
  auto with = [](std::vector<std::string> row, std::initializer_list<std::pair<int, std::string>> cells) {
    for (const auto& [col, v] : cells) {
      if (row.size() < static_cast<std::size_t>(col)) row.resize(static_cast<std::size_t>(col));
      row[static_cast<std::size_t>(col - 1)] = v;
    }
    return row;
  };
  // BancoPosta data follows ten header rows. The debit sits in column 7 and the credit in column
  // 8, both written as positive text.
  std::vector<std::vector<std::string>> bancoposta(10, std::vector<std::string>{"Intestazione"});
  bancoposta.push_back(with(blank(10), {{2, "03/04/2015"}, {3, "03/04/2015"}, {4, "PAGAMENTO"}, {7, "50,00"},
                                        {10, "PAGAMENTO UTENZE"}}));
  bancoposta.push_back(with(blank(10), {{2, "04/04/2015"}, {3, "05/04/2015"}, {4, "INCASSO"}, {8, "75,25"},
                                        {10, "INCASSO FATTURA"}}));
  // Debits appear either as negative numbers or as positive values in a separate debit column. MPS
  // XLS cuts its causal field at 30 characters, so "TAGLIATO" is dropped. Amounts in CSV files are
  // text with a comma decimal, while workbook amounts are often number cells.
  const Case cases[] = {
      {"UNIPOL XLS", UnipolXLS, false,
       {{"Data"},
        {"d:2015-04-03", "d:2015-04-03", "n:-50", "", "", "PAGAMENTO", "PAGAMENTO UTENZE"},
        {"d:2015-04-04", "d:2015-04-05", "", "n:75.25", "", "INCASSO", "INCASSO FATTURA"}},
       "PAGAMENTO UTENZE", "INCASSO FATTURA"},
      {"CREDEM CSV", CredemCSV, true,
       {{"Data", "Valuta", "Descrizione", "Causale", "X", "Importo"},
        {"03/04/2015", "03/04/2015", "PAGAMENTO UTENZE", "PAGAMENTO", "", "-50,00"},
        {"04/04/2015", "05/04/2015", "INCASSO FATTURA", "INCASSO", "", "75,25"}},
       "PAGAMENTO UTENZE", "INCASSO FATTURA"},
      {"CREVAL CSV", CrevalCSV, true,
       {{"Data", "Valuta", "Dare", "Avere", "Causale", "Descrizione"},
        {"03/04/2015", "03/04/2015", "-50,00", "", "PAGAMENTO", "PAGAMENTO UTENZE"},
        {"04/04/2015", "05/04/2015", "", "75,25", "INCASSO", "INCASSO FATTURA"}},
       "PAGAMENTO UTENZE", "INCASSO FATTURA"},
      {"DON RIZZO CSV", DonRizzoCSV, true,
       {{"Data", "Valuta", "Dare", "Avere", "X", "Descrizione", "Causale"},
        {"03/04/2015", "03/04/2015", "-50,00", "", "", "PAGAMENTO UTENZE", "PAGAMENTO"},
        {"04/04/2015", "05/04/2015", "", "75,25", "", "INCASSO FATTURA", "INCASSO"}},
       "PAGAMENTO UTENZE", "INCASSO FATTURA"},
      {"MPS EXPORT CSV", MpsCSV, true,
       {{"Intestazione"},
        with(blank(17), {{10, "03/04/2015"}, {11, "03/04/2015"}, {12, "50,00"}, {14, "PAGAMENTO"},
                         {17, "PAGAMENTO UTENZE"}}),
        with(blank(17), {{10, "04/04/2015"}, {11, "05/04/2015"}, {13, "75,25"}, {14, "INCASSO"},
                         {17, "INCASSO FATTURA"}})},
       "PAGAMENTO UTENZE", "INCASSO FATTURA"},
      {"BANCOPOSTA CSV", PosteCSV, true, bancoposta, "PAGAMENTO UTENZE", "INCASSO FATTURA"},
      {"MPS XLS", MPSXLS, false,
       {{"Data"},
        {"d:2015-04-03", "d:2015-04-03", "n:-50", "", "", "PAGAMENTO" + std::string(21, ' ') + "TAGLIATO",
         "PAGAMENTO UTENZE"},
        {"d:2015-04-04", "d:2015-04-05", "", "n:75.25", "", "INCASSO", "INCASSO FATTURA"}},
       "PAGAMENTO UTENZE", "INCASSO FATTURA"},
      {"HBG XLS", HbgXLS, false,
       {{"Rendiconto"}, {}, {}, {}, {}, {}, {}, {"Data"},
        {"03/04/2015", "PAGAMENTO", "", "", "", "", "", "", "n:-50"},
        {"04/04/2015", "INCASSO", "", "", "", "", "", "", "n:75.25"}},
       "RENDICONTO DEL 03/04/2015", "RENDICONTO DEL 04/04/2015", false},
      {"HBG TICKET XLS", HbgTicketXLS, false,
       {{"Ticket"}, {}, {}, {}, {}, {"Data"},
        with(blank(11), {{9, "03/04/2015"}, {3, "PAGAMENTO"}, {11, "n:-50"}}),
        with(blank(11), {{9, "04/04/2015"}, {3, "INCASSO"}, {11, "n:75.25"}})},
       "TICKET SCADUTO DEL 03/04/2015", "TICKET SCADUTO DEL 04/04/2015", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    BankFixture f;
    const QString key = QString::fromUtf8(c.key);
    // For MPS XLS the causal keeps the 21 trailing blanks of its 30-character field, so the Banche
    // causal carries them too in order to match.
    f.banche(key, c.key == std::string("MPS XLS") ? "PAGAMENTO" + QString(21, u' ') : QStringLiteral("PAGAMENTO"),
             "D1", "A1");
    // INCASSO has Contropartita CASSA, so the credit gets a counter-entry dated by the value date,
    // 05/04/2015, because neither description holds a date.
    f.banche(key, "INCASSO", "D2", "A2", {}, "CASSA");
    QString file;
    if (c.csv) {
      // CSV cells are joined with semicolons, and each line ends with CRLF, in UTF-8.
      QByteArray text;
      for (const auto& row : c.rows) {
        QStringList cells;
        for (const auto& cell : row) cells << QString::fromStdString(cell);
        text += cells.join(u';').toUtf8() + "\r\n";
      }
      file = f.writeText("estratto.csv", text);
    } else {
      file = f.writeXlsx("estratto.xlsx", c.rows);
    }
    const Outcome o = f.run(c.converter, file);
    ASSERT_TRUE(o.succeeded) << o.messages.join(u'|').toStdString();
    std::string expected = rec("03042015", 'F', c.debitDescription, "000000000050,00", "D1", "A1") +
                           rec("04042015", 'C', c.creditDescription, "000000000075,25", "A2", "D2");
    if (c.counterEntry) expected += rec("05042015", 'C', c.creditDescription, "000000000075,25", "CASSA", "A2");
    EXPECT_EQ(o.inpa, expected);
    EXPECT_EQ(o.finalStatus, kDone);
    // The causal of each row may reach the status bar, never a message box.
    EXPECT_EQ(o.messages, QStringList{kDone});
    // Only MPS EXPORT CSV is checked for showing a causal on the status bar.
    if (key == u"MPS EXPORT CSV") {
      EXPECT_TRUE(o.statuses.contains(QStringLiteral("INCASSO")));
    }
  }
}

TEST(SellaXLS, SplitsCausalCodeFromDescriptionAndDropsThousandsDots) {
  // Sella's description starts with a two-character causal code, so "48PAGAMENTO UTENZE" maps to
  // the 48 row with the description "PAGAMENTO UTENZE". The text amount "-1.234,50" loses its
  // thousands dot and becomes a debit of 1234,50.
  BankFixture f;
  f.banche("SELLA XLS", "48", "D1", "A1");
  f.banche("SELLA XLS", "26", "D2", "A2", {}, "CASSA");
  const QString file =
      f.writeXlsx("sella.xlsx", {{"Movimenti"},
                                 {"", "Data", "Valuta", "Descrizione", "", "Dare", "Avere"},
                                 {"", "d:2015-04-03", "d:2015-04-03", "48PAGAMENTO UTENZE", "", "-1.234,50", ""},
                                 {"", "04/04/2015", "05/04/2015", "26BONIFICO DEL 01.04.15", "", "", "n:75.25"}});
  const Outcome o = f.run(SellaXLS, file);
  ASSERT_TRUE(o.succeeded) << o.messages.join(u'|').toStdString();
  EXPECT_EQ(o.inpa, cat({rec("03042015", 'F', "PAGAMENTO UTENZE", "000000001234,50", "D1", "A1"),
                         rec("04042015", 'C', "BONIFICO DEL 01.04.15", "000000000075,25", "A2", "D2"),
                         // a dd.mm.yy date in the last 8 characters is not found: the value date
                         rec("05042015", 'C', "BONIFICO DEL 01.04.15", "000000000075,25", "CASSA", "A2")}));

  // Day 31 of April on sheet row 3. Here the message adds the date as read after the row number.
  const QString bad = f.writeXlsx("sella2.xlsx", {{""}, {""}, {"", "31/04/2015", "", "48X", "", "1", ""}});
  const Outcome stop = f.run(SellaXLS, bad);
  EXPECT_EQ(stop.messages, QStringList{QStringLiteral("Errore decodifica data riga: 3 31/04/2015")});
  EXPECT_EQ(stop.finalStatus, QStringLiteral("Procedura interrotta alla riga 3"));
}

TEST(SetefiXLS, SettlementsWithCommissions) {
  // For the VISA row, a gross of 98,50 with a commission of -1,50 gives a net main entry of 97,00
  // to D, a commission entry of 1,50 to S, and a counter-entry of the gross 98,50 to C on the
  // second date. The two-digit year 15 is read as 2015. The description is the causal plus " POS"
  // unless the Banche row has a Descrizione, as the MASTERCARD row does.
  BankFixture f;
  f.banche("SETEFI XLS", "VISA", "D", "A", "S", "C");
  f.banche("SETEFI XLS", "MASTERCARD", "D2", "A2", {}, {}, "INCASSI MASTERCARD");
  std::vector<std::vector<std::string>> rows(13, std::vector<std::string>{"Intestazione"});
  rows.push_back({"", "03/04/15", "05/04/15", "", "VISA", "", "", "98,50", "-1,50"});
  // a date cell keeps its four-digit year; an empty commission is 0
  rows.push_back({"", "d:2015-04-06", "06/04/15", "", "MASTERCARD", "", "", "n:20", ""});
  const Outcome o = f.run(SetefiXLS, f.writeXlsx("setefi.xlsx", rows));
  ASSERT_TRUE(o.succeeded) << o.messages.join(u'|').toStdString();
  EXPECT_EQ(o.inpa, cat({rec("03042015", 'C', "VISA POS", "000000000097,00", "A", "D"),
                         rec("03042015", 'C', "VISA POS", "000000000001,50", "A", "S"),
                         rec("05042015", 'C', "VISA POS", "000000000098,50", "C", "A"),
                         rec("06042015", 'C', "INCASSI MASTERCARD", "000000000020,00", "A2", "D2")}));
  EXPECT_EQ(o.periodFrom, QStringLiteral("03/04/2015"));
  EXPECT_EQ(o.periodTo, QStringLiteral("06/04/2015"));

  // A date that would not give dd/mm/yyyy stops the run at its row.
  rows.resize(13);
  rows.push_back({"", "2015-04-03", "05/04/15", "", "VISA", "", "", "98,50", "-1,50"});
  const Outcome stop = f.run(SetefiXLS, f.writeXlsx("setefi2.xlsx", rows));
  EXPECT_EQ(stop.messages, QStringList{QStringLiteral("Errore decodifica data riga: 14")});
  EXPECT_EQ(stop.finalStatus, QStringLiteral("Procedura interrotta alla riga 14"));
  EXPECT_FALSE(stop.inpaExists);
}

TEST(MyPosXLS, DebitColumnThenCreditColumn) {
  BankFixture f;
  // Every row maps through "Card transaction VISA". The date is read from a "dd.mm.yyyy hh:mm:ss"
  // text, and a debit of "0" counts as no debit, so that row is read as a credit of 30.
  f.banche("MYPOS XLS", "Card transaction VISA", "D", "A", {}, "C", "POS MYPOS");
  const QString file = f.writeXlsx(
      "mypos.xlsx", {{"Data", "", "Descrizione", "", "", "", "Addebito", "Accredito"},
                     {"03.04.2015 10:22:01", "", "Card transaction VISA", "", "", "", "12,5", ""},
                     {"04.04.2015 11:00:00", "", "Card transaction VISA", "", "", "", "0", "n:30"},
                     {"05.04.2015 09:00:00", "", "Card transaction VISA", "", "", "", "", "7,25"}});
  const Outcome o = f.run(MyPosXLS, file);
  ASSERT_TRUE(o.succeeded) << o.messages.join(u'|').toStdString();
  // Every counter-entry carries the last date of the statement.
  EXPECT_EQ(o.inpa, cat({rec("03042015", 'F', "POS MYPOS", "000000000012,50", "D", "A"),
                         rec("05042015", 'F', "POS MYPOS", "000000000012,50", "A", "C"),
                         rec("04042015", 'C', "POS MYPOS", "000000000030,00", "A", "D"),
                         rec("05042015", 'C', "POS MYPOS", "000000000030,00", "C", "A"),
                         rec("05042015", 'C', "POS MYPOS", "000000000007,25", "A", "D"),
                         rec("05042015", 'C', "POS MYPOS", "000000000007,25", "C", "A")}));
}

TEST(IntesaXLS, DottedDatesAndTrimmedCausal) {
  BankFixture f;
  // The debit's description is "ADDEBITO SDD CORE", then 13 blanks and "RIF.77", and it still
  // matches the causal "ADDEBITO SDD CORE". Its Banche Descrizione "UTENZE" replaces the text. The
  // credit's counter-entry uses the value date 05.04.2015.
  f.banche("INTESA XLS", "Bonifico Ricevuto", "D", "A", {}, "C");
  f.banche("INTESA XLS", "ADDEBITO SDD CORE", "D2", "A2", {}, {}, "UTENZE");
  std::vector<std::vector<std::string>> rows(20, std::vector<std::string>{"Intestazione"});
  rows.push_back({"03.04.2015", "05.04.2015", "Bonifico Ricevuto", "", "n:100"});
  rows.push_back({"04.04.2015", "04.04.2015", "ADDEBITO SDD CORE" + std::string(13, ' ') + "RIF.77", "1.234,50", ""});
  const Outcome o = f.run(IntesaXLS, f.writeXlsx("intesa.xlsx", rows));
  ASSERT_TRUE(o.succeeded) << o.messages.join(u'|').toStdString();
  EXPECT_EQ(o.inpa, cat({rec("03042015", 'C', "Bonifico Ricevuto", "000000000100,00", "A", "D"),
                         rec("05042015", 'C', "Bonifico Ricevuto", "000000000100,00", "C", "A"),
                         rec("04042015", 'F', "UTENZE", "000000001234,50", "D2", "A2")}));
}

TEST(SanCataldoTXT, MovementRecordsOfACbiStatement) {
  // Only the type 62 lines are movements; the RH, 61, 63 and EF lines are skipped, so the gauge
  // counts two. Dates are ddmmyy. The main entry uses the operation date 030415, and the
  // counter-entry uses 01/04/2015 from the description. C is read as a credit and D as a debit.
  BankFixture f;
  f.banche("SAN CATALDO TXT", "48", "D1", "A1", {}, "C1");
  f.banche("SAN CATALDO TXT", "26", "D2", "A2");
  QByteArray text = " RH0000001 intestazione\r\n 610000001 saldo iniziale\r\n";
  text += cbi62("050415", "030415", 'C', "000000001220,00", "48", "BONIFICO DEL 01.04.15 RIF");
  text += " 630000001001 dettaglio\r\n";
  text += cbi62("040415", "040415", 'D', "000000000100,00", "26", "COMMISSIONI");
  text += " EF0000001\r\n";
  const Outcome o = f.run(SanCataldoTXT, f.writeText("cbi.txt", text));
  ASSERT_TRUE(o.succeeded) << o.messages.join(u'|').toStdString();
  EXPECT_EQ(o.inpa, cat({rec("03042015", 'C', "BONIFICO DEL 01.04.15 RIF", "000000001220,00", "A1", "D1"),
                         rec("01042015", 'C', "BONIFICO DEL 01.04.15 RIF", "000000001220,00", "C1", "A1"),
                         rec("04042015", 'F', "COMMISSIONI", "000000000100,00", "D2", "A2")}));
  EXPECT_EQ(o.gaugeMax, 2);

  QByteArray bad = " RH0000001\r\n";
  bad += cbi62("050415", "320415", 'C', "000000001220,00", "48", "X");
  const Outcome stop = f.run(SanCataldoTXT, f.writeText("cbi2.txt", bad));
  EXPECT_EQ(stop.messages, QStringList{QStringLiteral("Errore decodifica data riga: 2 32/04/2015")});
  EXPECT_EQ(stop.finalStatus, QStringLiteral("Procedura interrotta alla riga 2"));
}

TEST(TalentoXLS, SumsEachSheetPerDay) {
  // Each sheet is summed per day and per column. On 03/04, cash of 100 plus 20,5 gives 120,50,
  // while card zeros and blanks write nothing. A negative RIENTRI sum becomes a debit. Each
  // description joins a word with the Banche Descrizione. No counter-entry is written, even for
  // the row whose Contropartita is "IGNORATA".
  BankFixture f;
  f.banche("TALENTO XLS", "INCASSI CASSA", "D1", "A1", {}, "IGNORATA", "CASSA NEGOZIO");
  f.banche("TALENTO XLS", "INCASSI CARTA", "D2", "A2", {}, {}, "POS");
  f.banche("TALENTO XLS", "RIENTRI CASSA", "D3", "A3", {}, {}, "RIENTRO");
  const QString file = f.writeXlsx(
      "talento.xlsx", {{{"Data", "", "Contanti", "Carte"},
                        {"d:2015-04-03", "", "n:100", "n:50"},
                        {"d:2015-04-03", "", "n:20.5", ""},
                        {"04/04/2015", "", "n:10", "n:0"}},
                       {{"Data"}, {"d:2015-04-03", "", "n:-5", ""}},
                       {{"Data"}, {"d:2015-04-05", "", "n:7", ""}}});
  const Outcome o = f.run(TalentoXLS, file);
  ASSERT_TRUE(o.succeeded) << o.messages.join(u'|').toStdString();
  EXPECT_EQ(o.inpa, cat({rec("03042015", 'C', "INCASSI CASSA NEGOZIO", "000000000120,50", "A1", "D1"),
                         rec("03042015", 'C', "INCASSI POS", "000000000050,00", "A2", "D2"),
                         rec("04042015", 'C', "INCASSI CASSA NEGOZIO", "000000000010,00", "A1", "D1"),
                         rec("03042015", 'F', "RIENTRI RIENTRO", "000000000005,00", "D3", "A3")}));
  EXPECT_EQ(o.finalStatus, kOthers);  // SOSPESI CASSA is not mapped
  EXPECT_EQ(o.periodFrom, QStringLiteral("03/04/2015"));
  EXPECT_EQ(o.periodTo, QStringLiteral("04/04/2015"));
  EXPECT_TRUE(o.statuses.contains(QStringLiteral("Attendere raccolta dati foglio RIENTRI......")));
}

TEST(PayPalCSV, PaymentsFeesAndRefunds) {
  BankFixture f;
  // The header starts with a UTF-8 byte order mark, fields are quoted and comma-separated, and
  // days and months have one or two digits. Pagamento writes the net 965,85 as its main entry and
  // the fee of 34,15 to ContoSpese S1, both as credits.
  f.banche("PAYPAL CSV", "Pagamento", "D1", "A1", "S1");
  f.banche("PAYPAL CSV", "Rimborso", "D2", "A2", {}, "IGNORATA", "RIMBORSO PAYPAL");
  const QByteArray text =
      "\xEF\xBB\xBF\"Data\",\"Orario \",\"Fuso orario\",\"Descrizione \",\"Valuta\",\"Lordo\",\"Tariffa\",\"Netto\"\r\n"
      "\"3/4/2015\",\"10:00:00\",\"CET\",\"Pagamento Express Checkout\",\"EUR\",\"1.000,00\",\"-34,15\",\"965,85\","
      "\"a\",\"b\"\r\n"
      "\"04/4/2015\",\"11:00:00\",\"CET\",\"Rimborso di pagamento\",\"EUR\",\"-10,00\",\"0,00\",\"-10,00\"\r\n"
      "\"5/04/2015\",\"12:00:00\",\"CET\",\"Trasferimento a conto bancario\",\"EUR\",\"-500,00\",\"0,00\",\"-500,00\"\r\n"
      "\"06/04/2015\",\"12:00:00\",\"CET\",\"Tariffa ricevuta\",\"EUR\",\"-0,35\",\"0,00\",\"-0,35\"\r\n";
  const Outcome o = f.run(PayPalCSV, f.writeText("paypal.csv", text));
  ASSERT_TRUE(o.succeeded) << o.messages.join(u'|').toStdString();
  // The Rimborso of -10,00 is written as a credit of 10,00 with the Banche Descrizione and no
  // counter-entry. The extra cells "a" and "b" on the first data row are accepted.
  EXPECT_EQ(o.inpa, cat({rec("03042015", 'C', "Pagamento Express Checkout", "000000000965,85", "A1", "D1"),
                         rec("03042015", 'C', "Pagamento Express Checkout", "000000000034,15", "A1", "S1"),
                         rec("04042015", 'C', "RIMBORSO PAYPAL", "000000000010,00", "A2", "D2")}));
  EXPECT_EQ(o.finalStatus, kDone);  // the unmapped Tariffa line is not counted
  EXPECT_EQ(o.messages, QStringList{kDone});
  // The period reaches 06/04 through the unmapped fee line, so every dated line counts toward it.
  EXPECT_EQ(o.periodFrom, QStringLiteral("03/04/2015"));
  EXPECT_EQ(o.periodTo, QStringLiteral("06/04/2015"));
}

// Each member words the stop in its own way; the final status always names the row.
TEST(StatementStops, MessagesOfTheMembers) {
  struct Case {
    const char* name;
    Converter converter;
    std::vector<std::vector<std::string>> rows;
    const char* message;
    int row;
  };
  const Case cases[] = {
      {"UNIPOL XLS", UnipolXLS, {{"Data"}, {"31/04/2015", "", "n:1", "", "", "X", "X"}},
       "Errore decodifica data riga: '31/04/2015' non è una data valida", 2},
      {"UNIPOL XLS", UnipolXLS, {{"Data"}, {"30/04/2015", "", "1.5", "", "", "X", "X"}},
       "Errore decodifica data riga: '1.5' non è un numero valido", 2},
      {"MPS XLS", MPSXLS, {{"Data"}, {"d:2015-04-30", "", "", "", "", "X", "X"}},
       "Errore decodifica data riga 2: '' non è un numero valido", 2},
      // an empty debit and credit: the amount is empty
      {"MYPOS XLS", MyPosXLS, {{"Data"}, {"30.04.2015 10:00", "", "X", "", "", "", "", ""}},
       "Errore decodifica data riga: 2 30/04/2015", 2},
      // no 31 April for the counter-entry
      {"INTESA XLS", IntesaXLS, {{"Data"}, {"30.04.2015", "31.04.2015", "X", "", "n:5"}},
       "Errore decodifica data riga: 21 30/04/2015", 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    BankFixture f;
    // Each member gets a row for causal "X" with Contropartita C, so the debit and the
    // counter-entry paths are both reachable.
    f.banche(c.name, "X", "D", "A", {}, "C");
    std::vector<std::vector<std::string>> rows = c.rows;
    // INTESA XLS reads from row 21, so 19 header rows plus the case's own header put its data row
    // at row 21.
    if (std::string(c.name) == "INTESA XLS") rows.insert(rows.begin(), 19, std::vector<std::string>{"Intestazione"});
    const Outcome o = f.run(c.converter, f.writeXlsx("e.xlsx", rows));
    EXPECT_FALSE(o.succeeded);
    EXPECT_EQ(o.messages, QStringList{QString::fromUtf8(c.message)});
    EXPECT_EQ(o.finalStatus, QStringLiteral("Procedura interrotta alla riga %1").arg(c.row));
    EXPECT_FALSE(o.inpaExists);
  }
}

TEST(StatementStops, TalentoAndPayPalNameTheRowOrLine) {
  BankFixture f;
  f.banche("TALENTO XLS", "INCASSI CASSA", "D", "A");
  using Sheets = std::vector<std::vector<std::vector<std::string>>>;
  // TALENTO's bad amount is on its second sheet at row 2, and the message names that sheet.
  const Outcome talento = f.run(TalentoXLS, f.writeXlsx("t.xlsx", Sheets{{{"Data"}, {"d:2015-04-03", "", "n:1"}},
                                                                         {{"Data"}, {"d:2015-04-03", "", "abc"}},
                                                                         {{"Data"}}}));
  EXPECT_EQ(talento.messages, QStringList{QStringLiteral("Foglio RIENTRI, riga 2: 'abc' non è un numero valido")});
  EXPECT_EQ(talento.finalStatus, QStringLiteral("Procedura interrotta alla riga 2"));
  EXPECT_FALSE(talento.inpaExists);

  f.banche("PAYPAL CSV", "Pagamento", "D", "A");
  const Outcome paypal = f.run(PayPalCSV, f.writeText("p.csv", "\"Data\",\"Ora\"\n"
                                                               "\"03/04/2015\",\"x\",\"x\",\"Pagamento\",\"EUR\",\"1,00\",\"0,00\"\n"
                                                               "\"3/4/15\",\"x\",\"x\",\"Pagamento\",\"EUR\",\"1,00\",\"0,00\"\n"));
  EXPECT_EQ(paypal.messages, QStringList{QStringLiteral("Riga 3: '3/4/15' non è una data valida")});
  EXPECT_EQ(paypal.finalStatus, QStringLiteral("Procedura interrotta alla riga 3"));
  EXPECT_FALSE(paypal.inpaExists);

  // Files without movements end with an empty INPA.
  const std::pair<Converter, QString> empty[] = {
      {TalentoXLS, f.writeXlsx("t0.xlsx", Sheets{{{"Data"}}, {{"Data"}}, {{"Data"}}})},
      {PayPalCSV, f.writeText("p0.csv", "\"Data\",\"Ora\"\r\n")}};
  for (const auto& [converter, file] : empty) {
    const Outcome o = f.run(converter, file);
    EXPECT_TRUE(o.succeeded);
    EXPECT_EQ(o.messages, QStringList{QStringLiteral("Nessun movimento nel file.")});
    EXPECT_TRUE(o.inpaExists);
    EXPECT_EQ(o.inpa, "");
  }
}

namespace {

// A member's layout with every column moved `by` to the right and the data one row lower,
// and its workbook moved the same way: what the member reads must not change.
WorkbookLayout moved(const WorkbookLayout& l, int by) {
  // A column of 0 or less is left as it is, so a column the layout lacks stays absent after the
  // move.
  WorkbookLayout m = l;
  // Pointers to members let one loop shift all seven column fields.
  for (int WorkbookLayout::*column : {&WorkbookLayout::date, &WorkbookLayout::valueDate, &WorkbookLayout::description,
                                      &WorkbookLayout::causal, &WorkbookLayout::amount, &WorkbookLayout::creditAmount,
                                      &WorkbookLayout::commission}) {
    if (m.*column > 0) m.*column += by;
  }
  m.firstRow += 1;
  return m;
}

// Adds `by` empty cells to the start of each row and puts one header row on top.
std::vector<std::vector<std::string>> movedRows(std::vector<std::vector<std::string>> rows, int by) {
  for (auto& row : rows) row.insert(row.begin(), static_cast<std::size_t>(by), std::string());
  rows.insert(rows.begin(), std::vector<std::string>{"Intestazione"});
  return rows;
}

// A Converter is a plain function pointer and cannot capture a layout, so the layout travels
// through this global; it is set before each run and cleared at the end of the test.
const WorkbookLayout* layoutUnderTest = nullptr;
void convertByLayoutUnderTest(RunContext& ctx, const QString& file) { convertWorkbook(ctx, *layoutUnderTest, file); }

}  // namespace

TEST(WorkbookLayouts, EveryMemberFindsItsLayoutByItsKey) {
  // Each of these fourteen keys finds a layout whose rules carry the same key.
  for (const auto* key : {"UNICREDIT XLS", "UNIPOL XLS", "CREDEM CSV", "CREVAL CSV", "DON RIZZO CSV", "MPS EXPORT CSV",
                          "BANCOPOSTA CSV", "MPS XLS", "SELLA XLS", "HBG XLS", "HBG TICKET XLS", "SETEFI XLS",
                          "MYPOS XLS", "INTESA XLS"}) {
    const WorkbookLayout* l = findWorkbookLayout(QString::fromLatin1(key));
    ASSERT_NE(l, nullptr) << key;
    EXPECT_EQ(l->rules.key, QString::fromLatin1(key));
  }
  EXPECT_EQ(findWorkbookLayout(u"SAN CATALDO TXT"), nullptr);  // a reader of its own, not a layout
}

TEST(WorkbookLayouts, MembersWithReadersOfTheirOwnTakeTheirColumnsFromTheirRow) {
  // Sella, MyPos and Intesa take their columns from the layout: the same data moved two columns
  // right and one row down, with the layout moved to match, must give the same INPA bytes. Rows
  // for all four causals, each with Contropartita C, serve all three layouts.
  struct Case {
    const char* key;
    const WorkbookLayout& layout;
    std::vector<std::vector<std::string>> rows;  // from the layout's first row
  };
  const Case cases[] = {
      {"SELLA XLS", sellaXlsLayout(),
       {{"", "03/04/2015", "03/04/2015", "48PAGAMENTO UTENZE", "", "-1.234,50", ""},
        {"", "04/04/2015", "05/04/2015", "26BONIFICO DEL 01.04.15", "", "", "n:75.25"}}},
      {"MYPOS XLS", myPosXlsLayout(),
       {{"03.04.2015 10:22:01", "", "48 VISA", "", "", "", "12,5", ""},
        {"04.04.2015 11:00:00", "", "26 VISA", "", "", "", "0", "n:30"}}},
      {"INTESA XLS", intesaXlsLayout(),
       {{"03.04.2015", "05.04.2015", "26", "", "n:100"}, {"04.04.2015", "04.04.2015", "48", "1.234,50", ""}}},
  };
  for (const Case& c : cases) {
    BankFixture f;
    for (const char* causal : {"48", "26", "48 VISA", "26 VISA"}) {
      f.banche(QString::fromLatin1(c.key), QString::fromLatin1(causal), "D" + QString::fromLatin1(causal), "A", {}, "C");
    }
    // Header rows fill the sheet up to the layout's firstRow, so the case rows land where the
    // layout reads.
    std::vector<std::vector<std::string>> rows(static_cast<std::size_t>(c.layout.firstRow - 1),
                                               std::vector<std::string>{"Intestazione"});
    rows.insert(rows.end(), c.rows.begin(), c.rows.end());
    layoutUnderTest = &c.layout;
    const Outcome asIs = f.run(convertByLayoutUnderTest, f.writeXlsx("as_is.xlsx", rows));
    ASSERT_TRUE(asIs.succeeded) << c.key << ": " << asIs.messages.join(u'|').toStdString();
    EXPECT_EQ(asIs.inpa.size(), 150u * 4) << c.key;  // two movements, each with its cash counter-entry

    const WorkbookLayout shifted = moved(c.layout, 2);
    layoutUnderTest = &shifted;
    const Outcome afterMove = f.run(convertByLayoutUnderTest, f.writeXlsx("moved.xlsx", movedRows(rows, 2)));
    ASSERT_TRUE(afterMove.succeeded) << c.key << ": " << afterMove.messages.join(u'|').toStdString();
    // Byte-for-byte equality: any value read from a fixed position instead of through the layout
    // would change this output.
    EXPECT_EQ(afterMove.inpa, asIs.inpa) << c.key;
  }
  layoutUnderTest = nullptr;
}
