// The statement members read from a workbook (or a CSV opened as one). Members that differ
// only in columns and rules are rows of one table; the few with rules of their own have a
// small reader of their row below.

#include <memory>

#include "app/run_context.h"
#include "bank/converters.h"
#include "bank/statement.h"
#include "sources/files/workbook/workbook.h"

namespace creavelt {

namespace {

struct WorkbookLayout;
using RowReader = StatementLine (*)(const Workbook& wb, int row, const WorkbookLayout& layout);

struct WorkbookLayout {
  StatementRules rules;
  int firstRow = 1;
  int date = 1;            // also ends the data: the first row whose date cell is empty
  int valueDate = 0;       // 0: none
  int description = 0;     // 0: descriptionPrefix + date
  const char* descriptionPrefix = "";
  int causal = 0;
  int causalWidth = 0;     // 0: whole text; else its first n characters
  int amount = 0;          // read first; when empty, altAmount
  bool negateAmount = false;
  int altAmount = 0;       // 0: none
  RowReader read = nullptr;  // nullptr: the columns above as they are
};

StatementLine readColumns(const Workbook& wb, int row, const WorkbookLayout& l) {
  StatementLine line;
  line.number = row;
  line.date = wb.text(row, l.date);
  if (l.valueDate > 0) line.valueDate = wb.text(row, l.valueDate);
  line.description = l.description > 0 ? wb.text(row, l.description)
                                       : QString::fromUtf8(l.descriptionPrefix) + line.date;
  line.causal = wb.text(row, l.causal);
  if (l.causalWidth > 0) line.causal = line.causal.left(l.causalWidth);
  line.amount = wb.text(row, l.amount);
  if (!line.amount.isEmpty()) {
    if (l.negateAmount) line.amount.prepend(u'-');
  } else if (l.altAmount > 0) {
    line.amount = wb.text(row, l.altAmount);
  }
  return line;
}

// Column 4 holds a 2-character causal code and then the description; the amount of column
// 6 carries thousands separators.
StatementLine readSella(const Workbook& wb, int row, const WorkbookLayout& l) {
  StatementLine line = readColumns(wb, row, l);
  const QString text = wb.text(row, 4);
  line.causal = text.left(2);
  line.description = text.mid(2, 30);
  line.amount = wb.text(row, 6).remove(u'.');
  if (line.amount.isEmpty()) line.amount = wb.text(row, 7);
  return line;
}

// The operation date is the first 10 characters of column 1, "." read as "/".
QString leadingDate(const QString& text) { return text.left(10).replace(u'.', u'/'); }

// Column 7 is a debit column: a value other than "0" is a debit; "0" or nothing sends the
// reader to the credit column 8.
StatementLine readMyPos(const Workbook& wb, int row, const WorkbookLayout& l) {
  StatementLine line = readColumns(wb, row, l);
  line.date = leadingDate(wb.text(row, 1));
  line.description = wb.text(row, 3).left(30);
  line.causal = wb.text(row, 3);
  const QString debit = wb.text(row, 7).remove(u'.');
  line.amount = debit.isEmpty() || debit == u"0" ? wb.text(row, 8) : u'-' + debit;
  return line;
}

// Dates written with dots; the causal is the first 30 characters of the description,
// trimmed; column 4 (debit) when not empty, else column 5 (credit).
StatementLine readIntesa(const Workbook& wb, int row, const WorkbookLayout& l) {
  StatementLine line = readColumns(wb, row, l);
  line.date = leadingDate(wb.text(row, 1));
  // The value date gets "/" like the operation date, so INPA only ever sees dd/mm/yyyy.
  line.valueDate = wb.text(row, 2).replace(u'.', u'/');
  line.description = wb.text(row, 3).left(30);
  line.causal = line.description.trimmed();
  const QString debit = wb.text(row, 4).remove(u'.');
  line.amount = debit.isEmpty() ? wb.text(row, 5) : u'-' + debit;
  return line;
}

// Card settlements: dd/mm/yy dates widened to dd/mm/20yy; amount and commission.
StatementLine readSetefi(const Workbook& wb, int row, const WorkbookLayout& l) {
  auto widen = [](const QString& d) { return d.size() == 8 ? d.left(6) + QStringLiteral("20") + d.mid(6, 2) : d; };
  StatementLine line = readColumns(wb, row, l);
  line.date = widen(line.date);
  line.valueDate = widen(line.valueDate);
  line.description = wb.text(row, 5) + QStringLiteral(" POS");
  line.commission = wb.text(row, 9);
  return line;
}

using D = DerivedDate;
using F = DateErrorForm;

StatementRules rules(const char* key, F form, D derived = D::FromDescription) {
  StatementRules r;
  r.key = QString::fromUtf8(key);
  r.errorForm = form;
  r.derived = derived;
  return r;
}

const WorkbookLayout& layout(const char* key) {
  static const std::vector<WorkbookLayout> table = [] {
    std::vector<WorkbookLayout> t;
    //          rules                                      first date value desc prefix causal width amount neg alt
    t.push_back({rules("UNICREDIT XLS", F::Row), 5, 1, 2, 3, "", 5, 0, 4, false, 0});
    t.push_back({rules("UNIPOL XLS", F::ExceptionText), 2, 1, 2, 7, "", 6, 0, 3, false, 4});
    t.push_back({rules("CREDEM CSV", F::Row), 2, 1, 2, 3, "", 4, 0, 6, false, 0});
    t.push_back({rules("CREVAL CSV", F::Row), 2, 1, 2, 6, "", 5, 0, 3, false, 4});
    t.push_back({rules("DON RIZZO CSV", F::Row), 2, 1, 2, 6, "", 7, 0, 3, false, 4});
    t.push_back({rules("MPS EXPORT CSV", F::Row), 2, 10, 11, 17, "", 14, 0, 12, true, 13});
    t.back().rules.causalToStatus = true;
    t.push_back({rules("BANCOPOSTA CSV", F::Row), 11, 2, 3, 10, "", 4, 0, 7, true, 8});
    t.push_back({rules("MPS XLS", F::RowAndExceptionText), 2, 1, 2, 7, "", 6, 30, 3, false, 4});
    t.push_back({rules("SELLA XLS", F::RowAndDate), 3, 2, 3, 4, "", 4, 0, 6, false, 7, readSella});
    t.push_back({rules("HBG XLS", F::Row, D::None), 9, 1, 0, 0, "RENDICONTO DEL ", 2, 0, 9, false, 0});
    t.back().rules.cashCounterEntry = false;
    t.push_back({rules("HBG TICKET XLS", F::Row, D::None), 7, 9, 0, 0, "TICKET SCADUTO DEL ", 3, 0, 11, false, 0});
    t.back().rules.cashCounterEntry = false;
    t.push_back({rules("SETEFI XLS", F::Row, D::ValueDate), 14, 2, 3, 5, "", 5, 0, 8, false, 0, readSetefi});
    t.back().rules.settlement = true;
    t.back().rules.descriptionFromBanche = true;
    t.push_back({rules("MYPOS XLS", F::RowAndDate, D::LastDate), 2, 1, 0, 3, "", 3, 30, 7, true, 8, readMyPos});
    t.back().rules.descriptionFromBanche = true;
    t.push_back({rules("INTESA XLS", F::RowAndDate, D::ValueDate), 21, 1, 2, 3, "", 3, 30, 4, true, 5, readIntesa});
    t.back().rules.descriptionFromBanche = true;
    return t;
  }();
  for (const WorkbookLayout& l : table) {
    if (l.rules.key == QLatin1String(key)) return l;
  }
  throw RunError(QStringLiteral("Tracciato bancario sconosciuto: %1").arg(QString::fromUtf8(key)));
}

void convertWorkbook(RunContext& ctx, const char* key, const QString& file) {
  const WorkbookLayout& l = layout(key);
  convertStatement(ctx, l.rules, [&] {
    auto wb = std::make_shared<const Workbook>(file);
    int rows = 0;
    while (!cellIsEmpty(wb->value(l.firstRow + rows, l.date))) ++rows;
    const RowReader read = l.read ? l.read : readColumns;
    return Statement{rows, [wb, read, &l](int index) { return read(*wb, l.firstRow + index, l); }};
  });
}

}  // namespace

bool hasWorkbookLayout(const QString& key) {
  try {
    layout(key.toUtf8().constData());
    return true;
  } catch (const RunError&) {
    return false;
  }
}

void UnicreditXLS(RunContext& ctx, const QString& file) { convertWorkbook(ctx, "UNICREDIT XLS", file); }
void UnipolXLS(RunContext& ctx, const QString& file) { convertWorkbook(ctx, "UNIPOL XLS", file); }
void CredemCSV(RunContext& ctx, const QString& file) { convertWorkbook(ctx, "CREDEM CSV", file); }
void CrevalCSV(RunContext& ctx, const QString& file) { convertWorkbook(ctx, "CREVAL CSV", file); }
void DonRizzoCSV(RunContext& ctx, const QString& file) { convertWorkbook(ctx, "DON RIZZO CSV", file); }
void MpsCSV(RunContext& ctx, const QString& file) { convertWorkbook(ctx, "MPS EXPORT CSV", file); }
void PosteCSV(RunContext& ctx, const QString& file) { convertWorkbook(ctx, "BANCOPOSTA CSV", file); }
void MPSXLS(RunContext& ctx, const QString& file) { convertWorkbook(ctx, "MPS XLS", file); }
void SellaXLS(RunContext& ctx, const QString& file) { convertWorkbook(ctx, "SELLA XLS", file); }
void HbgXLS(RunContext& ctx, const QString& file) { convertWorkbook(ctx, "HBG XLS", file); }
void HbgTicketXLS(RunContext& ctx, const QString& file) { convertWorkbook(ctx, "HBG TICKET XLS", file); }
void SetefiXLS(RunContext& ctx, const QString& file) { convertWorkbook(ctx, "SETEFI XLS", file); }
void MyPosXLS(RunContext& ctx, const QString& file) { convertWorkbook(ctx, "MYPOS XLS", file); }
void IntesaXLS(RunContext& ctx, const QString& file) { convertWorkbook(ctx, "INTESA XLS", file); }

}  // namespace creavelt
