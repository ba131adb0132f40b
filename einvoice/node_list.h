#pragma once

#include <initializer_list>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QHash>

typedef struct _xmlParserCtxt xmlParserCtxt;
typedef unsigned char xmlChar;

namespace creavelt {

// One entry of the node list: an element or one of its attributes.
struct NodeEntry {
  QString name;          // as written in the file, namespace prefix included ("p:FatturaElettronica")
  QString text;          // the element's text when it holds only text; an attribute's value
  int depth = 0;         // the document element is 0; an attribute has the depth of its element
  bool hasText = false;  // the element holds text and nothing else
  bool attribute = false;
};

// The flattened element tree, in document order: each element, then its namespace
// declarations and attributes, then its child elements. Text, comment and
// processing-instruction nodes get no entry of their own; the text of an element that
// holds text alone (CDATA included) is the element's.
using NodeList = std::vector<NodeEntry>;

// Reads XML documents (libxml2), whatever encoding they declare, with or without a BOM, as a
// stream of parser events: no tree is built. One parser serves many documents: its context
// and its dictionary of names are kept from one document to the next, so a folder of
// invoices does not pay for them per file.
class XmlParser {
 public:
  // `textless`: elements (by local name) whose text is not kept: their entries and those of
  // their children are listed without text. A reader that never looks at an element's
  // content (an attachment of several megabytes) names it here, so that it costs no memory.
  explicit XmlParser(std::initializer_list<const char*> textless = {});
  ~XmlParser();
  XmlParser(const XmlParser&) = delete;
  XmlParser& operator=(const XmlParser&) = delete;

  // The node list of a document. Throws RunError with the parser's message (line and text)
  // prefixed by `label`. Entities are not expanded, and nothing outside the bytes (DTD,
  // external entity, network) is ever read.
  void readNodeList(const QByteArray& bytes, const QString& label, NodeList& list);
  bool textless(const xmlChar* localName) const;

  // The text of an element or attribute name; unprefixed names are interned by the
  // parser's dictionary, so each is converted once.
  QString name(const xmlChar* prefix, const xmlChar* localName);

 private:
  xmlParserCtxt* push_ = nullptr;
  std::vector<QByteArray> textless_;
  QHash<const xmlChar*, QString> names_;
  // The names met last, by dictionary address: most lookups end here.
  struct RecentName {
    const xmlChar* key = nullptr;
    QString name;
  };
  RecentName recent_[256];
};

}  // namespace creavelt
