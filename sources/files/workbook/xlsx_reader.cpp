// Office Open XML workbooks (.xlsx, .xlsm): the zip package through libzip, its parts
// through libxml2's streaming reader.

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <zip.h>

#include <libxml/xmlreader.h>

#include <QDate>
#include <QHash>
#include <QSet>

#include "sources/files/workbook/number_formats.h"
#include "sources/files/workbook/workbook_data.h"

namespace creavelt {

namespace {

// A part may not inflate past this, nor past kMaxRatio times its packed size: a few
// kilobytes of archive must not become gigabytes of XML. Parts under kRatioFloor are never
// refused for their ratio (an empty sheet packs very well and costs nothing).
constexpr qint64 kMaxPartBytes = qint64(256) << 20;
// Together the constants bound a part's size. A part packed in 500 KB may inflate to 50 MB; one
// packed in 5 KB still gets the 1 MB floor; one packed in 4 MB is held to 256 MB rather than 400
// MB.
constexpr qint64 kMaxRatio = 100;
constexpr qint64 kRatioFloor = qint64(1) << 20;

// Keeps its own QByteArray because the zip source reads from bytes_.constData() for as long as
// zip_ is open.
class Package {
 public:
  Package(const QString& path, const QByteArray& bytes) : path_(path), bytes_(bytes) {
    zip_error_t error;
    zip_error_init(&error);
    // The final 0 tells libzip not to free the buffer, which bytes_ keeps alive.
    zip_source_t* src = zip_source_buffer_create(bytes_.constData(), static_cast<zip_uint64_t>(bytes_.size()), 0, &error);
    // Once open succeeds the archive owns the source; only on failure is the source freed here.
    if (src) zip_ = zip_open_from_source(src, ZIP_RDONLY, &error);
    if (!zip_) {
      if (src) zip_source_free(src);
      // The reason is copied into a QString before zip_error_fini releases the error that holds
      // the text.
      const QString reason = QString::fromUtf8(zip_error_strerror(&error));
      zip_error_fini(&error);
      throwUnreadable(path_, QStringLiteral("archivio .xlsx non valido (%1)").arg(reason));
    }
    zip_error_fini(&error);
  }
  ~Package() {
    // zip_discard closes the archive without writing anything, since it was opened read-only.
    if (zip_) zip_discard(zip_);
  }
  // Copying is deleted because a copy would discard the same zip_t twice.
  Package(const Package&) = delete;
  Package& operator=(const Package&) = delete;

  const QString& path() const { return path_; }
  bool has(const QString& name) const { return zip_name_locate(zip_, name.toUtf8().constData(), 0) >= 0; }

  // A part opened for reading, with the most bytes it may inflate to.
  struct Entry {
    zip_file_t* file = nullptr;
    qint64 limit = 0;
  };
  // Looks the part up, reads its stat, sets the limit and opens it; every failure throws with the
  // part's name.
  Entry open(const QString& name) const {
    const zip_int64_t index = zip_name_locate(zip_, name.toUtf8().constData(), 0);
    if (index < 0) throwUnreadable(path_, QStringLiteral("parte %1 mancante").arg(name));
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip_, static_cast<zip_uint64_t>(index), 0, &st) != 0) {
      throwUnreadable(path_, QStringLiteral("parte %1 illeggibile").arg(name));
    }
    // If no compressed size is recorded, the whole archive's size is used as the packed size for
    // the ratio.
    const qint64 packed = (st.valid & ZIP_STAT_COMP_SIZE) ? static_cast<qint64>(st.comp_size) : bytes_.size();
    Entry e;
    e.limit = std::min(kMaxPartBytes, std::max(kRatioFloor, packed * kMaxRatio));
    // The declared size may lie; it is checked again while inflating.
    if ((st.valid & ZIP_STAT_SIZE) && st.size > static_cast<zip_uint64_t>(e.limit)) throwTooLarge(name, packed);
    e.file = zip_fopen_index(zip_, static_cast<zip_uint64_t>(index), 0);
    if (!e.file) throwUnreadable(path_, QStringLiteral("parte %1 illeggibile").arg(name));
    return e;
  }

