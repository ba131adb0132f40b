#include "sources/db/fattcoge_run.h"

#include "app/brevanta.h"
#include "app/config.h"
#include "app/run_context.h"
#include "app/sql.h"
#include "base/dates.h"
#include "base/record.h"
#include "base/run_error.h"
#include "journal/sales_run.h"

namespace creavelt {

FattcogeRun::FattcogeRun(SalesRun& run) : run_(run) {
  QSqlQuery q = execSql(run.ctx().brevanta().db(),
                        QStringLiteral("SELECT CONTABILE, PARTITA FROM Raccordo ORDER BY IVA"));
  while (q.next()) {
    const QString code = q.value(0).toString();
    if (!partitaByCode_.contains(code)) partitaByCode_.insert(code, q.value(1).toString());
  }
  writer_.Open(run.ctx());
}

QString FattcogeRun::activityNumber() const { return run_.ctx().config().text(u"Attivita_F").trimmed(); }

void FattcogeRun::write(JournalDocument& doc) {
  doc.counterEntries.clear();
  for (const VatGroup& g : doc.vatGroups) {
    doc.counterEntries.push_back(CounterEntry{partitaByCode_.value(g.code), g.code, g.taxable});
  }
  // A document that does not fit is recorded and the run goes on checking the others, so
  // the user learns about all of them at once; the file will not be delivered.
  try {
    (void)FattcogeWriter::record(doc);
  } catch (const FieldOverflow& e) {
    run_.reject(documentLabel(doc) + QStringLiteral(": ") + e.describe() + u'.');
    anyRejected_ = true;
    return;
  }
  if (!anyRejected_) writer_.WriteDocument(doc);
}

void FattcogeRun::finish() {
  writer_.Close();
  run_.finish(QStringLiteral("Procedura Terminata."), true, QString::fromLatin1(FattcogeWriter::kFileName));
}

}  // namespace creavelt
