#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/einvoice/test_support.h"

namespace creavelt {
namespace {

using testing::dataFile;
using testing::readAll;
using testing::writeAll;

struct CliResult {
  int exitCode = -1;
  QString output;
};

CliResult cli(const QString& dataDir, const QStringList& args) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStringLiteral(CREAVELT_CLI), QStringList{QStringLiteral("--data"), dataDir} + args);
  EXPECT_TRUE(p.waitForFinished(120000));
  return {p.exitCode(), QString::fromLocal8Bit(p.readAll())};
}

TEST(FattureSdiCli, ConvertsAFolderEndToEnd) {
  QTemporaryDir data, out, invoices;
  for (const char* name : {"IT02182030391_31.Base64.CRLF.xml.p7m", "IT02182030391_32.xml"}) {
    writeAll(invoices.filePath(QString::fromLatin1(name)), readAll(dataFile(QString::fromLatin1(name))));
  }
  ASSERT_EQ(cli(data.path(), {"config", "set", "Percorso", out.path()}).exitCode, 0);
  ASSERT_EQ(cli(data.path(), {"config", "set", "Attivita_F", "3"}).exitCode, 0);

  const CliResult r = cli(data.path(), {"run", "FATTURE SDI", "--file", invoices.path()});
  EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
  EXPECT_TRUE(r.output.trimmed().endsWith(QStringLiteral("\nPronto"))) << r.output.toStdString();
  const QByteArray ft = readAll(out.filePath(QStringLiteral("FT.DAT")));
  // Header, then three documents of three records each.
  EXPECT_EQ(ft.count("\r\n"), 10);
  EXPECT_EQ(ft.mid(285, 16), QByteArray("     327/01/2017"));
  EXPECT_TRUE(QFile::exists(out.filePath(QStringLiteral("FT.PDF"))));

  // A second invoice numbered 2 (the same file, signed in another form) ends the run with exit 1.
  writeAll(invoices.filePath(QStringLiteral("IT02182030391_31.xml.p7m")),
           readAll(dataFile(QStringLiteral("IT02182030391_31.xml.p7m"))));
  const CliResult dup = cli(data.path(), {"run", "FATTURE SDI", "--file", invoices.path()});
  EXPECT_EQ(dup.exitCode, 1);
  EXPECT_TRUE(dup.output.contains(QStringLiteral("IT02182030391_31.xml.p7m => num. 2 del 08/06/2018")))
      << dup.output.toStdString();
  EXPECT_TRUE(dup.output.trimmed().endsWith(QStringLiteral("\nPronto")));
  EXPECT_FALSE(QFile::exists(out.filePath(QStringLiteral("FT.DAT"))));
}

}  // namespace
}  // namespace creavelt
