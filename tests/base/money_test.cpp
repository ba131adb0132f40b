/*
 * Checks the fixed-point Money type, whose raw value counts 1/10000 units, against its two
 * rounding rules, its conversion from double, its scaled multiply-divide and the taxAtRate helper.
 * Each test builds values with fromRaw, fromDouble or fromCents and compares raw integers, so no
 * floating-point comparison is involved.
 */
#include <gtest/gtest.h>

#include "base/money.h"

using namespace creavelt;

// Rounding to 2 decimals moves raw to a multiple of 100, so a tie is a remainder of exactly 50:
// 1250 lies halfway between 1200 and 1300, half-even keeps the even 12 cents and half-away takes
// 13.
TEST(Money, RoundHalfEvenAndHalfAwayDifferOnlyOnTies) {
  struct Case {
    std::int64_t raw;  // 1/10000 units
    std::int64_t even2;
    std::int64_t away2;
  };
  const Case cases[] = {
      {1250, 1200, 1300},     // 0,125 -> 0,12 / 0,13
      {1350, 1400, 1400},     // 0,135 -> 0,14 both
      {-1250, -1200, -1300},  // negative half: even goes toward zero here, away goes away
      {-1350, -1400, -1400},
      {1251, 1300, 1300},     // above the half: both up
      {-1249, -1200, -1200},
      {0, 0, 0},
  };
  // The raw value is streamed on failure so a broken case names itself.
  for (const auto& c : cases) {
    const Money m = Money::fromRaw(c.raw);
    EXPECT_EQ(m.roundHalfEven(2).raw(), c.even2) << c.raw;
    EXPECT_EQ(m.roundHalfAway(2).raw(), c.away2) << c.raw;
  }
  // With 0 decimals the step is 10000, so 25000 sits halfway between 20000 and 30000 and half-even
  // keeps the even 2.
  EXPECT_EQ(Money::fromRaw(25000).roundHalfEven(0).raw(), 20000);  // 2,5 -> 2
  EXPECT_EQ(Money::fromRaw(35000).roundHalfEven(0).raw(), 40000);  // 3,5 -> 4
  EXPECT_EQ(Money::fromRaw(-25000).roundHalfAway(0).raw(), -30000);
}

// 0.285 and 99999999.99 have no exact binary form, yet the expected raw values are the printed
// decimals, so the conversion rounds to the nearest 1/10000 rather than truncating.
TEST(Money, FromDoubleReadsTheDecimalTheUserSaw) {
  EXPECT_EQ(Money::fromDouble(0.285).raw(), 2850);
  EXPECT_EQ(Money::fromDouble(1234.5).raw(), 12345000);
  EXPECT_EQ(Money::fromDouble(-0.1).raw(), -1000);
  EXPECT_EQ(Money::fromDouble(0.00005).raw(), 1);     // half of a unit, away from zero
  EXPECT_EQ(Money::fromDouble(1.0 / 3.0).raw(), 3333);
  EXPECT_EQ(Money::fromDouble(99999999.99).raw(), 999999999900);
}

// Computing 2500 x 10 / 100 gives exactly 250, half a cent, so the tie is still there when the
// result is later rounded to cents.
TEST(Money, MulDivKeepsExactTiesForTheRoundingRule) {
  // 0,25 x 10% = 0,025: half-even to cents gives 0,02, half-away 0,03.
  const Money tax = Money::fromRaw(2500).mulDiv(10, 100);
  EXPECT_EQ(tax.raw(), 250);
  EXPECT_EQ(tax.roundHalfEven(2).raw(), 200);
  EXPECT_EQ(tax.roundHalfAway(2).raw(), 300);
  // 1 x 1 / 2 is a tie at 0.5 that goes to the even 0, while 3 x 1 / 2 = 1.5 goes to 2.
  EXPECT_EQ(Money::fromRaw(1).mulDiv(1, 2, Rounding::HalfEven).raw(), 0);
  EXPECT_EQ(Money::fromRaw(3).mulDiv(1, 2, Rounding::HalfEven).raw(), 2);
  EXPECT_EQ(Money::fromRaw(-3).mulDiv(1, 2, Rounding::HalfAwayFromZero).raw(), -2);
}

// The rate is a percentage in raw units, so 100000 means 10% and 105000 means 10,5%; 2500 at 10%
// is 250 raw, 2,5 cents, which half-even rounds to 2.
TEST(Money, TaxAtRateRoundsToCentsHalfEven) {
  struct Case {
    const char* what;
    std::int64_t amountRaw;  // 1/10000 units
    std::int64_t rate;       // percent, in 1/10000 units
    std::int64_t taxCents;
  };
  const Case cases[] = {
      {"0,25 at 10%: 2,5 cents, to the even 2", 2500, 100000, 2},
      {"0,35 at 10%: 3,5 cents, to the even 4", 3500, 100000, 4},
      {"100,00 at 22%", 1000000, 220000, 2200},
      {"10,05 at 22%: 221,1 cents", 100500, 220000, 221},
      {"10,07 at 22%: 221,54 cents, up", 100700, 220000, 222},
      {"1,00 at 10,5%: 10,5 cents, to the even 10", 10000, 105000, 10},
      {"-0,25 at 10%: a credit keeps the rule", -2500, 100000, -2},
      {"-0,35 at 10%", -3500, 100000, -4},
      {"any amount at 0%", 123456, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(taxAtRate(Money::fromRaw(c.amountRaw), Money::fromRaw(c.rate)), Money::fromCents(c.taxCents)) << c.what;
  }
}
