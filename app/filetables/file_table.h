#pragma once

#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace creavelt {

// What a column of a Paradox or dBase table holds once read. Values arrive in a Row as
// QVariant: Text QString, Integer qlonglong, Real double, Money qlonglong in 1/10000 units
// (the Money raw value: doubles of Paradox currency are rounded once, here), Date QDate,
// Time QTime, DateTime QDateTime, Logical bool, Bytes QByteArray; a null value is an
// invalid QVariant.
enum class ColumnType { Text, Integer, Real, Money, Date, Time, DateTime, Logical, Bytes };

struct Column {
  QString name;
  ColumnType type = ColumnType::Text;
};

using Row = std::vector<QVariant>;

struct ReadOptions {
  // A code page name that overrides the table's own (for files whose header lies), e.g.
  // "IBM850"; empty = the table's declared code page.
  QString codePage;
};

// A table file opened for reading: its columns, then its live rows in file order.
// Every read is bounds-checked; a damaged file throws RunError naming the file and the
// byte offset where the damage was found.
class FileTable {
 public:
  virtual ~FileTable() = default;
  const std::vector<Column>& columns() const { return columns_; }
  // The table's name: the file name without its extension, as the file gives it.
  const QString& name() const { return name_; }
  // The next live row (deleted records and free slots skipped); false at the end.
  virtual bool next(Row& row) = 0;

 protected:
  std::vector<Column> columns_;
  QString name_;
};

// Opens a Paradox (.db) or dBase/FoxPro (.dbf) table by its extension.
std::unique_ptr<FileTable> openFileTable(const QString& path, const ReadOptions& options = {});

}  // namespace creavelt
