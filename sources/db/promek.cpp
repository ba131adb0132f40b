// "ProMEK": the table preventivo under the alias Promek, one row per document with three
// VAT slots (each with an "E" twin), amounts in cents.

#include "app/aliases.h"
#include "app/config.h"
#include "app/run_context.h"
#include "base/dates.h"
#include "base/run_error.h"
#include "base/number.h"
#include "base/text.h"
#include "journal/sales_run.h"
#include "sources/db/converters.h"
#include "sources/db/promek_source.h"
#include "sources/db/source_access.h"

namespace creavelt {

namespace {

// Stored amounts are in cents, so the value is scaled down by 100 through mulDiv(1, 100): a stored
// 12345 becomes 123.45.
Money cents(const QVariant& v) { return moneyOf(v).mulDiv(1, 100); }

// Trims, uppercases and cuts to at most width characters. For example, " rossi mario " with width
// 30 gives "ROSSI MARIO", and a longer name loses its tail.
QString upper(const QVariant& v, int width) { return textOf(v).trimmed().toUpper().left(width); }

}  // namespace

// Streams the query rows straight into the journal, one document per row. The gauge is set to 100
// only at the end, since the row count is not known in advance.
void ProMEK(RunContext& ctx) {
  ctx.setStatus(QStringLiteral("Attendere connessione base dati......"));
  QSqlDatabase db = connectPromek(ctx);
  SalesRun run(ctx, QStringLiteral("Attendere connessione base dati......"));
  run.openJournal({HeaderVariant::Plain});
  const Selection& sel = ctx.selection();

  const std::unique_ptr<SourceQuery> query = promekDocuments(ctx, db);
  SourceQuery& docs = *query;
  ctx.setStatus(QStringLiteral("Inizio raccolta dati......"));
  ctx.setGaugeMaximum(100);
  const QString activity = run.invoiceActivity();

  while (docs.next()) {
    const QVariant numValue = docs.value(QStringLiteral("Num"));
    const qint64 num = wholeOf(numValue).value_or(0);
    // The query already limits Num in number mode. This repeats the check on the parsed value,
    // with the same bounds from numberFrom and numberTo.
    if (sel.criterion == Criterion::Number && (num < numberFrom(ctx) || num > numberTo(ctx))) continue;
    const QVariant dataValue = docs.value(QStringLiteral("Data"));
    const QString ref = documentLabel(textOf(numValue), textOf(dataValue));
    // An unreadable Data throws a RunError naming the document, which ends the run.
    const QDate date = requireDate(dataValue, QStringLiteral("Data"), ref);
    ctx.setStatus(sel.criterion == Criterion::Number ? QStringLiteral("Elaborazione numero ") + textOf(numValue)
                                                     : QStringLiteral("Elaborazione data ") + formatDate(date));

    // Clears and refills the run's shared staging. The groups and sums read on the next lines come
    // from it, so they must follow this call.
    stagePromekSlots(run, docs, ref);
    JournalDocument doc;
    doc.vatGroups = run.staging().groups();
    run.addToRiepilogo(doc.vatGroups, 1);
    doc.number = QString::number(num);
    doc.date = date;
    doc.taxableTotal = run.staging().taxableSum();
    doc.taxTotal = run.staging().taxSum();
    // The document total is read from the row rather than summed from the groups, so it can differ
    // from taxable plus tax.
    doc.documentTotal = cents(docs.value(QStringLiteral("Totale_Fattura")));
    doc.activity = activity;

    CustomerData& c = doc.customer;
    c.name = upper(docs.value(QStringLiteral("Nome")), 30);
    c.vatNumber = upper(docs.value(QStringLiteral("Partita Iva")), 11);
    c.fiscalCode = upper(docs.value(QStringLiteral("CodFis")), 16);
    c.address = upper(docs.value(QStringLiteral("Indirizzo")), 30);
    c.city = upper(docs.value(QString::fromUtf8("Città")), 25);
    c.postcode = upper(docs.value(QStringLiteral("Cap")), 5);
    c.province = upper(docs.value(QStringLiteral("Provincia")), 2);
    c.naturalPerson = naturalPersonStandard(c.fiscalCode);
    run.write(doc, CounterRecordRule::Never);
  }
  ctx.setGaugePosition(100);
  run.finish();
}

}  // namespace creavelt
