// Statements that portals save as ".xls" but that are HTML tables: the spreadsheet
// application opens them as a sheet, one table row per sheet row. Read with libxml2's
// HTML parser; every cell is text, as in a delimited file.

#include <cstdlib>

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

void collectRows(const xmlNode* n, SheetData& sheet, int& row) {
  for (const xmlNode* c = n->children; c; c = c->next) {
    if (named(c, "tr")) {
      ++row;
      int column = 0;
      for (const xmlNode* cell = c->children; cell; cell = cell->next) {
        if (!named(cell, "td") && !named(cell, "th")) continue;
        ++column;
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
      collectRows(c, sheet, row);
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
  SheetData sheet;
  sheet.name = QFileInfo(path).completeBaseName();
  int row = 0;
  collectRows(xmlDocGetRootElement(doc), sheet, row);
  xmlFreeDoc(doc);
  if (row == 0) throwUnreadable(path, QStringLiteral("la pagina HTML non contiene tabelle"));
  out.sheets.push_back(std::move(sheet));
  out.active = 0;
}

}  // namespace creavelt
