#pragma once

// Inside the workbook reader: the in-memory form every file kind is read into.

#include <vector>

#include <QByteArray>
#include <QString>

#include "sources/files/workbook/workbook.h"

namespace creavelt {

struct SheetData {
  QString name;
  std::vector<std::vector<CellValue>> rows;  // rows[row - 1][column - 1], ragged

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
// Adds to an .xls read by FreeXL the cells it skips: cached formula results and booleans.
void readXlsFormulas(const QString& path, Workbook::Data& out);
void readCsv(const QString& path, const QByteArray& bytes, Workbook::Data& out);
// XML Spreadsheet 2003 files.
bool looksLikeSpreadsheetMl(const QByteArray& bytes);
void readSpreadsheetMl(const QString& path, const QByteArray& bytes, Workbook::Data& out);
// HTML tables saved with a workbook's name.
bool looksLikeHtml(const QByteArray& bytes);
void readHtml(const QString& path, const QByteArray& bytes, Workbook::Data& out);

// "Impossibile leggere il file X: reason"
[[noreturn]] void throwUnreadable(const QString& path, const QString& reason);

// Days since 30/12/1899 of a date and a time of day.
double serialOf(int year, int month, int day, int seconds = 0);

}  // namespace creavelt
