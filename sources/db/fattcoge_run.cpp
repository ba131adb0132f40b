#include "sources/db/fattcoge_run.h"

#include "app/brevanta.h"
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
    rejected_ << QStringLiteral("Documento %1 del %2: %3.").arg(doc.number.trimmed(), formatDate(doc.date), e.describe());
    return;
  }
  if (rejected_.isEmpty()) writer_.WriteDocument(doc);
}

void FattcogeRun::finish() {
  writer_.Close();
  if (!rejected_.isEmpty()) {
    throw RunError(QStringLiteral("Documenti che non entrano nel tracciato di FATTCOGE.TXT; nessun file è stato "
                                  "scritto:\n") +
                   rejected_.join(u'\n'));
  }
  run_.finish(QStringLiteral("Procedura Terminata."), true, QString::fromLatin1(FattcogeWriter::kFileName));
}

}  // namespace creavelt
