#include "app/dispatch/dispatcher.h"

#include <QDir>
#include <QFileInfo>

#include "app/brevanta.h"
#include "app/dispatch/export_types.h"
#include "base/run_error.h"

namespace creavelt {

namespace {
const QString kStopped = QStringLiteral("Procedura interrotta.");
}

QString invoiceFolderOf(const QString& chosenPath) {
  const QFileInfo info(chosenPath);
  QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
  folder = QDir::toNativeSeparators(folder);
  if (!folder.endsWith(QDir::separator())) folder += QDir::separator();
  return folder;
}

DispatchOutcome Button1Click(Brevanta& brevanta, const Selection& selection, RunSink& sink,
                             const FileChooser& chooser, const QDate& today) {
  DispatchOutcome outcome;
  const ExportType* row = findExportType(brevanta.config().text(u"Modello"));
  if (!row) return outcome;  // an unknown key does nothing

  QString file;
  if (row->dialog != DialogFilter::None) {
    const std::optional<QString> chosen = chooser(*row);
    if (!chosen) return outcome;  // cancelled: nothing more happens
    file = *chosen;
    if (row->handOver == HandOver::StoredPath) {
      brevanta.config().set(u"StringaSQL", file);
    } else if (row->handOver == HandOver::StoredFolder) {
      brevanta.config().set(u"StringaSQL", invoiceFolderOf(file));
    }
  }

  outcome.started = true;
  sink.procediEnabled(false);
  RunContext ctx(brevanta, selection, sink, today);
  try {
    if (row->runFile) {
      row->runFile(ctx, file);
    } else {
      row->run(ctx);
    }
    ctx.output().commit();
    outcome.succeeded = true;
  } catch (const RunError& e) {
    ctx.output().discardAll();
    if (!e.reported()) ctx.error(e.message(), e.detail());
    ctx.setStatus(e.finalStatus().isEmpty() ? kStopped : e.finalStatus());
  } catch (const std::exception& e) {
    ctx.output().discardAll();
    ctx.error(QStringLiteral("Errore imprevisto: %1").arg(QString::fromLocal8Bit(e.what())));
    ctx.setStatus(kStopped);
  }
  outcome.finalStatus = ctx.status();
  sink.procediEnabled(true);
  return outcome;
}

}  // namespace creavelt
