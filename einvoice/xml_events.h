#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <unordered_map>

#include <QByteArray>
#include <QString>

typedef struct _xmlParserCtxt xmlParserCtxt;
typedef unsigned char xmlChar;

namespace creavelt {

// An element or attribute name as written in the file, namespace prefix included
// ("p:FatturaElettronica"), with the kind the reader gave it (XmlParser's `classify`).
struct XmlName {
  QString text;
  int kind = 0;
};

// What a reader of XmlParser receives, in document order. Text, comment and
// processing-instruction nodes get no event of their own: the text of an element that holds
// text and nothing else (CDATA included) comes with the element's end.
class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  // An element starts; the document element has depth 0. The reader answers whether it wants
  // the element's text: a text not wanted costs nothing (an attachment of megabytes).
  virtual bool startElement(const XmlName& name, int depth) = 0;
  // One of the element just started's namespace declarations ("xmlns:p") or attributes, when
  // wantsAttributes().
  virtual void attribute(const QString& name, std::string_view utf8Value) {
    (void)name;
    (void)utf8Value;
  }
  virtual bool wantsAttributes() const { return false; }
  // The innermost open element ends. `hasText`: it holds text and nothing else, and its text
  // was wanted; `utf8Text` is then that text, valid until the call returns.
  virtual void endElement(int depth, bool hasText, std::string_view utf8Text) = 0;
};

// Reads XML documents (libxml2), whatever encoding they declare, with or without a BOM, as a
// stream of events: no tree is built. One parser serves many documents: its context and its
// dictionary of names are kept from one document to the next, so a folder of invoices does
// not pay for them per file, and each name is converted and classified once.
class XmlParser {
 public:
  // Gives a name its kind (see XmlName), once per name the parser meets.
  using Classify = int (*)(const QString& qualifiedName);

  explicit XmlParser(Classify classify = nullptr);
  ~XmlParser();
  XmlParser(const XmlParser&) = delete;
  XmlParser& operator=(const XmlParser&) = delete;

  // Reads a document into `handler`. Throws RunError with the parser's message (line and
  // text) prefixed by `label` when the document is not well-formed or has no element; the
  // handler may have had events until then. Entities are not expanded, and nothing outside
  // the bytes (DTD, external entity, network) is ever read.
  void parse(const QByteArray& bytes, const QString& label, XmlHandler& handler);

  // The name of an element or attribute. Names come from the parser's dictionary, which
  // lasts as long as the parser, so each is looked up by its address.
  const XmlName& name(const xmlChar* prefix, const xmlChar* localName);

 private:
  xmlParserCtxt* push_ = nullptr;
  Classify classify_ = nullptr;
  struct Key {
    const xmlChar* prefix;
    const xmlChar* local;
    bool operator==(const Key& o) const { return prefix == o.prefix && local == o.local; }
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const noexcept {
      return std::hash<const void*>()(k.local) * 31 + std::hash<const void*>()(k.prefix);
    }
  };
  // Node-based: a name stays where it is while others are added.
  std::unordered_map<Key, XmlName, KeyHash> names_;
  // The names met last, by dictionary address: most lookups end here.
  struct RecentName {
    Key key{nullptr, nullptr};
    const XmlName* name = nullptr;
  };
  RecentName recent_[256];
};

}  // namespace creavelt
