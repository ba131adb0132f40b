// Office Open XML workbooks (.xlsx, .xlsm): the zip package through libzip, its parts
// through libxml2's streaming reader.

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

class Package {
 public:
  Package(const QString& path, const QByteArray& bytes) : path_(path), bytes_(bytes) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* src = zip_source_buffer_create(bytes_.constData(), static_cast<zip_uint64_t>(bytes_.size()), 0, &error);
    if (src) zip_ = zip_open_from_source(src, ZIP_RDONLY, &error);
    if (!zip_) {
      if (src) zip_source_free(src);
      const QString reason = QString::fromUtf8(zip_error_strerror(&error));
      zip_error_fini(&error);
      throwUnreadable(path_, QStringLiteral("archivio .xlsx non valido (%1)").arg(reason));
    }
    zip_error_fini(&error);
  }
  ~Package() {
    if (zip_) zip_discard(zip_);
  }
  Package(const Package&) = delete;
  Package& operator=(const Package&) = delete;

  bool has(const QString& name) const { return zip_name_locate(zip_, name.toUtf8().constData(), 0) >= 0; }

  QByteArray read(const QString& name) const {
    const zip_int64_t index = zip_name_locate(zip_, name.toUtf8().constData(), 0);
    if (index < 0) throwUnreadable(path_, QStringLiteral("parte %1 mancante").arg(name));
    zip_stat_t st;
    zip_stat_init(&st);
    zip_file_t* f = zip_fopen_index(zip_, static_cast<zip_uint64_t>(index), 0);
    if (!f || zip_stat_index(zip_, static_cast<zip_uint64_t>(index), 0, &st) != 0) {
      if (f) zip_fclose(f);
      throwUnreadable(path_, QStringLiteral("parte %1 illeggibile").arg(name));
    }
    QByteArray data;
    data.resize(static_cast<qsizetype>(st.size));
    const zip_int64_t n = zip_fread(f, data.data(), st.size);
    zip_fclose(f);
    if (n < 0 || static_cast<zip_uint64_t>(n) != st.size) {
      throwUnreadable(path_, QStringLiteral("parte %1 illeggibile").arg(name));
    }
    return data;
  }

 private:
  QString path_;
  QByteArray bytes_;
  zip_t* zip_ = nullptr;
};

