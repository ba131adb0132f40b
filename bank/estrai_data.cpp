#include "bank/estrai_data.h"

#include "base/dates.h"

namespace creavelt {

QString EstraiData(const QString& text) {
  const qsizetype length = text.size();
  if (length <= 8) return {};
  for (qsizetype i = 0; i < length - 8; ++i) {
    QString candidate = text.mid(i, 10);
    if (candidate.mid(6, 2) != u"20") {
      candidate = candidate.left(6) + QStringLiteral("20") + candidate.mid(6, 2);
    } else if (candidate.size() > 8 && candidate[8] == u' ') {
      candidate = candidate.left(6) + QStringLiteral("20") + candidate.mid(6, 2);
    }
    candidate.replace(u'-', u'/').replace(u'.', u'/');
    if (const auto date = parseDate(candidate)) return formatDate(*date);
  }
  return QStringLiteral("nodate");
}

bool isInpaDate(const QString& text) {
  if (text.size() != 10 || text[2] != u'/' || text[5] != u'/') return false;
  const auto date = parseDate(text);
  return date && formatDate(*date) == text;
}

}  // namespace creavelt
