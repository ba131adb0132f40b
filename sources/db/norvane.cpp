// "NORVANE": invoice heads, lines and customers on SQL Server. The customers live in a
// second catalog, reached by the same connection string with "VprFatt" changed to "MCTC".
// Stamp-duty lines ("Bollo...") keep their own VAT group but go to the revenue account of
// the key 99.

#include <map>

#include "app/config.h"
#include "app/run_context.h"
#include "base/dates.h"
#include "base/number.h"
#include "base/run_error.h"
#include "journal/sales_run.h"
#include "sources/db/converters.h"
#include "sources/db/sqlserver_connection.h"
#include "sources/db/sqlserver_sources.h"

namespace creavelt {

namespace {

// Stamp-duty revenue is gathered under this key; as the highest two-digit key, it comes last in
// the ordered revenue map.
constexpr int kBolloKey = 99;

// The document number: the first six characters of CodDoc ("000012/2015" is 12).
QString documentNumber(const QString& codDoc, const QString& ref) {
  // "000012/2015" gives "000012" and then 12. A code shorter than six characters, or one with a
  // non-digit among its first six, throws naming the document.
  const QString six = codDoc.left(6);
  bool digits = six.size() == 6;
  for (const QChar ch : six) digits = digits && ch >= u'0' && ch <= u'9';
  if (!digits) {
    throw RunError(QStringLiteral("%1: il codice documento non inizia con un numero di sei cifre.").arg(ref));
  }
  // Converting through a number drops the leading zeros.
  return QString::number(six.toLongLong());
}

}  // namespace

// Only the first case-sensitive "VprFatt" is replaced; a string without it is returned unchanged,
// so both connections then reach the same catalog.
QString norvaneCustomerConnectionString(QString stringaSql) {
  const auto at = stringaSql.indexOf(QLatin1String("VprFatt"), 0, Qt::CaseSensitive);
  if (at >= 0) stringaSql.replace(at, 7, QStringLiteral("MCTC"));
  return stringaSql;
}

// Converts the NORVANE invoices. All heads of the selection are read into memory first, so their
// count can size the gauge. Lines are preloaded by CodDoc and customers by CodCli. Each head then
// stages its VAT groups, builds revenue entries by key, and is written with its customer.
void Norvane(RunContext& ctx) {
  Config& config = ctx.config();
  SalesRun run(ctx, QStringLiteral("Attendere connessione server sql......"));
  const QString stringaSql = config.connectionString();
  QSqlDatabase db = connectSqlServer(QStringLiteral("sqlserver:Norvane"), stringaSql);
  QSqlDatabase customersDb =
      connectSqlServer(QStringLiteral("sqlserver:NorvaneClienti"), norvaneCustomerConnectionString(stringaSql));
  const Selection& sel = ctx.selection();

  SourceQuery headsQuery(db, {QStringLiteral("SELECT     TipoDoc,CodDoc,DataDoc,CodCli,TotFattE,TotIvaE,TotImpE"),
                              QStringLiteral("FROM         T_MovTestFatt"), norvaneFilter(sel),
                              QStringLiteral("ORDER BY TipoDoc, DataDoc, CodDoc")});
  const std::vector<SourceRow> heads =
      readRows(headsQuery, {QStringLiteral("TipoDoc"), QStringLiteral("CodDoc"), QStringLiteral("DataDoc"),
                            QStringLiteral("CodCli"), QStringLiteral("TotFattE"), QStringLiteral("TotIvaE"),
                            QStringLiteral("TotImpE")});
  ctx.setStatus(QStringLiteral("Inizio raccolta dati......"));
  ctx.setGaugeMaximum(static_cast<int>(heads.size()));
  run.openJournal({HeaderVariant::Plain});
  const QString activity = run.invoiceActivity();

  // A document's lines are those of its CodDoc, its customer that of its code: both read
  // for every document of the period at once (the customers, in the other catalog, by
  // their codes).
  RowsByKey linesByDocument(db,
                            {QStringLiteral("SELECT     TipoDoc,CodDoc,Descrizione,NumRiga,ImpE,Iva,CodArt"),
                             QStringLiteral("FROM         T_MovDettFatt"), QStringLiteral("WHERE (CodDoc = :CodDoc)"),
                             QStringLiteral("ORDER BY TipoDoc,CodDoc,NumRiga")},
                            {QStringLiteral("CodDoc")},
                            {QStringLiteral("Descrizione"), QStringLiteral("ImpE"), QStringLiteral("Iva")});
  // A single query joins the selection's distinct CodDoc to their lines and returns the CodDoc as
  // Chiave, the key of the preloaded rows; it is run only when there are heads.
  if (!heads.empty()) linesByDocument.prefill({QStringLiteral("SELECT     h.CodDoc AS Chiave,l.Descrizione,l.ImpE,l.Iva"),
                           QStringLiteral("FROM         (SELECT DISTINCT CodDoc FROM T_MovTestFatt ") +
                               norvaneFilter(sel) + QStringLiteral(") h, T_MovDettFatt l"),
                           QStringLiteral("WHERE (l.CodDoc = h.CodDoc)"),
                           QStringLiteral("ORDER BY h.CodDoc,l.TipoDoc,l.CodDoc,l.NumRiga")});
  RowsByKey customers(customersDb,
                      {QStringLiteral("SELECT     Tipo,Codice,Cognome,Nome,ResInd,ResCap,ResCitta,Cf,PIva,ResPr"),
                       QStringLiteral("FROM         T_Clienti"), QStringLiteral("WHERE Codice=:Codice")},
                      {QStringLiteral("Codice")},
                      {QStringLiteral("Cognome"), QStringLiteral("Nome"), QStringLiteral("ResInd"), QStringLiteral("ResCap"),
                       QStringLiteral("ResCitta"), QStringLiteral("Cf"), QStringLiteral("PIva"), QStringLiteral("ResPr")});
  std::vector<QVariantList> customerCodes;
  // There is one code per head, repeats included.
  for (const SourceRow& head : heads) customerCodes.push_back({head.value(QStringLiteral("CodCli"))});
  customers.prefillValues(customerCodes);

  for (const SourceRow& head : heads) {
    const QString codDoc = textOf(head.value(QStringLiteral("CodDoc"))).trimmed();
    // A code with ":" is a further version of a document already listed.
    if (codDoc.contains(u':')) {
      // Skipped versions still step the gauge, so it reaches the number of heads read.
      ctx.stepGauge();
      continue;
    }
    const QVariant dateValue = head.value(QStringLiteral("DataDoc"));
    const QString ref = documentLabel(codDoc, textOf(dateValue));
    const QDate date = requireDate(dateValue, QStringLiteral("DataDoc"), ref);
    ctx.setStatus(sel.criterion == Criterion::Number
                      ? QStringLiteral("Elaborazione numero ") + codDoc
                      : QStringLiteral("Elaborazione data ") + formatDate(date) + QStringLiteral(" nr. ") + codDoc);

    // Only TipoDoc "FT" is an invoice; any other type is a credit note, and its sign of -1 applies
    // to both the summary and the revenue amounts.
    const bool invoice = textOf(head.value(QStringLiteral("TipoDoc"))).trimmed() == u"FT";
    const int sign = invoice ? 1 : -1;

    const std::vector<SourceRow>& lines = linesByDocument.rows({head.value(QStringLiteral("CodDoc"))});
    if (lines.empty()) stopWithoutLines(ref, QStringLiteral("T_MovDettFatt"), QStringLiteral("righe con il suo CodDoc"));

    JournalDocument doc;
    run.staging().clear();
    // Revenue by key, in the order of the keys (the stamp duty, 99, last).
    std::map<int, Money> revenue;
    for (const SourceRow& line : lines) {
      const Money taxable = moneyOf(line.value(QStringLiteral("ImpE")));
      const QVariant rate = line.value(QStringLiteral("Iva"));
      const QString key = twoDigitKey(rate);
      // The tax is computed from each line's taxable and rate, not read from the head.
      run.staging().add(run.vatCode(key, VatFallback::None, ref), taxable, taxAtRate(taxable, moneyOf(rate)));
      // The match is case-sensitive on the untrimmed Descrizione. A stamp-duty line still adds to
      // its own rate's VAT group; only its revenue moves to key 99.
      const bool bollo = textOf(line.value(QStringLiteral("Descrizione"))).left(5) == u"Bollo";
      // On an invoice, lines of 100 and 50 at rate 22 plus a "Bollo" line of 2 give revenue 22 →
      // 150 and 99 → 2; on a credit note they give -150 and -2.
      revenue[bollo ? kBolloKey : key.toInt()] += taxable * sign;
    }
    doc.vatGroups = run.staging().groups();
    run.addToRiepilogo(doc.vatGroups, sign);
    for (const auto& [k, amount] : revenue) {
      // Each key is formatted back to two digits, so 4 becomes "04"; key 99 therefore also needs
      // its own VAT code mapping.
      const QString key = QString::fromStdString(formatNumber(qint64(k), "00"));
      const RaccordoRow* row = run.raccordo(key);
      // The PARTITA is left empty when no Raccordo row matches the key.
      doc.counterEntries.push_back(
          CounterEntry{row ? row->partita : QString(), run.vatCode(key, VatFallback::None, ref), amount});
    }

    doc.number = documentNumber(codDoc, ref);
    doc.date = date;
    doc.isCreditNote = !invoice;
    // The totals come from the head as stored, not from the sums of the lines.
    doc.taxableTotal = moneyOf(head.value(QStringLiteral("TotImpE")));
    doc.taxTotal = moneyOf(head.value(QStringLiteral("TotIvaE")));
    doc.documentTotal = moneyOf(head.value(QStringLiteral("TotFattE")));
    doc.activity = activity;

    // A CodCli with no T_Clienti row stops the run with this message.
    const SourceRow& cli = customers.first({head.value(QStringLiteral("CodCli"))},
                                           QStringLiteral("%1: cliente %2 non trovato nella tabella T_Clienti.")
                                               .arg(ref, textOf(head.value(QStringLiteral("CodCli")))));
    CustomerData& c = doc.customer;
    c.name = textOf(cli.value(QStringLiteral("Cognome"))).trimmed() + u' ' +
             textOf(cli.value(QStringLiteral("Nome"))).trimmed();
    c.vatNumber = textOf(cli.value(QStringLiteral("PIva")));
    c.fiscalCode = textOf(cli.value(QStringLiteral("Cf")));
    c.address = textOf(cli.value(QStringLiteral("ResInd"))).trimmed();
    c.city = textOf(cli.value(QStringLiteral("ResCitta"))).trimmed();
    c.postcode = textOf(cli.value(QStringLiteral("ResCap"))).trimmed();
    c.province = textOf(cli.value(QStringLiteral("ResPr"))).trimmed();
    c.naturalPerson = naturalPersonStandard(c.fiscalCode);
    run.write(doc, CounterRecordRule::Always);
    ctx.stepGauge();
  }
  run.finish();
}

}  // namespace creavelt
