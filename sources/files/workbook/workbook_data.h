#pragma once

// Inside the workbook reader: the in-memory form every file kind is read into.

#include <memory>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

#include "sources/files/workbook/workbook.h"

namespace creavelt {

// A sheet ends where the spreadsheet application's does; a reference beyond is an error.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

// A delimited text file kept as its bytes and split into fields only when a row is asked
// for: a text file of a hundred megabytes would take many times its size as cells.
class DelimitedText {
 public:
  // Throws RunError naming the file when a row or a column lies beyond a sheet's limits.
  DelimitedText(const QString& path, QByteArray bytes);

  // The field as stored (quotes resolved, not cleaned); empty beyond the data.
  QString field(int row, int column) const;
  int fieldCount(int row) const;
  // The number of rows the text spans, an empty last line included.
  int rowCount() const { return static_cast<int>(rowStarts_.size()); }

 private:
  void splitRow(int row) const;
  QString decode(qsizetype begin, qsizetype end) const;

  QByteArray bytes_;
  bool utf8_ = true;
  char delimiter_ = ';';
  std::vector<qsizetype> rowStarts_;
  // The fields of the row asked for last: converters read a row's columns one after another.
  // A workbook is read from one thread at a time.
  mutable int cachedRow_ = 0;
  mutable std::vector<std::pair<qsizetype, qsizetype>> cachedFields_;  // byte ranges
};

// Only the rows and cells the file holds are kept, in row and column order: a cell far
// down or far right costs nothing for the ones before it.
struct SheetData {
  QString name;
  struct Cell {
    int column;
    CellValue value;
  };
  struct Row {
    int number;
    std::vector<Cell> cells;
  };
  std::vector<Row> rows;
  std::shared_ptr<const DelimitedText> delimited;  // set instead of rows for delimited text

  void set(int row, int column, CellValue value);
  const CellValue* at(int row, int column) const;
};

struct Workbook::Data {
  QString path;
  std::vector<SheetData> sheets;
  int active = 0;  // 0-based index into sheets
};

// The readers. Each fills `out.sheets` (and `out.active`) or throws RunError naming the file.
void readXlsx(const QString& path, const QByteArray& bytes, Workbook::Data& out);
void readXls(const QString& path, Workbook::Data& out);
void readCsv(const QString& path, const QByteArray& bytes, Workbook::Data& out);
// XML Spreadsheet 2003 files.
bool looksLikeSpreadsheetMl(const QByteArray& bytes);
void readSpreadsheetMl(const QString& path, const QByteArray& bytes, Workbook::Data& out);
// HTML tables saved with a workbook's name.
bool looksLikeHtml(const QByteArray& bytes);
void readHtml(const QString& path, const QByteArray& bytes, Workbook::Data& out);

// "Impossibile leggere il file X: reason"
[[noreturn]] void throwUnreadable(const QString& path, const QString& reason);
// A reference beyond a sheet's last row or column: "la cella XFE1 del foglio Uno ...".
[[noreturn]] void throwBeyondLimits(const QString& path, const QString& sheet, const QString& cell);
// "BC12": the name of a cell, counted from 1.
QString cellName(long long row, long long column);

// Whether hours, minutes and seconds read from a text make a time of day (a leap second too).
inline bool isTimeOfDay(int hours, int minutes, double seconds) {
  return hours >= 0 && hours < 24 && minutes >= 0 && minutes < 60 && seconds >= 0 && seconds < 61;
}

// Days since 30/12/1899 of a date and a time of day.
double serialOf(int year, int month, int day, int seconds = 0);

}  // namespace creavelt