// A streaming XML reader over one part; element names are compared without their prefix.
class Xml {
 public:
  // The reader reads from `data` as it goes, so the bytes are kept here.
  Xml(const QString& path, const QString& part, QByteArray data) : path_(path), part_(part), data_(std::move(data)) {
    r_ = xmlReaderForMemory(data_.constData(), static_cast<int>(data_.size()), nullptr, nullptr,
                            XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
    if (!r_) throwUnreadable(path_, QStringLiteral("parte %1 non leggibile").arg(part_));
  }
  ~Xml() { xmlFreeTextReader(r_); }
  Xml(const Xml&) = delete;
  Xml& operator=(const Xml&) = delete;

  bool next() {
    const int rc = xmlTextReaderRead(r_);
    if (rc < 0) throwUnreadable(path_, QStringLiteral("XML non valido in %1").arg(part_));
    return rc == 1;
  }
  int type() const { return xmlTextReaderNodeType(r_); }
  bool isStart() const { return type() == XML_READER_TYPE_ELEMENT; }
  bool isEnd() const { return type() == XML_READER_TYPE_END_ELEMENT || (isStart() && xmlTextReaderIsEmptyElement(r_)); }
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
  void appendValue(QByteArray& to) const { to += reinterpret_cast<const char*>(xmlTextReaderConstValue(r_)); }
  // An attribute by its local name (any namespace), or a null text.
  QByteArray attr(const char* local) const {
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
    xmlTextReaderMoveToElement(r_);
    return out;
  }

 private:
  QString path_;
  QString part_;
  QByteArray data_;
  xmlTextReaderPtr r_ = nullptr;
};

// "xl/" + "worksheets/sheet1.xml", or an absolute "/xl/..." target.
QString resolve(const QString& base, const QByteArray& target) {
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
  const int slash = static_cast<int>(part.lastIndexOf(u'/'));
  return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

// Relationship id -> (type, resolved target) of a part.
struct Rel {
  QByteArray type;
  QString target;
};
QHash<QByteArray, Rel> readRels(const Package& pkg, const QString& path, const QString& part) {
  QHash<QByteArray, Rel> rels;
  const QString name = relsOf(part);
  if (!pkg.has(name)) return rels;
  Xml x(path, name, pkg.read(name));
  while (x.next()) {
    if (x.isStart() && x.is("Relationship")) {
      if (x.attr("TargetMode") == "External") continue;
      rels.insert(x.attr("Id"), Rel{x.attr("Type"), resolve(part, x.attr("Target"))});
    }
  }
  return rels;
}

// For each cell style (xf of cellXfs, by position): whether it shows a date.
std::vector<bool> readDateStyles(const Package& pkg, const QString& path, const QString& part) {
  std::vector<bool> styles;
  if (part.isEmpty() || !pkg.has(part)) return styles;
  Xml x(path, part, pkg.read(part));
  QHash<int, bool> custom;
  bool inCellXfs = false;
  while (x.next()) {
    if (x.isStart() && x.is("numFmt")) {
      custom.insert(x.attr("numFmtId").toInt(), isDateFormatCode(x.attr("formatCode")));
    } else if (x.is("cellXfs")) {
      inCellXfs = x.isStart() && !x.isEnd();
    } else if (inCellXfs && x.isStart() && x.is("xf")) {
      const int id = x.attr("numFmtId").toInt();
      const auto it = custom.constFind(id);
      styles.push_back(it != custom.cend() ? *it : isBuiltinDateFormat(id));
    }
  }
  return styles;
}

std::vector<QString> readSharedStrings(const Package& pkg, const QString& path, const QString& part) {
  std::vector<QString> strings;
  if (part.isEmpty() || !pkg.has(part)) return strings;
  Xml x(path, part, pkg.read(part));
  QByteArray current;
  bool inT = false;
  int phonetic = 0;  // inside rPh: the reading aid is not part of the text
  while (x.next()) {
    if (x.isStart()) {
      if (x.is("si")) {
        current.clear();
        if (x.isEnd()) strings.emplace_back();
      } else if (x.is("rPh")) {
        if (!x.isEnd()) ++phonetic;
      } else if (x.is("t")) {
        inT = !x.isEnd();
      }
    } else if (x.type() == XML_READER_TYPE_END_ELEMENT) {
      if (x.is("si")) {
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

// "BC12" -> column 55, row 12. Either part may be missing (0).
void parseRef(const QByteArray& ref, int& row, int& column) {
  column = 0;
  row = 0;
  qsizetype i = 0;
  for (; i < ref.size(); ++i) {
    const char c = ref[i];
    if (c >= 'A' && c <= 'Z') {
      column = column * 26 + (c - 'A' + 1);
    } else if (c >= 'a' && c <= 'z') {
      column = column * 26 + (c - 'a' + 1);
    } else {
      break;
    }
  }
  for (; i < ref.size(); ++i) {
    const char c = ref[i];
    if (c < '0' || c > '9') break;
    row = row * 10 + (c - '0');
  }
}

// An ISO 8601 date or date-time text (t="d" cells).
CellValue isoDateCell(const QByteArray& v) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0;
  double s = 0;
  const int n = std::sscanf(v.constData(), "%d-%d-%dT%d:%d:%lf", &y, &mo, &d, &h, &mi, &s);
  if (n < 3 || !QDate(y, mo, d).isValid()) return CellValue{CellKind::Text, 0, QString::fromUtf8(v)};
  return CellValue{CellKind::Date, serialOf(y, mo, d, h * 3600 + mi * 60 + static_cast<int>(s)), {}};
}

struct SheetContext {
  const std::vector<QString>& strings;
  const std::vector<bool>& dateStyles;
  bool date1904;
};

void readSheet(const Package& pkg, const QString& path, const QString& part, const SheetContext& ctx,
               SheetData& sheet) {
  Xml x(path, part, pkg.read(part));
  int row = 0;
  int column = 0;
  QByteArray type;
  int style = 0;
  QByteArray value;
  QByteArray inlineText;
  enum { None, InV, InT } collecting = None;
  bool inInline = false;
  int phonetic = 0;
  bool inCell = false;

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
    if (cell.kind != CellKind::Empty || !cell.text.isEmpty()) sheet.set(row, column, std::move(cell));
  };

  while (x.next()) {
    if (x.isStart()) {
      const char* n = x.name();
      if (std::strcmp(n, "c") == 0) {
        int r = 0;
        int c = 0;
        parseRef(x.attr("r"), r, c);
        column = c > 0 ? c : column + 1;
        if (r > 0) row = r;
        type = x.attr("t");
        style = x.attr("s").toInt();
        value.clear();
        inlineText.clear();
        inInline = false;
        phonetic = 0;
        inCell = !x.isEnd();
        if (!inCell) finishCell();
      } else if (std::strcmp(n, "row") == 0) {
        const int r = x.attr("r").toInt();
        row = r > 0 ? r : row + 1;
        column = 0;
      } else if (!inCell) {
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

void readXlsx(const QString& path, const QByteArray& bytes, Workbook::Data& out) {
  Package pkg(path, bytes);
  QString workbookPart;
  for (const Rel& rel : readRels(pkg, path, QString())) {
    if (rel.type.endsWith("/officeDocument")) workbookPart = rel.target;
  }
  if (workbookPart.isEmpty() && pkg.has(QStringLiteral("xl/workbook.xml"))) workbookPart = QStringLiteral("xl/workbook.xml");
  if (workbookPart.isEmpty() || !pkg.has(workbookPart)) {
    throwUnreadable(path, QStringLiteral("non è una cartella di lavoro Excel"));
  }
  const QHash<QByteArray, Rel> rels = readRels(pkg, path, workbookPart);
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
    Xml x(path, workbookPart, pkg.read(workbookPart));
    while (x.next()) {
      if (!x.isStart()) continue;
      if (x.is("sheet")) {
        const auto it = rels.constFind(x.attr("id"));
        // Chart sheets and dialog sheets hold no cells; they keep their position.
        refs.push_back({QString::fromUtf8(x.attr("name")),
                        it != rels.cend() && it->type.endsWith("/worksheet") ? it->target : QString()});
      } else if (x.is("workbookPr")) {
        const QByteArray d = x.attr("date1904");
        date1904 = d == "1" || d == "true";
      } else if (x.is("workbookView")) {
        activeTab = x.attr("activeTab").toInt();
      }
    }
  }
  const std::vector<bool> dateStyles = readDateStyles(pkg, path, stylesPart);
  const std::vector<QString> strings = readSharedStrings(pkg, path, stringsPart);
  const SheetContext ctx{strings, dateStyles, date1904};
  for (const SheetRef& ref : refs) {
    SheetData sheet;
    sheet.name = ref.name;
    if (!ref.part.isEmpty() && pkg.has(ref.part)) readSheet(pkg, path, ref.part, ctx, sheet);
    out.sheets.push_back(std::move(sheet));
  }
  out.active = activeTab;
}

}  // namespace creavelt
