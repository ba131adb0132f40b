// BIFF .xls workbooks (Excel 5.0 to 2003): the cells this program uses, read from the
// Workbook (or Book) stream of the compound file. Written here because the packaged reader
// crashed on damaged files: every length read from the file is checked against the record
// that holds it, and a record never reaches past the stream.
//
// Read: the sheets and the one the workbook was saved showing (BOUNDSHEET, WINDOW1), the
// shared strings (SST and its CONTINUE records), text (LABEL, LABELSST, RSTRING), numbers
// (NUMBER, RK, MULRK), the value a formula cell cached when last calculated (FORMULA and the
// STRING after it), booleans and errors (BOOLERR), and the formats that make a number a
// date (FORMAT, XF, DATEMODE).

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <QFile>
#include <QHash>

#include "base/text.h"
#include "sources/files/workbook/compound_file.h"
#include "sources/files/workbook/number_formats.h"
#include "sources/files/workbook/workbook_data.h"

namespace creavelt {

namespace {

enum RecordType : std::uint16_t {
  kFormula = 0x0006,
  kEof = 0x000A,
  kFilePass = 0x002F,
  kDateMode = 0x0022,
  kContinue = 0x003C,
  kWindow1 = 0x003D,
  kBoundSheet = 0x0085,
  kMulRk = 0x00BD,
  kRString = 0x00D6,
  kXf = 0x00E0,
  kSst = 0x00FC,
  kLabelSst = 0x00FD,
  kNumber = 0x0203,
  kLabel = 0x0204,
  kBoolErr = 0x0205,
  kString = 0x0207,
  kRk = 0x027E,
  kFormat = 0x041E,
  kBof = 0x0809,
};

std::uint8_t u8(QByteArrayView b, qsizetype at) {
  return at >= 0 && at < b.size() ? static_cast<std::uint8_t>(b[at]) : 0;
}
std::uint16_t u16(QByteArrayView b, qsizetype at) {
  return static_cast<std::uint16_t>(u8(b, at) | u8(b, at + 1) << 8);
}
std::uint32_t u32(QByteArrayView b, qsizetype at) {
  return static_cast<std::uint32_t>(u16(b, at)) | static_cast<std::uint32_t>(u16(b, at + 2)) << 16;
}
double f64(QByteArrayView b, qsizetype at) {
  double v = 0;
  if (at >= 0 && at + 8 <= b.size()) std::memcpy(&v, b.data() + at, sizeof v);
  return v;
}

// An RK number: a double's top 30 bits or a 30-bit integer, perhaps divided by 100.
double rkValue(std::uint32_t rk) {
  double v = 0;
  if (rk & 2) {
    v = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
  } else {
    const std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFC) << 32;
    std::memcpy(&v, &bits, sizeof v);
  }
  return (rk & 1) ? v / 100 : v;
}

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

struct Record {
  std::uint16_t type = 0;
  QByteArrayView data;
};

// The records of a substream, from its BOF to the EOF that closes it (substreams such as
// an embedded chart nest inside a sheet).
class Records {
 public:
  // The records from `at` on, up to `end` at most.
  Records(const QString& path, QByteArrayView stream, qsizetype at, qsizetype end)
      : path_(path), stream_(stream.first(std::min(end, stream.size()))), at_(at) {}

  bool next(Record& r) {
    if (done_ || at_ + 4 > stream_.size()) return false;
    r.type = u16(stream_, at_);
    const qsizetype length = u16(stream_, at_ + 2);
    if (at_ + 4 + length > stream_.size()) {
      throwUnreadable(path_, QStringLiteral("file .xls danneggiato: record troncato alla posizione %1").arg(at_));
    }
    r.data = stream_.sliced(at_ + 4, length);
    at_ += 4 + length;
    if (r.type == kBof) ++depth_;
    if (r.type == kEof && --depth_ <= 0) done_ = true;
    return true;
  }
  std::uint16_t peek() const { return at_ + 4 <= stream_.size() ? u16(stream_, at_) : 0; }

