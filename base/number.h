#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <QString>

#include "base/money.h"

namespace creavelt {

// Numbers as Italian regional settings write them: "," before the decimals, "." between
// thousands, whatever the host's locale.

// Formats by a pattern of the kind the output layouts use: "#########0.00",
// "000000000000.00", "00000", "#####0", "###,###,##0.00", "00". A "0" is a digit always
// printed, a "#" one printed only when needed, a "," in the integer part asks for
// thousands separators (printed "."), the "." marks where the decimals start (printed ",").
// Rounds half away from zero at the pattern's last decimal; a negative value gets a "-"
// right before its first digit, unless it prints as zero.
std::string formatNumber(Money value, std::string_view pattern);
std::string formatNumber(std::int64_t value, std::string_view pattern);
inline QString formatNumberQ(Money value, std::string_view pattern) {
  return QString::fromLatin1(formatNumber(value, pattern));
}

// Which characters a number text may use as decimal separator.
enum class DecimalStyle {
  Italian,   // "," decimals, "." thousands (ignored): 1.234,56
  Dot,       // "." decimals, no thousands: 1234.56 (XML, SQL)
  Either,    // "," or "." decimals; with both present the later one is the decimal separator
             // and the other groups thousands; several "." alone group thousands
};

// Reads a decimal number: blanks around it, an optional sign, digits and separators as the
// style says. More than four decimals are rounded half away from zero. Empty or malformed
// text gives nothing.
std::optional<Money> parseNumber(QStringView text, DecimalStyle style = DecimalStyle::Italian);

// Reads a whole number as the old runtime's StrToInt did: blanks around it, an optional
// sign, then only decimal digits. Nothing when the text is anything else or does not fit.
std::optional<std::int64_t> parseWholeNumber(QStringView text);

}  // namespace creavelt
