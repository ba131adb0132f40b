// "MMB WIL": invoices on SQL Server reached through the alias Promek (tables Fatture,
// DettFatture, AnaDatiFisc with Comuni). Every priced line is one revenue entry, its
// account taken from Attivita by the line's description code.

#include <map>

#include "app/aliases.h"
#include "app/config.h"
#include "app/run_context.h"
#include "base/dates.h"
#include "base/run_error.h"
#include "journal/sales_run.h"
#include "sources/db/converters.h"
#include "sources/db/sqlserver_sources.h"

namespace creavelt {

void Wil2(RunContext& ctx) {
  Config& config = ctx.config();
  SalesRun run(ctx, QStringLiteral("Attendere connessione server sql......"));
  QSqlDatabase db = connectAlias(ctx.brevanta(), QStringLiteral("Promek"),
                                 {{QStringLiteral("Fatture")},
                                  {QStringLiteral("DettFatture"), {QStringLiteral("CodFattura")}},
                                  {QStringLiteral("AnaDatiFisc"), {QStringLiteral("CodCliFisc")}},
                                  {QStringLiteral("Comuni"), {QStringLiteral("Cod")}}});
  const Selection& sel = ctx.selection();

  SourceQuery headsQuery(
      db, {QStringLiteral("SELECT     TipoDoc, Numero, DataDoc, Totale, Imponibile, Imposta, Esente, CodCliFisc, CodFattura"),
           QStringLiteral("FROM         Fatture"), wil2Filter(sel), QStringLiteral("ORDER BY TipoDoc, DataDoc, Numero")});
  const std::vector<SourceRow> heads =
      readRows(headsQuery, {QStringLiteral("TipoDoc"), QStringLiteral("Numero"), QStringLiteral("DataDoc"),
                            QStringLiteral("Totale"), QStringLiteral("Imponibile"), QStringLiteral("Imposta"),
                            QStringLiteral("Esente"), QStringLiteral("CodCliFisc"), QStringLiteral("CodFattura")});
  ctx.setStatus(QStringLiteral("Inizio raccolta dati......"));
  ctx.setGaugeMaximum(250);
  run.openJournal({HeaderVariant::Plain});
  const QString activity = config.text(u"Attivita_F").left(1);
  // Description codes without an Attivita account, with their documents: reported
  // together at the end, as the missing VAT mappings are.
  std::map<QString, QStringList> missingAccounts;

  for (const SourceRow& head : heads) {
    const QString number = textOf(head.value(QStringLiteral("Numero"))).trimmed();
    const QVariant dateValue = head.value(QStringLiteral("DataDoc"));
    const QString ref = QStringLiteral("Documento %1 del %2").arg(number, textOf(dateValue));
    const QDate date = requireDate(dateValue, QStringLiteral("DataDoc"), ref);
    ctx.setStatus(sel.criterion == Criterion::Number ? QStringLiteral("Elaborazione numero ") + number
                                                     : QStringLiteral("Elaborazione data ") + formatDate(date));
    const QString tipo = textOf(head.value(QStringLiteral("TipoDoc"))).trimmed();
    const bool creditNote = wholeOf(head.value(QStringLiteral("TipoDoc"))) == 4;
    const int sign = creditNote ? -1 : 1;

    SourceQuery linesQuery(db, {QStringLiteral("SELECT     CodDescriz, CodIVA, Prezzo * Qta AS Imponibile"),
                                QStringLiteral("FROM         DettFatture"),
                                QStringLiteral("WHERE (CodFattura = :CodFattura) AND (Prezzo <> 0)")},
                           {{QStringLiteral("CodFattura"), head.value(QStringLiteral("CodFattura"))}});
    const std::vector<SourceRow> lines =
        readRows(linesQuery, {QStringLiteral("CodDescriz"), QStringLiteral("CodIVA"), QStringLiteral("Imponibile")});

    JournalDocument doc;
    run.staging().clear();
    for (const SourceRow& line : lines) {
      const Money taxable = moneyOf(line.value(QStringLiteral("Imponibile")));
      const QVariant rateValue = line.value(QStringLiteral("CodIVA"));
      const QString key = textOf(rateValue).trimmed();
      const auto rate = wholeOf(rateValue);
      if (!rate) {
        throw RunError(QStringLiteral("%1: il codice Iva \"%2\" di una riga non è un'aliquota.").arg(ref, key));
      }
      const QString code = run.vatCode(key, VatFallback::None, ref);
      run.staging().add(code, taxable, taxAtRate(taxable, Money::fromUnits(*rate)));
      const QString descriz = textOf(line.value(QStringLiteral("CodDescriz"))).trimmed();
      const AttivitaRow* account = run.attivita().findByCodice(descriz);
      if (!account || account->contabile.trimmed().isEmpty()) {
        QStringList& docs = missingAccounts[descriz];
        if (!docs.contains(ref)) docs << ref;
      }
      doc.counterEntries.push_back(CounterEntry{account ? account->contabile : QString(), code, taxable});
    }
    doc.vatGroups = run.staging().groups();
    run.addToRiepilogo(doc.vatGroups, sign);

    doc.number = number;
    doc.date = date;
    doc.isCreditNote = tipo == u"4";
    doc.taxableTotal = moneyOf(head.value(QStringLiteral("Imponibile"))) + moneyOf(head.value(QStringLiteral("Esente")));
    doc.taxTotal = moneyOf(head.value(QStringLiteral("Imposta")));
    doc.documentTotal = moneyOf(head.value(QStringLiteral("Totale")));
    doc.activity = activity;

    SourceQuery customerQuery(
        db,
        {QStringLiteral("SELECT a.Denominazione, a.Cognome, a.Nome, a.CodFisc, a.Indirizzo, a.PIva, a.CodFisc, c.Provin, "
                        "c.CodCap"),
         QStringLiteral("FROM AnaDatiFisc a, Comuni c"),
         QStringLiteral("WHERE  a.CodComune=c.Cod AND a.CodCliFisc=:CodCliFisc")},
        {{QStringLiteral("CodCliFisc"), head.value(QStringLiteral("CodCliFisc"))}});
    const SourceRow cli = firstRow(
        customerQuery,
        {QStringLiteral("Denominazione"), QStringLiteral("Cognome"), QStringLiteral("Nome"), QStringLiteral("CodFisc"),
         QStringLiteral("Indirizzo"), QStringLiteral("PIva"), QStringLiteral("Provin"), QStringLiteral("CodCap")},
        QStringLiteral("%1: cliente %2 non trovato nella tabella AnaDatiFisc (o il suo comune in Comuni).")
            .arg(ref, textOf(head.value(QStringLiteral("CodCliFisc")))));
    CustomerData& c = doc.customer;
    c.name = textOf(cli.value(QStringLiteral("Denominazione"))).trimmed();
    if (c.name.isEmpty()) {
      c.name = textOf(cli.value(QStringLiteral("Cognome"))).trimmed() + u' ' +
               textOf(cli.value(QStringLiteral("Nome"))).trimmed();
    }
    c.vatNumber = textOf(cli.value(QStringLiteral("PIva")));
    c.fiscalCode = textOf(cli.value(QStringLiteral("CodFisc")));
    c.address = textOf(cli.value(QStringLiteral("Indirizzo"))).trimmed();
    c.postcode = textOf(cli.value(QStringLiteral("CodCap"))).trimmed();
    c.province = textOf(cli.value(QStringLiteral("Provin"))).trimmed();
    c.naturalPerson = naturalPersonStandard(c.fiscalCode);
    run.write(doc, CounterRecordRule::Always);
    ctx.stepGauge();
  }
  if (!missingAccounts.empty()) {
    QStringList lines;
    for (const auto& [codice, docs] : missingAccounts) {
      lines << QStringLiteral("Codice \"%1\": %2").arg(codice, docs.join(QStringLiteral(", ")));
    }
    throw RunError(QStringLiteral("Descrizioni senza conto nella tabella Attivita (campo Contabile). "
                                  "Completare la tabella e ripetere l'elaborazione.\n") +
                   lines.join(u'\n'));
  }
  run.finish();
}

}  // namespace creavelt