 private:
  const QString& path_;
  QByteArrayView stream_;
  qsizetype at_;
  int depth_ = 0;
  bool done_ = false;
};

// Text in the file's form: BIFF8 strings carry a flag for 8-bit (Latin-1) or UTF-16
// characters; BIFF5 strings are bytes of the code page, Windows-1252 here.
class Strings {
 public:
  explicit Strings(bool biff8) : biff8_(biff8) {}

  // An XLUnicodeString (or a BIFF5 byte string) at `at` whose count takes `countBytes`.
  QString read(QByteArrayView data, qsizetype at, int countBytes) const {
    const int count = countBytes == 1 ? u8(data, at) : u16(data, at);
    at += countBytes;
    if (!biff8_) {
      const QByteArrayView bytes = data.sliced(std::min(at, data.size())).first(std::min<qsizetype>(count, std::max<qsizetype>(0, data.size() - at)));
      return fromCp1252(std::string_view(bytes.data(), static_cast<std::size_t>(bytes.size())));
    }
    const std::uint8_t flags = u8(data, at++);
    if (flags & 0x08) at += 2;  // rich text runs counted
    if (flags & 0x04) at += 4;  // phonetic block sized
    return chars(data, at, count, flags & 1);
  }

  static QString chars(QByteArrayView data, qsizetype at, int count, bool wide) {
    const qsizetype available = std::max<qsizetype>(0, (data.size() - at) / (wide ? 2 : 1));
    const int n = static_cast<int>(std::min<qsizetype>(count, available));
    QString out(n, Qt::Uninitialized);
    char16_t* p = reinterpret_cast<char16_t*>(out.data());
    for (int i = 0; i < n; ++i) p[i] = wide ? u16(data, at + 2 * i) : u8(data, at + i);
    return out;
  }

 private:
  bool biff8_;
};

// The shared strings, whose table runs on through CONTINUE records: a string's characters
// may break at a record's end, and go on after a new flags byte.
std::vector<QString> sharedStrings(const std::vector<QByteArrayView>& pieces) {
  std::vector<QString> out;
  if (pieces.empty()) return out;
  std::size_t piece = 0;
  qsizetype pos = 8;
  auto available = [&] {
    while (piece < pieces.size() && pos >= pieces[piece].size()) {
      ++piece;
      pos = 0;
    }
    return piece < pieces.size();
  };
  auto byte = [&]() -> int {
    if (!available()) return -1;
    return static_cast<std::uint8_t>(pieces[piece][pos++]);
  };
  auto number = [&](int bytes) -> std::int64_t {
    std::int64_t v = 0;
    for (int i = 0; i < bytes; ++i) {
      const int b = byte();
      if (b < 0) return -1;
      v |= static_cast<std::int64_t>(b) << (8 * i);
    }
    return v;
  };
  const std::uint32_t unique = u32(pieces[0], 4);
  qsizetype total = 0;
  for (QByteArrayView p : pieces) total += p.size();
  out.reserve(std::min<std::size_t>(unique, static_cast<std::size_t>(total / 3)));
  for (std::uint32_t i = 0; i < unique; ++i) {
    const std::int64_t count = number(2);
    const int flags = byte();
    if (count < 0 || flags < 0) break;
    const std::int64_t runs = (flags & 0x08) ? number(2) : 0;
    const std::int64_t phonetic = (flags & 0x04) ? number(4) : 0;
    if (runs < 0 || phonetic < 0) break;
    bool wide = flags & 1;
    QString text;
    text.reserve(static_cast<qsizetype>(std::min<std::int64_t>(count, total)));
    bool complete = true;
    for (std::int64_t c = 0; c < count; ++c) {
      const std::size_t before = piece;
      if (!available()) {
        complete = false;
        break;
      }
      if (piece != before) {
        wide = (static_cast<std::uint8_t>(pieces[piece][pos++]) & 1) != 0;  // the continuation's flags
        if (!available()) {
          complete = false;
          break;
        }
      }
      const std::int64_t ch = number(wide ? 2 : 1);
      if (ch < 0) {
        complete = false;
        break;
      }
      text += QChar(static_cast<char16_t>(ch));
    }
    out.push_back(std::move(text));
    if (!complete) break;
    // The formatting runs and the phonetic block are skipped, whatever records they span.
    for (std::int64_t skip = runs * 4 + phonetic; skip > 0;) {
      if (!available()) return out;
      const qsizetype step = std::min<qsizetype>(skip, pieces[piece].size() - pos);
      pos += step;
      skip -= step;
    }
  }
  return out;
}

struct Globals {
  struct Sheet {
    qsizetype offset;
    QString name;
    int tab;  // position among all the sheets, charts included
  };
  std::vector<Sheet> sheets;
  int activeTab = 0;
  std::vector<QString> strings;
  QHash<int, bool> customDate;
  std::vector<int> xfFormat;
  bool date1904 = false;

