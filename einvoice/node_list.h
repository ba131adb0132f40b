#pragma once

#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <QHash>

typedef struct _xmlDoc xmlDoc;
typedef struct _xmlNode xmlNode;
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

  // The entry as the list shows it: "Numero = 123", "DatiRiepilogo", "[versione = "FPR12"]".
  QString display() const;
};

// The flattened element tree, in document order: each element, then its attributes, then its
// child elements. Text, comment and processing-instruction nodes get no entry of their own.
using NodeList = std::vector<NodeEntry>;

// A parsed XML document (libxml2), whatever encoding it declares, with or without a BOM.
class XmlDocument {
 public:
  // Throws RunError with the parser's message (line and text) prefixed by `label`. No
  // network access and no external entities are ever loaded.
  static XmlDocument parse(const QByteArray& bytes, const QString& label);
  XmlDocument(XmlDocument&&) noexcept;
  ~XmlDocument();

  xmlNode* root() const;

 private:
  friend class XmlParser;
  explicit XmlDocument(xmlDoc* doc) : doc_(doc) {}
  xmlDoc* doc_ = nullptr;
};

// One parser for many documents: its context and its dictionary of names are kept from one
// document to the next, so a folder of invoices does not pay for them per file.
class XmlParser {
 public:
  XmlParser();
  ~XmlParser();
  XmlParser(const XmlParser&) = delete;
  XmlParser& operator=(const XmlParser&) = delete;

  XmlDocument parse(const QByteArray& bytes, const QString& label);
  // DomToTree over the document element, sharing the text of names met before.
  void flatten(const XmlDocument& doc, NodeList& list);

  // The node list of a document read as a stream of parser events, without building its
  // tree: the same entries as parse() then flatten(), for a fraction of the work. Throws as
  // parse() does.
  void readNodeList(const QByteArray& bytes, const QString& label, NodeList& list);

  // The text of an element or attribute name; unprefixed names are interned by the
  // parser's dictionary, so each is converted once.
  QString name(const xmlChar* prefix, const xmlChar* localName);

 private:
  void add(const xmlNode* element, int depth, NodeList& list);
  xmlParserCtxt* ctxt_ = nullptr;
  xmlParserCtxt* push_ = nullptr;
  QHash<const xmlChar*, QString> names_;
  // The names met last, by dictionary address: most lookups end here.
  struct RecentName {
    const xmlChar* key = nullptr;
    QString name;
  };
  RecentName recent_[256];
};

// Adds `element`, its attributes and its child elements to `list`.
void DomToTree(const xmlNode* element, int depth, NodeList& list);

// The entries' display texts, for tests and diagnostics.
QStringList nodeListTexts(const NodeList& list);

}  // namespace creavelt
