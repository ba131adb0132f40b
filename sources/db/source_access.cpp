#include "sources/db/source_access.h"

#include <cmath>

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>

#include "app/aliases.h"
#include "app/run_context.h"
#include "app/sql.h"
#include "base/dates.h"
#include "base/number.h"
#include "base/run_error.h"

namespace creavelt {

SourceQuery::SourceQuery(const QSqlDatabase& db, const QStringList& lines, const SourceParams& params)
    : query_(db), sql_(mapTableReferences(lines.join(u'\n'))) {
  query_.setForwardOnly(true);
  if (!query_.prepare(sql_)) {
    throw RunError(QStringLiteral("Errore della base dati: %1").arg(sqlErrorText(query_.lastError())), sql_);
  }
  exec(params);
}

void SourceQuery::rerun(const SourceParams& params) { exec(params); }

void SourceQuery::exec(const SourceParams& params) {
  for (const auto& [name, value] : params) query_.bindValue(u':' + name, value);
  if (!query_.exec()) {
    throw RunError(QStringLiteral("Errore della base dati: %1").arg(sqlErrorText(query_.lastError())), sql_);
  }
}

QVariant SourceQuery::value(const QString& field) {
  for (const auto& [name, column] : fields_) {
    if (name == field) return query_.value(column);
  }
  const int column = query_.record().indexOf(field);
  if (column < 0) throw RunError(QStringLiteral("Campo \"%1\" non trovato nella base dati di origine.").arg(field), sql_);
  fields_.emplace_back(field, column);
  return query_.value(column);
}

int SourceQuery::count(const QSqlDatabase& db, const QStringList& linesWithoutOrder, const SourceParams& params) {
  QStringList lines = linesWithoutOrder;
  lines.prepend(QStringLiteral("SELECT COUNT(*) FROM ("));
  lines.append(QStringLiteral(") n"));
  SourceQuery q(db, lines, params);
  return q.next() ? q.query_.value(0).toInt() : 0;
}

QString textOf(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return {};
  switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
      const double d = v.toDouble();
      if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return QString::number(qint64(d));
      return QString::number(d, 'f', 4).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
    }
    case QMetaType::QDate: return formatDate(v.toDate());
    case QMetaType::QDateTime: return formatDate(v.toDateTime().date());
    default: return v.toString();
  }
}

Money moneyOf(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return {};
  switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
      // Most stored amounts sit within a hair of a 1/10000 step: take the step at once and
      // leave the exact decimal rounding of Money::fromDouble to the rest.
      const double scaled = v.toDouble() * Money::kScale;
      if (std::isfinite(scaled) && std::fabs(scaled) < 9e15) {
        const double nearest = std::nearbyint(scaled);
        if (std::fabs(scaled - nearest) < 1e-3) return Money::fromRaw(static_cast<std::int64_t>(nearest));
      }
      return Money::fromDouble(v.toDouble());
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return Money::fromUnits(v.toLongLong());
    default: {
      // Decimal text as ODBC drivers give NUMERIC columns: "1234.5600".
      const auto m = parseNumber(v.toString().trimmed(), DecimalStyle::Dot);
      return m ? *m : Money();
    }
  }
}

std::optional<qint64> wholeOf(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return std::nullopt;
  switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
      const double d = v.toDouble();
      if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9e15) return std::nullopt;
      return qint64(d);
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return v.toLongLong();
    default: {
      const QString t = v.toString().trimmed();
      if (auto n = parseWholeNumber(t)) return *n;
      // Numeric text with a zero fraction ("12.00") still names a whole number.
      if (const auto m = parseNumber(t, DecimalStyle::Dot); m && m->raw() % Money::kScale == 0) {
        return m->raw() / Money::kScale;
      }
      return std::nullopt;
    }
  }
}

std::optional<QDate> dateOf(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return std::nullopt;
  if (v.typeId() == QMetaType::QDate) return v.toDate().isValid() ? std::optional(v.toDate()) : std::nullopt;
  if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
  const QString t = v.toString().trimmed();
  if (t.size() >= 10 && t[4] == u'-' && t[7] == u'-') {
    const QDate d = QDate::fromString(t.left(10), Qt::ISODate);
    if (d.isValid()) return d;
  }
  return parseDate(t);
}

QDate requireDate(const QVariant& v, const QString& field, const QString& documentRef) {
  if (auto d = dateOf(v)) return *d;
  throw RunError(QStringLiteral("%1: il campo %2 (\"%3\") non è una data valida.").arg(documentRef, field, textOf(v)));
}

void stopWithoutLines(const QString& documentRef, const QString& table, const QString& lines) {
  throw RunError(QStringLiteral("%1: nessuna riga del documento nella tabella %2 (%3). Un documento senza righe "
                                "non può essere registrato: correggere le righe e ripetere l'elaborazione.")
                     .arg(documentRef, table, lines));
}

qint64 numberFrom(RunContext& ctx) { return parseWholeNumber(ctx.selection().numberFrom).value_or(0); }
qint64 numberTo(RunContext& ctx) { return parseWholeNumber(ctx.selection().numberTo).value_or(0); }

std::pair<QDate, QDate> dateRange(RunContext& ctx) {
  const auto from = parseDate(ctx.selection().dateFrom);
  const auto to = parseDate(ctx.selection().dateTo);
  if (!from) throw RunError(QStringLiteral("La data iniziale \"%1\" non è valida.").arg(ctx.selection().dateFrom));
  if (!to) throw RunError(QStringLiteral("La data finale \"%1\" non è valida.").arg(ctx.selection().dateTo));
  return {*from, *to};
}

std::pair<QDate, QDate> monthRange(RunContext& ctx) {
  const int year = ctx.selection().year();
  const int month = ctx.selection().month;
  if (year < 1 || month < 1 || month > 12) throw RunError(QStringLiteral("Scegliere il mese e l'anno da elaborare."));
  return {firstOfMonth(year, month), lastOfMonth(year, month)};
}

}  // namespace creavelt
