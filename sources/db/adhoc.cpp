// "ADHOC": the sales movements mov_vend.dbf (one row per line, causal "VEN") with the
// customers cli_enti.dbf, under the alias AdHoc.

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

// Converts the selection's sales documents into the journal. One query reads each document's
// heading joined to its customer, ordered by date and number. For every document, a second query
// sums its lines by VAT code. The document is then written with a revenue entry for each VAT group
// whose taxable is non-zero.
void AdHoc(RunContext& ctx) {
  ctx.setStatus(QStringLiteral("Attendere connessione base dati......"));
  QSqlDatabase db = connectAlias(ctx.brevanta(), QStringLiteral("AdHoc"),
                                 {{QStringLiteral("mov_vend"), {QStringLiteral("mvnumdoc,mvdatdoc")}},
                                  {QStringLiteral("cli_enti"), {QStringLiteral("clcodcli")}}});
  SalesRun run(ctx, QStringLiteral("Attendere connessione base dati......"));
  run.openJournal({HeaderVariant::PlainBlank});
  const Selection& sel = ctx.selection();

  // The join and the "VEN" causal are shared by both filters, so this text must end with "AND "
  // for each mode to append its own condition.
  const QString common = QStringLiteral("WHERE p.mvcodcli=c.clcodcli AND p.mvcodcau='VEN' AND ");
  QString filter;
  SourceParams params;
  if (sel.criterion == Criterion::Number) {
    // Number mode matches mvdatcom to the selection's year and keeps mvnumdoc between numberFrom
    // and numberTo, both ends included.
    filter = common + QStringLiteral("(p.mvdatcom =:Anno) AND (mvnumdoc >= :Da) AND (mvnumdoc <= :A)");
    params = {{QStringLiteral("Anno"), QString::number(sel.year())},
              {QStringLiteral("Da"), numberFrom(ctx)},
              {QStringLiteral("A"), numberTo(ctx)}};
  } else {
    // Month and date modes both become an inclusive range on mvdatdoc; only the way the two dates
    // are computed differs.
    const auto [from, to] = sel.criterion == Criterion::Month ? monthRange(ctx) : dateRange(ctx);
    filter = common + QStringLiteral("(p.mvdatdoc>=:Inizio AND p.mvdatdoc<=:Fine)");
    params = {{QStringLiteral("Inizio"), from}, {QStringLiteral("Fine"), to}};
  }
  // mov_vend has one row per line, so a document's heading columns repeat on each line; DISTINCT
  // reduces them to one row per document as long as those columns agree on every line.
  const QStringList select = {
      QStringLiteral("SELECT DISTINCT p.mvnumdoc,p.mvdatdoc,p.mvtipdoc,p.mvcodcli,p.mvnumreg,p.mvtotdoc,c.clragsoc,"
                     "c.clragso2,c.clindiri,c.cl___cap,c.cllocali,c.clprovin,c.clpariva,c.clcodfis,c.clcodcli"),
      QStringLiteral("FROM mov_vend.dbf p,cli_enti.dbf c"), filter};
  // The count runs the same select and parameters without the ORDER BY, and it only sets the
  // gauge's maximum.
  const int count = SourceQuery::count(db, select, params);
  SourceQuery docs(db, select + QStringList{QStringLiteral("ORDER BY p.mvdatdoc,p.mvnumdoc")}, params);
  ctx.setStatus(QStringLiteral("Inizio raccolta dati......"));
  ctx.setGaugeMaximum(count);

  // The revenue account is that of the Attivita row whose Attivita is the whole Attivita_F
  // text (not only its first character, which is the document's activity).
  const AttivitaRow* activityRow = run.attivita().findByAttivita(ctx.config().text(u"Attivita_F"));
  // Every document, credit notes included, gets the same invoice activity.
  const QString activity = run.invoiceActivity();
  const QString account = activityRow ? activityRow->contabile : QString();
  // Tax is not read directly: it is totriga minus totimp. For example, lines summing to totriga
  // 122 and totimp 100 give taxable 100 and tax 22.
  const QStringList vatSql = {QStringLiteral("SELECT mvcodiva,SUM(mvvalrig) AS totriga,SUM(mvvallir) AS totimp "),
                              QStringLiteral("FROM mov_vend.dbf "),
                              QStringLiteral("WHERE mvcodcau='VEN' and mvdatdoc=:dat AND mvnumdoc=:num"),
                              QStringLiteral("GROUP BY mvcodiva")};
  // The query is created at the first document and rerun with new parameters for each later one,
  // so its SQL is set up only once.
  std::optional<SourceQuery> vat;

  while (docs.next()) {
    const QVariant numValue = docs.value(QStringLiteral("mvnumdoc"));
    const QVariant dateValue = docs.value(QStringLiteral("mvdatdoc"));
    const QString ref = documentLabel(textOf(numValue), textOf(dateValue));
    const QDate date = requireDate(dateValue, QStringLiteral("mvdatdoc"), ref);
    const auto number = wholeOf(numValue);
    if (!number) throw RunError(ref + QStringLiteral(": mvnumdoc non è un numero intero."));
    ctx.setStatus(sel.criterion == Criterion::Number ? QStringLiteral("Elaborazione numero ") + textOf(numValue)
                                                     : QStringLiteral("Elaborazione data ") + formatDate(date));
    const SourceParams vatParams = {{QStringLiteral("dat"), date}, {QStringLiteral("num"), *number}};
    if (vat) vat->rerun(vatParams); else vat.emplace(db, vatSql, vatParams);
    // Staging is cleared for each document; otherwise the previous document's groups would be
    // added into this one.
    run.staging().clear();
    while (vat->next()) {
      const QString key = textOf(vat->value(QStringLiteral("mvcodiva"))).trimmed();
      const Money taxable = moneyOf(vat->value(QStringLiteral("totimp")));
      const Money tax = moneyOf(vat->value(QStringLiteral("totriga"))) - taxable;
      // Each trimmed mvcodiva is mapped with no fallback key.
      run.staging().add(run.vatCode(key, VatFallback::None, ref), taxable, tax);
    }
    // A heading whose number and date match no "VEN" line leaves staging empty and stops the run.
    if (run.staging().empty()) stopWithoutLines(ref, QStringLiteral("mov_vend"), QStringLiteral("righe di vendita con il suo numero e la sua data"));
    // Only an mvtipdoc of "NC" is a credit note; any other type counts as an invoice.
    const bool credit = textOf(docs.value(QStringLiteral("mvtipdoc"))).trimmed() == u"NC";
    JournalDocument doc;
    doc.vatGroups = run.staging().groups();
    // A credit note's groups enter the summary with sign -1, so they are subtracted from the run's
    // totals.
    run.addToRiepilogo(doc.vatGroups, credit ? -1 : 1);
    doc.number = QString::number(*number);
    doc.date = date;
    doc.isCreditNote = credit;
    doc.taxableTotal = run.staging().taxableSum();
    doc.taxTotal = run.staging().taxSum();
    doc.documentTotal = moneyOf(docs.value(QStringLiteral("mvtotdoc")));
    doc.activity = activity;
    doc.customer = cliEntiCustomer(docs);
    // With a blank account (no Attivita row matches, or its contabile is blank) no revenue entries
    // are made; otherwise groups of taxable 100 and 0 give exactly one entry.
    if (!account.trimmed().isEmpty()) {
      for (const VatGroup& g : doc.vatGroups) {
        if (!g.taxable.isZero()) doc.counterEntries.push_back({account, g.code, g.taxable});
      }
    }
    run.write(doc, CounterRecordRule::WhenNotEmpty);
    ctx.stepGauge();
  }
  run.finish();
}

}  // namespace creavelt