  bool isDate(int xf) const {
    if (xf < 0 || static_cast<std::size_t>(xf) >= xfFormat.size()) return false;
    const int fmt = xfFormat[static_cast<std::size_t>(xf)];
    const auto it = customDate.constFind(fmt);
    return it != customDate.cend() ? *it : isBuiltinDateFormat(fmt);
  }
};

Globals readGlobals(const QString& path, QByteArrayView stream, const Strings& strings, bool biff8) {
  Globals g;
  std::vector<QByteArrayView> sst;
  int tabs = 0;
  Records records(path, stream, 0, stream.size());
  Record r;
  while (records.next(r)) {
    switch (r.type) {
      case kFilePass:
        throwUnreadable(path, QStringLiteral("il file .xls è protetto da password"));
      case kWindow1:
        g.activeTab = u16(r.data, 10);
        break;
      case kBoundSheet:
        // Worksheets only: charts and macro sheets hold no cells, but count as tabs.
        if (u8(r.data, 5) == 0) g.sheets.push_back({static_cast<qsizetype>(u32(r.data, 0)), strings.read(r.data, 6, 1), tabs});
        ++tabs;
        break;
      case kFormat:
        g.customDate.insert(u16(r.data, 0), isDateFormatCode(strings.read(r.data, 2, biff8 ? 2 : 1).toUtf8()));
        break;
      case kXf:
        g.xfFormat.push_back(u16(r.data, 2));
        break;
      case kDateMode:
        g.date1904 = u16(r.data, 0) == 1;
        break;
      case kSst:
        sst.push_back(r.data);
        while (records.peek() == kContinue && records.next(r)) sst.push_back(r.data);
        break;
      default:
        break;
    }
  }
  g.strings = sharedStrings(sst);
  return g;
}

void readSheet(const QString& path, QByteArrayView stream, const Globals& g, const Strings& strings,
               const Globals::Sheet& ref, qsizetype end, SheetData& sheet) {
  if (ref.offset < 0 || ref.offset + 4 > stream.size() || u16(stream, ref.offset) != kBof) {
    throwUnreadable(path, QStringLiteral("file .xls danneggiato: il foglio \"%1\" non si trova").arg(ref.name));
  }
  auto put = [&](int row, int column, CellValue value) {
    if (column > kMaxColumns) throwBeyondLimits(path, sheet.name, cellName(row, column));
    sheet.set(row, column, std::move(value));
  };
  auto numberCell = [&](double v, int xf) {
    if (g.isDate(xf)) return CellValue{CellKind::Date, g.date1904 ? v + 1462 : v, {}};
    return CellValue{CellKind::Number, v, {}};
  };
  Records records(path, stream, ref.offset, end);
  Record r;
  int pendingRow = 0;  // a formula whose text result comes in the STRING record after it
  int pendingColumn = 0;
  while (records.next(r)) {
    const QByteArrayView d = r.data;
    if (r.type == kString) {
      if (pendingRow > 0) put(pendingRow, pendingColumn, {CellKind::Text, 0, strings.read(d, 0, 2)});
      pendingRow = 0;
      continue;
    }
    if (r.type != kLabelSst && r.type != kLabel && r.type != kRString && r.type != kNumber && r.type != kRk &&
        r.type != kMulRk && r.type != kFormula && r.type != kBoolErr) {
      continue;
    }
    if (d.size() < 6) continue;
    const int row = u16(d, 0) + 1;
    const int column = u16(d, 2) + 1;
    const int xf = u16(d, 4);
    switch (r.type) {
      case kLabelSst: {
        const std::uint32_t index = u32(d, 6);
        if (d.size() >= 10 && index < g.strings.size()) put(row, column, {CellKind::Text, 0, g.strings[index]});
        break;
      }
      case kLabel:
      case kRString:
        put(row, column, {CellKind::Text, 0, strings.read(d, 6, 2)});
        break;
      case kNumber:
        if (d.size() >= 14) put(row, column, numberCell(f64(d, 6), xf));
        break;
      case kRk:
        if (d.size() >= 10) put(row, column, numberCell(rkValue(u32(d, 6)), xf));
        break;
      case kMulRk:
        // xf and RK pairs from the first column on; the last column closes the record.
        for (qsizetype at = 4, c = column; at + 6 <= d.size() - 2; at += 6, ++c) {
          put(row, static_cast<int>(c), numberCell(rkValue(u32(d, at + 2)), u16(d, at)));
        }
        break;
      case kBoolErr:
        if (d.size() < 8) break;
        if (u8(d, 7) == 0) {
          put(row, column, {CellKind::Boolean, u8(d, 6) ? 1.0 : 0.0, {}});
        } else {
          put(row, column, {CellKind::Error, 0, errorText(u8(d, 6))});
        }
        break;
      case kFormula:
        pendingRow = 0;
        if (d.size() < 14) break;
        if (u16(d, 12) != 0xFFFF) {
          put(row, column, numberCell(f64(d, 6), xf));
          break;
        }
        switch (u8(d, 6)) {
          case 0:
            pendingRow = row;
            pendingColumn = column;
            break;
          case 1:
            put(row, column, {CellKind::Boolean, u8(d, 8) ? 1.0 : 0.0, {}});
            break;
          case 2:
            put(row, column, {CellKind::Error, 0, errorText(u8(d, 8))});
            break;
          default:  // an empty text
            break;
        }
        break;
      default:
        break;
    }
  }
}

}  // namespace

