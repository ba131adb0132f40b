#include "sources/files/workbook/workbook.h"

#include <QFile>
#include <QFileInfo>

#include "base/run_error.h"
#include "sources/files/workbook/workbook_data.h"

namespace creavelt {

namespace {
const CellValue kEmpty;
}

void SheetData::set(int row, int column, CellValue value) {
  if (row < 1 || column < 1) return;
  if (rows.size() < static_cast<std::size_t>(row)) rows.resize(static_cast<std::size_t>(row));
  auto& cells = rows[static_cast<std::size_t>(row - 1)];
  if (cells.size() < static_cast<std::size_t>(column)) cells.resize(static_cast<std::size_t>(column));
  cells[static_cast<std::size_t>(column - 1)] = std::move(value);
}

const CellValue* SheetData::at(int row, int column) const {
  if (row < 1 || column < 1 || static_cast<std::size_t>(row) > rows.size()) return nullptr;
  const auto& cells = rows[static_cast<std::size_t>(row - 1)];
  if (static_cast<std::size_t>(column) > cells.size()) return nullptr;
  return &cells[static_cast<std::size_t>(column - 1)];
}

void throwUnreadable(const QString& path, const QString& reason) {
  throw RunError(QStringLiteral("Impossibile leggere il file %1: %2").arg(QFileInfo(path).fileName(), reason),
                 path);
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

int Workbook::activeSheet() const { return d_->active + 1; }

const CellValue& Workbook::value(int sheet, int row, int column) const {
  if (sheet < 1 || sheet > sheetCount()) return kEmpty;
  const CellValue* v = d_->sheets[static_cast<std::size_t>(sheet - 1)].at(row, column);
  return v ? *v : kEmpty;
}

const CellValue& Workbook::value(int row, int column) const { return value(activeSheet(), row, column); }

QString Workbook::text(int sheet, int row, int column) const { return cellText(value(sheet, row, column)); }
QString Workbook::text(int row, int column) const { return cellText(value(row, column)); }

int Workbook::lastRow(int sheet) const {
  if (sheet < 1 || sheet > sheetCount()) return 0;
  const auto& rows = d_->sheets[static_cast<std::size_t>(sheet - 1)].rows;
  for (std::size_t r = rows.size(); r > 0; --r) {
    for (const CellValue& c : rows[r - 1]) {
      if (c.kind != CellKind::Empty) return static_cast<int>(r);
    }
  }
  return 0;
}

}  // namespace creavelt
