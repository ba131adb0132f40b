/*
 * Pulls the embedded content out of a signed-data envelope by reading element headers with
 * ASN1_get_object and stepping a pointer through them. read decodes one header and leaves the
 * pointer at its content, and enter relies on that to descend into a constructed element. skip
 * jumps over a whole element, and collectOctets gathers an OCTET STRING's bytes.
 * embeddedSignedContent chains these along one fixed path, and any mismatch yields nothing.
 */
#include "einvoice/ber_content.h"

#include <openssl/asn1.h>

namespace creavelt {
namespace {

// One element header: where its content starts and, for a definite length, ends.
struct Element {
  int tag = 0;
  int cls = 0;
  bool constructed = false;
  bool indefinite = false;
  const unsigned char* content = nullptr;
  const unsigned char* end = nullptr;  // definite lengths only
};

bool read(const unsigned char*& p, const unsigned char* limit, Element& e) {
  if (p >= limit) return false;
  long length = 0;
  const unsigned char* q = p;
  const int flags = ASN1_get_object(&q, &length, &e.tag, &e.cls, static_cast<long>(limit - p));
  // ASN1_get_object sets 0x80 on a malformed header; 0x01 marks an indefinite length, whose
  // content runs until an end-of-contents element.
  if (flags & 0x80) return false;
  e.constructed = (flags & V_ASN1_CONSTRUCTED) != 0;
  e.indefinite = (flags & 0x01) != 0;
  e.content = q;
  e.end = e.indefinite ? nullptr : q + length;
  // A definite length must fit in what is left before limit, so e.end never points past the
  // buffer.
  if (!e.indefinite && (length < 0 || length > limit - q)) return false;
  p = q;
  return true;
}

bool isEndOfContents(const Element& e) {
  // An end-of-contents element is a primitive universal tag 0 with zero length.
  return e.tag == 0 && e.cls == V_ASN1_UNIVERSAL && !e.constructed && !e.indefinite && e.end == e.content;
}

// Moves p past the element whose header was just read.
bool skip(const unsigned char*& p, const unsigned char* limit, const Element& e, int depth = 0) {
  if (!e.indefinite) {
    p = e.end;
    return true;
  }
  // Nested indefinite lengths recurse, and the depth limit of 32 bounds that recursion on deeply
  // nested input.
  if (depth > 32) return false;
  for (;;) {
    Element child;
    if (!read(p, limit, child)) return false;
    if (isEndOfContents(child)) return true;
    if (!skip(p, limit, child, depth + 1)) return false;
  }
}

// The OCTET STRING's bytes; a constructed one is the concatenation of its pieces.
bool collectOctets(const unsigned char*& p, const unsigned char* limit, const Element& e, QByteArray& out,
                   int depth = 0) {
  if (e.tag != V_ASN1_OCTET_STRING || e.cls != V_ASN1_UNIVERSAL || depth > 32) return false;
  if (!e.constructed) {
    out.append(reinterpret_cast<const char*>(e.content), e.end - e.content);
    p = e.end;
    return true;
  }
  // A definite constructed string ends at e.end; an indefinite one ends only at its
  // end-of-contents piece, so it may read up to the outer limit.
  const unsigned char* stop = e.indefinite ? limit : e.end;
  for (;;) {
    if (!e.indefinite && p >= stop) return true;
    Element piece;
    if (!read(p, stop, piece)) return false;
    if (e.indefinite && isEndOfContents(piece)) return true;
    // Pieces append in order, so a constructed string of a 3-byte piece and a 2-byte piece yields
    // 5 bytes.
    if (!collectOctets(p, stop, piece, out, depth + 1)) return false;
  }
}

bool expectOid(const unsigned char*& p, const unsigned char* limit, const QByteArray& oid) {
  Element e;
  if (!read(p, limit, e) || e.tag != V_ASN1_OBJECT || e.constructed || e.indefinite) return false;
  if (QByteArray::fromRawData(reinterpret_cast<const char*>(e.content), e.end - e.content) != oid) return false;
  p = e.end;
  return true;
}

bool enter(const unsigned char*& p, const unsigned char* limit, int tag, int cls) {
  Element e;
  if (!read(p, limit, e) || !e.constructed || e.tag != tag || e.cls != cls) return false;
  return true;  // p is at the first child
}

}  // namespace

std::optional<QByteArray> embeddedSignedContent(const QByteArray& envelope) {
  static const QByteArray kSignedData("\x2A\x86\x48\x86\xF7\x0D\x01\x07\x02", 9);
  static const QByteArray kData("\x2A\x86\x48\x86\xF7\x0D\x01\x07\x01", 9);
  const auto* p = reinterpret_cast<const unsigned char*>(envelope.constData());
  const unsigned char* limit = p + envelope.size();

  // ContentInfo { contentType signedData, [0] SignedData { version, digestAlgorithms,
  //   encapContentInfo { eContentType data, [0] OCTET STRING } ... } }
  if (!enter(p, limit, V_ASN1_SEQUENCE, V_ASN1_UNIVERSAL) || !expectOid(p, limit, kSignedData)) return std::nullopt;
  if (!enter(p, limit, 0, V_ASN1_CONTEXT_SPECIFIC) || !enter(p, limit, V_ASN1_SEQUENCE, V_ASN1_UNIVERSAL)) {
    return std::nullopt;
  }
  // version and digestAlgorithms are skipped whole, however long, without looking inside.
  for (int skipped = 0; skipped < 2; ++skipped) {  // version, digestAlgorithms
    Element e;
    if (!read(p, limit, e) || !skip(p, limit, e)) return std::nullopt;
  }
  if (!enter(p, limit, V_ASN1_SEQUENCE, V_ASN1_UNIVERSAL) || !expectOid(p, limit, kData)) return std::nullopt;
  if (!enter(p, limit, 0, V_ASN1_CONTEXT_SPECIFIC)) return std::nullopt;  // detached: no content here
  Element octets;
  // The eContent may be a primitive or a constructed OCTET STRING, and collectOctets accepts both.
  if (!read(p, limit, octets)) return std::nullopt;
  QByteArray content;
  if (!collectOctets(p, limit, octets, content)) return std::nullopt;
  return content;
}

}  // namespace creavelt
