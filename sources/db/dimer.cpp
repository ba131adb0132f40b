// "DIMER": the export file dati.dbf in the Velt folder, one record per VAT line; the
// records of a document share its Vis-Doc. The whole file is converted.

#include <map>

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

struct DimerLine {
  Money taxable;
  Money tax;
  QVariant aliquota;
};

}  // namespace

// Converts dati.dbf in two passes over the whole file. The first pass collects the period and
// every document's line records, keyed by Vis-Doc. The second pass writes each document at the
// first line record of its Vis-Doc.
void Dimer(RunContext& ctx) {
  QSqlDatabase db = connectAlias(ctx.brevanta(), QStringLiteral("Velt"), {{QStringLiteral("dati")}});
  const QStringList all = {QStringLiteral("select * from dati.dbf")};
  // Only records whose trimmed Tipo-Recor is "10" are VAT lines; every other record just steps the
  // gauge.
  const QString lineKind = QStringLiteral("10");

  // One pass gathers the period of the file and the lines of every document (the source
  // program rescanned the whole file per document; the result is the same).
  QDate first(9999, 12, 31), last(1, 1, 1);
  std::map<QString, std::vector<DimerLine>> linesByDoc;
  int records = 0;
  {
    SourceQuery scan(db, all);
    while (scan.next()) {
      ++records;
      if (textOf(scan.value(QStringLiteral("Tipo-Recor"))).trimmed() != lineKind) continue;
      const QString visDoc = textOf(scan.value(QStringLiteral("Vis-Doc"))).trimmed();
      const QVariant dataDoc = scan.value(QStringLiteral("Data-Doc"));
      const QDate d = requireDate(dataDoc, QStringLiteral("Data-Doc"), QStringLiteral("Documento ") + visDoc);
      first = std::min(first, d);
      last = std::max(last, d);
      // Amounts are stored as absolute values: a credit note's sign comes from Cod-Cau, not from
      // the amounts.
      linesByDoc[visDoc].push_back({moneyOf(scan.value(QStringLiteral("Impon"))).abs(),
                                    moneyOf(scan.value(QStringLiteral("Imposta"))).abs(),
                                    scan.value(QStringLiteral("Aliquota"))});
    }
  }
  ctx.setPeriodLabels(formatDate(first), formatDate(last));

  SalesRun run(ctx, QString());
  run.openJournal({HeaderVariant::Plain});
  // The gauge counts every record of the file, and the second pass steps it once per record,
  // skipped ones included.
  ctx.setGaugeMaximum(records);

  SourceQuery docs(db, all);
  QString previous;
  bool started = false;
  while (docs.next()) {
    const QString visDoc = textOf(docs.value(QStringLiteral("Vis-Doc"))).trimmed();
    // previous changes only on line records, so non-line records between two lines of one Vis-Doc
    // do not start a new document.
    if (textOf(docs.value(QStringLiteral("Tipo-Recor"))).trimmed() != lineKind || (started && visDoc == previous)) {
      ctx.stepGauge();
      continue;
    }
    started = true;
    previous = visDoc;
    const QString sezProt = textOf(docs.value(QStringLiteral("Sez-Prot")));
    const QString numDoc = textOf(docs.value(QStringLiteral("Num-Doc"))).trimmed();
    const QDate date = requireDate(docs.value(QStringLiteral("Data-Doc")), QStringLiteral("Data-Doc"),
                                   QStringLiteral("Documento ") + visDoc);
    const QString ref = documentLabel(numDoc, formatDate(date));
    ctx.setStatus(QStringLiteral("Elaborazione data ") + formatDate(date) + QStringLiteral(" - Sezione ") + sezProt);

    JournalDocument doc;
    doc.activity = run.activityByCode(sezProt, QStringLiteral("A"));
    if (const AttivitaRow* a = run.attivita().findByCodice(sezProt)) {
      if (!a->contabile.trimmed().isEmpty()) {
        // The section is the Attivita row's contabile as a three-digit number: contabile "7" gives
        // "007", and a contabile that is not whole gives "001".
        doc.section = QString::fromLatin1(formatNumber(parseWholeNumber(a->contabile).value_or(1), "000"));
      }
    }

    run.staging().clear();
    for (const DimerLine& l : linesByDoc[visDoc]) {
      const QString key = textOf(l.aliquota).trimmed();
      const RaccordoRow* r = run.raccordo(key);
      // The VAT code is the Raccordo contabile for the rate key when it is non-blank; otherwise it
      // is the rate in two digits, so 4 gives "04".
      const QString code = r && !r->contabile.trimmed().isEmpty() ? r->contabile : formatNumberQ(moneyOf(l.aliquota), "00");
      run.staging().add(code, l.taxable, l.tax);
    }
    const bool credit = textOf(docs.value(QStringLiteral("Cod-Cau"))).trimmed() == u"ACRC";
    // Sez-Prot "PA" sends the groups to the summary under "S"; every other section goes under "N".
    const bool split = sezProt.trimmed() == u"PA";
    doc.vatGroups = run.staging().groups();
    run.addToRiepilogo(doc.vatGroups, credit ? -1 : 1, split ? QStringLiteral("S") : QStringLiteral("N"));

    doc.number = numDoc;
    doc.date = date;
    doc.isCreditNote = credit;
    doc.taxableTotal = run.staging().taxableSum();
    doc.taxTotal = run.staging().taxSum();
    // The total is rebuilt from the staged sums and made absolute, since the file supplies no
    // document total.
    doc.documentTotal = (doc.taxableTotal + doc.taxTotal).abs();

    // The code names a business when it is a VAT number (leading "0"), else a person.
    QString code = textOf(docs.value(QStringLiteral("CodFisc"))).trimmed();
    // An "IT/" prefix is dropped, keeping up to 16 characters after it: "IT/01234567890" becomes
    // "01234567890".
    if (code.startsWith(u"IT/")) code = code.mid(3, 16);
    CustomerData& c = doc.customer;
    c.name = (textOf(docs.value(QStringLiteral("Rag-Soc"))) + u' ' + textOf(docs.value(QStringLiteral("Rag-Soc-Cl"))))
                 .trimmed();
    // A blank code also takes this branch to the fiscal code, since it has no leading "0".
    if (code.startsWith(u'0')) {
      c.vatNumber = code;
    } else {
      c.fiscalCode = code;
    }
    c.naturalPerson = naturalPersonLeadingZeroRuleOnly(code);
    run.write(doc, CounterRecordRule::CollectionOnly);
    ctx.stepGauge();
  }
  run.finish();
}

}  // namespace creavelt
