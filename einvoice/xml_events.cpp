#include "einvoice/xml_events.h"

#include <algorithm>
#include <string>

#include <libxml/SAX2.h>
#include <libxml/parser.h>

#include "base/run_error.h"

namespace creavelt {
namespace {

QString fromXml(const xmlChar* text) { return QString::fromUtf8(reinterpret_cast<const char*>(text)); }

// The first error of a parse: later ones are usually its consequences ("premature end").
struct FirstError {
  bool set = false;
  int line = 0;
  QString message;
};

// The document being read: where its events go, and the element being read.
struct StreamState {
  XmlParser* parser = nullptr;
  XmlHandler* handler = nullptr;
  FirstError first;
  int depth = 0;                   // open elements
  bool anyElement = false;
  bool innermostHasChild = false;  // the innermost open element has an element child
  bool innermostWantsText = false;
  bool anyText = false;            // text met since the innermost element started
  std::string text;                // that text, as UTF-8, when wanted
  // Whether each open element wants its text, innermost last.
  std::vector<bool> wantsText;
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
  st->anyElement = true;
  const bool wants = st->handler->startElement(st->parser->name(prefix, localName), st->depth);
  ++st->depth;
  st->wantsText.push_back(wants);
  st->innermostWantsText = wants;
  st->innermostHasChild = false;
  st->anyText = false;
  st->text.clear();
  if (!st->handler->wantsAttributes()) return;
  for (int i = 0; i < namespaceCount; ++i) {
    const xmlChar* nsPrefix = namespaces[2 * i];
    const char* uri = reinterpret_cast<const char*>(namespaces[2 * i + 1]);
    st->handler->attribute(nsPrefix ? QStringLiteral("xmlns:") + fromXml(nsPrefix) : QStringLiteral("xmlns"),
                           uri ? std::string_view(uri) : std::string_view());
  }
  for (int i = 0; i < attributeCount; ++i) {
    const xmlChar** at = attributes + 5 * i;
    const std::string_view value(reinterpret_cast<const char*>(at[3]), static_cast<std::size_t>(at[4] - at[3]));
    st->handler->attribute(st->parser->name(at[1], at[0]).text, value);
  }
}

void onEnd(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
  StreamState* st = stateOf(ctx);
  if (!st || st->depth == 0) return;
  const bool hasText = st->innermostWantsText && !st->innermostHasChild && st->anyText;
  --st->depth;
  st->handler->endElement(st->depth, hasText, hasText ? std::string_view(st->text) : std::string_view());
  st->wantsText.pop_back();
  st->innermostWantsText = !st->wantsText.empty() && st->wantsText.back();
  // The element that ends was a child of the one now innermost.
  st->innermostHasChild = true;
}

void onText(void* ctx, const xmlChar* text, int length) {
  StreamState* st = stateOf(ctx);
  if (!st || !st->innermostWantsText || st->innermostHasChild) return;  // mixed content: no text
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

void ignoreGenericError(void*, const char*, ...) {}

}  // namespace

XmlParser::XmlParser(Classify classify) : classify_(classify) {
  // A few faults (a character the declared encoding cannot hold) are also printed through
  // the library's generic channel, on the thread's stderr: the context already records them.
  xmlSetGenericErrorFunc(nullptr, ignoreGenericError);
}

XmlParser::~XmlParser() {
  if (push_) xmlFreeParserCtxt(push_);
}

void XmlParser::parse(const QByteArray& bytes, const QString& label, XmlHandler& handler) {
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
  st.handler = &handler;
  st.wantsText.reserve(32);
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
  const bool ok = push_->wellFormed && st.anyElement;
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
    throw RunError(QStringLiteral("%1: XML non valido alla riga %2: %3").arg(label).arg(line).arg(message));
  }
}

const XmlName& XmlParser::name(const xmlChar* prefix, const xmlChar* localName) {
  if (prefix && !*prefix) prefix = nullptr;
  const Key key{prefix, localName};
  RecentName& slot = recent_[(reinterpret_cast<quintptr>(localName) >> 3) & 255];
  if (slot.key == key) return *slot.name;
  auto it = names_.find(key);
  if (it == names_.end()) {
    XmlName n;
    n.text = prefix ? fromXml(prefix) + u':' + fromXml(localName) : fromXml(localName);
    n.kind = classify_ ? classify_(n.text) : 0;
    it = names_.emplace(key, std::move(n)).first;
  }
  slot.key = key;
  slot.name = &it->second;
  return it->second;
}

}  // namespace creavelt
