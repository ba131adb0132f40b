/*
 * Formats and parses numbers in Italian notation. formatNumber compiles its pattern with
 * parsePattern into counts of digits, rounds the Money once to the pattern's decimals, then builds
 * the text from small digit buffers. parseNumber picks the decimal separator by DecimalStyle and
 * gathers every digit into one 128-bit integer. It then scales that integer by the decimals seen,
 * through divideRounded. parseWholeNumber reads plain signed integers and checks for overflow.
 */
#include "base/number.h"

#include <stdexcept>

namespace creavelt {
namespace {

struct Pattern {
  int minInt = 1;      // digits printed before the decimal separator at least
  int minDec = 0;      // decimals always printed
  int maxDec = 0;      // decimals printed at most
  bool grouping = false;
};

// "###,###,##0.00" gives minInt 1, grouping, and two fixed decimals. Where the "," stands is
// ignored, since grouping is always by three. A "0" after a "#" in the decimals throws, so
// optional decimals come last.
Pattern parsePattern(std::string_view p) {
  Pattern out;
  const auto dot = p.find('.');
  const std::string_view intPart = p.substr(0, dot);
  const std::string_view decPart = dot == std::string_view::npos ? std::string_view{} : p.substr(dot + 1);
  out.minInt = 0;
  for (char c : intPart) {
    if (c == '0') ++out.minInt;
    else if (c == ',') out.grouping = true;
    else if (c != '#') throw std::invalid_argument("unsupported number pattern");
  }
  for (char c : decPart) {
    if (c == '0') {
      if (out.maxDec != out.minDec) throw std::invalid_argument("unsupported number pattern");
      ++out.minDec;
      ++out.maxDec;
    } else if (c == '#') {
      ++out.maxDec;
    } else {
      throw std::invalid_argument("unsupported number pattern");
    }
  }
  // Money keeps four decimals, and rounded throws beyond that too.
  if (out.maxDec > 4) throw std::invalid_argument("pattern wants more decimals than Money holds");
  return out;
}

}  // namespace

std::string formatNumber(Money value, std::string_view pattern) {
  // Digits go into small buffers, not temporary strings: the writers format every amount
  // of every record through here.
  const Pattern pat = parsePattern(pattern);
  // Rounding first means a negative that rounds to zero has units 0 and prints without "-".
  const Money rounded = value.rounded(pat.maxDec, Rounding::HalfAwayFromZero);
  const std::int64_t units = rounded.raw();
  const bool negative = units < 0;
  // Negating through unsigned also handles the most negative int64.
  const unsigned long long mag = negative ? 0ULL - static_cast<unsigned long long>(units)
                                          : static_cast<unsigned long long>(units);
  char intRev[32];  // integer digits, last first
  int intLen = 0;
  for (unsigned long long whole = mag / Money::kScale; whole > 0; whole /= 10) intRev[intLen++] = static_cast<char>('0' + whole % 10);
  // Below one, "0" is printed only when the pattern has a "0" before the point. "#.##" prints 0,5
  // as ",5".
  if (intLen == 0 && pat.minInt > 0) intRev[intLen++] = '0';
  while (intLen < pat.minInt && intLen < static_cast<int>(sizeof intRev)) intRev[intLen++] = '0';
  char dec[4];
  unsigned long long frac = mag % Money::kScale;
  // Holds all four stored decimals. After the rounding, those past maxDec are zero.
  for (int i = 3; i >= 0; --i, frac /= 10) dec[i] = static_cast<char>('0' + frac % 10);
  int decLen = pat.maxDec;
  while (decLen > pat.minDec && dec[decLen - 1] == '0') --decLen;

  std::string out;
  out.reserve(static_cast<std::size_t>(intLen + intLen / 3 + decLen + 2));
  if (negative) out += '-';
  for (int i = intLen - 1; i >= 0; --i) {
    out += intRev[i];
    // Puts a dot before each group of three digits counted from the right: 1234567 prints
    // "1.234.567".
    if (pat.grouping && i > 0 && i % 3 == 0) out += '.';
  }
  if (decLen > 0) {
    out += ',';
    out.append(dec, static_cast<std::size_t>(decLen));
  }
  return out;
}

std::string formatNumber(std::int64_t value, std::string_view pattern) {
  return formatNumber(Money::fromUnits(value), pattern);
}

std::optional<Money> parseNumber(QStringView text, DecimalStyle style) {
  const QStringView t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  qsizetype i = 0;
  bool negative = false;
  if (t[0] == u'-' || t[0] == u'+') {
    negative = t[0] == u'-';
    ++i;
  }
  // Where the decimals start, and which character may group thousands before that.
  qsizetype decPos = -1;
  QChar groupChar;  // null: no grouping allowed
  // Only the last comma or dot can be the decimal separator.
  const qsizetype comma = t.lastIndexOf(u',');
  const qsizetype dot = t.lastIndexOf(u'.');
  switch (style) {
    case DecimalStyle::Italian:
      decPos = comma;
      groupChar = u'.';
      break;
    // Dot style has no group character, so "1,234.5" fails.
    case DecimalStyle::Dot:
      decPos = dot;
      break;
    case DecimalStyle::Either:
      if (comma >= 0 && dot >= 0) {  // both: the later one is the decimal separator
        decPos = std::max(comma, dot);
        groupChar = decPos == comma ? u'.' : u',';
      } else if (dot >= 0 && t.count(u'.') > 1) {  // 1.234.567
        groupChar = u'.';
      } else {
        decPos = std::max(comma, dot);
      }
      break;
  }
  if (decPos >= 0 && decPos < i) return std::nullopt;
  __int128 digits = 0;
  int decimals = 0;
  bool anyDigit = false;
  for (qsizetype k = i; k < t.size(); ++k) {
    const QChar c = t[k];
    // Only the chosen position is skipped. An earlier copy of the same character fails unless it
    // is the group character.
    if (k == decPos) continue;
    if (c.unicode() >= u'0' && c.unicode() <= u'9') {
      digits = digits * 10 + (c.unicode() - u'0');
      if (decPos >= 0 && k > decPos) ++decimals;
      anyDigit = true;
      // The cap keeps digits × kScale far inside 128 bits.
      if (digits > (static_cast<__int128>(1) << 100)) return std::nullopt;
      continue;
    }
    // Group characters are accepted anywhere before the decimals, with no check on groups of
    // three: "12.34,5" reads 1234,5.
    if (!groupChar.isNull() && c == groupChar && (decPos < 0 || k < decPos)) continue;
    return std::nullopt;
  }
  // A sign or separator alone gives nothing.
  if (!anyDigit) return std::nullopt;
  __int128 scale = 1;
  for (int d = 0; d < decimals; ++d) scale *= 10;
  const __int128 units128 = digits * Money::kScale;
  // "1,23456" gives digits 123456 and 5 decimals: 1234560000 / 100000 rounds to 12346 units, or
  // 1,2346.
  const std::int64_t units = divideRounded(units128, scale, Rounding::HalfAwayFromZero);
  return Money::fromRaw(negative ? -units : units);
}

std::optional<std::int64_t> parseWholeNumber(QStringView text) {
  const QStringView t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  qsizetype i = 0;
  bool negative = false;
  if (t[0] == u'-' || t[0] == u'+') {
    negative = t[0] == u'-';
    ++i;
  }
  // A sign with no digits gives nothing.
  if (i == t.size()) return std::nullopt;
  std::int64_t v = 0;
  for (; i < t.size(); ++i) {
    const char16_t c = t[i].unicode();
    if (c < u'0' || c > u'9') return std::nullopt;
    // Checked before multiplying, so v × 10 plus a digit cannot overflow.
    if (v > (INT64_MAX - 9) / 10) return std::nullopt;
    v = v * 10 + (c - u'0');
  }
  return negative ? -v : v;
}

}  // namespace creavelt
