#include "einvoice/pkcs7.h"

#include "einvoice/ber_content.h"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs7.h>

namespace creavelt {
namespace {

// Frees a BIO chain on every path out of a function.
struct BioChain {
  BIO* bio = nullptr;
  ~BioChain() {
    if (bio) BIO_free_all(bio);
  }
};

QByteArray withoutBlanks(const QByteArray& text) {
  QByteArray out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != '\r' && c != '\n' && c != ' ' && c != '\t') out.append(c);
  }
  return out;
}

bool isBase64Text(const QByteArray& bytes) {
  for (char c : bytes) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                    c == '/' || c == '=' || c == '\r' || c == '\n' || c == ' ' || c == '\t';
    if (!ok) return false;
  }
  return true;
}

PKCS7* readDer(const QByteArray& bytes) {
  BioChain in{BIO_new_mem_buf(bytes.constData(), static_cast<int>(bytes.size()))};
  if (!in.bio) throw EOpenSSL(QStringLiteral("Unable to create a file handle."));
  return d2i_PKCS7_bio(in.bio, nullptr);
}

// PEM armour as "PKCS7" or as "CMS" (what CMS signing tools write): the same DER inside.
PKCS7* readPem(const QByteArray& bytes) {
  BioChain in{BIO_new_mem_buf(bytes.constData(), static_cast<int>(bytes.size()))};
  char* name = nullptr;
  char* header = nullptr;
  unsigned char* data = nullptr;
  long length = 0;
  if (PEM_read_bio(in.bio, &name, &header, &data, &length) != 1) return nullptr;
  PKCS7* p7 = nullptr;
  const QByteArray label(name);
  if (label == PEM_STRING_PKCS7 || label == PEM_STRING_CMS || label == "PKCS #7 SIGNED DATA") {
    const unsigned char* p = data;
    p7 = d2i_PKCS7(nullptr, &p, length);
  }
  OPENSSL_free(name);
  OPENSSL_free(header);
  OPENSSL_free(data);
  return p7;
}

bool looksLikeDerEnvelope(const QByteArray& bytes) {
  // A SEQUENCE (0x30) with a definite or an indefinite length.
  return bytes.size() > 2 && static_cast<unsigned char>(bytes[0]) == 0x30;
}

}  // namespace

void initCryptoLibrary() {
  // Idempotent in OpenSSL 3; its result only matters on builds that must load a library.
  OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CRYPTO_STRINGS | OPENSSL_INIT_ADD_ALL_CIPHERS |
                          OPENSSL_INIT_ADD_ALL_DIGESTS,
                      nullptr);
}

EOpenSSL::EOpenSSL(const QString& message) : EOpenSSL(message, takeLibraryError()) {}

EOpenSSL::EOpenSSL(const QString& message, std::pair<unsigned long, QString> libraryError)
    : RunError(message, libraryError.second),
      step_(message),
      code_(libraryError.first),
      errorText_(std::move(libraryError.second)) {}

std::pair<unsigned long, QString> EOpenSSL::takeLibraryError() {
  const unsigned long code = ERR_peek_last_error();
  QString text;
  if (code != 0) {
    char buffer[256];
    ERR_error_string_n(code, buffer, sizeof buffer);
    text = QString::fromLatin1(buffer);
  }
  ERR_clear_error();
  return {code, text};
}

TPKCS7::TPKCS7(Format format) : format_(format) {}

TPKCS7::~TPKCS7() { reset(); }

void TPKCS7::reset() {
  if (detached_) BIO_free(detached_);
  detached_ = nullptr;
  if (p7_) PKCS7_free(p7_);
  p7_ = nullptr;
}

