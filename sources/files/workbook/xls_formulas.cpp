// The cells FreeXL does not read from a BIFF8 .xls: formula results (the value the file
// cached when it was last calculated) and booleans. Written here because FreeXL skips
// them and no packaged library reads them; only what these records need is decoded: the
// compound-file container, the sheet offsets, the number formats and the cell records.

#include <cstdint>
#include <cstring>

#include <QFile>
#include <QHash>
#include <QStringList>

#include "sources/files/workbook/compound_file.h"
#include "sources/files/workbook/number_formats.h"
#include "sources/files/workbook/workbook_data.h"

namespace creavelt {

namespace {

// Reads a little-endian 16-bit value. An offset whose two bytes do not both lie inside the array
// gives 0, so a short record reads as zeros instead of past its end. For example, bytes 0x34 0x12
// give 0x1234.
std::uint16_t u16(const QByteArray& b, qsizetype at) {
  if (at < 0 || at + 2 > b.size()) return 0;
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}
// Uses the same bound rule as u16 for a single byte: an offset outside the array reads as 0.
unsigned char byteAt(const QByteArray& b, qsizetype at) {
  return at >= 0 && at < b.size() ? static_cast<unsigned char>(b[at]) : 0;
}
// Joins two u16 reads with the low half first; either half outside the array counts as 0.
std::uint32_t u32(const QByteArray& b, qsizetype at) {
  return static_cast<std::uint32_t>(u16(b, at)) | static_cast<std::uint32_t>(u16(b, at + 2)) << 16;
}

// An XLUnicodeString: character count, flags, then 8-bit or UTF-16 characters.
QString unicodeString(const QByteArray& data, qsizetype at, int countBytes) {
  // The count takes one byte in BOUNDSHEET names and two bytes in FORMAT and STRING records, as
  // the callers pass it.
  const int count = countBytes == 1 ? byteAt(data, at) : u16(data, at);
  at += countBytes;
  // Only bit 0 of the flags byte is read. When it is set, each character is two bytes; when it is
  // clear, each byte is taken as a Latin-1 code point.
  const bool wide = (byteAt(data, at) & 1) != 0;
  ++at;
  QString out;
  // Stops at the end of the data, so a truncated record gives a shorter string rather than an
  // error.
  for (int i = 0; i < count; ++i) {
    if (wide) {
      if (at + 2 > data.size()) break;
      out += QChar(u16(data, at));
      at += 2;
    } else {
      if (at >= data.size()) break;
      out += QChar(static_cast<unsigned char>(data[at]));
      ++at;
    }
  }
  return out;
}

// Maps a BIFF error code to the text a spreadsheet shows; any code not listed becomes "#ERR".
QString errorText(int code) {
  switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2A: return QStringLiteral("#N/A");
    default: return QStringLiteral("#ERR");
  }
}

struct BiffRecord {
  std::uint16_t type = 0;
  QByteArray data;
};

// Each record is a 2-byte type, a 2-byte length, then the payload. The walk ends at the first EOF
// or when fewer than four bytes remain; mid clips a length that runs past the stream.
std::vector<BiffRecord> recordsFrom(const QByteArray& stream, qsizetype at) {
  std::vector<BiffRecord> out;
  while (at + 4 <= stream.size()) {
    const std::uint16_t type = u16(stream, at);
    const std::uint16_t length = u16(stream, at + 2);
    out.push_back({type, stream.mid(at + 4, length)});
    at += 4 + length;
    if (type == 0x000A) break;  // EOF of the substream
  }
  return out;
}

}  // namespace

