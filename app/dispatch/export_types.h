#pragma once

#include <vector>

#include <QString>

namespace creavelt {

class RunContext;

// The file-type filter of the open-file dialog "Documenti".
enum class DialogFilter { None, Workbook, DataFile, CbiText, XmlFile, Invoices };

// How the chosen location reaches the converter.
enum class HandOver {
  None,          // no dialog
  Argument,      // the path is passed to the converter (bank converters)
  StoredPath,    // the path is stored in StringaSQL first
  StoredFolder,  // the folder of the chosen file is stored in StringaSQL ("FATTURE SDI")
};

// One row of the export-type table: the one place that knows every converter.
struct ExportType {
  QString key;
  DialogFilter dialog = DialogFilter::None;
  HandOver handOver = HandOver::None;
  void (*run)(RunContext&) = nullptr;                       // converters without a file argument
  void (*runFile)(RunContext&, const QString&) = nullptr;   // bank converters
};

// The 37 rows in the order the dispatcher tests them.
const std::vector<ExportType>& exportTypes();
const ExportType* findExportType(const QString& key);  // exact, case-sensitive

// The dialog filter text, "Foglio Excel|*.xls*" and so on.
QString dialogFilterText(DialogFilter filter);
// The same as Qt wants it: "Foglio Excel (*.xls*)".
QString dialogFilterQt(DialogFilter filter);

}  // namespace creavelt
