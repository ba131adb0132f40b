/*
 * Pins down the selection rules by their outputs: the default period worked out from a given day,
 * the year list offered around it, how number fields are cleaned, which controls each export type
 * key shows, the order of the three key lists, which control values a run's selection keeps for
 * each type, and the heading a report prints. Every test starts from a fixed date, so no result
 * depends on the clock. Tables of cases are looped, and the date or key goes into each failure
 * message.
 */
#include <gtest/gtest.h>

#include "app/selection.h"

using namespace creavelt;

// The cases cover a mid-month day, the first of January, a leap February ending on the 29th, a
// common February ending on the 28th, and December. For example, 2025-01-01 rolls back to month 12
// of 2024, and 2024-03-31 gives month 2 with 01/02/2024 to 29/02/2024.
TEST(Selection, DefaultPeriodIsThePreviousMonth) {
  struct Case {
    QDate today;
    int month;
    const char* year;
    const char* from;
    const char* to;
  };
  const Case cases[] = {
      {QDate(2025, 1, 15), 12, "2024", "01/12/2024", "31/12/2024"},
      {QDate(2025, 1, 1), 12, "2024", "01/12/2024", "31/12/2024"},
      {QDate(2024, 3, 31), 2, "2024", "01/02/2024", "29/02/2024"},
      {QDate(2023, 3, 1), 2, "2023", "01/02/2023", "28/02/2023"},
      {QDate(2026, 12, 13), 11, "2026", "01/11/2026", "30/11/2026"},
  };
  for (const auto& c : cases) {
    const Selection s = Selection::defaults(c.today);
    EXPECT_EQ(s.criterion, Criterion::Month);
    // The from-date is streamed so that a failing month names its case.
    EXPECT_EQ(s.month, c.month) << c.from;
    // Both year fields take the previous month's year rather than today's, so in January they hold
    // the year before.
    EXPECT_EQ(s.monthYear, c.year);
    EXPECT_EQ(s.numberYear, c.year);
    EXPECT_EQ(s.dateFrom, c.from);
    EXPECT_EQ(s.dateTo, c.to);
  }
}

// From 10 January 2026 the default is December 2025. The list runs from 2010 to 2027, one year
// past today's year, so the default year is in it.
TEST(Selection, YearListsReachNextYearSoTheDefaultIsAlwaysListed) {
  const QStringList years = yearList(QDate(2026, 1, 10));
  EXPECT_EQ(years.front(), "2010");
  EXPECT_EQ(years.back(), "2027");
  EXPECT_TRUE(years.contains(Selection::defaults(QDate(2026, 1, 10)).monthYear));
}

// Leading zeros and surrounding blanks are dropped and the sign is kept. Anything that is not a
// whole number, including an empty field and a decimal, becomes "0".
TEST(Selection, NumberFieldsNormalise) {
  EXPECT_EQ(normaliseNumber("007"), "7");
  EXPECT_EQ(normaliseNumber(" -12 "), "-12");
  EXPECT_EQ(normaliseNumber("abc"), "0");
  EXPECT_EQ(normaliseNumber(""), "0");
  EXPECT_EQ(normaliseNumber("1.5"), "0");
}

