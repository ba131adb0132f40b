#pragma once

#include <memory>

#include <QString>

namespace creavelt {

// What a cell holds, as the file stores it.
enum class CellKind { Empty, Number, Date, Text, Boolean, Error };

struct CellValue {
  CellKind kind = CellKind::Empty;
  // Number: the value. Date: days since 30/12/1899 (whatever date system the file uses),
  // the fraction being the time of day. Boolean: 1 or 0.
  double number = 0;
  // Text: the string as stored (not cleaned). Error: the error code, "#DIV/0!" and kin.
  QString text;
};

// The text of a cell as every converter reads it, under Italian regional rules:
//  1. an empty cell gives ""; a number its shortest decimal text of at most 15 significant
//     digits with "," before the decimals and no thousands separator ("1234,5", "-0,25",
//     "42"; beyond 15 integer digits or below 0,00001 the "1,5E20" form); a date cell
//     "dd/mm/yyyy", followed by " hh:mm:ss" when it carries a time of day; a boolean "True"
//     or "False"; text as it is;
//  2. every non-breaking space (U+00A0) removed;
//  3. blanks and control characters trimmed at both ends.
QString cellText(const CellValue& value);

// Whether cellText(value) is empty, without building the text.
bool cellIsEmpty(const CellValue& value);

// Step 1 alone: the value converted to text, not cleaned.
QString cellDisplayText(const CellValue& value);

// A workbook read whole into memory from an .xlsx (or .xlsm), an .xls (BIFF8) or a .csv
// file. The kind is found from the file's content (a zip package, an OLE2 compound file,
// an XML spreadsheet, an HTML page, else delimited text), so a statement saved with the wrong extension still
// opens.
//
// Rows, columns and sheets are counted from 1. A cell outside the data is empty. Reading
// never fails once the workbook is open. A sheet holds at most 1,048,576 rows and 16,384
// columns, as in the spreadsheet application: a file referring beyond is not opened.
//
// .csv: RFC 4180 quoting (quoted fields may hold the delimiter, "" and line ends), an
// optional UTF-8 BOM, CR LF or LF; UTF-8 text, or Windows-1252 when the file is not valid
// UTF-8; the delimiter (";", tab or ",") is the one that splits the first lines evenly, or
// the one a first line "sep=;" names (that line is not data).
// Every field is a Text cell: the converters read numbers and dates from the text.
//
// A file holding an HTML table (what some portals save as ".xls") is read as the
// spreadsheet application opens it: one table row per sheet row, every cell text. An
// "XML Spreadsheet 2003" file is read with its sheets and cell kinds.
//
// .xls (BIFF8) and .xlsx: a formula cell gives the value the file cached when it was last
// calculated, as the spreadsheet application shows it on opening.
class Workbook {
 public:
  // Throws RunError naming the file when it cannot be read or is not a workbook.
  explicit Workbook(const QString& path);
  ~Workbook();
  Workbook(Workbook&&) noexcept;
  Workbook& operator=(Workbook&&) noexcept;
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  const QString& path() const;

  int sheetCount() const;
  QString sheetName(int sheet) const;
  // The sheet the workbook was saved showing (as the spreadsheet application opens it);
  // sheet 1 for a delimited file.
  int activeSheet() const;

  // The cleaned text (cellText) of a cell of the active sheet, or of sheet `sheet`.
  QString text(int row, int column) const;
  QString text(int sheet, int row, int column) const;

  // The raw value, for callers that need the kind or the number itself.
  CellValue value(int row, int column) const;
  CellValue value(int sheet, int row, int column) const;

  // The last row holding any cell (0 for an empty sheet). Converters find the end of their
  // data themselves; this is for sizing and tests.
  int lastRow(int sheet) const;

  struct Data;

 private:
  std::unique_ptr<Data> d_;
};

}  // namespace creavelt
