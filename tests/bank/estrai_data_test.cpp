/*
 * Checks two statement parsers against tables of texts and expected results: EstraiData, which
 * finds the first date inside a movement description, and parseStatementAmount, which reads
 * amounts written with comma decimals and dot thousands separators.
 */
#include <gtest/gtest.h>

#include "bank/estrai_data.h"
#include "bank/statement.h"

using namespace creavelt;

TEST(EstraiData, FindsTheFirstDateOfADescription) {
  // The results tell apart "nodate", for a text with no usable date, and an empty string, which
  // these cases give for texts of eight characters or fewer.
  const std::pair<const char*, const char*> cases[] = {
      {"BONIFICO DEL 03.04.15 RIF", "03/04/2015"},
      {"PAG. POS 05-11-2016 ORE 10", "05/11/2016"},
      {"VERSAMENTO 03/04/2015", "03/04/2015"},
      {"RATA DEL 03/04/20 NUM 5", "03/04/2020"},  // a short year 20 followed by a blank
      {"DAL 01/02/15 AL 28/02/15", "01/02/2015"},
      {"COMMISSIONI BONIFICO", "nodate"},
      {"12345678", ""},
      {"", ""},
      {"03/04/2015", "03/04/2015"},
      {"DEL 32.13.15 X", "nodate"},
      {"BONIFICO DEL 01.04.15", "nodate"},  // the windows stop 8 characters before the end
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(EstraiData(QString::fromUtf8(text)), QString::fromUtf8(expected)) << text;
  }
}

TEST(StatementAmount, ReadsTheRegionalFormOnly) {
  // raw() keeps four decimal places, so "98,5" gives 985000. Ties round to the even value:
  // "0,00015" is 1.5 raw units and gives 2, "0,00005" is 0.5 and gives 0, while "0,000051" gives
  // 1.
  const std::pair<const char*, std::int64_t> good[] = {
      {"1.220,00", 12200000},   {"-150,00", -1500000}, {"98,5", 985000},       {" 42 ", 420000},
      {"000000001220,00", 12200000}, {"1.234.567,8", 12345678000}, {"1,5E2", 1500000}, {"0,00015", 2},
      {"0,00005", 0},           {"0,000051", 1},       {"+3", 30000},          {"-0,5", -5000},
  };
  for (const auto& [text, raw] : good) {
    const auto v = parseStatementAmount(QString::fromUtf8(text));
    ASSERT_TRUE(v.has_value()) << text;
    EXPECT_EQ(v->raw(), raw) << text;
  }
  // Refused inputs include dot decimals, digit groups other than three, a trailing sign, a doubled
  // sign, a bare comma and stray characters.
  for (const char* bad : {"", "-", "1220.50", "12.34", "1.2345,00", "1,2,3", "abc", "12a", "1.220,00-", ",", "--5"}) {
    EXPECT_FALSE(parseStatementAmount(QString::fromUtf8(bad)).has_value()) << bad;
  }
}
