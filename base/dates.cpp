#include "base/dates.h"

#include "base/number.h"

namespace creavelt {

QString formatDate(const QDate& date) {
  return date.isValid() ? date.toString(u"dd/MM/yyyy") : QString();
}

QString formatDateDigits(const QDate& date) {
  return date.isValid() ? date.toString(u"ddMMyyyy") : QString();
}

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
  if (part != 2 || lengths[0] > 2 || lengths[1] > 2) return std::nullopt;
  int year = parts[2];
  if (lengths[2] == 2) {
    year += year < 50 ? 2000 : 1900;
  } else if (lengths[2] != 4) {
    return std::nullopt;
  }
  const QDate d(year, parts[1], parts[0]);
  if (!d.isValid()) return std::nullopt;
  return d;
}

QDate firstOfMonth(int year, int month) { return QDate(year, month, 1); }

QDate lastOfMonth(int year, int month) {
  const QDate first(year, month, 1);
  return first.addMonths(1).addDays(-1);
}

}  // namespace creavelt