TEST(Selection, ExportTypeRulesForEveryKey) {
  // P: " Periodo Estrazione " shown; O: "Contabilità Ordinaria"; Q: the Polivalente box;
  // R: register lists "", "1", "2"; T: register lists "A", "B"; S: DANEA series;
  // C: the activity captions name registers.
  struct Case {
    const char* key;
    const char* flags;
  };
  // An absent flag letter means the matching control is hidden or the plain caption is used. The
  // last three rows show that the lookup is exact and case-sensitive: an empty key, "excel" and
  // "Tesmora" fall back to the polivalente box alone.
  const Case cases[] = {
      {"MAESTRO PRO", "Q"},     {"rxMSDE", "QRC"},       {"DIMER", "PQ"},          {"MMB WIL", "Q"},
      {"ProMEK", "Q"},          {"ProMEK_TS", "Q"},      {"DANEA", "POQS"},        {"WREV OM", "P"},
      {"NORVANE", "Q"},         {"SISORDAW_TS", "Q"},    {"TESMORA", "QT"},        {"EXCEL", "POQ"},
      {"Excel 2.0", "POQ"},     {"ADHOC", "Q"},          {"Windent XML", "P"},     {"TS GAMMA", "P"},
      {"WINCAR", "P"},          {"DARVET", "POQ"},       {"BUFFETTI XLS", "POQ"},  {"FATTURE SDI", "PO"},
      {"UNICREDIT XLS", "P"},   {"UNIPOL XLS", "P"},     {"CREDEM CSV", "P"},      {"CREVAL CSV", "P"},
      {"DON RIZZO CSV", "P"},   {"SETEFI XLS", "P"},     {"MPS EXPORT CSV", "P"},  {"HBG XLS", "P"},
      {"HBG TICKET XLS", "P"},  {"SELLA XLS", "P"},      {"SAN CATALDO TXT", "P"}, {"TALENTO XLS", "P"},
      {"INTESA XLS", "P"},      {"MYPOS XLS", "P"},      {"BANCOPOSTA CSV", "P"},  {"MPS XLS", "P"},
      {"PAYPAL CSV", "P"},      {"", "Q"},               {"excel", "Q"},           {"Tesmora", "Q"},
  };
  for (const auto& c : cases) {
    const QString key = QString::fromUtf8(c.key);
    const QString f = QString::fromUtf8(c.flags);
    const ExportTypeView v = exportTypeView(key);
    EXPECT_EQ(v.periodoEstrazione, f.contains('P')) << c.key;
    EXPECT_EQ(v.contabilitaOrdinaria, f.contains('O')) << c.key;
    EXPECT_EQ(v.polivalente, f.contains('Q')) << c.key;
    // Each key sets at most one of R and T; a key with neither gets an empty register list.
    EXPECT_EQ(v.registers, f.contains('R')   ? QStringList({"", "1", "2"})
                           : f.contains('T') ? QStringList({"A", "B"})
                                             : QStringList())
        << c.key;
    EXPECT_EQ(v.serie, f.contains('S')) << c.key;
    EXPECT_EQ(v.attivitaFattureCaption, f.contains('C') ? "Attività Registro 1" : "Attività Fatture") << c.key;
    EXPECT_EQ(v.attivitaNoteCaption, f.contains('C') ? "Attività Registro 2" : "Attività Note di Credito") << c.key;
  }
}

TEST(Selection, ListsInTheirOrder) {
  // The selection list is the reference. The default list is its first 34 keys, ending at MYPOS
  // XLS, and the bank list starts at index 20, UNICREDIT XLS, and runs to the end.
  const QStringList selection = {
      "MAESTRO PRO",    "rxMSDE",         "DIMER",           "MMB WIL",     "ProMEK",      "ProMEK_TS",
      "DANEA",          "WREV OM",        "NORVANE",         "SISORDAW_TS", "TESMORA",     "EXCEL",
      "Excel 2.0",      "ADHOC",          "Windent XML",     "TS GAMMA",    "WINCAR",      "DARVET",
      "BUFFETTI XLS",   "FATTURE SDI",    "UNICREDIT XLS",   "UNIPOL XLS",  "CREDEM CSV",  "CREVAL CSV",
      "DON RIZZO CSV",  "SETEFI XLS",     "MPS EXPORT CSV",  "HBG XLS",     "HBG TICKET XLS", "SELLA XLS",
      "SAN CATALDO TXT", "TALENTO XLS",   "INTESA XLS",      "MYPOS XLS",   "BANCOPOSTA CSV", "MPS XLS",
      "PAYPAL CSV"};
  EXPECT_EQ(selectionListKeys(), selection);
  // "Esportazione Predefinita" has always lacked the last three.
  EXPECT_EQ(defaultListKeys(), selection.mid(0, 34));
  // The bank list holds the seventeen bank members in the selection list's order.
  EXPECT_EQ(bankKeys(), selection.mid(20));
}

