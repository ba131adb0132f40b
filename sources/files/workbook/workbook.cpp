/*
 * Opens a file as a workbook by sniffing its first bytes and handing all of it to one reader, then
 * answers cell queries from the sheets that reader filled. Each sheet keeps its rows sorted by
 * number and each row's cells sorted by column; set keeps that order and findByNumber relies on
 * it. A delimited sheet instead answers through its text object, one field at a time. Every error
 * goes through throwUnreadable, so each message names the file.
 */
#include "sources/files/workbook/workbook.h"

#include <algorithm>

#include <QFile>
#include <QFileInfo>

#include "base/run_error.h"
#include "sources/files/workbook/workbook_data.h"

namespace creavelt {

namespace {

// Rows and cells are mostly dense: the one at index n - 1 is usually number n, or, below a
// heading that leaves rows empty, the one as far from the last as n is.
template <typename Items, typename Key>
auto findByNumber(Items& items, int n, Key key) -> decltype(items.data()) {
  // With items numbered 1, 2, 3, 10, 11, 12 and n = 11, the guess at index 10 is out of range;
  // counting from the end gives 6 - 1 - (12 - 11) = 4, where 11 lies. Otherwise a binary search,
  // which needs sorted keys, decides.
  if (items.empty()) return nullptr;
  const std::size_t guess = static_cast<std::size_t>(n - 1);
  if (guess < items.size() && key(items[guess]) == n) return &items[guess];
  const long long fromEnd = static_cast<long long>(items.size()) - 1 - (key(items.back()) - static_cast<long long>(n));
  if (fromEnd >= 0 && fromEnd < static_cast<long long>(items.size()) && key(items[static_cast<std::size_t>(fromEnd)]) == n) {
    return &items[static_cast<std::size_t>(fromEnd)];
  }
  auto it = std::lower_bound(items.begin(), items.end(), n, [&](const auto& item, int v) { return key(item) < v; });
  return it != items.end() && key(*it) == n ? &*it : nullptr;
}

constexpr auto rowNumber = [](const SheetData::Row& r) { return r.number; };
constexpr auto cellColumn = [](const SheetData::Cell& c) { return c.column; };

}  // namespace

void SheetData::set(int row, int column, CellValue value) {
  // Out-of-range positions are dropped without error; readers check the limits first to report
  // them.
  if (row < 1 || column < 1 || row > kMaxRows || column > kMaxColumns) return;
  // Appending in order is the usual case; an earlier row is placed by binary search, which cannot
  // reach the end because the last row number is greater.
  if (rows.empty() || rows.back().number < row) {
    rows.push_back(Row{row, {}});
  } else if (rows.back().number != row) {
    auto it = std::lower_bound(rows.begin(), rows.end(), row, [](const Row& r, int v) { return r.number < v; });
    if (it->number != row) rows.insert(it, Row{row, {}});
  }
  // The row is looked up again after any insertion rather than kept from before it.
  Row* r = rows.back().number == row ? &rows.back() : findByNumber(rows, row, rowNumber);
  auto& cells = r->cells;
  if (cells.empty() || cells.back().column < column) {
    cells.push_back(Cell{column, std::move(value)});
    return;
  }
  auto it = std::lower_bound(cells.begin(), cells.end(), column, [](const Cell& c, int v) { return c.column < v; });
  // An existing column has its value replaced, so setting a cell twice keeps the last value.
  if (it->column == column) {
    it->value = std::move(value);
  } else {
    cells.insert(it, Cell{column, std::move(value)});
  }
}

const CellValue* SheetData::at(int row, int column) const {
  if (row < 1 || column < 1) return nullptr;
  const Row* r = findByNumber(rows, row, rowNumber);
  if (!r) return nullptr;
  const Cell* c = findByNumber(r->cells, column, cellColumn);
  return c ? &c->value : nullptr;
}

void throwUnreadable(const QString& path, const QString& reason) {
  throw RunError(QStringLiteral("Impossibile leggere il file %1: %2").arg(QFileInfo(path).fileName(), reason),
                 path);
}

void throwBeyondLimits(const QString& path, const QString& sheet, const QString& cell) {
  // A hostile reference may be arbitrarily long; its beginning is enough to find it.
  const QString shown = cell.size() > 24 ? cell.left(24) + QStringLiteral("...") : cell;
  throwUnreadable(path, QStringLiteral("la cella %1 del foglio \"%2\" è oltre l'ultima riga (1048576) o l'ultima "
                                       "colonna (16384) di un foglio")
                            .arg(shown, sheet));
}

QString cellName(long long row, long long column) {
  QString letters;
  // Columns are named in base 26 without a zero digit: 28 gives 'B' for (27 % 26), then 27 / 26 =
  // 1 gives 'A', so "AB". A column of 0 or below gives no letters.
  for (long long c = column; c > 0; c = (c - 1) / 26) letters.prepend(QChar(static_cast<char16_t>(u'A' + (c - 1) % 26)));
  return letters + QString::number(row);
}

Workbook::Workbook(const QString& path) : d_(std::make_unique<Data>()) {
  d_->path = path;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) throwUnreadable(path, f.errorString());
  // The kind comes from the content: bank portals often name a file .xls whatever it holds.
  const QByteArray head = f.peek(8);
  if (head.startsWith("PK\x03\x04")) {
    readXlsx(path, f.readAll(), *d_);
  } else if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
    f.close();
    readXls(path, *d_);
  } else {
    const QByteArray bytes = f.readAll();
    // A NUL byte rules out every text-based reader. SpreadsheetML is tried before HTML because
    // both begin with markup and only SpreadsheetML carries its namespace.
    if (bytes.contains('\0')) throwUnreadable(path, QStringLiteral("non è una cartella di lavoro né un file di testo"));
    if (looksLikeSpreadsheetMl(bytes)) {
      readSpreadsheetMl(path, bytes, *d_);
    } else if (looksLikeHtml(bytes)) {
      readHtml(path, bytes, *d_);
    } else {
      readCsv(path, bytes, *d_);
    }
  }
  if (d_->sheets.empty()) throwUnreadable(path, QStringLiteral("la cartella di lavoro non contiene fogli"));
  // A negative or too-large active index, such as an ActiveSheet beyond the sheets, falls back to
  // the first sheet.
  if (d_->active < 0 || d_->active >= static_cast<int>(d_->sheets.size())) d_->active = 0;
}

