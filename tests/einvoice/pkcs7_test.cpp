#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "einvoice/pkcs7.h"
#include "tests/einvoice/test_support.h"

namespace creavelt {
namespace {

using testing::dataFile;
using testing::readAll;
using testing::SignedForm;
using testing::Signer;
using testing::writeAll;

Signer& signer() {
  static Signer s;
  return s;
}

const QByteArray kInvoice = "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<a>caff\xC3\xA8</a>\r\n";

TEST(Pkcs7, InitCanBeCalledAgain) {
  initCryptoLibrary();
  initCryptoLibrary();
}

TEST(Pkcs7, RealBerEnvelopeWithIndefiniteLengthsAndChunkedContent) {
  const QByteArray xml = ExtractPKCS7File(dataFile(QStringLiteral("IT02182030391_31.xml.p7m")));
  EXPECT_TRUE(xml.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<p:FatturaElettronica"));
  EXPECT_TRUE(xml.trimmed().endsWith("</p:FatturaElettronica>"));
  // The 1000-byte chunks are joined without loss: the body sits past the first chunk.
  EXPECT_GT(xml.size(), 3000);
  EXPECT_TRUE(xml.contains("<Numero>2</Numero>"));
  // The quick walk over the envelope and the full decode agree.
  TPKCS7 full;
  full.Open(dataFile(QStringLiteral("IT02182030391_31.xml.p7m")));
  EXPECT_EQ(full.Content(), xml);
  EXPECT_EQ(full.certificateCount(), 1);
  // The same envelope as unarmoured base64 with CR LF gives the same bytes.
  EXPECT_EQ(ExtractPKCS7File(dataFile(QStringLiteral("IT02182030391_31.Base64.CRLF.xml.p7m"))), xml);
}

TEST(Pkcs7, EverySignedFormGivesTheExactContent) {
  QTemporaryDir dir;
  for (SignedForm form : {SignedForm::DER, SignedForm::PEM, SignedForm::Base64, SignedForm::SMIME}) {
    const QString path = dir.filePath(QStringLiteral("f%1.xml.p7m").arg(int(form)));
    writeAll(path, signer().sign(kInvoice, form));
    EXPECT_EQ(ExtractPKCS7File(path), kInvoice) << int(form);
    TPKCS7 p7;
    p7.Open(path);
    EXPECT_EQ(p7.certificateCount(), 1) << int(form);
  }
}

TEST(Pkcs7, MultipartSmimeCarriesTheContentBesideTheSignature) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("detached.eml"));
  writeAll(path, signer().sign(kInvoice, SignedForm::SMIME, true));
  TPKCS7 p7(TPKCS7::Format::SMIME);
  p7.Open(path);
  EXPECT_EQ(p7.Content(), kInvoice);
}

TEST(Pkcs7, ExplicitFormatReadsOnlyThatFormat) {
  QTemporaryDir dir;
  const QString pem = dir.filePath(QStringLiteral("a.p7m"));
  writeAll(pem, signer().sign(kInvoice, SignedForm::PEM));
  TPKCS7 asPem(TPKCS7::Format::PEM);
  asPem.Open(pem);
  EXPECT_EQ(asPem.Content(), kInvoice);
  TPKCS7 asDer(TPKCS7::Format::DER);
  EXPECT_THROW(asDer.Open(pem), EOpenSSL);
}

TEST(Pkcs7, FileSignedTwiceGivesTheInnerContent) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("twice.xml.p7m.p7m"));
  writeAll(path, signer().sign(signer().sign(kInvoice, SignedForm::DER), SignedForm::DER));
  EXPECT_EQ(ExtractPKCS7File(path), kInvoice);
}

TEST(Pkcs7, SaveContentWritesTheFileAndReportsAnUnwritableOne) {
  QTemporaryDir dir;
  TPKCS7 p7;
  p7.Open(dataFile(QStringLiteral("IT02182030391_31.xml.p7m")));
  const QString out = dir.filePath(QStringLiteral("out.xml"));
  p7.SaveContent(out);
  EXPECT_EQ(readAll(out), p7.Content());
  try {
    p7.SaveContent(dir.filePath(QStringLiteral("missing/out.xml")));
    FAIL() << "no error";
  } catch (const EOpenSSL& e) {
    EXPECT_EQ(e.step(), QStringLiteral("Error creating output file."));
  }
}

TEST(Pkcs7, ErrorsSayWhichStepFailed) {
  QTemporaryDir dir;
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
    const QString path = dir.filePath(QStringLiteral("x.p7m"));
    writeAll(path, c.bytes);
    try {
      ExtractPKCS7File(path);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const EOpenSSL& e) {
      EXPECT_EQ(e.step(), QString::fromLatin1(c.message)) << c.what;
    }
  }
  try {
    ExtractPKCS7File(dir.filePath(QStringLiteral("none.p7m")));
    ADD_FAILURE() << "missing file: no error";
  } catch (const EOpenSSL& e) {
    EXPECT_EQ(e.step(), QStringLiteral("Unable to create a file handle."));
  }
}

TEST(Pkcs7, LibraryErrorIsKeptWithItsText) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("bad.p7m"));
  writeAll(path, QByteArray("\x30\x82\x01\x00\x06\x09", 6));
  try {
    ExtractPKCS7File(path);
    FAIL() << "no error";
  } catch (const EOpenSSL& e) {
    EXPECT_NE(e.errorCode(), 0u);
    EXPECT_FALSE(e.errorText().isEmpty());
    EXPECT_EQ(e.detail(), e.errorText());
  }
}

}  // namespace
}  // namespace creavelt
