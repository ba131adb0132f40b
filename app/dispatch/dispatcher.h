#pragma once

#include <functional>
#include <optional>

#include <QDate>
#include <QString>
#include <QStringList>

#include "app/run_context.h"
#include "app/selection.h"

namespace creavelt {

class Brevanta;
struct ExportType;

// Shows the open-file dialog "Documenti" with one filter and returns the chosen full path,
// or nothing when the user cancels.
using FileChooser = std::function<std::optional<QString>(const ExportType& row)>;

struct DispatchOutcome {
  bool started = false;     // a converter was called
  bool succeeded = false;   // it ended with its output in place
  QString finalStatus;      // the status text the run ended with
  QString written;          // what it wrote ("FT.DAT: 42 documenti, FT.PDF"); empty unless succeeded
  QStringList writtenFiles; // the full path of each file it wrote, in that order
};

// A run of the stored export type, as "&Procedi" and `creavelt-cli run` start it:
//   1. read the export type from Config (an unknown key does nothing);
//   2. ask for the source file where the type needs one, store or pass the location;
//   3. tell the sink a run begins, disable "&Procedi";
//   4. call the converter; on success commit the output and report what was written;
//   5. on any error discard the output, show the message, end with a "stopped" status;
//   6. enable "&Procedi" again.
DispatchOutcome dispatchRun(Brevanta& brevanta, const Selection& selection, RunSink& sink,
                            const FileChooser& chooser, const QDate& today = QDate::currentDate());

// The folder of a chosen invoice file, with its final separator; a folder stays itself.
QString invoiceFolderOf(const QString& chosenPath);

}  // namespace creavelt