  // Picks the message by which cap is lower. With packed × 100 under 256 MB (say 1 MB packed, so
  // 100 MB), the ratio message is used; otherwise the 256 MB message is.
  [[noreturn]] void throwTooLarge(const QString& name, qint64 packed) const {
    if (packed * kMaxRatio < kMaxPartBytes) {
      throwUnreadable(path_, QStringLiteral("la parte %1 si espande oltre 100 volte la sua dimensione compressa "
                                            "(%2 byte): l'archivio è danneggiato o costruito per esaurire la memoria")
                                 .arg(name)
                                 .arg(packed));
    }
    throwUnreadable(path_, QStringLiteral("la parte %1 supera i 256 MB una volta decompressa").arg(name));
  }

  // The size recorded for a part in the archive's directory.
  qint64 packedSize(const QString& name) const {
    zip_stat_t st;
    zip_stat_init(&st);
    // Gives 0 when the size is unknown, which makes throwTooLarge choose the ratio message.
    if (zip_stat(zip_, name.toUtf8().constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_COMP_SIZE)) return 0;
    return static_cast<qint64>(st.comp_size);
  }

 private:
  QString path_;
  QByteArray bytes_;
  zip_t* zip_ = nullptr;
};

// A streaming XML reader over one part, inflated as it is read; element names are compared
// without their prefix.
class Xml {
 public:
  // entry_ opens the part in the initializer list, so a missing or oversized part throws before
  // any parser exists.
  Xml(const Package& pkg, const QString& part) : pkg_(pkg), part_(part), entry_(pkg.open(part)) {
    // The parser pulls bytes through readPart with this object as context. NONET keeps it off the
    // network, and HUGE lifts libxml2's own size caps, leaving the byte limit to readPart.
    r_ = xmlReaderForIO(&Xml::readPart, nullptr, this, nullptr, nullptr,
                        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
    if (!r_) {
      // No destructor runs when the constructor throws, so the part is closed here before fail().
      zip_fclose(entry_.file);
      fail();
    }
  }
  ~Xml() {
    xmlFreeTextReader(r_);
    zip_fclose(entry_.file);
  }
  Xml(const Xml&) = delete;
  Xml& operator=(const Xml&) = delete;

  // xmlTextReaderRead returns 1 for a node, 0 at the end and a negative value on error. An error
  // throws through fail(), which reports any cause readPart recorded.
  bool next() {
    const int rc = xmlTextReaderRead(r_);
    if (rc < 0) fail();
    return rc == 1;
  }
  int type() const { return xmlTextReaderNodeType(r_); }
  bool isStart() const { return type() == XML_READER_TYPE_ELEMENT; }
  // An empty element such as <v/> yields no end node, so it counts as ended on its start. Callers
  // test isStart() && !isEnd() to know whether content follows.
  bool isEnd() const { return type() == XML_READER_TYPE_END_ELEMENT || (isStart() && xmlTextReaderIsEmptyElement(r_)); }
  // Whitespace nodes count as text, so spaces inside shared strings and values are kept.
  bool isText() const {
    const int t = type();
    return t == XML_READER_TYPE_TEXT || t == XML_READER_TYPE_CDATA || t == XML_READER_TYPE_SIGNIFICANT_WHITESPACE ||
           t == XML_READER_TYPE_WHITESPACE;
  }
  bool is(const char* local) const {
    const xmlChar* n = xmlTextReaderConstLocalName(r_);
    return n && std::strcmp(reinterpret_cast<const char*>(n), local) == 0;
  }
  const char* name() const { return reinterpret_cast<const char*>(xmlTextReaderConstLocalName(r_)); }
  QString value() const { return QString::fromUtf8(reinterpret_cast<const char*>(xmlTextReaderConstValue(r_))); }
  // Appends the raw UTF-8 bytes; callers decode the whole buffer once the element ends.
  void appendValue(QByteArray& to) const { to += reinterpret_cast<const char*>(xmlTextReaderConstValue(r_)); }
  // An attribute by its local name (any namespace), or a null text.
  QByteArray attr(const char* local) const {
    // Returns a null array when the attribute is absent and "" when it is present but empty, so
    // callers can tell the two apart.
    QByteArray out;
    if (xmlTextReaderMoveToFirstAttribute(r_) != 1) return out;
    do {
      const xmlChar* n = xmlTextReaderConstLocalName(r_);
      if (n && std::strcmp(reinterpret_cast<const char*>(n), local) == 0) {
        out = reinterpret_cast<const char*>(xmlTextReaderConstValue(r_));
        if (out.isNull()) out = "";
        break;
      }
    } while (xmlTextReaderMoveToNextAttribute(r_) == 1);
    // Moves the reader back to the element so that isEnd(), is() and next() act on it and not on
    // an attribute.
    xmlTextReaderMoveToElement(r_);
    return out;
  }
  const QString& part() const { return part_; }

 private:
  // libxml2 pulls the part through here; an error is kept and reported once the parser
  // gives up, since nothing may be thrown across it.
  static int readPart(void* context, char* buffer, int length) {
    auto* self = static_cast<Xml*>(context);
    // Every byte actually inflated counts toward the limit, which catches a declared size that was
    // too small. Returning -1 makes libxml2 fail, and next() then throws.
    const zip_int64_t n = zip_fread(self->entry_.file, buffer, static_cast<zip_uint64_t>(length));
    if (n < 0) {
      self->broken_ = true;
      return -1;
    }
    self->inflated_ += n;
    if (self->inflated_ > self->entry_.limit) {
      self->tooLarge_ = true;
      return -1;
    }
    return static_cast<int>(n);
  }

  // Checks the recorded causes in order: a size over the limit first, then a failed read, and only
  // then malformed XML.
  [[noreturn]] void fail() const {
    if (tooLarge_) pkg_.throwTooLarge(part_, pkg_.packedSize(part_));
    if (broken_) throwUnreadable(pkg_.path(), QStringLiteral("parte %1 illeggibile").arg(part_));
    throwUnreadable(pkg_.path(), QStringLiteral("XML non valido in %1").arg(part_));
  }

  // Holds a reference, so the Package must outlive every Xml opened on it.
  const Package& pkg_;
  QString part_;
  Package::Entry entry_;
  qint64 inflated_ = 0;
  bool tooLarge_ = false;
  bool broken_ = false;
  xmlTextReaderPtr r_ = nullptr;
};

// "xl/" + "worksheets/sheet1.xml", or an absolute "/xl/..." target.
QString resolve(const QString& base, const QByteArray& target) {
  // "xl/worksheets/sheet1.xml" with "../media/a.png" gives the directory "xl/worksheets/";
  // chopping one level gives "xl/", so the result is "xl/media/a.png". An empty base resolves
  // against the package root.
  QString t = QString::fromUtf8(target);
  if (t.startsWith(u'/')) return t.mid(1);
  QString dir = base.left(base.lastIndexOf(u'/') + 1);
  while (t.startsWith(QStringLiteral("../"))) {
    t = t.mid(3);
    dir.chop(1);
    dir = dir.left(dir.lastIndexOf(u'/') + 1);
  }
  return dir + t;
}

QString relsOf(const QString& part) {
  // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". An empty part (slash at -1) gives the
  // root "_rels/.rels".
  const int slash = static_cast<int>(part.lastIndexOf(u'/'));
  return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

// Relationship id -> (type, resolved target) of a part.
struct Rel {
  QByteArray type;
  QString target;
};
QHash<QByteArray, Rel> readRels(const Package& pkg, const QString& part) {
  QHash<QByteArray, Rel> rels;
  const QString name = relsOf(part);
  // A part with no rels file has no relationships, so the result is an empty map. A repeated Id
  // keeps the last one read.
  if (!pkg.has(name)) return rels;
  Xml x(pkg, name);
  while (x.next()) {
    if (x.isStart() && x.is("Relationship")) {
      // External targets are skipped because they name nothing inside the package.
      if (x.attr("TargetMode") == "External") continue;
      rels.insert(x.attr("Id"), Rel{x.attr("Type"), resolve(part, x.attr("Target"))});
    }
  }
  return rels;
}

// For each cell style (xf of cellXfs, by position): whether it shows a date.
std::vector<bool> readDateStyles(const Package& pkg, const QString& part) {
  // The position in the vector is the xf's position in cellXfs, which a cell's s attribute refers
  // to.
  std::vector<bool> styles;
  if (part.isEmpty() || !pkg.has(part)) return styles;
  Xml x(pkg, part);
  QHash<int, bool> custom;
  bool inCellXfs = false;
  while (x.next()) {
    if (x.isStart() && x.is("numFmt")) {
      // Each xf is judged against the numFmt elements read before it.
      custom.insert(x.attr("numFmtId").toInt(), isDateFormatCode(x.attr("formatCode")));
    } else if (x.is("cellXfs")) {
      // The end node clears the flag. An empty <cellXfs/> never sets it.
      inCellXfs = x.isStart() && !x.isEnd();
    } else if (inCellXfs && x.isStart() && x.is("xf")) {
      const int id = x.attr("numFmtId").toInt();
      const auto it = custom.constFind(id);
      styles.push_back(it != custom.cend() ? *it : isBuiltinDateFormat(id));
    }
  }
  return styles;
}

std::vector<QString> readSharedStrings(const Package& pkg, const QString& part) {
  std::vector<QString> strings;
  if (part.isEmpty() || !pkg.has(part)) return strings;
  Xml x(pkg, part);
  QByteArray current;
  bool inT = false;
  int phonetic = 0;  // inside rPh: the reading aid is not part of the text
  while (x.next()) {
    if (x.isStart()) {
      if (x.is("si")) {
        current.clear();
        // An empty <si/> yields no end node, so its entry is pushed here to keep the indexes
        // aligned.
        if (x.isEnd()) strings.emplace_back();
      } else if (x.is("rPh")) {
        if (!x.isEnd()) ++phonetic;
      } else if (x.is("t")) {
        inT = !x.isEnd();
      }
    } else if (x.type() == XML_READER_TYPE_END_ELEMENT) {
      if (x.is("si")) {
        // All the t texts inside the si, rich-text runs included, are joined into one string.
        strings.push_back(QString::fromUtf8(current));
      } else if (x.is("rPh")) {
        --phonetic;
      } else if (x.is("t")) {
        inT = false;
      }
    } else if (inT && phonetic == 0 && x.isText()) {
      x.appendValue(current);
    }
  }
  return strings;
}

// "BC12" -> column 55, row 12. Either part may be missing (0). A part too large for a
// sheet comes back as kMaxRows + 1 or kMaxColumns + 1, so that no long reference overflows.
void parseRef(const QByteArray& ref, int& row, int& column) {
  column = 0;
  row = 0;
  qsizetype i = 0;
  for (; i < ref.size(); ++i) {
    const char c = ref[i];
    int letter = 0;
    if (c >= 'A' && c <= 'Z') {
      letter = c - 'A' + 1;
    } else if (c >= 'a' && c <= 'z') {
      letter = c - 'a' + 1;
    } else {
      break;
    }
    column = std::min(column * 26 + letter, kMaxColumns + 1);
  }
  for (; i < ref.size(); ++i) {
    const char c = ref[i];
    if (c < '0' || c > '9') break;
    row = std::min(row * 10 + (c - '0'), kMaxRows + 1);
  }
}

// An ISO 8601 date or date-time text (t="d" cells).
CellValue isoDateCell(const QByteArray& v) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0;
  double s = 0;
  // The return value is the number of fields matched. A date alone matches 3 fields and means
  // midnight. "T12:30:15.5" gives 43200 + 1800 + 15 = 45015 seconds, the fraction dropped.
  const int n = std::sscanf(v.constData(), "%d-%d-%dT%d:%d:%lf", &y, &mo, &d, &h, &mi, &s);
  // A text that is not a real date, or whose time is out of range, is kept as text.
  if (n < 3 || !QDate(y, mo, d).isValid() || !isTimeOfDay(h, mi, s)) {
    return CellValue{CellKind::Text, 0, QString::fromUtf8(v)};
  }
  return CellValue{CellKind::Date, serialOf(y, mo, d, h * 3600 + mi * 60 + static_cast<int>(s)), {}};
}

// Holds references to readXlsx's locals, which must live until every sheet has been read.
struct SheetContext {
  const std::vector<QString>& strings;
  const std::vector<bool>& dateStyles;
  bool date1904;
};

void readSheet(const Package& pkg, const QString& path, const QString& part, const SheetContext& ctx,
               SheetData& sheet) {
  Xml x(pkg, part);
  int row = 0;
  int column = 0;
  QByteArray type;
  int style = 0;
  QByteArray value;
  QByteArray inlineText;
  // Decides whether text goes into value (inside v) or inlineText (inside is/t).
  enum { None, InV, InT } collecting = None;
  bool inInline = false;
  int phonetic = 0;
  bool inCell = false;

  // Builds the value from the t attribute: a shared-string index, an inline string, formula text,
  // a boolean, an error, an ISO date, or else a number. A number is a date when its style is a
  // date style. A bad index or an unparsable number leaves the cell unset.
  auto finishCell = [&] {
    CellValue cell;
    if (type == "s") {
      bool ok = false;
      const int idx = value.trimmed().toInt(&ok);
      if (ok && idx >= 0 && static_cast<std::size_t>(idx) < ctx.strings.size()) {
        cell = {CellKind::Text, 0, ctx.strings[static_cast<std::size_t>(idx)]};
      }
    } else if (type == "inlineStr") {
      cell = {CellKind::Text, 0, QString::fromUtf8(inlineText)};
    } else if (type == "str") {
      cell = {CellKind::Text, 0, QString::fromUtf8(value)};
    } else if (type == "b") {
      // Only "1" is true; any other non-empty value is false.
      if (!value.isEmpty()) cell = {CellKind::Boolean, value.trimmed() == "1" ? 1.0 : 0.0, {}};
    } else if (type == "e") {
      cell = {CellKind::Error, 0, QString::fromUtf8(value)};
    } else if (type == "d") {
      if (!value.isEmpty()) cell = isoDateCell(value.trimmed());
    } else if (!value.trimmed().isEmpty()) {
      bool ok = false;
      const double n = value.trimmed().toDouble(&ok);
      if (ok) {
        const bool isDate = style >= 0 && static_cast<std::size_t>(style) < ctx.dateStyles.size() &&
                            ctx.dateStyles[static_cast<std::size_t>(style)];
        if (isDate) {
          cell = {CellKind::Date, ctx.date1904 ? n + 1462 : n, {}};
        } else {
          cell = {CellKind::Number, n, {}};
        }
      }
    }
    // A cell whose value came out empty is not stored, so SheetData keeps only real values.
    if (cell.kind != CellKind::Empty || !cell.text.isEmpty()) sheet.set(row, column, std::move(cell));
  };

  while (x.next()) {
    if (x.isStart()) {
      const char* n = x.name();
      if (std::strcmp(n, "c") == 0) {
        int r = 0;
        int c = 0;
        const QByteArray ref = x.attr("r");
        parseRef(ref, r, c);
        // A c without r takes the next column in the current row, so one after C5 becomes D5.
        column = c > 0 ? c : column + 1;
        if (r > 0) row = r;
        // parseRef caps values at max + 1, so even a very long reference fails here. The message
        // uses the file's text when both parts were given.
        if (row > kMaxRows || column > kMaxColumns) {
          throwBeyondLimits(path, sheet.name, c > 0 && r > 0 ? QString::fromUtf8(ref) : cellName(row, column));
        }
        type = x.attr("t");
        style = x.attr("s").toInt();
        value.clear();
        inlineText.clear();
        inInline = false;
        phonetic = 0;
        // An empty <c/> has no end node, so it is finished at once.
        inCell = !x.isEnd();
        if (!inCell) finishCell();
      } else if (std::strcmp(n, "row") == 0) {
        const QByteArray number = x.attr("r").trimmed();
        bool ok = false;
        const long long r = number.toLongLong(&ok);
        // An r that does not parse, or lies past the last row, throws. A missing, zero or negative
        // r moves to the next row.
        if (!number.isEmpty() && (!ok || r > kMaxRows)) throwBeyondLimits(path, sheet.name, "A" + QString::fromUtf8(number));
        row = r > 0 ? static_cast<int>(r) : row + 1;
        if (row > kMaxRows) throwBeyondLimits(path, sheet.name, cellName(row, 1));
        // Resets the column so that a first c without r lands in column 1.
        column = 0;
      } else if (!inCell) {
        // Elements outside a cell are ignored.
        continue;
      } else if (std::strcmp(n, "v") == 0) {
        collecting = x.isEnd() ? None : InV;
      } else if (std::strcmp(n, "is") == 0) {
        inInline = !x.isEnd();
      } else if (std::strcmp(n, "rPh") == 0) {
        if (!x.isEnd()) ++phonetic;
      } else if (std::strcmp(n, "t") == 0 && inInline && phonetic == 0) {
        collecting = x.isEnd() ? None : InT;
      }
    } else if (x.type() == XML_READER_TYPE_END_ELEMENT) {
      const char* n = x.name();
      if (std::strcmp(n, "c") == 0) {
        // Only cells opened with content are finished here; empty ones were finished at their
        // start.
        if (inCell) finishCell();
        inCell = false;
        collecting = None;
      } else if (std::strcmp(n, "v") == 0 || std::strcmp(n, "t") == 0) {
        collecting = None;
      } else if (std::strcmp(n, "is") == 0) {
        inInline = false;
      } else if (std::strcmp(n, "rPh") == 0) {
        --phonetic;
      }
    } else if (collecting != None && x.isText()) {
      x.appendValue(collecting == InV ? value : inlineText);
    }
  }
}

}  // namespace

