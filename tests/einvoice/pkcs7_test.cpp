#include <QCryptographicHash>

#include <gtest/gtest.h>

#include "einvoice/pkcs7.h"
#include "tests/einvoice/test_support.h"

namespace creavelt {
namespace {

using testing::dataFile;
using testing::readAll;
using testing::SignedForm;
using testing::Signer;

Signer& signer() {
  static Signer s;
  return s;
}

const QByteArray kInvoice = "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<a>caff\xC3\xA8</a>\r\n";

QByteArray sha256Hex(const QByteArray& bytes) {
  return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// The content of the real envelope as `openssl cms -verify -noverify -inform DER` writes it:
// 3225 bytes with this SHA-256.
constexpr qsizetype kRealContentSize = 3225;
const QByteArray kRealContentSha256 = "01cac82dcd0036dc4942a9ff144822026f92c233fc5fc1645179a53aeb629887";

TEST(Pkcs7, RealBerEnvelopeWithIndefiniteLengthsAndChunkedContent) {
  const QByteArray signedFile = readAll(dataFile(QStringLiteral("IT02182030391_31.xml.p7m")));
  // The quick walk over the envelope: the 1000-byte chunks are joined without loss.
  const QByteArray xml = ExtractPKCS7Content(signedFile);
  EXPECT_EQ(xml.size(), kRealContentSize);
  EXPECT_EQ(sha256Hex(xml), kRealContentSha256);
  EXPECT_TRUE(xml.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<p:FatturaElettronica"));
  // The full decode of the same envelope.
  TPKCS7 full;
  full.OpenBytes(signedFile);
  EXPECT_EQ(sha256Hex(full.Content()), kRealContentSha256);
  // The same envelope as unarmoured base64 with CR LF.
  const QByteArray base64 = readAll(dataFile(QStringLiteral("IT02182030391_31.Base64.CRLF.xml.p7m")));
  EXPECT_EQ(sha256Hex(ExtractPKCS7Content(base64)), kRealContentSha256);
}

TEST(Pkcs7, EverySignedFormGivesTheExactContent) {
  for (SignedForm form : {SignedForm::DER, SignedForm::PEM, SignedForm::Base64, SignedForm::SMIME}) {
    EXPECT_EQ(ExtractPKCS7Content(signer().sign(kInvoice, form)), kInvoice) << int(form);
  }
}

TEST(Pkcs7, MultipartSmimeCarriesTheContentBesideTheSignature) {
  TPKCS7 p7(TPKCS7::Format::SMIME);
  p7.OpenBytes(signer().sign(kInvoice, SignedForm::SMIME, true));
  EXPECT_EQ(p7.Content(), kInvoice);
}

TEST(Pkcs7, ExplicitFormatReadsOnlyThatFormat) {
  const QByteArray pem = signer().sign(kInvoice, SignedForm::PEM);
  TPKCS7 asPem(TPKCS7::Format::PEM);
  asPem.OpenBytes(pem);
  EXPECT_EQ(asPem.Content(), kInvoice);
  TPKCS7 asDer(TPKCS7::Format::DER);
  EXPECT_THROW(asDer.OpenBytes(pem), EOpenSSL);
}

TEST(Pkcs7, FileSignedTwiceGivesTheInnerContent) {
  EXPECT_EQ(ExtractPKCS7Content(signer().sign(signer().sign(kInvoice, SignedForm::DER), SignedForm::DER)), kInvoice);
}

TEST(Pkcs7, ErrorsSayWhichStepFailed) {
  struct Case {
    const char* what;
    QByteArray bytes;
    const char* message;
  };
  const Case cases[] = {
      {"plain xml", kInvoice, "Unable to read PKCS7 file"},
      {"empty", QByteArray(), "Unable to read PKCS7 file"},
      {"truncated DER", signer().sign(kInvoice, SignedForm::DER).left(200), "Unable to read PKCS7 file"},
      {"base64 of garbage", QByteArray("QUJDREVGR0g=\r\n"), "Unable to read PKCS7 file"},
      {"detached signature", signer().sign(kInvoice, SignedForm::DER, true), "PKCS7 has no content."},
  };
  for (const Case& c : cases) {
    try {
      ExtractPKCS7Content(c.bytes);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const EOpenSSL& e) {
      EXPECT_EQ(e.step(), QString::fromLatin1(c.message)) << c.what;
    }
  }
}

TEST(Pkcs7, LibraryErrorIsKeptWithItsText) {
  // A SEQUENCE announcing 256 bytes that holds six: the last form tried (S/MIME) finds no
  // content type, and the library's code and text for that are kept as the detail.
  try {
    ExtractPKCS7Content(QByteArray("\x30\x82\x01\x00\x06\x09", 6));
    FAIL() << "no error";
  } catch (const EOpenSSL& e) {
    EXPECT_EQ(e.step(), QStringLiteral("Unable to read PKCS7 file"));
    EXPECT_EQ(e.errorCode(), 0x068000D1u);
    EXPECT_EQ(e.errorText(), QStringLiteral("error:068000D1:asn1 encoding routines::no content type"));
    EXPECT_EQ(e.detail(), QStringLiteral("error:068000D1:asn1 encoding routines::no content type"));
  }
}

}  // namespace
}  // namespace creavelt
