/*
 * Reads the Promek invoices for the ProMEK converters. A caller opens the alias with
 * connectPromek, runs promekDocuments on that connection, then calls stagePromekSlots for each row
 * while the query stands on it. The staging in SalesRun is the state shared between a row and the
 * journal writing that follows.
 */
#include "sources/db/promek_source.h"

#include "app/aliases.h"
#include "app/run_context.h"
#include "journal/sales_run.h"

namespace creavelt {

namespace {

// Amounts are stored in cents. For example, 2200 becomes 22.00.
Money cents(const QVariant& v) { return moneyOf(v).mulDiv(1, 100); }

}  // namespace

QSqlDatabase connectPromek(RunContext& ctx) {
  return connectAlias(ctx.brevanta(), QStringLiteral("Promek"), {{QStringLiteral("preventivo"), {QStringLiteral("Data")}}});
}

std::unique_ptr<SourceQuery> promekDocuments(RunContext& ctx, const QSqlDatabase& db) {
  const Selection& sel = ctx.selection();
  QString filter = QStringLiteral("WHERE tipo='F' AND Data>=:Inizio AND Data<=:Fine");
  std::pair<QDate, QDate> period;
  SourceParams params;
  switch (sel.criterion) {
    case Criterion::Month: period = monthRange(ctx); break;
    case Criterion::Date: period = dateRange(ctx); break;
    case Criterion::Number:
      // Number mode keeps the same date bounds, set to the whole selected year (1 January to 31
      // December), and adds the range :Da to :A on Num.
      filter = QStringLiteral("WHERE (Tipo='F') AND (Data>=:Inizio) AND (Data<=:Fine) AND (Num >= :Da) AND (Num <= :A)");
      period = {QDate(sel.year(), 1, 1), QDate(sel.year(), 12, 31)};
      params = {{QStringLiteral("Da"), numberFrom(ctx)}, {QStringLiteral("A"), numberTo(ctx)}};
      break;
  }
  // Inserts the period first, so Inizio and Fine are always bound and Da and A follow them only in
  // number mode.
  params.insert(params.begin(), {{QStringLiteral("Inizio"), period.first}, {QStringLiteral("Fine"), period.second}});
  return std::make_unique<SourceQuery>(db,
                                       QStringList{QStringLiteral("select * "), QStringLiteral("from preventivo"),
                                                   filter, QStringLiteral("order by data,num")},
                                       params);
}

void stagePromekSlots(SalesRun& run, SourceQuery& docs, const QString& documentRef) {
  run.staging().clear();
  for (int slot = 1; slot <= 3; ++slot) {
    // For each slot the "E" field comes before the plain one. Slot 1 reads Imponibile1E, %Iva1E,
    // Iva1E, then Imponibile1, %Iva1, Iva1.
    for (const char* suffix : {"E", ""}) {
      const QString n = QString::number(slot) + QLatin1String(suffix);
      const Money taxable = cents(docs.value(QStringLiteral("Imponibile") + n));
      // A zero taxable skips the slot, so an empty slot's rate text is never looked up and cannot
      // fail the lookup.
      if (taxable.isZero()) continue;
      const QString key = textOf(docs.value(QStringLiteral("%Iva") + n)).trimmed();
      run.staging().add(run.vatCode(key, VatFallback::None, documentRef), taxable,
                        cents(docs.value(QStringLiteral("Iva") + n)));
    }
  }
}

}  // namespace creavelt
