/*
 * Writes dates as dd/mm/yyyy or ddmmyyyy without a format string, and reads day/month/year text
 * into a QDate. parseDate checks the shape of the text in a single scan and leaves the day's
 * existence to QDate.
 */
#include "base/dates.h"

#include "base/number.h"

namespace creavelt {

namespace {

// Day, month and year as digits with `separator` between them (none when null), as
// QDate::toString gives them for years 1 to 9999, without reading a format each time: a run
// formats a date or two for every document.
QString dateDigits(const QDate& date, QChar separator) {
  if (!date.isValid()) return {};
  int year = 0, month = 0, day = 0;
  date.getDate(&year, &month, &day);
  // The fixed two-plus-two year digits only hold years 1 to 9999; other valid dates fall back to
  // QDate::toString.
  if (year < 1 || year > 9999) {
    return date.toString(separator.isNull() ? QStringLiteral("ddMMyyyy") : QStringLiteral("dd/MM/yyyy"));
  }
  QString out;
  out.reserve(10);
  const auto two = [&](int n) {
    out += QChar(u'0' + n / 10);
    out += QChar(u'0' + n % 10);
  };
  two(day);
  if (!separator.isNull()) out += separator;
  two(month);
  if (!separator.isNull()) out += separator;
  // Year 2015 is written as "20" then "15".
  two(year / 100);
  two(year % 100);
  return out;
}

}  // namespace

QString formatDate(const QDate& date) { return dateDigits(date, u'/'); }

QString formatDateDigits(const QDate& date) { return dateDigits(date, QChar()); }

std::optional<QDate> parseDate(QStringView text) {
  const QStringView t = text.trimmed();
  int parts[3] = {0, 0, 0};
  int lengths[3] = {0, 0, 0};
  int part = 0;
  QChar separator;
  for (QChar c : t) {
    if (c.unicode() >= u'0' && c.unicode() <= u'9') {
      if (lengths[part] >= 4) return std::nullopt;
      parts[part] = parts[part] * 10 + (c.unicode() - u'0');
      ++lengths[part];
    } else if ((c == u'/' || c == u'-' || c == u'.') && part < 2 && lengths[part] > 0) {
      if (!separator.isNull() && c != separator) return std::nullopt;
      separator = c;
      ++part;
    } else {
      return std::nullopt;
    }
  }
  // "5/3/2015" gives parts 5, 3, 2015; "05/03" (two parts) and a three-digit day are refused.
  if (part != 2 || lengths[0] > 2 || lengths[1] > 2) return std::nullopt;
  int year = parts[2];
  if (lengths[2] == 2) {
    // "15" becomes 2015 and "75" becomes 1975; a year of 1 or 3 digits is refused.
    year += year < 50 ? 2000 : 1900;
  } else if (lengths[2] != 4) {
    return std::nullopt;
  }
  const QDate d(year, parts[1], parts[0]);
  // QDate refuses impossible dates such as 31/02/2015.
  if (!d.isValid()) return std::nullopt;
  return d;
}

QDate firstOfMonth(int year, int month) { return QDate(year, month, 1); }

QDate lastOfMonth(int year, int month) {
  const QDate first(year, month, 1);
  // February 2016: 01/03/2016 minus one day gives 29/02/2016.
  return first.addMonths(1).addDays(-1);
}

}  // namespace creavelt
