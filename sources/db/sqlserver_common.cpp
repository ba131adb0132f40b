/*
 * Builds the WHERE clauses and periods that the SQL Server converters put into their source
 * queries from the user's selection, and caches the rows of a lookup query by the values it is
 * asked with. The filter functions share periodDates and numberYear, which check the selection and
 * throw RunError before any query runs. RowsByKey keeps each set of values' rows under a key text:
 * prefill and prefillValues load many sets up front through readBeforehand, and a failure there is
 * silent. rows() runs the lookup itself for any set not yet known, reusing a single SourceQuery.
 */
#include "sources/db/sqlserver_sources.h"

#include <algorithm>
#include <optional>

#include <QRegularExpression>
#include <QSet>

#include "base/dates.h"
#include "base/number.h"
#include "base/run_error.h"

namespace creavelt {

namespace {

// When parseDate finds no date, the RunError names which date it is ("iniziale" or "finale") and
// the text as typed.
QDate checkedDate(const QString& text, const char* which) {
  const auto d = parseDate(text);
  if (!d) throw RunError(QStringLiteral("La data %1 \"%2\" non è valida.").arg(QLatin1String(which), text));
  return *d;
}

// The period as first and last day: the month of the month mode or the two date fields.
std::pair<QDate, QDate> periodDates(const Selection& sel) {
  // Only the date criterion uses the two date fields; any other criterion reaching here is taken
  // as the month mode.
  if (sel.criterion == Criterion::Date) {
    return {checkedDate(sel.dateFrom, "iniziale"), checkedDate(sel.dateTo, "finale")};
  }
  const int year = sel.year();
  // A year below 1 or a month outside 1..12 stops the run. For example, month 2 of 2024 gives
  // 2024-02-01 to 2024-02-29.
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

// Text that is not a whole number becomes the fallback, so an empty "from" gives 0. The result is
// only a number's digits, so it can go into the SQL text.
QString whole(const QString& text, qint64 fallback = 0) {
  return QString::number(parseWholeNumber(text).value_or(fallback));
}

// "WHERE  (<field> >= 'first') AND (<field> <= 'last')" of the month and date modes.
QString dateFilter(const Selection& sel, const QString& field) {
  const auto [first, last] = periodDates(sel);
  // Both days are inclusive, and the field appears twice through the repeated %1.
  return QStringLiteral("WHERE  (%1 >= '%2') AND (%1 <= '%3')").arg(field, formatDate(first), formatDate(last));
}

}  // namespace

QString rxMSDEFilter(const Selection& sel) {
  QString filter = sel.criterion == Criterion::Number
                       ? QStringLiteral("WHERE (AnnoFattura = %1) AND (NumeroFattura >= %2) AND (NumeroFattura <= %3)")
                             .arg(numberYear(sel))
                             .arg(whole(sel.numberFrom), whole(sel.numberTo))
                       : dateFilter(sel, QStringLiteral("DataFattura"));
  // A registro that is not blank must be a whole number; any other text stops the run rather than
  // being left out of the filter.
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
  // CodDoc is compared as text: the number padded with the "000000" pattern, then "/" and the
  // year. For example, "12" in 2023 gives '000012/2023'. An empty "from" falls back to 1 and an
  // empty "to" to 99999.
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

// The period reaches the query as the bound :Inizio and :Fine values, written as yyyy/MM/dd text.
// In number mode they span the whole year, and the number range goes into the SQL text.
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

// readRows stores names lowercased, so any case of a field name finds it. A field that was not
// read gives a default QVariant.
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

RowsByKey::RowsByKey(const QSqlDatabase& db, QStringList sql, QStringList parameters, QStringList fields)
    : db_(db), sql_(std::move(sql)), parameters_(std::move(parameters)), fields_(std::move(fields)) {}

RowsByKey::~RowsByKey() = default;

// The values as one text: each value's text, a null marked apart from an empty text.
QString RowsByKey::keyOf(const QVariantList& values) {
  QString key;
  for (const QVariant& v : values) {
    if (!v.isValid() || v.isNull()) {
      key += u'\x1';
    } else {
      key += textOf(v);
    }
    key += u'\x1f';
  }
  return key;
}

// Any RunError, from a missing field or a failing query, gives nothing instead of stopping the
// run. The sets are then asked one by one through rows().
std::optional<std::vector<SourceRow>> RowsByKey::readBeforehand(const QStringList& sql, const SourceParams& params) {
  try {
    SourceQuery q(db_, sql, params);
    return readRows(q, fields_ + QStringList{QStringLiteral("Chiave")});
  } catch (const RunError&) {
    return std::nullopt;  // the values are asked on their own, as without this reading
  }
}

// The query must return a Chiave column. Only keys that have rows are recorded here, so any other
// key is still queried later by rows().
void RowsByKey::prefill(const QStringList& sql, const SourceParams& params) {
  std::optional<std::vector<SourceRow>> found = readBeforehand(sql, params);
  if (!found) return;
  for (SourceRow& row : *found) {
    const QVariant key = row.value(QStringLiteral("Chiave"));
    if (key.isNull()) continue;  // matches no value
    known_[keyOf({key})].push_back(std::move(row));
  }
}

void RowsByKey::prefillValues(const std::vector<QVariantList>& values) {
  // Parts to a query: within the limits servers set on parameters and on tables in one
  // statement (Firebird counts two for each part, and takes 255).
  constexpr qsizetype kPerQuery = 100;
  QStringList keys;  // each set of values once
  std::vector<QVariantList> asked;
  QSet<QString> seen;
  for (const QVariantList& v : values) {
    // A set holding a null or invalid value is never asked in a part. It is also skipped when
    // already known or already seen.
    if (std::any_of(v.begin(), v.end(), [](const QVariant& x) { return !x.isValid() || x.isNull(); })) continue;
    const QString key = keyOf(v);
    if (known_.count(key) != 0 || seen.contains(key)) continue;
    seen.insert(key);
    keys << key;
    asked.push_back(v);
  }
  // Each part is a set's own query with its place: the server compares the values with
  // the fields exactly as it does in that query.
  const QString own = sql_.join(u'\n');
  std::vector<QRegularExpression> named;
  // The \b keeps ":Cod" from being replaced inside ":Codice".
  for (const QString& p : parameters_) named.emplace_back(QStringLiteral(":%1\\b").arg(QRegularExpression::escape(p)));
  const auto total = static_cast<qsizetype>(asked.size());
  for (qsizetype at = 0; at < total; at += kPerQuery) {
    const qsizetype end = std::min(at + kPerQuery, total);
    QStringList parts;
    SourceParams params;
    for (qsizetype i = at; i < end; ++i) {
      QString part = own;
      for (std::size_t k = 0; k < named.size(); ++k) {
        // For example, the third set of a part with its second parameter is named V2_1.
        const QString name = QStringLiteral("V%1_%2").arg(i - at).arg(k);
        part.replace(named[k], u':' + name);
        params.emplace_back(name, asked[static_cast<std::size_t>(i)][static_cast<qsizetype>(k)]);
      }
      // Chiave is the set's place within this part, from 0 to at most 99. Each set keeps its own
      // query, so its comparisons stay exactly as the single query makes them.
      parts << QStringLiteral("SELECT %1 AS Chiave, q.* FROM (%2) q").arg(i - at).arg(part);
    }
    std::optional<std::vector<SourceRow>> found = readBeforehand({parts.join(QStringLiteral("\nUNION ALL\n"))}, params);
    // A part that fails leaves its sets unknown, so rows() will ask for them one at a time.
    if (!found) continue;
    // Every set asked has its rows now, none too.
    for (qsizetype i = at; i < end; ++i) known_[keys[i]];
    for (SourceRow& row : *found) {
      const auto place = wholeOf(row.value(QStringLiteral("Chiave")));
      // A Chiave that is not whole or lies outside this part is dropped.
      if (place && *place >= 0 && at + *place < end) known_[keys[at + *place]].push_back(std::move(row));
    }
  }
}

const std::vector<SourceRow>& RowsByKey::rows(const QVariantList& values) {
  const QString key = keyOf(values);
  if (const auto known = known_.find(key); known != known_.end()) return known->second;
  SourceParams params;
  // A parameter with no matching value gets a default QVariant from values.value(k).
  for (qsizetype k = 0; k < parameters_.size(); ++k) params.emplace_back(parameters_[k], values.value(k));
  // The first miss prepares the query, and later misses rerun that same query with the new values.
  if (query_) {
    query_->rerun(params);
  } else {
    query_ = std::make_unique<SourceQuery>(db_, sql_, params);
  }
  // The result is cached even when it is empty.
  return known_[key] = readRows(*query_, fields_);
}

const SourceRow& RowsByKey::first(const QVariantList& values, const QString& missingMessage) {
  const std::vector<SourceRow>& found = rows(values);
  if (found.empty()) throw RunError(missingMessage);
  return found.front();
}

// The rate is read as an amount, from a number or text, and written with the "00" pattern, so 22,
// 22.0 and "22" give one key.
QString twoDigitKey(const QVariant& rate) { return QString::fromStdString(formatNumber(moneyOf(rate), "00")); }

}  // namespace creavelt