void readXls(const QString& path, Workbook::Data& out) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) throwUnreadable(path, f.errorString());
  const CompoundFile file(path, f.readAll());
  f.close();
  QByteArray stream = file.stream(QStringLiteral("Workbook"));
  if (stream.isNull()) stream = file.stream(QStringLiteral("Book"));
  if (stream.isNull()) throwUnreadable(path, QStringLiteral("il file non contiene una cartella di lavoro Excel"));
  if (stream.size() < 8 || u16(stream, 0) != kBof) throwUnreadable(path, QStringLiteral("file .xls non valido"));
  const int version = u16(stream, 4);
  if (version != 0x0600 && version != 0x0500) {
    throwUnreadable(path, QStringLiteral("versione del file .xls non gestita (salvarlo come Excel 97-2003 o .xlsx)"));
  }
  const bool biff8 = version == 0x0600;
  const Strings strings(biff8);
  const Globals g = readGlobals(path, stream, strings, biff8);
  // A sheet ends where another begins at the latest: sheets pointing into each other would
  // otherwise read the same cells over and over.
  std::vector<qsizetype> starts;
  for (const Globals::Sheet& ref : g.sheets) starts.push_back(ref.offset);
  std::sort(starts.begin(), starts.end());
  for (std::size_t i = 1; i < starts.size(); ++i) {
    if (starts[i] == starts[i - 1]) throwUnreadable(path, QStringLiteral("file .xls danneggiato: due fogli nello stesso punto"));
  }
  for (const Globals::Sheet& ref : g.sheets) {
    SheetData sheet;
    sheet.name = ref.name;
    const auto next = std::upper_bound(starts.begin(), starts.end(), ref.offset);
    readSheet(path, stream, g, strings, ref, next == starts.end() ? stream.size() : *next, sheet);
    if (ref.tab == g.activeTab) out.active = static_cast<int>(out.sheets.size());
    out.sheets.push_back(std::move(sheet));
  }
}

}  // namespace creavelt
