// "TESMORA": the accounting entries pnt_nota (a 'C' row per document, 'I' rows per VAT
// code) with the customers cli_enti, under the alias Tesmora; documents of register A or B.

#include "app/aliases.h"
#include "app/config.h"
#include "app/run_context.h"
#include "base/dates.h"
#include "base/run_error.h"
#include "journal/sales_run.h"
#include "sources/db/cli_enti.h"
#include "sources/db/converters.h"
#include "sources/db/source_access.h"

namespace creavelt {

// Connects through the alias Tesmora, then reads each document's 'C' row with its customer joined
// and runs the VAT query once per document for its 'I' rows. The prepared query is reused with new
// parameters each time. Each document is then staged and written with one counter entry per VAT
// group.
void Tesmora(RunContext& ctx) {
  ctx.setStatus(QStringLiteral("Attendere connessione base dati......"));
  QSqlDatabase db = connectAlias(ctx.brevanta(), QStringLiteral("Tesmora"),
                                 {{QStringLiteral("pnt_nota"), {QStringLiteral("pnnumrer,pndatcom")}},
                                  {QStringLiteral("cli_enti"), {QStringLiteral("clcodcli")}}});
  SalesRun run(ctx, QStringLiteral("Attendere connessione base dati......"));
  run.openJournal({HeaderVariant::Plain});
  const Selection& sel = ctx.selection();
  const QString registro = sel.registro;

  // Every document row is joined to its customer by code and limited to pntipreg 'V', pnfcfiva 'S'
  // and pntipsot 'C'. The trailing "AND " lets each criterion below append its own condition.
  const QString common = QStringLiteral(
      "WHERE p.pncodcli=c.clcodcli AND p.pntipreg='V' AND p.pnfcfiva='S' AND p.pntipsot='C' AND ");
  QString filter;
  SourceParams params;
  // By number, the selected year is compared with pndatcom and the document number must lie
  // between Da and A, both included. Otherwise pndatdoc must lie in the month's range or in the
  // date range.
  if (sel.criterion == Criterion::Number) {
    filter = common + QStringLiteral("(p.pndatcom =:Anno) AND (pnnumdoc >= :Da) AND (pnnumdoc <= :A)");
    params = {{QStringLiteral("Anno"), sel.year()}, {QStringLiteral("Da"), numberFrom(ctx)}, {QStringLiteral("A"), numberTo(ctx)}};
  } else {
    const auto [from, to] = sel.criterion == Criterion::Month ? monthRange(ctx) : dateRange(ctx);
    filter = common + QStringLiteral("(p.pndatdoc>=:Inizio AND p.pndatdoc<=:Fine)");
    params = {{QStringLiteral("Inizio"), from}, {QStringLiteral("Fine"), to}};
  }
  // Register A also accepts an empty pnalfdoc, and B also accepts 'TP'. Any other register adds no
  // condition on pnalfdoc.
  if (registro == u"A") filter += QStringLiteral(" AND (p.pnalfdoc='' OR p.pnalfdoc='A')");
  if (registro == u"B") filter += QStringLiteral(" AND (p.pnalfdoc='TP' OR p.pnalfdoc='B')");
  const QStringList select = {
      QStringLiteral("select p.pndatcom,p.pnnumrer,p.pntipdoc,p.pndatdoc,p.pnnumdoc,p.pnalfdoc,p.pncodcli,p.pntotdoc,"
                     "c.clragsoc,c.clragso2,c.clindiri,c.cl___cap,c.cllocali,c.clprovin,c.clpariva,c.clcodfis,c.clcodcli"),
      QStringLiteral("from pnt_nota p,cli_enti c"), filter};
  // The count runs on the same select without ORDER BY and only sets the gauge maximum.
  const int count = SourceQuery::count(db, select, params);
  SourceQuery docs(db, select + QStringList{QStringLiteral("order by pndatdoc,pnnumdoc,pnalfdoc")}, params);
  ctx.setStatus(QStringLiteral("Inizio raccolta dati......"));
  ctx.setGaugeMaximum(count);

  // Every counter entry goes to the account of the register's activity.
  const AttivitaRow* registerRow = run.attivita().findByAttivita(registro);
  // When Attivita has no row for the register, every counter entry gets an empty account.
  const QString account = registerRow ? registerRow->contabile : QString();
  const QStringList vatSql = {QStringLiteral("select pncodiva,pnimponi,pnimpval"), QStringLiteral("from pnt_nota"),
                              QStringLiteral("where pnnumrer=:NumReg and pndatcom=:Anno and pntipsot='I'")};
  // The VAT query is prepared on the first document and rerun afterwards, so it is built only
  // once.
  std::optional<SourceQuery> vat;

  while (docs.next()) {
    const QVariant numValue = docs.value(QStringLiteral("pnnumdoc"));
    const QVariant dateValue = docs.value(QStringLiteral("pndatdoc"));
    const QString ref = documentLabel(textOf(numValue), textOf(dateValue));
    const QDate date = requireDate(dateValue, QStringLiteral("pndatdoc"), ref);
    ctx.setStatus(sel.criterion == Criterion::Number ? QStringLiteral("Elaborazione numero ") + textOf(numValue)
                                                     : QStringLiteral("Elaborazione data ") + formatDate(date));
    // pnnumrer must be a whole number. Together with pndatcom as text, it selects the 'I' rows of
    // the same registration.
    const auto numReg = wholeOf(docs.value(QStringLiteral("pnnumrer")));
    if (!numReg) throw RunError(ref + QStringLiteral(": pnnumrer non è un numero intero."));
    const SourceParams vatParams = {{QStringLiteral("NumReg"), *numReg},
                                    {QStringLiteral("Anno"), textOf(docs.value(QStringLiteral("pndatcom")))}};
    if (vat) vat->rerun(vatParams); else vat.emplace(db, vatSql, vatParams);
    // Staging is cleared so that one document's groups never carry into the next.
    run.staging().clear();
    while (vat->next()) {
      const QString key = textOf(vat->value(QStringLiteral("pncodiva"))).trimmed();
      run.staging().add(run.vatCode(key, VatFallback::None, ref), moneyOf(vat->value(QStringLiteral("pnimponi"))),
                        moneyOf(vat->value(QStringLiteral("pnimpval"))));
    }
    // A document with no 'I' rows stops the run instead of being written empty.
    if (run.staging().empty()) {
      stopWithoutLines(ref, QStringLiteral("pnt_nota"), QStringLiteral("righe Iva con la sua registrazione e il suo anno"));
    }
    // Only pntipdoc "NC", after trimming, is a credit note; its groups enter the riepilogo with
    // sign -1.
    const bool credit = textOf(docs.value(QStringLiteral("pntipdoc"))).trimmed() == u"NC";
    JournalDocument doc;
    doc.vatGroups = run.staging().groups();
    run.addToRiepilogo(doc.vatGroups, credit ? -1 : 1);
    const auto number = wholeOf(numValue);
    if (!number) throw RunError(ref + QStringLiteral(": pnnumdoc non è un numero intero."));
    doc.number = QString::number(*number);
    doc.date = date;
    doc.isCreditNote = credit;
    // The taxable and tax totals come from the staged groups, while the document total is pntotdoc
    // as read.
    doc.taxableTotal = run.staging().taxableSum();
    doc.taxTotal = run.staging().taxSum();
    doc.documentTotal = moneyOf(docs.value(QStringLiteral("pntotdoc")));
    doc.activity = registro;
    doc.customer = cliEntiCustomer(docs);
    for (const VatGroup& g : doc.vatGroups) doc.counterEntries.push_back({account, g.code, g.taxable});
    run.write(doc, CounterRecordRule::Always);
    ctx.stepGauge();
  }
  run.finish();
}

}  // namespace creavelt
