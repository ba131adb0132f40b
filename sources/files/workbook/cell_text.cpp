/*
 * Turns stored cell values into the text a spreadsheet would display, and tells blank cells apart.
 * Numbers get regional formatting with "," and at most 15 significant digits. Date serials count
 * days from kEpoch, with a time of day when the serial has a fraction. cellText then removes
 * non-breaking spaces and trims control and space characters at both ends. serialOf converts a
 * calendar day and seconds back to a serial.
 */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QDate>

#include "sources/files/workbook/workbook.h"
#include "sources/files/workbook/workbook_data.h"

namespace creavelt {

namespace {

const QDate kEpoch(1899, 12, 30);

// A double as the regional number-to-text rule writes it: 15 significant digits at most,
// trailing zeros dropped, "," before the decimals; the exponent form only when the value
// has more than 15 integer digits or is below 0,00001.
QString numberText(double v) {
  if (v == 0 || !std::isfinite(v)) return QStringLiteral("0");
  char buf[40];
  // For 1234.5 this gives 1.23450000000000e+03: digits "123450000000000" trimmed to "12345",
  // exponent 3, intLen 4, text "1234,5".
  std::snprintf(buf, sizeof buf, "%.14e", v);  // d.dddddddddddddde±xx: 15 significant digits
  const char* p = buf;
  const bool negative = *p == '-';
  if (negative) ++p;
  std::string digits;
  for (; *p && *p != 'e'; ++p) {
    if (*p != '.') digits += *p;
  }
  const int exponent = std::atoi(p + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string out = negative ? "-" : "";
  if (exponent >= 15 || exponent < -5) {
    out += digits[0];
    if (digits.size() > 1) out.append(",").append(digits, 1);
    out.append("E").append(std::to_string(exponent));
  } else if (exponent < 0) {
    // For 0.00012 the exponent is -4, so three zeros follow "0," before "12": "0,00012".
    out.append("0,").append(static_cast<std::size_t>(-exponent - 1), '0').append(digits);
  } else {
    const auto intLen = static_cast<std::size_t>(exponent + 1);
    if (digits.size() <= intLen) {
      // Fewer digits than integer places pads with zeros: 1200 has digits "12" and intLen 4, so
      // "1200".
      out.append(digits).append(intLen - digits.size(), '0');
    } else {
      out.append(digits, 0, intLen).append(",").append(digits, intLen);
    }
  }
  return QString::fromLatin1(out);
}

// The days the spreadsheet application can show as a date: 01/01/0100 to 31/12/9999.
constexpr double kFirstDay = -657434;
constexpr double kLastDay = 2958465;

QString dateText(double serial) {
  double day = std::floor(serial);
  // Beyond its calendar the application shows no date; the number is all there is.
  if (!(day >= kFirstDay && day <= kLastDay)) return numberText(serial);
  long long seconds = std::llround((serial - day) * 86400.0);
  // Rounding can reach a whole day: a fraction within half a second of midnight becomes 00:00:00
  // of the next day rather than 24:00:00.
  if (seconds >= 86400) {
    day += 1;
    seconds -= 86400;
  }
  int year = 0, month = 0, dayOfMonth = 0;
  kEpoch.addDays(static_cast<qint64>(day)).getDate(&year, &month, &dayOfMonth);
  char buf[32];
  int n = std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", dayOfMonth, month, year);
  // A whole-day serial prints the date alone, without a time.
  if (seconds > 0) {
    n += std::snprintf(buf + n, sizeof buf - static_cast<std::size_t>(n), " %02lld:%02lld:%02lld", seconds / 3600,
                       seconds / 60 % 60, seconds % 60);
  }
  return QString::fromLatin1(buf, n);
}

}  // namespace

double serialOf(int year, int month, int day, int seconds) {
  return static_cast<double>(kEpoch.daysTo(QDate(year, month, day))) + seconds / 86400.0;
}

QString cellDisplayText(const CellValue& v) {
  switch (v.kind) {
    case CellKind::Empty:
      return {};
    case CellKind::Number:
      return numberText(v.number);
    case CellKind::Date:
      return dateText(v.number);
    case CellKind::Boolean:
      return v.number != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case CellKind::Text:
    case CellKind::Error:
      return v.text;
  }
  return {};
}

bool cellIsEmpty(const CellValue& v) {
  // Spaces, control characters and non-breaking spaces count as blank; a Number, Date or Boolean
  // cell is never empty, even when it holds zero.
  switch (v.kind) {
    case CellKind::Empty:
      return true;
    case CellKind::Text:
    case CellKind::Error:
      for (QChar c : v.text) {
        if (c.unicode() > 0x20 && c.unicode() != 0xA0) return false;
      }
      return true;
    default:
      return false;
  }
}

QString cellText(const CellValue& v) {
  QString t = cellDisplayText(v);
  if (t.isEmpty()) return t;
  // Non-breaking spaces are removed everywhere in the text, not just at its ends.
  t.remove(QChar(0xA0));
  qsizetype b = 0;
  qsizetype e = t.size();
  while (b < e && t[b].unicode() <= 0x20) ++b;
  while (e > b && t[e - 1].unicode() <= 0x20) --e;
  return (b == 0 && e == t.size()) ? t : t.mid(b, e - b);
}

}  // namespace creavelt
