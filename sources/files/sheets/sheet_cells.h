#pragma once

#include <optional>

#include <QDate>
#include <QString>

#include "base/money.h"

namespace creavelt {

class Workbook;
class RunContext;

// How a workbook layout writes the amounts of its cells.
enum class AmountStyle {
  // "," or "." before the decimals (clients type either; number cells give ",").
  EitherSeparator,
  // "." is taken as a decimal comma, then as DecimalComma.
  DotMeansComma,
  // Digits with at most one "," before the decimals, nothing else: a "." does not convert.
  DecimalComma,
};

// The amount of a cell text: an empty cell is 0; nothing when it does not convert.
std::optional<Money> parseAmount(const QString& text, AmountStyle style);

// The amount of a cell, or a RunError naming the row and the cell when it does not convert
// (the run then ends with the status "Procedura interrotta alla riga N.").
Money readAmount(const Workbook& book, int row, int column, AmountStyle style);

// The spreadsheet name of a column: 1 -> "A", 27 -> "AA".
QString columnName(int column);

// A document date as the workbook layouts check it: exactly ten characters in the short
// date form dd/mm/yyyy.
struct SheetDate {
  QString text;  // as read (after any rebuilding of the layout)
  QDate date;    // invalid when the text is not a date
  bool valid() const { return date.isValid(); }
};
SheetDate checkSheetDate(const QString& text);

// "ddmmyyyy" rebuilt as "dd/mm/yyyy" (characters 1-2, 3-4, 5-8), whatever the text holds.
QString rebuildEightDigitDate(const QString& text);

}  // namespace creavelt

namespace creavelt {

// A text read as a whole number and written back as one ("0" when it is not a number).
QString wholeNumberText(const QString& text);

// The fiscal code and VAT number of a layout with one cell for each: both compacted
// (compactTaxCode); the fiscal code is dropped when it only repeats the VAT number.
struct FiscalAndVat {
  QString fiscalCode;
  QString vatNumber;
};
FiscalAndVat readFiscalAndVat(const QString& fiscalCell, const QString& vatCell);

// The workbook chosen for the run: the setting StringaSQL.
QString chosenWorkbookPath(RunContext& ctx);

}  // namespace creavelt
