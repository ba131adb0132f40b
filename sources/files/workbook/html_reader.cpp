// Statements that portals save as ".xls" but that are HTML tables: the spreadsheet
// application opens them as a sheet, one table row per sheet row. Read with libxml2's
// HTML parser; every cell is text, as in a delimited file.

#include <cstdlib>
#include <memory>

#include <libxml/HTMLparser.h>

#include <QFileInfo>

#include "sources/files/workbook/workbook_data.h"

namespace creavelt {

namespace {

bool named(const xmlNode* n, const char* name) {
  return n->type == XML_ELEMENT_NODE && xmlStrcasecmp(n->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// The text of a cell: its text nodes in order, a line break for <br>.
void collectText(const xmlNode* n, QByteArray& out) {
  for (const xmlNode* c = n->children; c; c = c->next) {
    if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
      out += reinterpret_cast<const char*>(c->content);
    } else if (named(c, "br")) {
      out += '\n';
    } else if (c->type == XML_ELEMENT_NODE && !named(c, "script") && !named(c, "style")) {
      collectText(c, out);
    }
  }
}

struct Rows {
  const QString& path;
  SheetData& sheet;
  int row = 0;
};

void collectRows(const xmlNode* n, Rows& rows) {
  SheetData& sheet = rows.sheet;
  int& row = rows.row;
  for (const xmlNode* c = n->children; c; c = c->next) {
    if (named(c, "tr")) {
      if (++row > kMaxRows) throwBeyondLimits(rows.path, sheet.name, cellName(row, 1));
      int column = 0;
      for (const xmlNode* cell = c->children; cell; cell = cell->next) {
        if (!named(cell, "td") && !named(cell, "th")) continue;
        if (++column > kMaxColumns) throwBeyondLimits(rows.path, sheet.name, cellName(row, column));
        QByteArray text;
        collectText(cell, text);
        QString value = QString::fromUtf8(text);
        // HTML collapses runs of blanks; a cell's text is what the page shows.
        value = value.simplified();
        if (!value.isEmpty()) sheet.set(row, column, CellValue{CellKind::Text, 0, value});
        xmlChar* span = xmlGetProp(cell, reinterpret_cast<const xmlChar*>("colspan"));
        if (span) {
          const int n = std::atoi(reinterpret_cast<const char*>(span));
          if (n > 1 && n < 1000) column += n - 1;
          xmlFree(span);
        }
      }
    } else if (c->type == XML_ELEMENT_NODE) {
      collectRows(c, rows);
    }
  }
}

}  // namespace

bool looksLikeHtml(const QByteArray& bytes) {
  const QByteArray head = bytes.left(1024).trimmed().toLower();
  return head.startsWith("<!doctype html") || head.startsWith("<html") || head.startsWith("<table") ||
         (head.startsWith("<") && head.contains("<table"));
}

void readHtml(const QString& path, const QByteArray& bytes, Workbook::Data& out) {
  htmlDocPtr doc = htmlReadMemory(bytes.constData(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                  HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_RECOVER);
  if (!doc) throwUnreadable(path, QStringLiteral("pagina HTML non leggibile"));
  // The document is freed on every way out, the errors of a bad table included.
  const std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> owner(doc, xmlFreeDoc);
  SheetData sheet;
  sheet.name = QFileInfo(path).completeBaseName();
  Rows rows{path, sheet};
  // A page of a doctype alone, or of bytes the parser drops, has no root element.
  if (const xmlNode* root = xmlDocGetRootElement(doc)) collectRows(root, rows);
  if (rows.row == 0) throwUnreadable(path, QStringLiteral("la pagina HTML non contiene tabelle"));
  out.sheets.push_back(std::move(sheet));
  out.active = 0;
}

}  // namespace creavelt