// Only adds to sheets already in `out`, matched by name. If the file cannot be opened or is not
// BIFF8, it returns quietly and the cells read before stay as they were.
void readXlsFormulas(const QString& path, Workbook::Data& out) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return;
  const QByteArray stream = CompoundFile(path, f.readAll()).stream(QStringLiteral("Workbook"));
  // The first record must be a BOF (0x0809) whose version word at offset 4 is 0x0600.
  if (stream.size() < 8 || u16(stream, 0) != 0x0809 || u16(stream, 4) != 0x0600) return;  // BIFF8 only

  // Workbook globals: sheets, number formats, cell formats, date system.
  struct SheetRef {
    qsizetype offset;
    QString name;
  };
  std::vector<SheetRef> sheets;
  // Holds every tab name in order, so WINDOW1's tab index can be turned into a sheet name.
  QStringList tabs;  // every sheet in tab order, charts included
  int activeTab = 0;
  // Maps a format id to whether its custom format code shows a date.
  QHash<int, bool> customDate;
  // Indexed by XF position, in record order; each entry holds that XF's format id.
  std::vector<int> xfFormat;
  bool date1904 = false;
  // Starting at offset 0, the walk reads the globals substream up to its first EOF.
  for (const BiffRecord& r : recordsFrom(stream, 0)) {
    switch (r.type) {
      case 0x003D:  // WINDOW1: the sheet the workbook was saved showing
        activeTab = u16(r.data, 10);
        break;
      case 0x0085:  // BOUNDSHEET
        tabs << unicodeString(r.data, 6, 1);
        // Byte 5 is the sheet type, and only 0 (a worksheet) holds cells. The offset at byte 0 is
        // where its BOF starts in the stream.
        if (byteAt(r.data, 5) == 0) {
          sheets.push_back({static_cast<qsizetype>(u32(r.data, 0)), unicodeString(r.data, 6, 1)});
        }
        break;
      case 0x041E:  // FORMAT
        customDate.insert(u16(r.data, 0), isDateFormatCode(unicodeString(r.data, 2, 2).toUtf8()));
        break;
      case 0x00E0:  // XF
        xfFormat.push_back(u16(r.data, 2));
        break;
      case 0x0022:  // DATEMODE
        date1904 = u16(r.data, 0) == 1;
        break;
      default:
        break;
    }
  }
  // The active sheet is found by name because out.sheets need not line up with the tab list. If
  // names repeat, the last match wins.
  if (activeTab >= 0 && activeTab < tabs.size()) {
    for (std::size_t i = 0; i < out.sheets.size(); ++i) {
      if (out.sheets[i].name == tabs[activeTab]) out.active = static_cast<int>(i);
    }
  }
  // A custom FORMAT decides first, then the built-in id table; an XF index outside the table is
  // not a date.
  auto isDateXf = [&](int xf) {
    if (xf < 0 || static_cast<std::size_t>(xf) >= xfFormat.size()) return false;
    const int fmt = xfFormat[static_cast<std::size_t>(xf)];
    const auto it = customDate.constFind(fmt);
    return it != customDate.cend() ? *it : isBuiltinDateFormat(fmt);
  };

  for (const SheetRef& ref : sheets) {
    SheetData* sheet = nullptr;
    for (SheetData& s : out.sheets) {
      if (s.name == ref.name) sheet = &s;
    }
    if (!sheet) continue;
    const std::vector<BiffRecord> records = recordsFrom(stream, ref.offset);
    for (std::size_t i = 0; i < records.size(); ++i) {
      const BiffRecord& r = records[i];
      // Each cell record starts with row, column and XF (two bytes each) before its value; records
      // under eight bytes are skipped.
      if (r.data.size() < 8) continue;
      // Rows and columns are 0-based in the file and stored 1-based: row 0, column 1 becomes B1.
      const int row = u16(r.data, 0) + 1;
      const int column = u16(r.data, 2) + 1;
      const int xf = u16(r.data, 4);
      // In BOOLERR, byte 6 is the value and byte 7 says whether it is a boolean (0) or an error
      // code.
      if (r.type == 0x0205) {  // BOOLERR
        const int value = static_cast<unsigned char>(r.data[6]);
        if (r.data[7] == 0) {
          sheet->set(row, column, {CellKind::Boolean, value ? 1.0 : 0.0, {}});
        } else {
          sheet->set(row, column, {CellKind::Error, 0, errorText(value)});
        }
        continue;
      }
      if (r.type != 0x0006 || r.data.size() < 14) continue;  // FORMULA
      const QByteArray result = r.data.mid(6, 8);
      // When bytes 6 and 7 of the result are both 0xFF, the result is not a double. Byte 0 gives
      // its kind, and byte 2 holds the boolean or the error code.
      if (static_cast<unsigned char>(result[6]) == 0xFF && static_cast<unsigned char>(result[7]) == 0xFF) {
        switch (result[0]) {
          case 0:  // a text result: the STRING record that follows
            // Looks at no more than the three records after the formula for its STRING (0x0207);
            // if none is found, the cell is left as it was.
            for (std::size_t k = i + 1; k < records.size() && k <= i + 3; ++k) {
              if (records[k].type == 0x0207) {
                sheet->set(row, column, {CellKind::Text, 0, unicodeString(records[k].data, 0, 2)});
                break;
              }
            }
            break;
          case 1:
            sheet->set(row, column, {CellKind::Boolean, result[2] ? 1.0 : 0.0, {}});
            break;
          case 2:
            sheet->set(row, column, {CellKind::Error, 0, errorText(static_cast<unsigned char>(result[2]))});
            break;
          default:  // an empty text
            break;
        }
        continue;
      }
      double value = 0;
      std::memcpy(&value, result.constData(), sizeof value);
      if (isDateXf(xf)) {
        // Shifts a 1904-system serial onto the 1900 system by adding 1462 days. For example, 0 (1
        // January 1904) becomes 1462.
        sheet->set(row, column, {CellKind::Date, date1904 ? value + 1462 : value, {}});
      } else {
        sheet->set(row, column, {CellKind::Number, value, {}});
      }
    }
  }
}

}  // namespace creavelt
