#pragma once

#include <map>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "base/fixed_layout.h"

namespace creavelt {

// What `creavelt-cli show` and the window's "Mostra risultato" show of a file this program
// wrote: FT.DAT, FATTCOGE.TXT or INPA, recognised by their content.

// The file read record by record, or nothing when it is none of the three. An empty file
// is an empty INPA when its name says so (a statement without mapped movements writes one).
std::optional<DecodedFile> decodeOutputFile(const QByteArray& bytes, const QString& fileName);

// The same, record by record (see RecordFn); false, with nothing handed out, when it is none
// of the three.
bool readOutputFile(const QByteArray& bytes, const QString& fileName, FileHeading& heading, const RecordFn& each);

// Whether a file of this name is one of the three (what a run's list of written files
// offers to show).
bool isReadBack(const QString& fileName);

// The fields shown of a record: those that carry something, and any blank stretch that
// does not hold blanks.
bool isShown(const DecodedField& f);

// Every record with its fields, their positions, the text as written and its reading.
QStringList listing(const DecodedFile& file);
// The same in parts: the first line, then each record's lines (after an empty line).
QString listingTitle(const FileHeading& heading);
QStringList listing(const DecodedRecord& record);

// One row per record, a header row per record kind (the records of a kind together, each
// with its number and position), ";" between values as Italian spreadsheets read them.
QString csvTable(const DecodedFile& file);

// The same table built record by record.
class CsvTable {
 public:
  void add(const DecodedRecord& record);
  QString text() const;

 private:
  struct Kind {
    QString header;
    std::vector<std::size_t> columns;
    QString rows;
  };
  std::vector<const RecordLayout*> order_;  // the kinds as they first appear
  std::map<const RecordLayout*, Kind> kinds_;
};

// "Record 3 alla posizione 731: ..." for each record with a problem.
QStringList problems(const DecodedFile& file);
QString problemLine(const DecodedRecord& record);  // empty when it has none

}  // namespace creavelt
