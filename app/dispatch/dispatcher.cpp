/*
 * Runs the export type named by Config's Modello setting from start to end. dispatchRun looks the
 * type up, asks the chooser for a source where one is needed, then builds a RunContext and calls
 * the converter. It commits the output on success, or discards it and reports the error through
 * endStopped. The sink learns that a run is starting and has Procedi disabled until the run ends,
 * whichever way that happens.
 */
#include "app/dispatch/dispatcher.h"

#include <QDir>
#include <QFileInfo>

#include "app/brevanta.h"
#include "app/dispatch/export_types.h"
#include "app/dispatch/run_summary.h"
#include "base/run_error.h"

namespace creavelt {

namespace {

const QString kStopped = QStringLiteral("Procedura interrotta.");

// Asks for the source where the type reads one and hands it over; nothing when cancelled.
std::optional<QString> chooseSource(Brevanta& brevanta, const ExportType& row, const FileChooser& chooser) {
  // A type without a dialog goes ahead with an empty path rather than nothing, so it is not
  // treated as cancelled.
  if (row.dialog == DialogFilter::None) return QString();
  std::optional<QString> chosen = chooser(row);
  if (!chosen) return std::nullopt;
  // StoredPath saves the chosen file as StringaSQL and StoredFolder saves its folder; any other
  // hand-over only returns the path.
  if (row.handOver == HandOver::StoredPath) {
    brevanta.config().set(u"StringaSQL", *chosen);
  } else if (row.handOver == HandOver::StoredFolder) {
    brevanta.config().set(u"StringaSQL", invoiceFolderOf(*chosen));
  }
  return chosen;
}

void runConverter(RunContext& ctx, const ExportType& row, const QString& file) {
  const Converter& converter = converterOf(row);
  // A converter with runFile gets the path; otherwise run takes what it needs from the context and
  // the path is unused.
  if (converter.runFile) {
    converter.runFile(ctx, file);
  } else {
    converter.run(ctx);
  }
  // Reached only if the converter returns; a throw skips the commit, and endStopped then discards
  // the files.
  ctx.output().commit();
}

// Every error of a run ends here: its files go, the message shows, the status says it stopped.
void endStopped(RunContext& ctx, const QString& message, const QString& detail, bool reported,
                const QString& finalStatus) {
  ctx.output().discardAll();
  // An error marked as already reported is not shown a second time.
  if (!reported) ctx.error(message, detail);
  ctx.setGaugeState(GaugeState::Stopped);
  ctx.setStatus(finalStatus.isEmpty() ? kStopped : finalStatus);
}

}  // namespace

QString invoiceFolderOf(const QString& chosenPath) {
  const QFileInfo info(chosenPath);
  // A file path gives its folder, a folder itself: "C:\in\a.xml" becomes "C:\in\".
  QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
  folder = QDir::toNativeSeparators(folder);
  if (!folder.endsWith(QDir::separator())) folder += QDir::separator();
  return folder;
}

DispatchOutcome dispatchRun(Brevanta& brevanta, const Selection& selection, RunSink& sink,
                            const FileChooser& chooser, const QDate& today) {
  DispatchOutcome outcome;
  const ExportType* row = findExportType(brevanta.config().text(u"Modello"));
  if (!row) return outcome;
  const std::optional<QString> file = chooseSource(brevanta, *row, chooser);
  if (!file) return outcome;

  outcome.started = true;
  sink.runStarting();
  sink.procediEnabled(false);
  // The period labels start unknown for every run, on show and in what the run reads.
  Selection reset = selection;
  // Copies the default label of a fresh Selection into both period labels.
  reset.periodFromLabel = reset.periodToLabel = Selection().periodFromLabel;
  RunContext ctx(brevanta, std::move(reset), sink, today);
  try {
    runConverter(ctx, *row, *file);
    ctx.setGaugeState(GaugeState::Done);
    outcome.succeeded = true;
    outcome.written = writtenSummary(ctx.output().folder(), ctx.output().committed());
    if (!outcome.written.isEmpty()) sink.written(outcome.written);
    for (const QString& name : ctx.output().committed())
      outcome.writtenFiles << QString::fromStdString(ctx.output().finalPath(name).string());
  } catch (const RunError& e) {
    endStopped(ctx, e.message(), e.detail(), e.reported(), e.finalStatus());
  } catch (const std::exception& e) {
    // Any other standard exception ends the run the same way, with its text prefixed.
    endStopped(ctx, QStringLiteral("Errore imprevisto: %1").arg(QString::fromLocal8Bit(e.what())), {}, false, {});
  }
  outcome.finalStatus = ctx.status();
  sink.procediEnabled(true);
  return outcome;
}

}  // namespace creavelt
