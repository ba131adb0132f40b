#include "sources/files/sheets/sheet_outcome.h"

#include <QDir>

#include "app/run_context.h"
#include "base/run_error.h"
#include "base/text.h"
#include "journal/sales_run.h"

namespace creavelt {

namespace {
const QString kLogName = QStringLiteral("ERRORI.TXT");
}

QString logSubject(const QString& prefix, const QString& number, int row) {
  if (!number.trimmed().isEmpty()) return prefix + number;
  return QStringLiteral("%1? (riga %2)").arg(prefix).arg(row);
}

// The folder the user has to open, as the file manager shows it.
QString logFolder(RunContext& ctx) {
  return QDir::toNativeSeparators(QString::fromStdU16String(ctx.output().folder().u16string()));
}

SheetLog::SheetLog(RunContext& ctx) : ctx_(ctx) {
  out_ = ctx_.output().open(kLogName);
}

SheetLog::~SheetLog() = default;

void SheetLog::write(const QString& line) {
  out_->write(toCp1252(line));
  out_->write("\r\n");
}

void SheetLog::error(const QString& line) {
  ++errors_;
  write(line);
}

void SheetLog::warning(const QString& line) {
  ++warnings_;
  write(line);
}

void SheetLog::finish(SalesRun& run) {
  out_.reset();  // written out when the batch commits
  OutputBatch& output = ctx_.output();

  if (errors_ > 0) {
    // Rows in error would reach the accounts wrong: the journal is not delivered, not
    // even by mail; only the log that names the rows is kept.
    if (run.journal().isOpen()) run.journal().Close();
    output.discard(QStringLiteral("FT.DAT"));
    output.discard(QStringLiteral("FT.PDF"));
    output.commit();
    const QString status = QStringLiteral("Procedura completata con errori.");
    ctx_.setStatus(status);
    ctx_.error(QStringLiteral("Riscontrati errori nei dati. Vedi il file ERRORI.TXT nella cartella %1").arg(logFolder(ctx_)));
    throw RunError::alreadyReported(status);
  }

  if (warnings_ == 0) {
    output.discard(kLogName);
    run.finish(QStringLiteral("Procedura Terminata."));
    ctx_.info(QStringLiteral("Procedura Terminata."));
    return;
  }

  run.finish(QStringLiteral("Procedura Terminata con warning."));
  ctx_.warning(
      QStringLiteral("Procedura completata con Warning. Vedi il file ERRORI.TXT nella cartella %1").arg(logFolder(ctx_)));
}

}  // namespace creavelt