// Follows the package root's rels to the workbook part, then that part's rels to styles and shared
// strings. It reads the sheet list, the date system and the active tab, then reads each worksheet
// in order.
void readXlsx(const QString& path, const QByteArray& bytes, Workbook::Data& out) {
  Package pkg(path, bytes);
  QString workbookPart;
  // An empty base makes readRels read "_rels/.rels". If several officeDocument relationships
  // exist, the last one wins.
  for (const Rel& rel : readRels(pkg, QString())) {
    if (rel.type.endsWith("/officeDocument")) workbookPart = rel.target;
  }
  // Falls back to the usual workbook path when the root rels names none.
  if (workbookPart.isEmpty() && pkg.has(QStringLiteral("xl/workbook.xml"))) workbookPart = QStringLiteral("xl/workbook.xml");
  if (workbookPart.isEmpty() || !pkg.has(workbookPart)) {
    throwUnreadable(path, QStringLiteral("non è una cartella di lavoro Excel"));
  }
  const QHash<QByteArray, Rel> rels = readRels(pkg, workbookPart);
  QString stylesPart;
  QString stringsPart;
  for (const Rel& rel : rels) {
    if (rel.type.endsWith("/styles")) stylesPart = rel.target;
    if (rel.type.endsWith("/sharedStrings")) stringsPart = rel.target;
  }

  struct SheetRef {
    QString name;
    QString part;
  };
  std::vector<SheetRef> refs;
  bool date1904 = false;
  int activeTab = 0;
  {
    Xml x(pkg, workbookPart);
    while (x.next()) {
      if (!x.isStart()) continue;
      if (x.is("sheet")) {
        // Looks up the r:id attribute by its local name "id".
        const auto it = rels.constFind(x.attr("id"));
        // Chart sheets and dialog sheets hold no cells; they keep their position.
        refs.push_back({QString::fromUtf8(x.attr("name")),
                        it != rels.cend() && it->type.endsWith("/worksheet") ? it->target : QString()});
      } else if (x.is("workbookPr")) {
        const QByteArray d = x.attr("date1904");
        date1904 = d == "1" || d == "true";
      } else if (x.is("workbookView")) {
        // The active tab is a position among all sheet elements.
        activeTab = x.attr("activeTab").toInt();
      }
    }
  }
  const std::vector<bool> dateStyles = readDateStyles(pkg, stylesPart);
  const std::vector<QString> strings = readSharedStrings(pkg, stringsPart);
  const SheetContext ctx{strings, dateStyles, date1904};
  for (const SheetRef& ref : refs) {
    SheetData sheet;
    sheet.name = ref.name;
    // Chart sheets and missing parts become empty sheets, so the sheet positions still match the
    // tab positions.
    if (!ref.part.isEmpty() && pkg.has(ref.part)) readSheet(pkg, path, ref.part, ctx, sheet);
    out.sheets.push_back(std::move(sheet));
  }
  // refs kept every sheet element, charts included, in order, so the tab position maps onto the
  // sheets pushed above.
  out.active = activeTab;
}

}  // namespace creavelt
