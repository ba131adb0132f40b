// BIFF .xls workbooks through FreeXL.

#include <cstdio>

#include <freexl.h>

#include <QFile>

#include "sources/files/workbook/workbook_data.h"

namespace creavelt {

namespace {

struct Handle {
  const void* h = nullptr;
  ~Handle() {
    if (h) freexl_close(h);
  }
};

// FreeXL gives date cells as "yyyy-mm-dd", "yyyy-mm-dd hh:mm:ss" or "hh:mm:ss", already in
// the calendar (the file's 1900 or 1904 date system applied).
CellValue dateCell(const char* t, int type) {
  int y = 1899, mo = 12, d = 30, h = 0, mi = 0, s = 0;
  if (type == FREEXL_CELL_TIME) {
    std::sscanf(t, "%d:%d:%d", &h, &mi, &s);
  } else if (type == FREEXL_CELL_DATETIME) {
    std::sscanf(t, "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
  } else {
    std::sscanf(t, "%d-%d-%d", &y, &mo, &d);
  }
  return CellValue{CellKind::Date, serialOf(y, mo, d, h * 3600 + mi * 60 + s), {}};
}

}  // namespace

void readXls(const QString& path, Workbook::Data& out) {
  Handle x;
  const QByteArray native = QFile::encodeName(path);
  int rc = freexl_open(native.constData(), &x.h);
  if (rc != FREEXL_OK) throwUnreadable(path, QStringLiteral("file .xls non valido (FreeXL %1)").arg(rc));
  unsigned int sheets = 0;
  if (freexl_get_info(x.h, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK) {
    throwUnreadable(path, QStringLiteral("file .xls non valido"));
  }
  for (unsigned int s = 0; s < sheets; ++s) {
    SheetData sheet;
    const char* name = nullptr;
    if (freexl_get_worksheet_name(x.h, static_cast<unsigned short>(s), &name) == FREEXL_OK && name) {
      sheet.name = QString::fromUtf8(name);
    }
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(x.h, static_cast<unsigned short>(s)) != FREEXL_OK ||
        freexl_worksheet_dimensions(x.h, &rows, &columns) != FREEXL_OK) {
      throwUnreadable(path, QStringLiteral("foglio %1 illeggibile").arg(s + 1));
    }
    for (unsigned int r = 0; r < rows; ++r) {
      for (unsigned short c = 0; c < columns; ++c) {
        FreeXL_CellValue v;
        if (freexl_get_cell_value(x.h, r, c, &v) != FREEXL_OK) continue;
        CellValue cell;
        switch (v.type) {
          case FREEXL_CELL_INT:
            cell = {CellKind::Number, static_cast<double>(v.value.int_value), {}};
            break;
          case FREEXL_CELL_DOUBLE:
            cell = {CellKind::Number, v.value.double_value, {}};
            break;
          case FREEXL_CELL_TEXT:
          case FREEXL_CELL_SST_TEXT:
            cell = {CellKind::Text, 0, QString::fromUtf8(v.value.text_value)};
            break;
          case FREEXL_CELL_DATE:
          case FREEXL_CELL_DATETIME:
          case FREEXL_CELL_TIME:
            cell = dateCell(v.value.text_value, v.type);
            break;
          default:
            continue;
        }
        sheet.set(static_cast<int>(r) + 1, c + 1, std::move(cell));
      }
    }
    out.sheets.push_back(std::move(sheet));
  }
  out.active = 0;
  readXlsFormulas(path, out);
}

}  // namespace creavelt
