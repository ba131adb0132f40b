/*
 * Implements Money's conversions and roundings. fromDouble, rounded, mulDiv and taxAtRate all end
 * in divideRounded, an exact 128-bit division that holds both rounding rules. debugText prints the
 * raw units and does no rounding.
 */
#include "base/money.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <stdexcept>

namespace creavelt {

std::int64_t divideRounded(__int128 num, __int128 den, Rounding rule) {
  if (den == 0) throw std::domain_error("division by zero");
  // The sign is moved to the numerator and the magnitude is rounded, so rounding is symmetric
  // around zero. -5/2 gives -2 under HalfEven and -3 under HalfAwayFromZero.
  if (den < 0) {
    num = -num;
    den = -den;
  }
  const bool negative = num < 0;
  const __int128 mag = negative ? -num : num;
  __int128 q = mag / den;
  const __int128 r = mag % den;
  const __int128 twice = r * 2;
  if (twice > den) {
    ++q;
  } else if (twice == den) {
    if (rule == Rounding::HalfAwayFromZero || (q % 2) == 1) ++q;
  }
  return static_cast<std::int64_t>(negative ? -q : q);
}

Money Money::fromDouble(double value) {
  // Below 9.2e14, value times kScale stays inside int64.
  if (!std::isfinite(value) || std::fabs(value) >= 9.2e14) throw std::domain_error("amount out of range");
  // Round the decimal reading of the double, not its binary expansion: 0.285 is stored as
  // 0.28499999..., yet a workbook that shows 0,285 means 2850 units. A double holds 15
  // significant digits, so its shortest faithful text is the value the user typed.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", value);
  // "%.15g" switches to an exponent only for magnitudes under 0.0001 here, and those round in
  // binary to 0 or ±1 unit.
  if (std::strchr(buf, 'e') != nullptr) return Money(std::llround(value * kScale));
  std::string_view text(buf);
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  __int128 digits = 0;
  // Stays -1 until a point appears. "0.285" gives digits 285 and 3 decimals, so 2850000 / 1000 =
  // 2850 units.
  int decimals = -1;
  for (char c : text) {
    if (c == '.') {
      decimals = 0;
      continue;
    }
    digits = digits * 10 + (c - '0');
    if (decimals >= 0) ++decimals;
  }
  if (decimals < 0) decimals = 0;
  __int128 scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  const std::int64_t units = divideRounded(digits * kScale, scale, Rounding::HalfAwayFromZero);
  return Money(negative ? -units : units);
}

Money Money::rounded(int decimals, Rounding rule) const {
  if (decimals < 0 || decimals > 4) throw std::invalid_argument("decimals out of range");
  std::int64_t step = 1;
  // Two decimals give step 100: raw 12345 (1,2345) divides to 123 and returns 12300 under either
  // rule.
  for (int i = decimals; i < 4; ++i) step *= 10;
  if (step == 1) return *this;
  return Money(divideRounded(units_, step, rule) * step);
}

Money taxAtRate(Money amount, Money ratePercent) {
  const __int128 product = static_cast<__int128>(amount.raw()) * ratePercent.raw();  // cents x 10^8
  // The result is divided by 10^8 to count cents. 100 at 22% is 1000000 × 220000 = 2.2e11, which
  // gives 2200 cents, or 22,00.
  return Money::fromCents(divideRounded(product, static_cast<__int128>(Money::kScale) * Money::kScale, Rounding::HalfEven));
}

Money Money::mulDiv(std::int64_t num, std::int64_t den, Rounding rule) const {
  return Money(divideRounded(static_cast<__int128>(units_) * num, den, rule));
}

std::string Money::debugText() const {
  std::int64_t u = units_;
  std::string sign = u < 0 ? "-" : "";
  const unsigned long long mag = u < 0 ? 0ULL - static_cast<unsigned long long>(u) : static_cast<unsigned long long>(u);
  std::string text = sign + std::to_string(mag / kScale);
  // Adding kScale keeps leading zeros: a fraction of 50 becomes "10050", then "0050", trimmed to
  // ".005".
  std::string frac = std::to_string(mag % kScale + kScale).substr(1);
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  if (!frac.empty()) text += "." + frac;
  return text;
}

}  // namespace creavelt
