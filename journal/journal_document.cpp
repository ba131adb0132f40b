#include "journal/journal_document.h"

#include "base/dates.h"
#include "base/number.h"

namespace creavelt {
namespace {

bool readsAsNonZeroNumber(const QString& code) {
  // Leading blanks and an optional sign, then only digits, however many.
  QStringView t = QStringView(code);
  while (!t.isEmpty() && t.front().isSpace()) t = t.mid(1);
  if (!t.isEmpty() && (t.front() == u'-' || t.front() == u'+')) t = t.mid(1);
  if (t.isEmpty()) return false;
  bool nonZero = false;
  for (QChar c : t) {
    if (c.unicode() < u'0' || c.unicode() > u'9') return false;
    if (c != u'0') nonZero = true;
  }
  return nonZero;
}

}  // namespace

QString documentLabel(const QString& number, const QString& date) {
  // Every document of a run gets one: built in one allocation, no format string to parse.
  static constexpr QLatin1String kHead("Documento ");
  static constexpr QLatin1String kDel(" del ");
  QString label;
  label.reserve(kHead.size() + number.size() + kDel.size() + date.size());
  label.append(kHead).append(number).append(kDel).append(date);
  return label;
}

QString documentLabel(const JournalDocument& doc) { return documentLabel(doc.number.trimmed(), formatDate(doc.date)); }

QChar naturalPersonStandard(const QString& fiscalCode) {
  if (fiscalCode.isEmpty() || fiscalCode.startsWith(u'0') || readsAsNonZeroNumber(fiscalCode)) return u'N';
  return u'S';
}

QChar naturalPersonNoLeadingZeroRule(const QString& fiscalCode) {
  if (fiscalCode.isEmpty() || readsAsNonZeroNumber(fiscalCode)) return u'N';
  return u'S';
}

QChar naturalPersonLeadingZeroRuleOnly(const QString& fiscalCode) {
  return fiscalCode.startsWith(u'0') ? u'N' : u'S';
}

}  // namespace creavelt
