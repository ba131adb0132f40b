// The period filter lines of the SQL Server sources and Sisor's date parameters.

#include <gtest/gtest.h>

#include "../dbsources/db_test_support.h"
#include "base/run_error.h"
#include "sources/db/sqlserver_sources.h"

namespace creavelt::test {
namespace {

// Works on a copy, so the shared selection builders stay untouched and the helper can be used
// inline in a case table.
Selection withRegister(Selection s, const char* reg) {
  s.registro = QString::fromUtf8(reg);
  return s;
}

// Each case pairs one source's filter function with a selection and the exact WHERE text expected.
// The double space after WHERE in date and month lines is part of the expected text.
TEST(SqlServerFilters, LinesByModeAsTheServerReadsThem) {
  struct Case {
    QString (*filter)(const Selection&);
    Selection sel;
    const char* line;
  };
  const Case cases[] = {
      {rxMSDEFilter, withRegister(monthSelection(3, 2015), "2"),
       "WHERE  (DataFattura >= '01/03/2015') AND (DataFattura <= '31/03/2015') AND (IdRegistro = 2)"},
      {rxMSDEFilter, monthSelection(2, 2016), "WHERE  (DataFattura >= '01/02/2016') AND (DataFattura <= '29/02/2016')"},
      {rxMSDEFilter, withRegister(numberSelection(5, 12, 2015), "1"),
       "WHERE (AnnoFattura = 2015) AND (NumeroFattura >= 5) AND (NumeroFattura <= 12) AND (IdRegistro = 1)"},
      {rxMSDEFilter, dateSelection("05/03/2015", "10/03/2015"),
       "WHERE  (DataFattura >= '05/03/2015') AND (DataFattura <= '10/03/2015')"},
      {norvaneFilter, monthSelection(12, 2015), "WHERE  (DataDoc >= '01/12/2015') AND (DataDoc <= '31/12/2015')"},
      {norvaneFilter, numberSelection(5, 12, 2015),
       "WHERE (YEAR(DataDoc) =2015) AND (CodDoc >= '000005/2015') AND (CodDoc <= '000012/2015')"},
      {wil2Filter, dateSelection("05/03/2015", "10/03/2015"),
       "WHERE  (DataDoc >= '05/03/2015') AND (DataDoc <= '10/03/2015')"},
      {wil2Filter, numberSelection(1, 30, 2014), "WHERE (YEAR(DataDoc) =2014) AND (Numero >= 1) AND (Numero <= 30)"},
  };
  // Comparing as std::string makes gtest print both lines in full when they differ.
  for (const Case& c : cases) EXPECT_EQ(c.filter(c.sel).toStdString(), c.line);
}

TEST(SqlServerFilters, NorvaneBoundsDefaultWhenTheNumbersAreEmpty) {
  // An empty lower number and a non-numeric upper number both fall back to the defaults in the
  // expected line: 000001 and 099999, padded to six digits with the year appended.
  Selection s = numberSelection(0, 0, 2015);
  s.numberFrom.clear();
  s.numberTo = QStringLiteral("abc");
  EXPECT_EQ(norvaneFilter(s).toStdString(),
            "WHERE (YEAR(DataDoc) =2015) AND (CodDoc >= '000001/2015') AND (CodDoc <= '099999/2015')");
}

TEST(SqlServerFilters, NothingTypedReachesTheSqlText) {
  // A date field or a register that is not what the controls allow stops the run.
  EXPECT_THROW(rxMSDEFilter(dateSelection("05/03/2015') OR (1=1", "10/03/2015")), RunError);
  EXPECT_THROW(rxMSDEFilter(withRegister(monthSelection(3, 2015), "1) OR (1=1")), RunError);
  Selection s = numberSelection(0, 0, 2015);
  s.numberFrom = QStringLiteral("1 OR 1=1");
  // Unlike the date and register cases, a non-numeric number in Wil2 does not throw. It is written
  // as 0, so the line stays well formed.
  EXPECT_EQ(wil2Filter(s).toStdString(), "WHERE (YEAR(DataDoc) =2015) AND (Numero >= 0) AND (Numero <= 0)");
}

TEST(SisorPeriod, ParametersAreYearMonthDayText) {
  // Sisor binds :Inizio and :Fine as yyyy/MM/dd text rather than embedding dates in the filter.
  const SisorPeriod date = sisorPeriod(dateSelection("05/03/2015", "10/03/2015"));
  EXPECT_EQ(date.filter.toStdString(), "WHERE DataFat>=:Inizio AND DataFat<=:Fine");
  EXPECT_EQ(date.inizio.toStdString(), "2015/03/05");
  EXPECT_EQ(date.fine.toStdString(), "2015/03/10");
  const SisorPeriod month = sisorPeriod(monthSelection(2, 2015));
  EXPECT_EQ(month.inizio.toStdString(), "2015/02/01");
  EXPECT_EQ(month.fine.toStdString(), "2015/02/28");
  // In number mode the date parameters cover the whole selected year, from 2015/01/01 to
  // 2015/12/31, and the numbers go into the filter text itself.
  const SisorPeriod number = sisorPeriod(numberSelection(3, 9, 2015));
  EXPECT_EQ(number.filter.toStdString(),
            "WHERE (DataFat>=:Inizio) AND (DataFat<=:Fine) AND (NumFatu >= 3) AND (NumFatu <= 9)");
  EXPECT_EQ(number.inizio.toStdString(), "2015/01/01");
  EXPECT_EQ(number.fine.toStdString(), "2015/12/31");
}

}  // namespace
}  // namespace creavelt::test

namespace creavelt::test {
namespace {

// Only the first case-exact "VprFatt" is replaced. "Application Name=VprFatt" keeps its value,
// lowercase "vprfatt" is left alone, and a suffix survives, as in "VprFatt2015" becoming
// "MCTC2015".
TEST(NorvaneCustomers, OnlyTheFirstVprFattSoWrittenBecomesMCTC) {
  const struct {
    const char* stringaSql;
    const char* customers;
  } cases[] = {
      {"Provider=SQLOLEDB.1;Initial Catalog=VprFatt;Data Source=SRV;Application Name=VprFatt",
       "Provider=SQLOLEDB.1;Initial Catalog=MCTC;Data Source=SRV;Application Name=VprFatt"},
      {"Provider=SQLOLEDB.1;Initial Catalog=vprfatt;Data Source=SRV", "Provider=SQLOLEDB.1;Initial Catalog=vprfatt;Data Source=SRV"},
      {"DRIVER={FreeTDS};SERVER=srv;DATABASE=VprFatt2015", "DRIVER={FreeTDS};SERVER=srv;DATABASE=MCTC2015"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(norvaneCustomerConnectionString(QString::fromLatin1(c.stringaSql)).toStdString(), c.customers);
  }
}

}  // namespace
}  // namespace creavelt::test
