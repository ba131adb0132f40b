#pragma once

#include <QDialog>
#include <QStringList>

namespace creavelt {

// "Risultato": the files a run wrote, read back record by record as `creavelt-cli show`
// prints them, in a read-only tree (a record, then its fields with positions, the text as
// written and its reading). One tab per file; records with a problem are shown in red and
// counted above the tree; "Cerca" keeps the records that hold a text; "Salva CSV..." writes
// the table for a spreadsheet.
class OutputDialog : public QDialog {
  Q_OBJECT
 public:
  // `files`: full paths. A file that cannot be read or is none of the layouts gets a tab
  // that says so.
  explicit OutputDialog(const QStringList& files, QWidget* parent = nullptr);

  // Writes the table of tab `index` as "show --csv" prints it; false with `error` set when
  // the file cannot be written.
  bool saveCsv(int index, const QString& path, QString* error);

 private:
  void saveCurrentAsCsv();
};

}  // namespace creavelt
