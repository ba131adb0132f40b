// "MMB WIL": invoices on SQL Server reached through the alias Promek (tables Fatture,
// DettFatture, AnaDatiFisc with Comuni). Every priced line is one revenue entry, its
// account taken from Attivita by the line's description code.

#include "app/aliases.h"
#include "app/run_context.h"
#include "base/dates.h"
#include "base/run_error.h"
#include "journal/sales_run.h"
#include "sources/db/converters.h"
#include "sources/db/sqlserver_sources.h"

namespace creavelt {

namespace {

// Description codes without an Attivita account are reported with the run's other problems.
const QString kNoAccount = QStringLiteral("Descrizioni senza conto nella tabella Attivita (campo Contabile):");

// The Promek alias connection names the four tables these queries read.
QSqlDatabase connectWil(RunContext& ctx) {
  return connectAlias(ctx.brevanta(), QStringLiteral("Promek"),
                      {{QStringLiteral("Fatture")},
                       {QStringLiteral("DettFatture"), {QStringLiteral("CodFattura")}},
                       {QStringLiteral("AnaDatiFisc"), {QStringLiteral("CodCliFisc")}},
                       {QStringLiteral("Comuni"), {QStringLiteral("Cod")}}});
}

// All heads are read into memory first, because the connection serves one open result at a time
// and the line and customer queries run afterwards. The ORDER BY groups documents by TipoDoc
// before date and number.
std::vector<SourceRow> readHeads(const QSqlDatabase& db, const Selection& sel) {
  SourceQuery q(db, {QStringLiteral("SELECT     TipoDoc, Numero, DataDoc, Totale, Imponibile, Imposta, Esente, CodCliFisc, CodFattura"),
                     QStringLiteral("FROM         Fatture"), wil2Filter(sel), QStringLiteral("ORDER BY TipoDoc, DataDoc, Numero")});
  return readRows(q, {QStringLiteral("TipoDoc"), QStringLiteral("Numero"), QStringLiteral("DataDoc"),
                      QStringLiteral("Totale"), QStringLiteral("Imponibile"), QStringLiteral("Imposta"),
                      QStringLiteral("Esente"), QStringLiteral("CodCliFisc"), QStringLiteral("CodFattura")});
}

// Document type 4 is a credit note; every other type an invoice.
bool isCreditNote(const SourceRow& head) { return wholeOf(head.value(QStringLiteral("TipoDoc"))) == 4; }

// The priced lines: each adds to its VAT group (tax at the line's rate) and is one revenue
// entry on the account of its description code.
void addLines(SalesRun& run, RowsByKey& linesByDocument, const SourceRow& head, const QString& ref, JournalDocument& doc) {
  // The rows come from the reading done beforehand when it gave them, otherwise from the query run
  // for this CodFattura. The query only returns lines whose Prezzo is not zero, so a document of
  // only zero-priced lines stops the run here.
  const std::vector<SourceRow>& lines = linesByDocument.rows({head.value(QStringLiteral("CodFattura"))});
  if (lines.empty()) stopWithoutLines(ref, QStringLiteral("DettFatture"), QStringLiteral("righe con il suo CodFattura e un prezzo diverso da zero"));
  run.staging().clear();
  for (const SourceRow& line : lines) {
    // Imponibile is Prezzo * Qta, computed by the server.
    const Money taxable = moneyOf(line.value(QStringLiteral("Imponibile")));
    const QVariant rateValue = line.value(QStringLiteral("CodIVA"));
    const QString key = textOf(rateValue).trimmed();
    // CodIVA serves both as the key looked up for the accounting code and as the rate. For
    // example, CodIVA 22 on a taxable of 100.00 stages a tax computed at 22 percent, while text
    // such as "E" stops the run.
    const auto rate = wholeOf(rateValue);
    if (!rate) throw RunError(QStringLiteral("%1: il codice Iva \"%2\" di una riga non è un'aliquota.").arg(ref, key));
    const QString code = run.vatCode(key, VatFallback::None, ref);
    run.staging().add(code, taxable, taxAtRate(taxable, Money::fromUnits(*rate)));
    const QString descriz = textOf(line.value(QStringLiteral("CodDescriz"))).trimmed();
    const AttivitaRow* account = run.attivita().findByCodice(descriz);
    // A line whose description code has no Attivita row or a blank Contabile is reported once per
    // code with its document. Its entry is still written, with an empty or blank account.
    if (!account || account->contabile.trimmed().isEmpty()) run.problems().addForKey(kNoAccount, descriz, ref);
    doc.counterEntries.push_back(CounterEntry{account ? account->contabile : QString(), code, taxable});
  }
  doc.vatGroups = run.staging().groups();
}

// Only the first row for the CodCliFisc is used. Because AnaDatiFisc is joined to Comuni, a
// customer whose CodComune matches no Comuni row counts as not found and stops the run.
CustomerData readCustomer(RowsByKey& customers, const SourceRow& head, const QString& ref) {
  const SourceRow& cli = customers.first(
      {head.value(QStringLiteral("CodCliFisc"))},
      QStringLiteral("%1: cliente %2 non trovato nella tabella AnaDatiFisc (o il suo comune in Comuni).")
          .arg(ref, textOf(head.value(QStringLiteral("CodCliFisc")))));
  CustomerData c;
  c.name = textOf(cli.value(QStringLiteral("Denominazione"))).trimmed();
  // Without a Denominazione, the name is built as "Cognome Nome".
  if (c.name.isEmpty()) {
    c.name = textOf(cli.value(QStringLiteral("Cognome"))).trimmed() + u' ' + textOf(cli.value(QStringLiteral("Nome"))).trimmed();
  }
  c.vatNumber = textOf(cli.value(QStringLiteral("PIva")));
  c.fiscalCode = textOf(cli.value(QStringLiteral("CodFisc")));
  c.address = textOf(cli.value(QStringLiteral("Indirizzo"))).trimmed();
  c.postcode = textOf(cli.value(QStringLiteral("CodCap"))).trimmed();
  c.province = textOf(cli.value(QStringLiteral("Provin"))).trimmed();
  c.naturalPerson = naturalPersonStandard(c.fiscalCode);
  return c;
}

// The totals are taken from the head, not the lines; the taxable total adds Esente to Imponibile.
// For example, Imponibile 100.00 and Esente 20.00 give 120.00.
void setTotals(JournalDocument& doc, const SourceRow& head) {
  doc.taxableTotal = moneyOf(head.value(QStringLiteral("Imponibile"))) + moneyOf(head.value(QStringLiteral("Esente")));
  doc.taxTotal = moneyOf(head.value(QStringLiteral("Imposta")));
  doc.documentTotal = moneyOf(head.value(QStringLiteral("Totale")));
}

}  // namespace

// Reads all heads, prefetches their lines and customers in batches, then builds and writes one
// document per head in head order.
void Wil2(RunContext& ctx) {
  SalesRun run(ctx, QStringLiteral("Attendere connessione server sql......"));
  const QSqlDatabase db = connectWil(ctx);
  const Selection& sel = ctx.selection();
  const std::vector<SourceRow> heads = readHeads(db, sel);
  ctx.setStatus(QStringLiteral("Inizio raccolta dati......"));
  ctx.setGaugeMaximum(250);
  run.openJournal({HeaderVariant::Plain});
  // The heading is declared before any line can report under it.
  run.problems().declare(kNoAccount);

  // Each document's priced lines and its customer, by its CodFattura and CodCliFisc: those
  // of all the period's documents read at once, a few hundred documents to a query.
  RowsByKey linesByDocument(db,
                            {QStringLiteral("SELECT     CodDescriz, CodIVA, Prezzo * Qta AS Imponibile"),
                             QStringLiteral("FROM         DettFatture"),
                             QStringLiteral("WHERE (CodFattura = :CodFattura) AND (Prezzo <> 0)")},
                            {QStringLiteral("CodFattura")},
                            {QStringLiteral("CodDescriz"), QStringLiteral("CodIVA"), QStringLiteral("Imponibile")});
  RowsByKey customers(db,
                      {QStringLiteral("SELECT a.Denominazione, a.Cognome, a.Nome, a.CodFisc, a.Indirizzo, a.PIva, "
                                      "c.Provin, c.CodCap"),
                       QStringLiteral("FROM AnaDatiFisc a, Comuni c"),
                       QStringLiteral("WHERE  a.CodComune=c.Cod AND a.CodCliFisc=:CodCliFisc")},
                      {QStringLiteral("CodCliFisc")},
                      {QStringLiteral("Denominazione"), QStringLiteral("Cognome"), QStringLiteral("Nome"),
                       QStringLiteral("CodFisc"), QStringLiteral("Indirizzo"), QStringLiteral("PIva"),
                       QStringLiteral("Provin"), QStringLiteral("CodCap")});
  // There is one value list per head; a customer shared by several documents is still asked only
  // once by RowsByKey.
  std::vector<QVariantList> documentCodes, customerCodes;
  for (const SourceRow& head : heads) {
    documentCodes.push_back({head.value(QStringLiteral("CodFattura"))});
    customerCodes.push_back({head.value(QStringLiteral("CodCliFisc"))});
  }
  // Both readings happen before the loop. Any value these batches did not give is queried on its
  // own when the loop asks for it.
  linesByDocument.prefillValues(documentCodes);
  customers.prefillValues(customerCodes);

  for (const SourceRow& head : heads) {
    JournalDocument doc;
    doc.number = textOf(head.value(QStringLiteral("Numero"))).trimmed();
    const QVariant dateValue = head.value(QStringLiteral("DataDoc"));
    const QString ref = documentLabel(doc.number, textOf(dateValue));
    doc.date = requireDate(dateValue, QStringLiteral("DataDoc"), ref);
    ctx.setStatus(sel.criterion == Criterion::Number ? QStringLiteral("Elaborazione numero ") + doc.number
                                                     : QStringLiteral("Elaborazione data ") + formatDate(doc.date));
    // Only TipoDoc 4 is a credit note, and documentSign turns that into the riepilogo sign.
    doc.isCreditNote = isCreditNote(head);
    addLines(run, linesByDocument, head, ref, doc);
    run.addToRiepilogo(doc.vatGroups, SalesRun::documentSign(doc.isCreditNote));
    setTotals(doc, head);
    doc.activity = run.invoiceActivity();
    doc.customer = readCustomer(customers, head, ref);
    run.write(doc, CounterRecordRule::Always);
    ctx.stepGauge();
  }
  run.finish();
}

}  // namespace creavelt