Workbook::~Workbook() = default;
Workbook::Workbook(Workbook&&) noexcept = default;
Workbook& Workbook::operator=(Workbook&&) noexcept = default;

const QString& Workbook::path() const { return d_->path; }
int Workbook::sheetCount() const { return static_cast<int>(d_->sheets.size()); }

QString Workbook::sheetName(int sheet) const {
  if (sheet < 1 || sheet > sheetCount()) return {};
  return d_->sheets[static_cast<std::size_t>(sheet - 1)].name;
}

// The stored index counts from 0; callers count from 1.
int Workbook::activeSheet() const { return d_->active + 1; }

CellValue Workbook::value(int sheet, int row, int column) const {
  if (sheet < 1 || sheet > sheetCount()) return {};
  const SheetData& s = d_->sheets[static_cast<std::size_t>(sheet - 1)];
  if (s.delimited) {
    QString field = s.delimited->field(row, column);
    // An empty field is returned as an Empty cell, so a delimited sheet never yields an empty Text
    // cell.
    if (field.isEmpty()) return {};
    return CellValue{CellKind::Text, 0, std::move(field)};
  }
  const CellValue* v = s.at(row, column);
  return v ? *v : CellValue{};
}

CellValue Workbook::value(int row, int column) const { return value(activeSheet(), row, column); }

QString Workbook::text(int sheet, int row, int column) const { return cellText(value(sheet, row, column)); }
QString Workbook::text(int row, int column) const { return cellText(value(row, column)); }

int Workbook::lastRow(int sheet) const {
  if (sheet < 1 || sheet > sheetCount()) return 0;
  const SheetData& s = d_->sheets[static_cast<std::size_t>(sheet - 1)];
  if (s.delimited) {
    // Rows are scanned backwards field by field, so trailing blank lines and rows of empty fields
    // do not count.
    for (int r = s.delimited->rowCount(); r > 0; --r) {
      for (int c = s.delimited->fieldCount(r); c > 0; --c) {
        if (!s.delimited->field(r, c).isEmpty()) return r;
      }
    }
    return 0;
  }
  // A row holding only Empty cells is passed over like a missing one.
  for (auto r = s.rows.rbegin(); r != s.rows.rend(); ++r) {
    for (const SheetData::Cell& c : r->cells) {
      if (c.value.kind != CellKind::Empty) return r->number;
    }
  }
  return 0;
}

}  // namespace creavelt
