#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace creavelt {

// How a value is brought to fewer decimals. The accounting rules name two:
// HalfEven is the "Round" of the converters' computations, HalfAwayFromZero is
// what every format pattern ("#########0.00" and its kin) does when it prints.
enum class Rounding { HalfEven, HalfAwayFromZero };

// Fixed-point amount: a 64-bit integer in 1/10000 units, the currency type of the
// source databases. Amounts are accumulated in this type and formatted only when written.
class Money {
 public:
  static constexpr std::int64_t kScale = 10000;

  constexpr Money() = default;
  static constexpr Money fromRaw(std::int64_t units) { return Money(units); }
  static constexpr Money fromUnits(std::int64_t whole) { return Money(whole * kScale); }
  static constexpr Money fromCents(std::int64_t cents) { return Money(cents * (kScale / 100)); }
  // Sources that store doubles (workbook numbers, Paradox currency) convert once, here:
  // to the nearest 1/10000, halves away from zero.
  static Money fromDouble(double value);

  constexpr std::int64_t raw() const { return units_; }
  double toDouble() const { return static_cast<double>(units_) / kScale; }
  constexpr bool isZero() const { return units_ == 0; }

  // The value brought to `decimals` decimal places (0..4) by the given rule.
  Money rounded(int decimals, Rounding rule) const;
  Money roundHalfEven(int decimals) const { return rounded(decimals, Rounding::HalfEven); }
  Money roundHalfAway(int decimals) const { return rounded(decimals, Rounding::HalfAwayFromZero); }

  // value * num / den, exact in 128 bits, rounded to 1/10000 by the rule.
  Money mulDiv(std::int64_t num, std::int64_t den, Rounding rule = Rounding::HalfEven) const;

  Money abs() const { return Money(units_ < 0 ? -units_ : units_); }

  constexpr Money operator-() const { return Money(-units_); }
  constexpr Money operator+(Money o) const { return Money(units_ + o.units_); }
  constexpr Money operator-(Money o) const { return Money(units_ - o.units_); }
  constexpr Money operator*(std::int64_t k) const { return Money(units_ * k); }
  constexpr Money& operator+=(Money o) { units_ += o.units_; return *this; }
  constexpr Money& operator-=(Money o) { units_ -= o.units_; return *this; }
  constexpr auto operator<=>(const Money&) const = default;

  // Plain "1234.5678" with a "." and up to four decimals, trailing zeros dropped; for logs and tests.
  std::string debugText() const;

 private:
  constexpr explicit Money(std::int64_t units) : units_(units) {}
  std::int64_t units_ = 0;
};

// Divides a 128-bit numerator by den with the given rounding of the quotient.
std::int64_t divideRounded(__int128 num, __int128 den, Rounding rule);

// The tax of an amount at a rate in percent, the converters' "Round(amount x rate) / 100":
// amount x rate counts hundredths of a cent, brought to whole cents with halves to the even
// neighbour (0,25 at 10% gives 0,02; 0,35 at 10% gives 0,04).
Money taxAtRate(Money amount, Money ratePercent);

}  // namespace creavelt