// What runs is what shows: a control the export type hides never reaches the run, whatever
// it holds; what it shows is taken as it is.
TEST(Selection, SelectionToRunTakesOnlyWhatTheTypeShows) {
  // Every control is filled in, including controls that some types hide, so each case shows which
  // values get through. The defaults from 3 June 2025 leave month 5, which is checked below for
  // every key.
  SelectionControls c = SelectionControls::defaults(QDate(2025, 6, 3));
  c.criterion = Criterion::Number;
  // Both bounds are normalised on the way to the run: " 007" becomes "7" and "abc" becomes "0".
  c.numberFrom = " 007";
  c.numberTo = "abc";
  // There is one register per criterion; which one reaches the run depends on the criterion, as
  // the checks at the end show.
  c.monthRegister = "1";
  c.numberRegister = "2";
  c.dateRegister = "B";
  c.ordinariaTicked = true;
  c.polivalenteTicked = true;
  // DANEA, the only key with series, expects "A" back from "ab" and "N" from "n".
  c.serieFatture = "ab";
  c.serieNote = "n";
  struct Case {
    const char* key;
    const char* registro;
    bool ordinaria;
    bool polivalente;
    const char* serieFatture;
    const char* serieNote;
  };
  // rxMSDE and TESMORA take the number register "2" because the criterion is Number. A key the
  // type table does not know, "nessuno", gets none of the optional values.
  const Case cases[] = {
      {"MAESTRO PRO", "", false, false, "", ""},  // its " Periodo Estrazione " and boxes are hidden
      {"rxMSDE", "2", false, false, "", ""},
      {"TESMORA", "2", false, false, "", ""},  // what the user picked, whatever the list offered
      {"DIMER", "", false, true, "", ""},
      {"DANEA", "", true, true, "A", "N"},
      {"FATTURE SDI", "", true, false, "", ""},
      {"UNICREDIT XLS", "", false, false, "", ""},
      {"WREV OM", "", false, false, "", ""},
      {"nessuno", "", false, false, "", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.key);
    const Selection s = selectionToRun(QString::fromUtf8(k.key), c);
    EXPECT_EQ(s.criterion, Criterion::Number);
    EXPECT_EQ(s.numberFrom, "7");
    EXPECT_EQ(s.numberTo, "0");
    EXPECT_EQ(s.month, 5);
    EXPECT_EQ(s.registro, k.registro);
    EXPECT_EQ(s.contabilitaOrdinaria, k.ordinaria);
    EXPECT_EQ(s.polivalente, k.polivalente);
    EXPECT_EQ(s.serieFatture, k.serieFatture);
    EXPECT_EQ(s.serieNote, k.serieNote);
  }
  // Changing the criterion changes the register: Date takes dateRegister "B" and Month takes
  // monthRegister "1".
  c.criterion = Criterion::Date;
  EXPECT_EQ(selectionToRun("TESMORA", c).registro, "B");
  c.criterion = Criterion::Month;
  EXPECT_EQ(selectionToRun("rxMSDE", c).registro, "1");
}

TEST(Selection, ReportHeadingFollowsTheCriterionOrThePeriodLabels) {
  // The defaults from 10 April 2024 select March 2024, so the month heading is "Marzo/2024".
  Selection s = Selection::defaults(QDate(2024, 4, 10));
  EXPECT_EQ(periodHeading(s, "MAESTRO PRO"), "Marzo/2024");
  s.criterion = Criterion::Number;
  s.numberFrom = "12";
  s.numberTo = "40";
  // The number heading adds numberYear, here 2024 from the defaults, to each bound.
  EXPECT_EQ(periodHeading(s, "rxMSDE"), "Dal n. 12/2024 Al n. 40/2024");
  s.criterion = Criterion::Date;
  s.dateFrom = "05/03/2024";
  s.dateTo = "20/03/2024";
  EXPECT_EQ(periodHeading(s, "TESMORA"), "Dal 05/03/2024 Al 20/03/2024");
  s.periodFromLabel = "01/03/2024";
  s.periodToLabel = "31/03/2024";
  // FATTURE SDI shows " Periodo Estrazione ", so its heading uses the period labels in place of
  // the selection's own dates.
  EXPECT_EQ(periodHeading(s, "FATTURE SDI"), "Dal 01/03/2024 Al 31/03/2024");
}
