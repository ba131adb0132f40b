// "XML Spreadsheet 2003" files, which some portals save as ".xls": the spreadsheet
// application opens them as a workbook. Read with libxml2; numbers, dates, booleans and
// text keep their kinds.

#include <cstdio>
#include <limits>
#include <memory>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <QDate>

#include "sources/files/workbook/workbook_data.h"

namespace creavelt {

namespace {

// Compares the element's local name case-sensitively; the namespace is not checked, so any prefix
// matches.
bool named(const xmlNode* n, const char* local) {
  return n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, reinterpret_cast<const xmlChar*>(local)) == 0;
}

// An attribute of the spreadsheet namespace ("ss:Index"), whatever its prefix.
QByteArray ssAttr(const xmlNode* n, const char* local) {
  // The first attribute with that local name wins; one without a text child is passed over, and no
  // match gives an empty array.
  for (const xmlAttr* a = n->properties; a; a = a->next) {
    if (xmlStrcmp(a->name, reinterpret_cast<const xmlChar*>(local)) == 0 && a->children) {
      return reinterpret_cast<const char*>(a->children->content);
    }
  }
  return {};
}

QByteArray textOf(const xmlNode* n) {
  // The content joins the text of every descendant; a null result is read as an empty array.
  xmlChar* t = xmlNodeGetContent(n);
  QByteArray out = t ? reinterpret_cast<const char*>(t) : "";
  xmlFree(t);
  return out;
}

// The cell kind follows ss:Type. A Number that does not parse, or a DateTime that does not match,
// falls through to a Text cell holding the raw string, as does any other or missing type.
CellValue cellOf(const xmlNode* data) {
  const QByteArray type = ssAttr(data, "Type");
  const QByteArray text = textOf(data);
  if (type == "Number") {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (ok) return {CellKind::Number, v, {}};
  } else if (type == "DateTime") {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    // Three matched fields are enough, so a date without a time keeps hour, minute and second at
    // 0. "T14:30:00" gives 14 * 3600 + 30 * 60 = 52200 seconds.
    if (std::sscanf(text.constData(), "%d-%d-%dT%d:%d:%d", &y, &mo, &d, &h, &mi, &s) >= 3 && QDate(y, mo, d).isValid() &&
        isTimeOfDay(h, mi, s)) {
      return {CellKind::Date, serialOf(y, mo, d, h * 3600 + mi * 60 + s), {}};
    }
  } else if (type == "Boolean") {
    // Only "1", after trimming, is true; any other text is false.
    return {CellKind::Boolean, text.trimmed() == "1" ? 1.0 : 0.0, {}};
  } else if (type == "Error") {
    return {CellKind::Error, 0, QString::fromUtf8(text)};
  }
  return {CellKind::Text, 0, QString::fromUtf8(text)};
}

// An ss:Index, or 0 when there is none; a value beyond the limit stays beyond it.
long long indexOf(const xmlNode* n) {
  // A non-numeric, non-empty Index such as "abc" becomes the largest value, so the caller's limit
  // check throws instead of treating it as absent.
  bool ok = false;
  const long long v = ssAttr(n, "Index").trimmed().toLongLong(&ok);
  if (ok) return v;
  return ssAttr(n, "Index").trimmed().isEmpty() ? 0 : std::numeric_limits<long long>::max();
}

void readTable(const QString& path, const xmlNode* table, SheetData& sheet) {
  long long row = 0;
  for (const xmlNode* r = table->children; r; r = r->next) {
    if (!named(r, "Row")) continue;
    const long long index = indexOf(r);
    // An Index jumps to that row and later rows count on from it: Index 5 followed by a row
    // without one gives 6. A zero or negative Index counts as absent.
    row = index > 0 ? index : row + 1;
    if (row > kMaxRows) throwBeyondLimits(path, sheet.name, cellName(row, 1));
    long long column = 0;
    for (const xmlNode* c = r->children; c; c = c->next) {
      if (!named(c, "Cell")) continue;
      const long long at = indexOf(c);
      column = at > 0 ? at : column + 1;
      if (column > kMaxColumns) throwBeyondLimits(path, sheet.name, cellName(row, column));
      for (const xmlNode* d = c->children; d; d = d->next) {
        // The casts cannot truncate: both numbers were checked against the limits above.
        if (named(d, "Data")) sheet.set(static_cast<int>(row), static_cast<int>(column), cellOf(d));
      }
      // The next cell follows the merged span: a cell at column 2 with MergeAcross 3 makes the
      // next one column 6. The clamp keeps a negative or huge value from moving backwards or
      // overflowing.
      column += qBound(0LL, ssAttr(c, "MergeAcross").toLongLong(), static_cast<long long>(kMaxColumns));
    }
  }
}

}  // namespace

bool looksLikeSpreadsheetMl(const QByteArray& bytes) {
  const QByteArray head = bytes.left(4096);
  return head.contains("urn:schemas-microsoft-com:office:spreadsheet");
}

void readSpreadsheetMl(const QString& path, const QByteArray& bytes, Workbook::Data& out) {
  xmlDocPtr doc = xmlReadMemory(bytes.constData(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
  if (!doc) throwUnreadable(path, QStringLiteral("foglio XML non valido"));
  const std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> owner(doc, xmlFreeDoc);
  const xmlNode* root = xmlDocGetRootElement(doc);
  int active = 0;
  // Only direct children of the root are searched for the workbook options and the sheets.
  for (const xmlNode* n = root ? root->children : nullptr; n; n = n->next) {
    if (named(n, "ExcelWorkbook")) {
      for (const xmlNode* c = n->children; c; c = c->next) {
        // ActiveSheet is kept 0-based as stored; a value outside the sheets is reset to 0 once the
        // Workbook constructor sees it.
        if (named(c, "ActiveSheet")) active = textOf(c).trimmed().toInt();
      }
    } else if (named(n, "Worksheet")) {
      SheetData sheet;
      sheet.name = QString::fromUtf8(ssAttr(n, "Name"));
      for (const xmlNode* t = n->children; t; t = t->next) {
        if (named(t, "Table")) readTable(path, t, sheet);
      }
      // A Worksheet without a Table is still added, as an empty sheet.
      out.sheets.push_back(std::move(sheet));
    }
  }
  out.active = active;
}

}  // namespace creavelt
