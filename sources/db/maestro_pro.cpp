// "MAESTRO PRO": the sales tables vendite (one row per document) and arcart_v (its lines)
// under the alias Velt.

#include "app/aliases.h"
#include "app/config.h"
#include "app/run_context.h"
#include "base/dates.h"
#include "base/run_error.h"
#include "base/number.h"
#include "journal/sales_run.h"
#include "sources/db/converters.h"
#include "sources/db/source_access.h"

namespace creavelt {

namespace {

// The tax of a line: importo x rate is the tax in cents, brought to a whole number of
// cents with halves to the even neighbour (0.25 at 10% gives 0.02, 0.35 gives 0.04).
Money lineTax(Money importo, Money rate) {
  const __int128 product = __int128(importo.raw()) * rate.raw();  // in 1/10^8 units of a cent count
  return Money::fromCents(divideRounded(product, __int128(Money::kScale) * Money::kScale, Rounding::HalfEven));
}

}  // namespace

void MaestroPro(RunContext& ctx) {
  QSqlDatabase db = connectAlias(ctx.brevanta(), QStringLiteral("Velt"),
                                 {{QStringLiteral("vendite"), {QStringLiteral("datafat"), QStringLiteral("numfat")}},
                                  {QStringLiteral("arcart_v"), {QStringLiteral("numreg")}}});
  SalesRun run(ctx, QStringLiteral("Attendere raccolta dati......"));
  run.openJournal({HeaderVariant::Plain});
  Config& config = ctx.config();
  const Selection& sel = ctx.selection();

  // The document date datafat is day/month/year text: the month and number modes match it
  // by its tail.
  QString filter;
  SourceParams params;
  switch (sel.criterion) {
    case Criterion::Month:
      filter = QStringLiteral("WHERE datafat LIKE :Periodo");
      params = {{QStringLiteral("Periodo"),
                 QStringLiteral("%/") + QString::fromLatin1(formatNumber(std::int64_t{sel.month}, "00")) + u'/' +
                     QString::number(sel.year())}};
      break;
    case Criterion::Number:
      filter = QStringLiteral("WHERE datafat LIKE :Periodo AND numfat>=:Da AND numfat<=:A");
      params = {{QStringLiteral("Periodo"), QStringLiteral("%/") + QString::number(sel.year())},
                {QStringLiteral("Da"), numberFrom(ctx)},
                {QStringLiteral("A"), numberTo(ctx)}};
      break;
    case Criterion::Date:
      filter = QStringLiteral("WHERE numreg>0");
      break;
  }
  const QStringList select = {QStringLiteral("select * from vendite"), filter};
  std::optional<std::pair<QDate, QDate>> range;
  if (sel.criterion == Criterion::Date) range = dateRange(ctx);
  ctx.setGaugeMaximum(SourceQuery::count(db, select, params));
  SourceQuery docs(db, select + QStringList{QStringLiteral("order by datafat,numfat")}, params);

  const QStringList linesSql = {QStringLiteral("select iva,sum(importo) as importo from arcart_v"),
                                QStringLiteral("where numreg=:Rif"), QStringLiteral("group by iva"),
                                QStringLiteral("order by iva")};
  std::optional<SourceQuery> lines;
  const QString activityF = config.text(u"Attivita_F").left(1);
  const QString activityN = config.text(u"Attivita_N").left(1);
  const bool pagato = config.flag(u"Pagato");
  const QString causale = config.text(u"CausaleIncasso").left(3);

  while (docs.next()) {
    const QString dataFat = textOf(docs.value(QStringLiteral("DataFat")));
    const QString numFat = textOf(docs.value(QStringLiteral("NumFat")));
    const QString ref = QStringLiteral("Documento %1 del %2").arg(numFat, dataFat);
    if (range) {
      const QDate d = requireDate(dataFat, QStringLiteral("DataFat"), ref);
      if (d < range->first || d > range->second) {
        ctx.stepGauge();
        continue;
      }
    }
    ctx.setStatus(sel.criterion == Criterion::Number ? QStringLiteral("Elaborazione numero ") + numFat
                                                     : QStringLiteral("Elaborazione data ") + dataFat);
    const bool invoice = textOf(docs.value(QStringLiteral("Tipo"))).trimmed() == u"F";

    const auto numReg = wholeOf(docs.value(QStringLiteral("NumReg")));
    if (!numReg) throw RunError(ref + QStringLiteral(": NumReg non è un numero intero."));
    const SourceParams rif = {{QStringLiteral("Rif"), *numReg}};
    if (lines) lines->rerun(rif); else lines.emplace(db, linesSql, rif);
    run.staging().clear();
    while (lines->next()) {
      const QVariant ivaValue = lines->value(QStringLiteral("iva"));
      const Money rate = moneyOf(ivaValue);
      const Money importo = moneyOf(lines->value(QStringLiteral("importo")));
      const QString key = formatNumberQ(rate, "00");
      run.staging().add(run.vatCode(key, VatFallback::TwoDigitKey, ref), importo, lineTax(importo, rate));
    }
    JournalDocument doc;
    doc.taxableTotal = moneyOf(docs.value(QStringLiteral("Imponibile")));
    doc.taxTotal = moneyOf(docs.value(QStringLiteral("Imposta")));
    doc.documentTotal = moneyOf(docs.value(QStringLiteral("Totale")));
    run.staging().agreeTotals(doc.taxableTotal, doc.taxTotal);
    doc.vatGroups = run.staging().groups();
    run.addToRiepilogo(doc.vatGroups, invoice ? 1 : -1);

    const auto number = wholeOf(docs.value(QStringLiteral("NumFat")));
    if (!number) throw RunError(ref + QStringLiteral(": NumFat non è un numero intero."));
    doc.number = QString::number(*number);
    doc.date = requireDate(dataFat, QStringLiteral("DataFat"), ref);
    doc.isCreditNote = !invoice;
    doc.activity = invoice ? activityF : activityN;
    doc.liability = u'N';

    CustomerData& c = doc.customer;
    c.name = textOf(docs.value(QStringLiteral("Cliente"))).trimmed();
    c.vatNumber = textOf(docs.value(QStringLiteral("PIvaCf")));
    c.fiscalCode = textOf(docs.value(QStringLiteral("CodFisc")));
    c.address = textOf(docs.value(QStringLiteral("Indirizzo"))).trimmed();
    c.city = textOf(docs.value(QStringLiteral("Citta"))).trimmed();
    c.postcode = QString::fromLatin1(
        formatNumber(wholeOf(QVariant(textOf(docs.value(QStringLiteral("Cap"))).trimmed())).value_or(0), "00000"));
    c.naturalPerson = naturalPersonStandard(c.fiscalCode);

    if (pagato) {
      doc.collection = Collection{causale, requireDate(docs.value(QStringLiteral("DataDoc")), QStringLiteral("DataDoc"), ref)};
    }
    run.write(doc, CounterRecordRule::CollectionOnly);
    ctx.stepGauge();
  }
  run.finish();
}

}  // namespace creavelt
