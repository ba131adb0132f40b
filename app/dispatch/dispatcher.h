#pragma once

#include <functional>
#include <optional>

#include <QDate>
#include <QString>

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
};

// "&Procedi": reads the export type from Config, asks for the source file where the type
// needs one, stores or passes the location, and calls the converter. Every error of the
// run ends here: the run's output files are discarded, the message is shown through the
// sink and the final status says the run stopped. "&Procedi" is disabled while the run
// lasts and enabled again when it ends.
DispatchOutcome Button1Click(Brevanta& brevanta, const Selection& selection, RunSink& sink,
                             const FileChooser& chooser, const QDate& today = QDate::currentDate());

// The folder of a chosen invoice file, with its final separator; a folder stays itself.
QString invoiceFolderOf(const QString& chosenPath);

}  // namespace creavelt
