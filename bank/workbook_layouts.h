#pragma once

#include <QString>
#include <QStringView>

#include "bank/statement.h"

namespace creavelt {

class RunContext;
class Workbook;
struct WorkbookLayout;

// A member's own reading of a row, for the members whose cells need more than the plain
// columns (a causal code inside the description, dotted dates, a debit column).
using RowReader = StatementLine (*)(const Workbook& wb, int row, const WorkbookLayout& layout);

// Where a statement member read from a workbook (or a CSV opened as one) finds each value.
// Columns and rows count from 1; 0 means the member has no such column.
struct WorkbookLayout {
  StatementRules rules;
  int firstRow = 1;             // the first movement
  int date = 1;                 // operation date; the first row whose date cell is empty ends the data
  int valueDate = 0;
  int description = 0;          // 0: descriptionPrefix followed by the operation date
  const char* descriptionPrefix = "";
  int descriptionWidth = 0;     // 0: the whole text; else its first n characters
  int causal = 0;
  int causalWidth = 0;          // 0: the whole text; else its first n characters
  int amount = 0;               // read first; when empty, creditAmount
  bool amountIsDebit = false;   // the amount column holds debits: its value is negated
  int creditAmount = 0;
  int commission = 0;           // settlements: the commission of the movement
  RowReader read = nullptr;     // nullptr: the columns above as they are
};

// The layout of each member, by its converter's name: the one description of the member's
// columns and rules (its rules.key is the export type).
const WorkbookLayout& unicreditXlsLayout();
const WorkbookLayout& unipolXlsLayout();
const WorkbookLayout& credemCsvLayout();
const WorkbookLayout& crevalCsvLayout();
const WorkbookLayout& donRizzoCsvLayout();
const WorkbookLayout& mpsCsvLayout();
const WorkbookLayout& posteCsvLayout();
const WorkbookLayout& mpsXlsLayout();
const WorkbookLayout& sellaXlsLayout();
const WorkbookLayout& hbgXlsLayout();
const WorkbookLayout& hbgTicketXlsLayout();
const WorkbookLayout& setefiXlsLayout();
const WorkbookLayout& myPosXlsLayout();
const WorkbookLayout& intesaXlsLayout();

// The layout whose key is the export type, or nullptr.
const WorkbookLayout* findWorkbookLayout(QStringView key);

// Converts the statement `file` by its layout (convertStatement over the workbook's rows).
void convertWorkbook(RunContext& ctx, const WorkbookLayout& layout, const QString& file);

}  // namespace creavelt
