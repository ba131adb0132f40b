/*
 * Finds the first date in free text and tests whether a dd/mm/yyyy text names a real calendar
 * date.
 */
#include "bank/estrai_data.h"

#include <array>

#include "base/dates.h"

namespace creavelt {

QString EstraiData(const QString& text) {
  const qsizetype length = text.size();
  if (length <= 8) return {};
  // Each window is built in place: this runs for every statement line.
  std::array<QChar, 10> candidate;
  // Each start leaves at least nine characters, so every window holds 9 or 10 of them.
  for (qsizetype i = 0; i < length - 8; ++i) {
    const qsizetype n = std::min<qsizetype>(10, length - i);
    const QChar* w = text.constData() + i;
    qsizetype size = 0;
    const bool shortYear = n < 8 || QStringView(w + 6, 2) != u"20";
    // Example: in "pag. 05-03-21 rif" the window "05-03-21 r" has "21" in its 7th-8th places, so
    // it becomes "05-03-2021" and then "05/03/2021".
    if (shortYear || (n > 8 && w[8] == u' ')) {
      // dd/mm/yy (or a year 20 followed by a blank) widened to dd/mm/20yy
      for (qsizetype k = 0; k < 6; ++k) candidate[size++] = w[k];
      candidate[size++] = u'2';
      candidate[size++] = u'0';
      for (qsizetype k = 6; k < std::min<qsizetype>(8, n); ++k) candidate[size++] = w[k];
    } else {
      for (qsizetype k = 0; k < n; ++k) candidate[size++] = w[k];
    }
    for (qsizetype k = 0; k < size; ++k) {
      if (candidate[k] == u'-' || candidate[k] == u'.') candidate[k] = u'/';
    }
    // The first window that parseDate accepts wins, and its date comes back through formatDate.
    if (const auto date = parseDate(QStringView(candidate.data(), size))) return formatDate(*date);
  }
  return QStringLiteral("nodate");
}

bool isInpaDate(const QString& text) {
  if (text.size() != 10 || text[2] != u'/' || text[5] != u'/') return false;
  auto number = [&](qsizetype from, qsizetype count) {
    int v = 0;
    for (qsizetype k = from; k < from + count; ++k) {
      const char16_t c = text[k].unicode();
      if (c < u'0' || c > u'9') return -1;
      v = v * 10 + (c - u'0');
    }
    return v;
  };
  const int d = number(0, 2), m = number(3, 2), y = number(6, 4);
  // number gives -1 for a non-digit, so the > 0 tests reject stray characters as well as zero
  // fields; QDate then rejects impossible days such as 29/02/2023.
  return d > 0 && m > 0 && y > 0 && QDate(y, m, d).isValid();
}

}  // namespace creavelt
