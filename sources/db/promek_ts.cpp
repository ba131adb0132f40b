// "ProMEK_TS": the documents of ProMEK (table preventivo under the alias Promek) written to
// FATTCOGE.TXT. Numbers written with "/" are not invoices of the journal and are skipped.

#include "app/config.h"
#include "app/run_context.h"
#include "base/dates.h"
#include "base/run_error.h"
#include "journal/sales_run.h"
#include "sources/db/converters.h"
#include "sources/db/fattcoge_run.h"
#include "sources/db/promek_source.h"
#include "sources/db/source_access.h"

namespace creavelt {

void ProMEK_TS(RunContext& ctx) {
  const Selection& sel = ctx.selection();
  const qint64 from = numberFrom(ctx);
  const qint64 to = numberTo(ctx);
  SalesRun run(ctx, QStringLiteral("Attendere connessione base dati......"),
               QString::fromLatin1(FattcogeWriter::kFileName));
  QSqlDatabase db = connectPromek(ctx);
  const std::unique_ptr<SourceQuery> docs = promekDocuments(ctx, db);
  ctx.setStatus(QStringLiteral("Inizio raccolta dati......"));
  ctx.setGaugeMaximum(100);
  FattcogeRun out(run);
  const QString activity = out.activityNumber();

  while (docs->next()) {
    const QVariant numValue = docs->value(QStringLiteral("Num"));
    const QString numText = textOf(numValue).trimmed();
    if (numText.contains(u'/')) continue;
    const QVariant dataValue = docs->value(QStringLiteral("Data"));
    const QString ref = documentLabel(numText, textOf(dataValue));
    const auto num = wholeOf(numValue);
    if (sel.criterion == Criterion::Number && (!num || *num < from || *num > to)) continue;
    const QDate date = requireDate(dataValue, QStringLiteral("Data"), ref);
    ctx.setStatus(sel.criterion == Criterion::Number ? QStringLiteral("Elaborazione numero ") + numText
                                                     : QStringLiteral("Elaborazione data ") + formatDate(date));

    stagePromekSlots(run, *docs, ref);
    JournalDocument doc;
    doc.vatGroups = run.staging().groups();
    run.addToRiepilogo(doc.vatGroups, 1);
    // A number that is not a whole number is refused by the record, naming the document.
    doc.number = num ? QString::number(*num) : numText;
    doc.date = date;
    doc.taxableTotal = run.staging().taxableSum();
    doc.taxTotal = run.staging().taxSum();
    // Totale_Fattura is stored in cents, which is what the record writes.
    doc.documentTotal = moneyOf(docs->value(QStringLiteral("Totale_Fattura"))).mulDiv(1, 100);
    doc.activity = activity;

    CustomerData& c = doc.customer;
    c.name = textOf(docs->value(QStringLiteral("Nome")));
    c.address = textOf(docs->value(QStringLiteral("Indirizzo")));
    c.postcode = textOf(docs->value(QStringLiteral("Cap")));
    c.city = textOf(docs->value(QString::fromUtf8("Città")));
    c.province = textOf(docs->value(QStringLiteral("Provincia")));
    c.fiscalCode = textOf(docs->value(QStringLiteral("CodFis"))).trimmed();
    c.vatNumber = textOf(docs->value(QStringLiteral("Partita Iva")));
    c.naturalPerson = naturalPersonStandard(c.fiscalCode);
    out.write(doc);
  }
  ctx.setGaugePosition(100);
  out.finish();
}

}  // namespace creavelt
