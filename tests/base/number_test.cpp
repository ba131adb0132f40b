/*
 * Checks the Italian number and date helpers: pattern formatting of Money, decimal parsing under
 * three separator styles, whole-number parsing, and the day-first short date with its
 * two-digit-year pivot. Formatted and parsed numbers use a comma for decimals and a dot for
 * thousands, while patterns are written with '.' and ','.
 */
#include <gtest/gtest.h>

#include "base/dates.h"
#include "base/number.h"

using namespace creavelt;

// In a pattern '0' forces a digit, '#' shows one only when needed, ',' marks grouping (printed as
// '.') and '.' the decimal point (printed as ','); values are rounded half away from zero, and a
// result that rounds to zero, as -40 does, prints without a sign.
TEST(FormatNumber, LayoutPatterns) {
  struct Case {
    std::int64_t raw;
    const char* pattern;
    const char* expected;
  };
  const Case cases[] = {
      {0, "#########0.00", "0,00"},
      {12345000, "#########0.00", "1234,50"},
      {-12345000, "#########0.00", "-1234,50"},
      {125, "#########0.00", "0,01"},          // 0,0125 -> 0,01
      {150, "#########0.00", "0,02"},          // 0,015: half away from zero
      {-150, "#########0.00", "-0,02"},
      {250, "#########0.00", "0,03"},          // 0,025: a tie that half-even would print 0,02
      {-250, "#########0.00", "-0,03"},
      {-40, "#########0.00", "0,00"},          // rounds to zero: no sign
      {12345000, "000000000000.00", "000000001234,50"},
      {-12345000, "000000000000.00", "-000000001234,50"},
      {70000, "00000", "00007"},
      {70000, "#####0", "7"},
      {-70000, "#####0", "-7"},
      {0, "#####0", "0"},
      {40000, "00", "04"},
      {220000, "00", "22"},
      {12345000, "###,###,##0.00", "1.234,50"},
      {12345678900000, "###,###,##0.00", "1.234.567.890,00"},
      {-12345000, "###,###,##0.00", "-1.234,50"},
      {0, "###,###,##0.00", "0,00"},
  };
  // Value and pattern are both streamed so a failing row is easy to find.
  for (const auto& c : cases) {
    EXPECT_EQ(formatNumber(Money::fromRaw(c.raw), c.pattern), c.expected) << c.raw << " " << c.pattern;
  }
}

// Italian reads ',' as decimal and '.' as grouping, so "1234.56" becomes 123456; Dot rejects a
// comma; Either accepts both marks, taking the last different one as decimal, and reads
// "1.234.567" with repeated dots as grouping.
TEST(ParseNumber, ItalianDotAndEither) {
  struct Case {
    const char* text;
    DecimalStyle style;
    std::optional<std::int64_t> raw;
  };
  const Case cases[] = {
      {"1.234,56", DecimalStyle::Italian, 12345600},
      {" -12,5 ", DecimalStyle::Italian, -125000},
      {"22", DecimalStyle::Italian, 220000},
      {"1234.56", DecimalStyle::Italian, 1234560000},  // "." groups thousands in Italian text
      {"0,00005", DecimalStyle::Italian, 1},
      {"1234.56", DecimalStyle::Dot, 12345600},
      {"1,5", DecimalStyle::Dot, std::nullopt},
      {"1234.56", DecimalStyle::Either, 12345600},
      {"1234,56", DecimalStyle::Either, 12345600},
      {"1.234,56", DecimalStyle::Either, 12345600},
      {"1,234.56", DecimalStyle::Either, 12345600},
      {"1.234.567", DecimalStyle::Either, 12345670000},
      {"", DecimalStyle::Italian, std::nullopt},
      {"-", DecimalStyle::Italian, std::nullopt},
      {"12a", DecimalStyle::Italian, std::nullopt},
      {"1,2,3", DecimalStyle::Italian, std::nullopt},
      {"1,234.56", DecimalStyle::Italian, std::nullopt},  // no grouping mark among the decimals
  };
  for (const auto& c : cases) {
    const auto m = parseNumber(QString::fromUtf8(c.text), c.style);
    // ASSERT stops the iteration before the dereference below when presence disagrees.
    ASSERT_EQ(m.has_value(), c.raw.has_value()) << c.text;
    if (m) {
      EXPECT_EQ(m->raw(), *c.raw) << c.text;
    }
  }
}

// Only an optional sign, surrounding blanks and digits are accepted; the 20-digit case exceeds the
// signed 64-bit range, while the 17-digit one fits.
TEST(ParseWholeNumber, SignBlanksAndDigitsOnly) {
  EXPECT_EQ(parseWholeNumber(u" 007 "), 7);
  EXPECT_EQ(parseWholeNumber(u"-12"), -12);
  EXPECT_EQ(parseWholeNumber(u"+3"), 3);
  EXPECT_EQ(parseWholeNumber(u"12345678901234567"), 12345678901234567);
  EXPECT_FALSE(parseWholeNumber(u""));
  EXPECT_FALSE(parseWholeNumber(u"abc"));
  EXPECT_FALSE(parseWholeNumber(u"1 2"));
  EXPECT_FALSE(parseWholeNumber(u"1,5"));
  EXPECT_FALSE(parseWholeNumber(u"99999999999999999999"));
}

// Dates print as dd/mm/yyyy with zero padding, even for a three-digit year, or as eight bare
// digits; an invalid QDate prints as empty.
TEST(Dates, ItalianShortDateInAndOut) {
  EXPECT_EQ(formatDate(QDate(2015, 3, 5)), "05/03/2015");
  EXPECT_EQ(formatDateDigits(QDate(2015, 3, 5)), "05032015");
  EXPECT_EQ(formatDate(QDate(1999, 12, 31)), "31/12/1999");
  EXPECT_EQ(formatDate(QDate(812, 1, 9)), "09/01/0812");
  EXPECT_EQ(formatDateDigits(QDate(2000, 2, 29)), "29022000");
  EXPECT_EQ(formatDate(QDate()), "");
  // Parsing takes the day first, one or two digit day and month, and '/' or '.' as separator, used
  // the same way both times.
  EXPECT_EQ(parseDate(u"05/03/2015"), QDate(2015, 3, 5));
  EXPECT_EQ(parseDate(u"5/3/2015"), QDate(2015, 3, 5));
  EXPECT_EQ(parseDate(u"03.04.15"), QDate(2015, 4, 3));
  // Two-digit years pivot at 50: 00 to 49 land in the 2000s and 50 to 99 in the 1900s.
  EXPECT_EQ(parseDate(u"31/12/99"), QDate(1999, 12, 31));
  EXPECT_EQ(parseDate(u"31/12/49"), QDate(2049, 12, 31));  // the last two-digit year of this century
  EXPECT_EQ(parseDate(u"01/01/50"), QDate(1950, 1, 1));    // the first of the last one
  // A day that does not exist in its month yields no date, as do mixed separators and year-first
  // text.
  EXPECT_FALSE(parseDate(u"31/02/2015"));
  EXPECT_FALSE(parseDate(u"__/__/____"));
  EXPECT_FALSE(parseDate(u"2015-03-05"));  // year first is not the Italian order
  EXPECT_FALSE(parseDate(u"05/03-2015"));
  // 2016 is a leap year, so February ends on the 29th.
  EXPECT_EQ(lastOfMonth(2016, 2), QDate(2016, 2, 29));
  EXPECT_EQ(lastOfMonth(2015, 12), QDate(2015, 12, 31));
}
