#include "einvoice/node_list.h"

#include <algorithm>
#include <string>

#include <libxml/SAX2.h>
#include <libxml/parser.h>

#include "base/run_error.h"

namespace creavelt {
namespace {

QString fromXml(const xmlChar* text) { return QString::fromUtf8(reinterpret_cast<const char*>(text)); }

QString qualifiedName(const xmlChar* prefix, const xmlChar* name) {
  if (prefix && *prefix) return fromXml(prefix) + u':' + fromXml(name);
  return fromXml(name);
}

// The first error of a parse: later ones are usually its consequences ("premature end").
struct FirstError {
  bool set = false;
  int line = 0;
  QString message;
};

// What the parser's events build: the entries, and the element being read.
struct StreamState {
  XmlParser* parser = nullptr;
  NodeList* list = nullptr;
  FirstError first;
  std::vector<std::size_t> open;    // entries of the open elements, innermost last
  bool innermostHasChild = false;   // the innermost open element has an element child
  bool anyText = false;             // text met since the innermost element started
  std::string text;                 // that text, as UTF-8
  int textlessDepth = -1;           // depth of the open element whose text is not kept
};

// The state of the document being read. The parser may call back while it is being reset
// for a document (an encoding it cannot switch to), before the state is set: such an event
// has nowhere to go, and the failure shows in the context's well-formedness and last error.
StreamState* stateOf(void* ctx) {
  return ctx ? static_cast<StreamState*>(static_cast<xmlParserCtxtPtr>(ctx)->_private) : nullptr;
}

void onStart(void* ctx, const xmlChar* localName, const xmlChar* prefix, const xmlChar*, int namespaceCount,
             const xmlChar** namespaces, int attributeCount, int, const xmlChar** attributes) {
  StreamState* st = stateOf(ctx);
  if (!st) return;
  NodeList& list = *st->list;
  NodeEntry& entry = list.emplace_back();
  entry.name = st->parser->name(prefix, localName);
  entry.depth = static_cast<int>(st->open.size());
  const int depth = entry.depth;
  if (st->textlessDepth < 0 && st->parser->textless(localName)) st->textlessDepth = depth;
  st->open.push_back(list.size() - 1);
  st->innermostHasChild = false;
  st->anyText = false;
  st->text.clear();
  for (int i = 0; i < namespaceCount; ++i) {
    NodeEntry& a = list.emplace_back();
    const xmlChar* nsPrefix = namespaces[2 * i];
    a.name = nsPrefix ? QStringLiteral("xmlns:") + fromXml(nsPrefix) : QStringLiteral("xmlns");
    a.text = fromXml(namespaces[2 * i + 1]);
    a.depth = depth;
    a.attribute = true;
  }
  for (int i = 0; i < attributeCount; ++i) {
    const xmlChar** at = attributes + 5 * i;
    NodeEntry& a = list.emplace_back();
    a.name = st->parser->name(at[1], at[0]);
    a.text = QString::fromUtf8(reinterpret_cast<const char*>(at[3]), at[4] - at[3]);
    a.depth = depth;
    a.attribute = true;
  }
}

void onEnd(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
  StreamState* st = stateOf(ctx);
  if (!st || st->open.empty()) return;
  if (st->textlessDepth == static_cast<int>(st->open.size()) - 1) st->textlessDepth = -1;
  if (!st->innermostHasChild && st->anyText) {
    NodeEntry& entry = (*st->list)[st->open.back()];
    entry.hasText = true;
    entry.text = QString::fromUtf8(st->text.data(), static_cast<qsizetype>(st->text.size()));
  }
  st->open.pop_back();
  // The element that ends was a child of the one now innermost.
  st->innermostHasChild = true;
}

void onText(void* ctx, const xmlChar* text, int length) {
  StreamState* st = stateOf(ctx);
  if (!st || st->textlessDepth >= 0) return;
  if (st->innermostHasChild) return;  // mixed content: the element gets no text
  st->anyText = true;
  st->text.append(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
}

void onError(void* ctx, xmlErrorPtr error) {
  StreamState* st = stateOf(ctx);
  if (!st || st->first.set || !error || error->level < XML_ERR_ERROR) return;
  st->first.set = true;
  st->first.line = error->line;
  st->first.message = error->message ? QString::fromUtf8(error->message).trimmed() : QString();
}

}  // namespace

namespace {
void ignoreGenericError(void*, const char*, ...) {}
}  // namespace

XmlParser::XmlParser(std::initializer_list<const char*> textless) : textless_(textless.begin(), textless.end()) {
  // A few faults (a character the declared encoding cannot hold) are also printed through
  // the library's generic channel, on the thread's stderr: the context already records them.
  xmlSetGenericErrorFunc(nullptr, ignoreGenericError);
}

XmlParser::~XmlParser() {
  if (push_) xmlFreeParserCtxt(push_);
}

void XmlParser::readNodeList(const QByteArray& bytes, const QString& label, NodeList& list) {
  if (!push_) {
    xmlSAXHandler sax;
    xmlSAXVersion(&sax, 2);
    sax.startElementNs = onStart;
    sax.endElementNs = onEnd;
    sax.characters = onText;
    sax.ignorableWhitespace = onText;
    sax.cdataBlock = onText;
    // Entity declarations are not recorded, so no entity is ever expanded (none can
    // multiply the text) or fetched: a reference to one is an undeclared entity, which
    // makes the document not well-formed. Invoices declare none.
    sax.entityDecl = nullptr;
    sax.reference = nullptr;
    sax.serror = onError;
    push_ = xmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, nullptr);
    if (!push_) throw RunError(QStringLiteral("Memoria insufficiente per leggere i file XML."));
  }
  if (bytes.isEmpty()) throw RunError(QStringLiteral("%1: file vuoto.").arg(label));
  StreamState st;
  st.parser = this;
  st.list = &list;
  list.clear();
  // The first bytes tell the parser the encoding (a byte-order mark, UTF-16).
  const int head = static_cast<int>(std::min<qsizetype>(bytes.size(), 4));
  xmlCtxtResetPush(push_, bytes.constData(), head, nullptr, nullptr);
  // HUGE lifts the 10 MB limit on one text node (an invoice's attachment is often larger);
  // it is safe here because no entity is declared (above) and nothing is loaded from outside.
  xmlCtxtUseOptions(push_, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
  // The reset clears the state pointer: set it after.
  push_->_private = &st;
  push_->userData = push_;
  xmlParseChunk(push_, bytes.constData() + head, static_cast<int>(bytes.size() - head), 1);
  const bool ok = push_->wellFormed && !list.empty();
  push_->_private = nullptr;
  if (push_->myDoc) {
    xmlFreeDoc(push_->myDoc);
    push_->myDoc = nullptr;
  }
  if (!ok) {
    const xmlError* err = xmlCtxtGetLastError(push_);
    const QString message = st.first.set ? st.first.message
                            : err && err->message ? QString::fromUtf8(err->message).trimmed()
                                                  : QStringLiteral("documento vuoto");
    const int line = st.first.set ? st.first.line : err ? err->line : 0;
    list.clear();
    throw RunError(QStringLiteral("%1: XML non valido alla riga %2: %3").arg(label).arg(line).arg(message));
  }
}

bool XmlParser::textless(const xmlChar* localName) const {
  for (const QByteArray& n : textless_) {
    if (n == reinterpret_cast<const char*>(localName)) return true;
  }
  return false;
}

QString XmlParser::name(const xmlChar* prefix, const xmlChar* localName) {
  if (prefix && *prefix) return qualifiedName(prefix, localName);
  RecentName& slot = recent_[(reinterpret_cast<quintptr>(localName) >> 3) & 255];
  if (slot.key == localName) return slot.name;
  auto it = names_.constFind(localName);
  if (it == names_.constEnd()) it = names_.insert(localName, fromXml(localName));
  slot.key = localName;
  slot.name = *it;
  return slot.name;
}

}  // namespace creavelt
