#include "sources/db/sqlserver_sources.h"

#include "base/dates.h"
#include "base/number.h"
#include "base/run_error.h"

namespace creavelt {

namespace {

QDate checkedDate(const QString& text, const char* which) {
  const auto d = parseDate(text);
  if (!d) throw RunError(QStringLiteral("La data %1 \"%2\" non è valida.").arg(QLatin1String(which), text));
  return *d;
}

// The period as first and last day: the month of the month mode or the two date fields.
std::pair<QDate, QDate> periodDates(const Selection& sel) {
  if (sel.criterion == Criterion::Date) {
    return {checkedDate(sel.dateFrom, "iniziale"), checkedDate(sel.dateTo, "finale")};
  }
  const int year = sel.year();
  if (year < 1 || sel.month < 1 || sel.month > 12) {
    throw RunError(QStringLiteral("Scegliere il mese e l'anno da elaborare."));
  }
  return {firstOfMonth(year, sel.month), lastOfMonth(year, sel.month)};
}

int numberYear(const Selection& sel) {
  const int year = sel.year();
  if (year < 1) throw RunError(QStringLiteral("Scegliere l'anno dei numeri da elaborare."));
  return year;
}

QString whole(const QString& text, qint64 fallback = 0) {
  return QString::number(parseWholeNumber(text).value_or(fallback));
}

// "WHERE  (<field> >= 'first') AND (<field> <= 'last')" of the month and date modes.
QString dateFilter(const Selection& sel, const QString& field) {
  const auto [first, last] = periodDates(sel);
  return QStringLiteral("WHERE  (%1 >= '%2') AND (%1 <= '%3')").arg(field, formatDate(first), formatDate(last));
}

}  // namespace

QString rxMSDEFilter(const Selection& sel) {
  QString filter = sel.criterion == Criterion::Number
                       ? QStringLiteral("WHERE (AnnoFattura = %1) AND (NumeroFattura >= %2) AND (NumeroFattura <= %3)")
                             .arg(numberYear(sel))
                             .arg(whole(sel.numberFrom), whole(sel.numberTo))
                       : dateFilter(sel, QStringLiteral("DataFattura"));
  const QString reg = sel.registro.trimmed();
  if (!reg.isEmpty()) {
    const auto n = parseWholeNumber(reg);
    if (!n) throw RunError(QStringLiteral("Registro \"%1\" non valido.").arg(reg));
    filter += QStringLiteral(" AND (IdRegistro = %1)").arg(*n);
  }
  return filter;
}

QString norvaneFilter(const Selection& sel) {
  if (sel.criterion != Criterion::Number) return dateFilter(sel, QStringLiteral("DataDoc"));
  const int year = numberYear(sel);
  const auto bound = [year](const QString& typed, qint64 fallback) {
    return QString::fromStdString(formatNumber(parseWholeNumber(typed).value_or(fallback), "000000")) + u'/' +
           QString::number(year);
  };
  return QStringLiteral("WHERE (YEAR(DataDoc) =%1) AND (CodDoc >= '%2') AND (CodDoc <= '%3')")
      .arg(year)
      .arg(bound(sel.numberFrom, 1), bound(sel.numberTo, 99999));
}

QString wil2Filter(const Selection& sel) {
  if (sel.criterion != Criterion::Number) return dateFilter(sel, QStringLiteral("DataDoc"));
  return QStringLiteral("WHERE (YEAR(DataDoc) =%1) AND (Numero >= %2) AND (Numero <= %3)")
      .arg(numberYear(sel))
      .arg(whole(sel.numberFrom), whole(sel.numberTo));
}

SisorPeriod sisorPeriod(const Selection& sel) {
  const auto ymd = [](const QDate& d) { return d.toString(QStringLiteral("yyyy/MM/dd")); };
  if (sel.criterion == Criterion::Number) {
    const int year = numberYear(sel);
    return {QStringLiteral("WHERE (DataFat>=:Inizio) AND (DataFat<=:Fine) AND (NumFatu >= %1) AND (NumFatu <= %2)")
                .arg(whole(sel.numberFrom), whole(sel.numberTo)),
            ymd(QDate(year, 1, 1)), ymd(QDate(year, 12, 31))};
  }
  const auto [first, last] = periodDates(sel);
  return {QStringLiteral("WHERE DataFat>=:Inizio AND DataFat<=:Fine"), ymd(first), ymd(last)};
}

QVariant SourceRow::value(const QString& field) const { return values.value(field.toLower()); }

std::vector<SourceRow> readRows(SourceQuery& q, const QStringList& fields) {
  std::vector<SourceRow> rows;
  while (q.next()) {
    SourceRow row;
    for (const QString& f : fields) row.values.insert(f.toLower(), q.value(f));
    rows.push_back(std::move(row));
  }
  return rows;
}

SourceRow firstRow(SourceQuery& q, const QStringList& fields, const QString& missingMessage) {
  if (!q.next()) throw RunError(missingMessage);
  SourceRow row;
  for (const QString& f : fields) row.values.insert(f.toLower(), q.value(f));
  // The rest of the result is not needed; reading it frees the connection for the next query.
  while (q.next()) {
  }
  return row;
}

QString twoDigitKey(const QVariant& rate) { return QString::fromStdString(formatNumber(moneyOf(rate), "00")); }

}  // namespace creavelt