void TPKCS7::OpenBytes(const QByteArray& bytes) {
  reset();
  ERR_clear_error();
  const bool autoFormat = format_ == Format::Auto;
  if (autoFormat || format_ == Format::DER) p7_ = readDer(bytes);
  if (!p7_ && (autoFormat || format_ == Format::PEM)) p7_ = readPem(bytes);
  if (!p7_ && (autoFormat || format_ == Format::SMIME)) {
    BioChain in{BIO_new_mem_buf(bytes.constData(), static_cast<int>(bytes.size()))};
    p7_ = SMIME_read_PKCS7(in.bio, &detached_);
  }
  if (!p7_ && autoFormat && isBase64Text(bytes)) {
    const auto decoded = QByteArray::fromBase64Encoding(withoutBlanks(bytes), QByteArray::AbortOnBase64DecodingErrors);
    if (decoded && looksLikeDerEnvelope(*decoded)) p7_ = readDer(*decoded);
  }
  if (!p7_) throw EOpenSSL(QStringLiteral("Unable to read PKCS7 file"));
  ERR_clear_error();  // the formats tried before the right one leave their errors behind
}

QByteArray TPKCS7::Content() const {
  if (!p7_) throw EOpenSSL(QStringLiteral("No PKCS7 content."));
  if (!PKCS7_type_is_signed(p7_)) throw EOpenSSL(QStringLiteral("Wrong PKCS7 format."));
  if (PKCS7_get_detached(p7_) && !detached_) throw EOpenSSL(QStringLiteral("PKCS7 has no content."));
  STACK_OF(PKCS7_SIGNER_INFO)* signers = PKCS7_get_signer_info(p7_);
  if (!signers || sk_PKCS7_SIGNER_INFO_num(signers) <= 0) throw EOpenSSL(QStringLiteral("No signature data."));

  // Embedded data needs no stream: its bytes are the content. (The stream would also set up
  // the digests of a verification that is not done here.)
  if (!detached_) {
    PKCS7* inner = p7_->d.sign->contents;
    if (inner && PKCS7_type_is_data(inner) && inner->d.data) {
      const ASN1_OCTET_STRING* data = inner->d.data;
      return QByteArray(reinterpret_cast<const char*>(ASN1_STRING_get0_data(data)), ASN1_STRING_length(data));
    }
  }
  BIO* content = PKCS7_dataInit(p7_, detached_);
  if (!content) throw EOpenSSL(QStringLiteral("PKCS7 has no content."));
  QByteArray out;
  char block[4096];
  for (;;) {
    const int n = BIO_read(content, block, sizeof block);
    if (n <= 0) break;
    out.append(block, n);
  }
  // The detached stream belongs to this object: unlink it from the chain before freeing.
  if (content != detached_) {
    if (detached_) BIO_pop(detached_);
    BIO_free_all(content);
  }
  return out;
}

namespace {

// The content of one envelope: the quick walk over DER/BER (raw or as base64 text) first,
// the full decode for every other form and for the error that names what is wrong.
QByteArray contentOf(const QByteArray& bytes) {
  if (auto content = embeddedSignedContent(bytes)) return *content;
  if (isBase64Text(bytes)) {
    const auto decoded = QByteArray::fromBase64Encoding(withoutBlanks(bytes), QByteArray::AbortOnBase64DecodingErrors);
    if (decoded) {
      if (auto content = embeddedSignedContent(*decoded)) return *content;
    }
  }
  TPKCS7 p7;
  p7.OpenBytes(bytes);
  return p7.Content();
}

}  // namespace

QByteArray ExtractPKCS7Content(const QByteArray& signedFile) {
  QByteArray content = contentOf(signedFile);
  // Signed twice (a second signer wrapped the first envelope): open the inner one too.
  for (int level = 0; level < 4 && looksLikeDerEnvelope(content); ++level) {
    if (auto inner = embeddedSignedContent(content)) {
      content = *inner;
      continue;
    }
    TPKCS7 inner(TPKCS7::Format::DER);
    try {
      inner.OpenBytes(content);
      content = inner.Content();
    } catch (const EOpenSSL&) {
      break;  // not an envelope after all: the content is what it is
    }
  }
  return content;
}

}  // namespace creavelt
