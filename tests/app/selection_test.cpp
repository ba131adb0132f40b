#include <gtest/gtest.h>

#include "app/selection.h"

using namespace creavelt;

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
    EXPECT_EQ(s.month, c.month) << c.from;
    EXPECT_EQ(s.monthYear, c.year);
    EXPECT_EQ(s.numberYear, c.year);
    EXPECT_EQ(s.dateFrom, c.from);
    EXPECT_EQ(s.dateTo, c.to);
  }
}

TEST(Selection, YearListsReachNextYearSoTheDefaultIsAlwaysListed) {
  const QStringList years = yearList(QDate(2026, 1, 10));
  EXPECT_EQ(years.front(), "2010");
  EXPECT_EQ(years.back(), "2027");
  EXPECT_TRUE(years.contains(Selection::defaults(QDate(2026, 1, 10)).monthYear));
}

TEST(Selection, NumberFieldsNormalise) {
  EXPECT_EQ(normaliseNumber("007"), "7");
  EXPECT_EQ(normaliseNumber(" -12 "), "-12");
  EXPECT_EQ(normaliseNumber("abc"), "0");
  EXPECT_EQ(normaliseNumber(""), "0");
  EXPECT_EQ(normaliseNumber("1.5"), "0");
}

TEST(Selection, ExportTypeRulesForEveryKey) {
  // P: " Periodo Estrazione " shown; O: "Contabilità Ordinaria"; Q: the Polivalente box;
  // R: register lists; T: TESMORA registers; S: DANEA series.
  struct Case {
    const char* key;
    const char* flags;
  };
  const Case cases[] = {
      {"MAESTRO PRO", "Q"},     {"rxMSDE", "QR"},        {"DIMER", "PQ"},          {"MMB WIL", "Q"},
      {"ProMEK", "Q"},          {"ProMEK_TS", "Q"},      {"DANEA", "POQS"},        {"WREV OM", "P"},
      {"NORVANE", "Q"},         {"SISORDAW_TS", "Q"},    {"TESMORA", "QRT"},       {"EXCEL", "POQ"},
      {"Excel 2.0", "POQ"},     {"ADHOC", "Q"},          {"Windent XML", "P"},     {"TS GAMMA", "P"},
      {"WINCAR", "P"},          {"DARVET", "POQ"},       {"BUFFETTI XLS", "POQ"},  {"FATTURE SDI", "PO"},
      {"UNICREDIT XLS", "P"},   {"UNIPOL XLS", "P"},     {"CREDEM CSV", "P"},      {"CREVAL CSV", "P"},
      {"DON RIZZO CSV", "P"},   {"SETEFI XLS", "P"},     {"MPS EXPORT CSV", "P"},  {"HBG XLS", "P"},
      {"HBG TICKET XLS", "P"},  {"SELLA XLS", "P"},      {"SAN CATALDO TXT", "P"}, {"TALENTO XLS", "P"},
      {"INTESA XLS", "P"},      {"MYPOS XLS", "P"},      {"BANCOPOSTA CSV", "P"},  {"MPS XLS", "P"},
      {"PAYPAL CSV", "P"},      {"", "Q"},               {"excel", "Q"},           {"Tesmora", "Q"},
  };
  EXPECT_EQ(selectionListKeys().size(), 37);
  int listed = 0;
  for (const auto& c : cases) {
    const QString key = QString::fromUtf8(c.key);
    const QString f = QString::fromUtf8(c.flags);
    const ExportTypeView v = exportTypeView(key);
    EXPECT_EQ(v.periodoEstrazione, f.contains('P')) << c.key;
    EXPECT_EQ(v.contabilitaOrdinaria, f.contains('O')) << c.key;
    EXPECT_EQ(v.polivalente, f.contains('Q')) << c.key;
    EXPECT_EQ(v.registers, f.contains('R')) << c.key;
    EXPECT_EQ(v.tesmoraRegisters, f.contains('T')) << c.key;
    EXPECT_EQ(v.serie, f.contains('S')) << c.key;
    if (selectionListKeys().contains(key)) ++listed;
  }
  EXPECT_EQ(listed, 37);
}

TEST(Selection, ReportHeadingFollowsTheCriterionOrThePeriodLabels) {
  Selection s = Selection::defaults(QDate(2024, 4, 10));
  EXPECT_EQ(periodHeading(s, "MAESTRO PRO"), "Marzo/2024");
  s.criterion = Criterion::Number;
  s.numberFrom = "12";
  s.numberTo = "40";
  EXPECT_EQ(periodHeading(s, "rxMSDE"), "Dal n. 12/2024 Al n. 40/2024");
  s.criterion = Criterion::Date;
  s.dateFrom = "05/03/2024";
  s.dateTo = "20/03/2024";
  EXPECT_EQ(periodHeading(s, "TESMORA"), "Dal 05/03/2024 Al 20/03/2024");
  s.periodFromLabel = "01/03/2024";
  s.periodToLabel = "31/03/2024";
  EXPECT_EQ(periodHeading(s, "FATTURE SDI"), "Dal 01/03/2024 Al 31/03/2024");
}
