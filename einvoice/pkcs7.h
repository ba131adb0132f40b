#pragma once

#include <utility>

#include <QByteArray>
#include <QString>

#include "base/run_error.h"

// Forward declarations of the libcrypto types kept by TPKCS7, so users of this header do
// not pull in OpenSSL.
typedef struct pkcs7_st PKCS7;
typedef struct bio_st BIO;

namespace creavelt {

// Prepares libcrypto for reading signed invoices. OpenSSL 3 loads its algorithms and error
// strings by itself, so this only asks for them up front; it cannot fail and may be called
// any number of times (the window calls it when it is first shown).
void initCryptoLibrary();

// The error of signed-file reading: the message of the failing step, with the library's
// error code of the failing call (0 when the step failed without one) and that error's text.
class EOpenSSL : public RunError {
 public:
  explicit EOpenSSL(const QString& message);
  unsigned long errorCode() const { return code_; }
  const QString& errorText() const { return errorText_; }
  // The step's message; followed by the library's text when there is one.
  const QString& step() const { return step_; }

 private:
  EOpenSSL(const QString& message, std::pair<unsigned long, QString> libraryError);
  static std::pair<unsigned long, QString> takeLibraryError();
  QString step_;
  unsigned long code_ = 0;
  QString errorText_;
};

// A PKCS#7 envelope (the .p7m of a signed invoice) and the content it carries.
//
// The signature is not verified: the national exchange system checked it before it
// delivered the invoice, and what the office needs is the invoice inside.
class TPKCS7 {
 public:
  enum class Format { Auto, PEM, DER, SMIME };

  explicit TPKCS7(Format format = Format::Auto);
  ~TPKCS7();
  TPKCS7(const TPKCS7&) = delete;
  TPKCS7& operator=(const TPKCS7&) = delete;

  // Reads a signed file's bytes. In Auto format it tries DER (BER with indefinite lengths
  // included), then PEM, then S/MIME, and finally base64 text without armour holding DER:
  // signed invoices are often passed around in that last form. Throws EOpenSSL.
  void OpenBytes(const QByteArray& bytes);

  // The signed content, in memory. Throws EOpenSSL ("No PKCS7 content.", "Wrong PKCS7
  // format.", "PKCS7 has no content.", "No signature data.").
  QByteArray Content() const;

 private:
  void reset();
  Format format_;
  PKCS7* p7_ = nullptr;
  BIO* detached_ = nullptr;  // the detached-content stream of an S/MIME message
};

// The content of a signed file, read into memory: nothing is written beside the source, so
// a folder holding both X.xml and X.xml.p7m keeps its X.xml, and a read-only folder works.
// A content that is itself a signed envelope (a file signed twice) is opened in turn.
QByteArray ExtractPKCS7Content(const QByteArray& signedFile);

}  // namespace creavelt
