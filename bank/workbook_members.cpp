// The statement members read from a workbook (or a CSV opened as one): one layout row per
// member. The members whose cells need more than plain columns have a reader of their own
// below, which still takes every column from its row.

#include <memory>
#include <vector>

#include "app/run_context.h"
#include "bank/converters.h"
#include "bank/workbook_layouts.h"
#include "sources/files/workbook/workbook.h"

namespace creavelt {

namespace {

// A width of 0 or less keeps the whole text; otherwise only the first width characters are kept,
// e.g. width 30 cuts a longer description to 30.
QString cut(const QString& text, int width) { return width > 0 ? text.left(width) : text; }

// The default reader, also the base of every custom reader. number is the workbook row itself, so
// messages name the row as the workbook shows it. With no description column the description is
// the prefix plus the date text, e.g. "RENDICONTO DEL 05/03/2015".
StatementLine readColumns(const Workbook& wb, int row, const WorkbookLayout& l) {
  StatementLine line;
  line.number = row;
  line.date = wb.text(row, l.date);
  if (l.valueDate > 0) line.valueDate = wb.text(row, l.valueDate);
  line.description = l.description > 0 ? cut(wb.text(row, l.description), l.descriptionWidth)
                                       : QString::fromUtf8(l.descriptionPrefix) + line.date;
  line.causal = cut(wb.text(row, l.causal), l.causalWidth);
  line.amount = wb.text(row, l.amount);
  // The amount column comes first; on debit layouts it gets a "-" ("12,50" becomes "-12,50"). The
  // credit column is read only when that cell is empty; if both are empty, the amount stays "".
  if (!line.amount.isEmpty()) {
    if (l.amountIsDebit) line.amount.prepend(u'-');
  } else if (l.creditAmount > 0) {
    line.amount = wb.text(row, l.creditAmount);
  }
  // Without a commission column it stays "", which the shared conversion treats as 0.
  if (l.commission > 0) line.commission = wb.text(row, l.commission);
  return line;
}

// The description cell starts with the causal code (causalWidth characters); the amount
// carries thousands separators.
StatementLine readSella(const Workbook& wb, int row, const WorkbookLayout& l) {
  // readColumns supplies the number, the dates and the credit column; the lines below replace the
  // causal, the description and the amount.
  StatementLine line = readColumns(wb, row, l);
  const QString text = wb.text(row, l.description);
  // With causalWidth 2, "AB PAGAMENTO" gives causal "AB"; the description starts at the third
  // character and is then cut to descriptionWidth.
  line.causal = text.left(l.causalWidth);
  line.description = cut(text.mid(l.causalWidth), l.descriptionWidth);
  // Removing dots turns "1.220,00" into "1220,00". Only the debit column is stripped; the credit
  // cell is taken as it is.
  line.amount = wb.text(row, l.amount).remove(u'.');
  if (line.amount.isEmpty()) line.amount = wb.text(row, l.creditAmount);
  return line;
}

// The operation date is the first 10 characters of its cell, "." read as "/".
QString leadingDate(const QString& text) { return text.left(10).replace(u'.', u'/'); }

// A debit column with thousands separators: a value other than "0" is a debit; "0" or
// nothing sends the reader to the credit column.
StatementLine readMyPos(const Workbook& wb, int row, const WorkbookLayout& l) {
  StatementLine line = readColumns(wb, row, l);
  // E.g. "05.03.2015 10:22" becomes "05/03/2015".
  line.date = leadingDate(wb.text(row, l.date));
  const QString debit = wb.text(row, l.amount).remove(u'.');
  // This replaces the "-" that readColumns added for amountIsDebit. E.g. debit "1.220,50" gives
  // "-1220,50", while "0" or an empty cell takes the credit column.
  line.amount = debit.isEmpty() || debit == u"0" ? wb.text(row, l.creditAmount) : u'-' + debit;
  return line;
}

// Dates written with dots; the causal is the description, trimmed; the debit column (with
// thousands separators) when not empty, else the credit column.
StatementLine readIntesa(const Workbook& wb, int row, const WorkbookLayout& l) {
  StatementLine line = readColumns(wb, row, l);
  // Unlike readMyPos, a debit of "0" here gives "-0" rather than the credit column.
  line.date = leadingDate(wb.text(row, l.date));
  // The value date gets "/" like the operation date, so INPA only ever sees dd/mm/yyyy.
  line.valueDate = wb.text(row, l.valueDate).replace(u'.', u'/');
  // The description was already cut to descriptionWidth (30), so the causal is that text, trimmed.
  line.causal = line.description.trimmed();
  const QString debit = wb.text(row, l.amount).remove(u'.');
  line.amount = debit.isEmpty() ? wb.text(row, l.creditAmount) : u'-' + debit;
  return line;
}

// Card settlements: dd/mm/yy dates widened to dd/mm/20yy; the description names the POS.
StatementLine readSetefi(const Workbook& wb, int row, const WorkbookLayout& l) {
  // Only text of exactly 8 characters is widened, e.g. "05/03/15" becomes "05/03/2015"; other
  // lengths, including an empty value date, pass unchanged.
  auto widen = [](const QString& d) { return d.size() == 8 ? d.left(6) + QStringLiteral("20") + d.mid(6, 2) : d; };
  StatementLine line = readColumns(wb, row, l);
  line.date = widen(line.date);
  line.valueDate = widen(line.valueDate);
  // With descriptionFromBanche set on this layout, a non-blank Banche Descrizione replaces this
  // description.
  line.description += QStringLiteral(" POS");
  return line;
}

using D = DerivedDate;
using F = DateErrorForm;

// The key, the error form and the derived date; the flags keep their StatementRules defaults (cash
// counter-entry on, the others off).
StatementRules rules(const char* key, F form, D derived = D::FromDescription) {
  StatementRules r;
  r.key = QString::fromUtf8(key);
  r.errorForm = form;
  r.derived = derived;
  return r;
}

// The rules are taken by value and a copy is returned with one bool member set through a member
// pointer, so calls nest, e.g. with(with(r, &settlement), &descriptionFromBanche).
StatementRules with(StatementRules r, bool StatementRules::*flag, bool value = true) {
  r.*flag = value;
  return r;
}

}  // namespace

// Each layout is a function-local static, built on the first call and kept for the program's life.
// Designated initializers must follow the member order of WorkbookLayout, and fields left out keep
// their defaults (0 means no column).
const WorkbookLayout& unicreditXlsLayout() {
  static const WorkbookLayout l{.rules = rules("UNICREDIT XLS", F::Row), .firstRow = 5, .date = 1, .valueDate = 2,
                                .description = 3, .causal = 5, .amount = 4};
  return l;
}

const WorkbookLayout& unipolXlsLayout() {
  static const WorkbookLayout l{.rules = rules("UNIPOL XLS", F::ExceptionText), .firstRow = 2, .date = 1,
                                .valueDate = 2, .description = 7, .causal = 6, .amount = 3, .creditAmount = 4};
  return l;
}

const WorkbookLayout& credemCsvLayout() {
  static const WorkbookLayout l{.rules = rules("CREDEM CSV", F::Row), .firstRow = 2, .date = 1, .valueDate = 2,
                                .description = 3, .causal = 4, .amount = 6};
  return l;
}

const WorkbookLayout& crevalCsvLayout() {
  static const WorkbookLayout l{.rules = rules("CREVAL CSV", F::Row), .firstRow = 2, .date = 1, .valueDate = 2,
                                .description = 6, .causal = 5, .amount = 3, .creditAmount = 4};
  return l;
}

const WorkbookLayout& donRizzoCsvLayout() {
  static const WorkbookLayout l{.rules = rules("DON RIZZO CSV", F::Row), .firstRow = 2, .date = 1, .valueDate = 2,
                                .description = 6, .causal = 7, .amount = 3, .creditAmount = 4};
  return l;
}

const WorkbookLayout& mpsCsvLayout() {
  // Column 12 holds debits and is negated; column 13 is read when it is empty. Each row's causal
  // is also shown in the status bar.
  static const WorkbookLayout l{.rules = with(rules("MPS EXPORT CSV", F::Row), &StatementRules::causalToStatus),
                                .firstRow = 2, .date = 10, .valueDate = 11, .description = 17, .causal = 14,
                                .amount = 12, .amountIsDebit = true, .creditAmount = 13};
  return l;
}

const WorkbookLayout& posteCsvLayout() {
  // Movements start at row 11 with the date in column 2; the debit column is negated.
  static const WorkbookLayout l{.rules = rules("BANCOPOSTA CSV", F::Row), .firstRow = 11, .date = 2, .valueDate = 3,
                                .description = 10, .causal = 4, .amount = 7, .amountIsDebit = true, .creditAmount = 8};
  return l;
}

const WorkbookLayout& mpsXlsLayout() {
  // The causal is cut to its first 30 characters.
  static const WorkbookLayout l{.rules = rules("MPS XLS", F::RowAndExceptionText), .firstRow = 2, .date = 1,
                                .valueDate = 2, .description = 7, .causal = 6, .causalWidth = 30, .amount = 3,
                                .creditAmount = 4};
  return l;
}

const WorkbookLayout& sellaXlsLayout() {
  // Description and causal share column 4; readSella splits the causal code off its start.
  static const WorkbookLayout l{.rules = rules("SELLA XLS", F::RowAndDate), .firstRow = 3, .date = 2, .valueDate = 3,
                                .description = 4, .descriptionWidth = 30, .causal = 4, .causalWidth = 2,
                                .amount = 6, .creditAmount = 7, .read = readSella};
  return l;
}

const WorkbookLayout& hbgXlsLayout() {
  // No value date or description column: each description is the prefix plus the date. With
  // DerivedDate::None and no cash counter-entry, each line gives only its main movement.
  static const WorkbookLayout l{
      .rules = with(rules("HBG XLS", F::Row, D::None), &StatementRules::cashCounterEntry, false), .firstRow = 9,
      .date = 1, .descriptionPrefix = "RENDICONTO DEL ", .causal = 2, .amount = 9};
  return l;
}

const WorkbookLayout& hbgTicketXlsLayout() {
  static const WorkbookLayout l{
      .rules = with(rules("HBG TICKET XLS", F::Row, D::None), &StatementRules::cashCounterEntry, false),
      .firstRow = 7, .date = 9, .descriptionPrefix = "TICKET SCADUTO DEL ", .causal = 3, .amount = 11};
  return l;
}

const WorkbookLayout& setefiXlsLayout() {
  // A settlement layout: amount in column 8 and commission in column 9, with dates widened by
  // readSetefi.
  static const WorkbookLayout l{
      .rules = with(with(rules("SETEFI XLS", F::Row, D::ValueDate), &StatementRules::settlement),
                    &StatementRules::descriptionFromBanche),
      .firstRow = 14, .date = 2, .valueDate = 3, .description = 5, .causal = 5, .amount = 8, .commission = 9,
      .read = readSetefi};
  return l;
}

const WorkbookLayout& myPosXlsLayout() {
  // Debit and credit columns are read by readMyPos. The counter-entry takes its date from
  // DerivedDate::LastDate.
  static const WorkbookLayout l{
      .rules = with(rules("MYPOS XLS", F::RowAndDate, D::LastDate), &StatementRules::descriptionFromBanche),
      .firstRow = 2, .date = 1, .description = 3, .descriptionWidth = 30, .causal = 3, .amount = 7,
      .amountIsDebit = true, .creditAmount = 8, .read = readMyPos};
  return l;
}

const WorkbookLayout& intesaXlsLayout() {
  // Data starts at row 21. Dotted dates, the causal taken from the description, and the debit and
  // credit columns are handled by readIntesa.
  static const WorkbookLayout l{
      .rules = with(rules("INTESA XLS", F::RowAndDate, D::ValueDate), &StatementRules::descriptionFromBanche),
      .firstRow = 21, .date = 1, .valueDate = 2, .description = 3, .descriptionWidth = 30, .causal = 3,
      .amount = 4, .amountIsDebit = true, .creditAmount = 5, .read = readIntesa};
  return l;
}

// A linear search that calls each accessor in turn and returns the first layout whose key matches
// exactly; nullptr when none does.
const WorkbookLayout* findWorkbookLayout(QStringView key) {
  using Accessor = const WorkbookLayout& (*)();
  static const Accessor all[] = {unicreditXlsLayout, unipolXlsLayout, credemCsvLayout,   crevalCsvLayout,
                                 donRizzoCsvLayout,  mpsCsvLayout,    posteCsvLayout,    mpsXlsLayout,
                                 sellaXlsLayout,     hbgXlsLayout,    hbgTicketXlsLayout, setefiXlsLayout,
                                 myPosXlsLayout,     intesaXlsLayout};
  for (const Accessor layout : all) {
    if (layout().rules.key == key) return &layout();
  }
  return nullptr;
}

bool hasWorkbookLayout(const QString& key) { return findWorkbookLayout(key) != nullptr; }

// convertStatement calls this open function for its first pass. It opens the workbook, counts the
// rows and returns a Statement whose line function reads each row on demand.
void convertWorkbook(RunContext& ctx, const WorkbookLayout& l, const QString& file) {
  convertStatement(ctx, l.rules, [&] {
    // Shared ownership keeps the workbook alive after the open function returns, since the line
    // function below captures it. l is captured by reference, and the accessor layouts are statics
    // that outlive the run.
    auto wb = std::make_shared<const Workbook>(file);
    // Rows are counted from firstRow to the first empty date cell, e.g. firstRow 5 with dates in
    // rows 5 to 9 gives 5, and index 0 later reads row 5.
    int rows = 0;
    while (!cellIsEmpty(wb->value(l.firstRow + rows, l.date))) ++rows;
    const RowReader read = l.read ? l.read : readColumns;
    return Statement{rows, [wb, read, &l](int index) { return read(*wb, l.firstRow + index, l); }};
  });
}

// Each export entry point only passes its own layout to convertWorkbook.
void UnicreditXLS(RunContext& ctx, const QString& file) { convertWorkbook(ctx, unicreditXlsLayout(), file); }
void UnipolXLS(RunContext& ctx, const QString& file) { convertWorkbook(ctx, unipolXlsLayout(), file); }
void CredemCSV(RunContext& ctx, const QString& file) { convertWorkbook(ctx, credemCsvLayout(), file); }
void CrevalCSV(RunContext& ctx, const QString& file) { convertWorkbook(ctx, crevalCsvLayout(), file); }
void DonRizzoCSV(RunContext& ctx, const QString& file) { convertWorkbook(ctx, donRizzoCsvLayout(), file); }
void MpsCSV(RunContext& ctx, const QString& file) { convertWorkbook(ctx, mpsCsvLayout(), file); }
void PosteCSV(RunContext& ctx, const QString& file) { convertWorkbook(ctx, posteCsvLayout(), file); }
void MPSXLS(RunContext& ctx, const QString& file) { convertWorkbook(ctx, mpsXlsLayout(), file); }
void SellaXLS(RunContext& ctx, const QString& file) { convertWorkbook(ctx, sellaXlsLayout(), file); }
void HbgXLS(RunContext& ctx, const QString& file) { convertWorkbook(ctx, hbgXlsLayout(), file); }
void HbgTicketXLS(RunContext& ctx, const QString& file) { convertWorkbook(ctx, hbgTicketXlsLayout(), file); }
void SetefiXLS(RunContext& ctx, const QString& file) { convertWorkbook(ctx, setefiXlsLayout(), file); }
void MyPosXLS(RunContext& ctx, const QString& file) { convertWorkbook(ctx, myPosXlsLayout(), file); }
void IntesaXLS(RunContext& ctx, const QString& file) { convertWorkbook(ctx, intesaXlsLayout(), file); }

}  // namespace creavelt
