#pragma once

#include <optional>

#include <QDate>
#include <QString>
#include <QStringList>

#include "app/selection.h"

namespace creavelt {

struct ExportType;

// A command line that cannot be run as written; the text says why (exit code 2).
struct UsageError {
  QString text;
};

// `creavelt-cli run TYPE [options]` read into what the window's controls would hold: the
// options set the controls a user would set, and the selection that runs is then built from
// them by selectionToRun, exactly as for the window.
struct RunRequest {
  const ExportType* type = nullptr;
  SelectionControls controls;
  std::optional<QString> file;  // absolute; only for the types whose run asks for one
};

// Throws UsageError for an unknown type, a bad option or value, a missing or needless --file.
RunRequest parseRunArguments(const QStringList& args, const QDate& today);

}  // namespace creavelt
