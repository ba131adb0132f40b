// "SISORDAW_TS": invoices (si_fatu) and their lines (si_dtft) of a Firebird database
// reached over ODBC through the alias Pelk, written to FATTCOGE.TXT.

#include "app/aliases.h"
#include "app/config.h"
#include "app/run_context.h"
#include "base/dates.h"
#include "base/run_error.h"
#include "journal/sales_run.h"
#include "sources/db/converters.h"
#include "sources/db/fattcoge_run.h"
#include "sources/db/sqlserver_sources.h"

namespace creavelt {

// Reads the period's documents into memory, then their lines in a few batched queries keyed by
// number and date. It then writes each document to FATTCOGE.TXT with its lines grouped by VAT
// code.
void Sisor(RunContext& ctx) {
  const Selection& sel = ctx.selection();
  const qint64 from = numberFrom(ctx);
  // The bounds are read once, because both passes below apply the same number test.
  const qint64 to = numberTo(ctx);
  SalesRun run(ctx, QStringLiteral("Attendere connessione base dati......"),
               QString::fromLatin1(FattcogeWriter::kFileName));
  // The alias Pelk is opened with the tables si_fatu and si_dtft, with si_dtft listed with
  // numfatu.
  QSqlDatabase db = connectAlias(ctx.brevanta(), QStringLiteral("Pelk"),
                                 {{QStringLiteral("si_fatu")}, {QStringLiteral("si_dtft"), {QStringLiteral("numfatu")}}});

  // sisorPeriod gives the WHERE text and the two dates bound as :Inizio and :Fine.
  const SisorPeriod period = sisorPeriod(sel);
  SourceQuery docsQuery(db, {QStringLiteral("SELECT * "), QStringLiteral("FROM si_fatu"), period.filter},
                        {{QStringLiteral("Inizio"), period.inizio}, {QStringLiteral("Fine"), period.fine}});
  ctx.setStatus(QStringLiteral("Inizio raccolta dati......"));
  // Only the listed fields are kept from each document row.
  const std::vector<SourceRow> docs =
      readRows(docsQuery, {QStringLiteral("NumFatu"), QStringLiteral("DataFat"), QStringLiteral("Cliente"),
                           QStringLiteral("Indires"), QStringLiteral("CapPRes"), QStringLiteral("Comures"),
                           QStringLiteral("ProvRes"), QStringLiteral("CodFisc"), QStringLiteral("PartIva"),
                           QStringLiteral("E_TotFatu")});
  ctx.setGaugeMaximum(static_cast<int>(docs.size()));
  FattcogeRun out(run);
  const QString activity = out.activityNumber();

  // A document's lines by its number and date: those of the period's documents read a few
  // hundred documents to a query.
  RowsByKey linesByDocument(db,
                            {QStringLiteral("SELECT * "), QStringLiteral("FROM si_dtft"),
                             QStringLiteral("WHERE numfatu=:Num AND datafat=:Dat")},
                            {QStringLiteral("Num"), QStringLiteral("Dat")},
                            {QStringLiteral("E_Impotota"), QStringLiteral("E_Iva_NoiV"), QStringLiteral("PerceIva")});
  // Keys of the documents that pass the number test, so the line prefetch covers exactly the
  // documents the second loop writes.
  std::vector<QVariantList> documentKeys;
  for (const SourceRow& d : docs) {
    const QVariant numValue = d.value(QStringLiteral("NumFatu"));
    const auto num = wholeOf(numValue);
    // Number mode drops a NumFatu that is not a whole number or that lies outside from..to. With a
    // range of 10 to 20, "15" is kept while "A5" and "25" are dropped.
    if (sel.criterion == Criterion::Number && (!num || *num < from || *num > to)) continue;
    documentKeys.push_back({numValue, d.value(QStringLiteral("DataFat"))});
  }
  linesByDocument.prefillValues(documentKeys);

  for (const SourceRow& d : docs) {
    const QVariant numValue = d.value(QStringLiteral("NumFatu"));
    const QString numText = textOf(numValue).trimmed();
    const auto num = wholeOf(numValue);
    if (sel.criterion == Criterion::Number && (!num || *num < from || *num > to)) {
      ctx.stepGauge();
      continue;
    }
    const QVariant dateValue = d.value(QStringLiteral("DataFat"));
    const QString ref = documentLabel(numText, textOf(dateValue));
    const QDate date = requireDate(dateValue, QStringLiteral("DataFat"), ref);
    ctx.setStatus(sel.criterion == Criterion::Number ? QStringLiteral("Elaborazione numero ") + numText
                                                     : QStringLiteral("Elaborazione data ") + formatDate(date));

    // The key uses the same number and date values that the prefill used.
    const std::vector<SourceRow>& lines = linesByDocument.rows({numValue, dateValue});
    // A document with no lines throws a RunError through stopWithoutLines, stopping the whole run.
    if (lines.empty()) stopWithoutLines(ref, QStringLiteral("si_dtft"), QStringLiteral("righe con il numero e la data del documento"));
    run.staging().clear();
    for (const SourceRow& line : lines) {
      // E_Impotota includes the tax, so the taxable amount is that value minus E_Iva_NoiV. For
      // example, 122.00 - 22.00 = 100.00.
      const Money tax = moneyOf(line.value(QStringLiteral("E_Iva_NoiV")));
      const Money taxable = moneyOf(line.value(QStringLiteral("E_Impotota"))) - tax;
      // The line's rate is made into a two-character key, which is looked up with no fallback.
      const QString key = twoDigitKey(line.value(QStringLiteral("PerceIva")));
      run.staging().add(run.vatCode(key, VatFallback::None, ref), taxable, tax);
    }
    JournalDocument doc;
    doc.vatGroups = run.staging().groups();
    run.addToRiepilogo(doc.vatGroups, 1);
    // A whole number is written in plain digits, such as "007" becoming "7". Other numbers are
    // written as the trimmed text.
    doc.number = num ? QString::number(*num) : numText;
    doc.date = date;
    doc.taxableTotal = run.staging().taxableSum();
    doc.taxTotal = run.staging().taxSum();
    // The document total is taken from E_TotFatu rather than summed from the lines.
    doc.documentTotal = moneyOf(d.value(QStringLiteral("E_TotFatu")));
    doc.activity = activity;

    CustomerData& c = doc.customer;
    c.name = textOf(d.value(QStringLiteral("Cliente")));
    c.address = textOf(d.value(QStringLiteral("Indires")));
    c.postcode = textOf(d.value(QStringLiteral("CapPRes")));
    c.city = textOf(d.value(QStringLiteral("Comures")));
    c.province = textOf(d.value(QStringLiteral("ProvRes")));
    c.fiscalCode = textOf(d.value(QStringLiteral("CodFisc"))).trimmed();
    c.vatNumber = textOf(d.value(QStringLiteral("PartIva")));
    c.naturalPerson = naturalPersonStandard(c.fiscalCode);
    out.write(doc);
    ctx.stepGauge();
  }
  ctx.setGaugePosition(static_cast<int>(docs.size()));
  out.finish();
}

}  // namespace creavelt
