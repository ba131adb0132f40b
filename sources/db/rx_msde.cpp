// "rxMSDE": examinations billed to patients, on SQL Server (tables Esame and Paziente).
// Every invoice is VAT-exempt: one group under the Raccordo code of the key "ES".

#include "app/config.h"
#include "app/run_context.h"
#include "base/dates.h"
#include "base/run_error.h"
#include "journal/sales_run.h"
#include "sources/db/converters.h"
#include "sources/db/sqlserver_connection.h"
#include "sources/db/sqlserver_sources.h"

namespace creavelt {

// Reads every invoice head of the period into memory, then the patients of those invoices in one
// query. After that it writes one VAT-exempt document per invoice in the query's order: register,
// date, number.
void rxMSDE(RunContext& ctx) {
  Config& config = ctx.config();
  SalesRun run(ctx, QStringLiteral("Attendere connessione server sql......"));
  // Opens the connection named "sqlserver:rxMSDE" with the connection string held in the
  // configuration.
  QSqlDatabase db = connectSqlServer(QStringLiteral("sqlserver:rxMSDE"), config.connectionString());
  const Selection& sel = ctx.selection();

  const QStringList lines = {
      QStringLiteral("SELECT IdRegistro, NumeroFattura, DataFattura,PazienteEuro,QuotaRicettaEuro,IdPaziente,AnnoFattura"),
      QStringLiteral("FROM Esame"), rxMSDEFilter(sel), QStringLiteral("ORDER BY IdRegistro, DataFattura, NumeroFattura")};
  SourceQuery heads(db, lines);
  // Only the six listed fields are kept from each row, so only these can be read from the invoice
  // rows below.
  const std::vector<SourceRow> invoices =
      readRows(heads, {QStringLiteral("IdRegistro"), QStringLiteral("NumeroFattura"), QStringLiteral("DataFattura"),
                       QStringLiteral("PazienteEuro"), QStringLiteral("QuotaRicettaEuro"), QStringLiteral("IdPaziente")});
  ctx.setStatus(QStringLiteral("Inizio raccolta dati......"));
  ctx.setGaugeMaximum(static_cast<int>(invoices.size()));
  run.openJournal({HeaderVariant::Plain});

  // Each invoice's patient: the patients of the period's invoices read at once.
  RowsByKey patients(db,
                     {QStringLiteral("SELECT Nominativo,CodiceFiscale,Indirizzo,Localita,Provincia,IdPaziente"),
                      QStringLiteral("FROM Paziente "), QStringLiteral("WHERE IdPaziente=:IdPaziente")},
                     {QStringLiteral("IdPaziente")},
                     {QStringLiteral("Nominativo"), QStringLiteral("CodiceFiscale"), QStringLiteral("Indirizzo"),
                      QStringLiteral("Localita"), QStringLiteral("Provincia")});
  // With no invoices the patients query is not run at all. Otherwise it selects the distinct
  // patients through the same rxMSDEFilter as the heads, keyed by Chiave.
  if (!invoices.empty()) {
    patients.prefill({QStringLiteral("SELECT e.IdPaziente AS Chiave,p.Nominativo,p.CodiceFiscale,p.Indirizzo,p.Localita,"
                                     "p.Provincia,p.IdPaziente"),
                      QStringLiteral("FROM (SELECT DISTINCT IdPaziente FROM Esame ") + rxMSDEFilter(sel) +
                          QStringLiteral(") e, Paziente p"),
                      QStringLiteral("WHERE (p.IdPaziente = e.IdPaziente)")});
  }

  for (const SourceRow& inv : invoices) {
    const QString number = textOf(inv.value(QStringLiteral("NumeroFattura"))).trimmed();
    const QString registro = textOf(inv.value(QStringLiteral("IdRegistro"))).trimmed();
    const QVariant dateValue = inv.value(QStringLiteral("DataFattura"));
    // The label names the register as well as the number and date, so every error message for this
    // invoice points to its register.
    const QString ref = QStringLiteral("Fattura %1 del %2 (Registro %3)").arg(number, textOf(dateValue), registro);
    // An unreadable DataFattura throws a RunError with this label and stops the run.
    const QDate date = requireDate(dateValue, QStringLiteral("DataFattura"), ref);
    ctx.setStatus((sel.criterion == Criterion::Number ? QStringLiteral("Elaborazione numero ") + number
                                                      : QStringLiteral("Elaborazione data ") + formatDate(date)) +
                  QStringLiteral(" (Registro ") + registro + u')');

    JournalDocument doc;
    // Register 2 holds the second activity; register 1, and any other register the empty
    // choice brings in, the first.
    doc.activity = run.activityByRegister(registro);
    // The taxable amount is the patient's share plus the prescription share. For example, 40.00 +
    // 10.00 = 50.00.
    const Money total = moneyOf(inv.value(QStringLiteral("PazienteEuro"))) +
                        moneyOf(inv.value(QStringLiteral("QuotaRicettaEuro")));
    run.staging().clear();
    // There is a single group under the code of "ES" with no fallback, and its tax is an empty
    // Money.
    run.staging().add(run.vatCode(QStringLiteral("ES"), VatFallback::None, ref), total, Money());
    doc.vatGroups = run.staging().groups();
    run.addToRiepilogo(doc.vatGroups, 1);
    doc.number = number;
    doc.date = date;
    doc.taxableTotal = total;
    // The document total is the same sum as the taxable total, and taxTotal keeps its default, so
    // the document carries no tax.
    doc.documentTotal = total;

    // The patient is looked up by the invoice's IdPaziente. The message names the invoice and the
    // patient id for a patient absent from Paziente.
    const SourceRow& p = patients.first({inv.value(QStringLiteral("IdPaziente"))},
                                        QStringLiteral("%1: paziente %2 non trovato nella tabella Paziente.")
                                            .arg(ref, textOf(inv.value(QStringLiteral("IdPaziente")))));
    CustomerData& c = doc.customer;
    c.name = textOf(p.value(QStringLiteral("Nominativo"))).trimmed();
    c.fiscalCode = textOf(p.value(QStringLiteral("CodiceFiscale")));
    c.address = textOf(p.value(QStringLiteral("Indirizzo"))).trimmed();
    c.city = textOf(p.value(QStringLiteral("Localita"))).trimmed();
    // The postcode is always "00000", because the patient query selects no postcode column.
    c.postcode = QStringLiteral("00000");
    c.province = textOf(p.value(QStringLiteral("Provincia"))).trimmed();
    // The natural-person flag is always a blank here, instead of being derived from the fiscal
    // code.
    c.naturalPerson = u' ';
    run.write(doc, CounterRecordRule::CollectionOnly);
    ctx.stepGauge();
  }
  run.finish();
}

}  // namespace creavelt
