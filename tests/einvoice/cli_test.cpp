/*
 * Runs the built command-line program as a child process against temporary settings, output and
 * invoice folders, then checks its exit status, its console text and the files it leaves. Each
 * test first uses "config set" to point the output path at a temporary folder, because a run reads
 * that setting from the data folder. It then runs "FATTURE SDI" on a folder of invoices. The cases
 * cover a full conversion, runs stopped by a repeated number or an unreadable file, file and
 * folder names that are not valid UTF-8, and the memory taken by a large attachment.
 */
#include <sys/resource.h>

#include <filesystem>
#include <fstream>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/einvoice/test_support.h"

namespace creavelt {
namespace {

using testing::dataFile;
using testing::readAll;
using testing::writeAll;

// Exit status and console text of one invocation; standard output and standard error arrive
// interleaved in output.
struct CliResult {
  int exitCode = -1;
  QString output;
};

// Puts "--data dataDir" ahead of the caller's arguments, so a "config set" and a later "run" with
// the same dataDir share one settings folder.
CliResult cli(const QString& dataDir, const QStringList& args) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStringLiteral(CREAVELT_CLI), QStringList{QStringLiteral("--data"), dataDir} + args);
  // EXPECT rather than ASSERT: after a two-minute timeout the test is marked failed, but the
  // function still returns whatever status and text QProcess holds.
  EXPECT_TRUE(p.waitForFinished(120000));
  return {p.exitCode(), QString::fromLocal8Bit(p.readAll())};
}

TEST(FattureSdiCli, ConvertsAFolderEndToEnd) {
  // The three folders are kept apart so the output folder holds only what the run writes and the
  // invoice folder only the inputs.
  QTemporaryDir data, out, invoices;
  for (const char* name : {"IT02182030391_31.Base64.CRLF.xml.p7m", "IT02182030391_32.xml"}) {
    writeAll(invoices.filePath(QString::fromLatin1(name)), readAll(dataFile(QString::fromLatin1(name))));
  }
  ASSERT_EQ(cli(data.path(), {"config", "set", "Percorso", out.path()}).exitCode, 0);
  ASSERT_EQ(cli(data.path(), {"config", "set", "Attivita_F", "3"}).exitCode, 0);

  const CliResult r = cli(data.path(), {"run", "FATTURE SDI", "--file", invoices.path()});
  EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
  // The final line of the console text is the run's status, and a finished run ends on "Pronto".
  EXPECT_TRUE(r.output.trimmed().endsWith(QStringLiteral("\nPronto"))) << r.output.toStdString();
  const QByteArray ft = readAll(out.filePath(QStringLiteral("FT.DAT")));
  // Header, then three documents of three records each.
  EXPECT_EQ(ft.count("\r\n"), 10);
  // Offset 285 lies just past the header, which is 283 bytes plus CR LF in the journal tests. The
  // 16 bytes there are the first document's number, right-aligned in six places ("     3"), and
  // its date. Invoice 3 of 2017 therefore comes ahead of invoice 2 of 2018.
  EXPECT_EQ(ft.mid(285, 16), QByteArray("     327/01/2017"));
  EXPECT_TRUE(QFile::exists(out.filePath(QStringLiteral("FT.PDF"))));

  // A second invoice numbered 2 (the same file, signed in another form) ends the run with exit 1.
  writeAll(invoices.filePath(QStringLiteral("IT02182030391_31.xml.p7m")),
           readAll(dataFile(QStringLiteral("IT02182030391_31.xml.p7m"))));
  // The folder now holds invoice 2 twice, in two signed forms, so the run stops before writing the
  // journal.
  const CliResult dup = cli(data.path(), {"run", "FATTURE SDI", "--file", invoices.path()});
  EXPECT_EQ(dup.exitCode, 1);
  EXPECT_TRUE(dup.output.contains(QStringLiteral("IT02182030391_31.xml.p7m => num. 2 del 08/06/2018")))
      << dup.output.toStdString();
  // Even this stopped run reports "Pronto" last, and the FT.DAT written by the first run is gone:
  // a stopped run leaves no journal behind, not even an earlier one.
  EXPECT_TRUE(dup.output.trimmed().endsWith(QStringLiteral("\nPronto")));
  EXPECT_FALSE(QFile::exists(out.filePath(QStringLiteral("FT.DAT"))));
}

// Inputs that once crashed the run or passed unnoticed: each stops it with the file named,
// exit status 1 and nothing in the output folder.
TEST(FattureSdiCli, HostileFilesStopTheRunNamingThem) {
  struct Case {
    const char* file;
    QString message;
  };
  const Case cases[] = {
      {"four-bytes.xml", QStringLiteral("File four-bytes.xml: XML non valido alla riga 1: encoding not supported UCS4 3412")},
      {"random-bytes.xml.p7m",
       QStringLiteral("File random-bytes.xml.p7m: file firmato non leggibile (Unable to read PKCS7 file).")},
  };
  for (const Case& c : cases) {
    QTemporaryDir data, out, invoices;
    const QString name = QString::fromLatin1(c.file);
    writeAll(invoices.filePath(name), readAll(dataFile(QStringLiteral("hostile/") + name)));
    // A valid invoice sits beside each hostile file, so the stop can only come from the hostile
    // one.
    writeAll(invoices.filePath(QStringLiteral("IT02182030391_32.xml")), readAll(dataFile(QStringLiteral("IT02182030391_32.xml"))));
    ASSERT_EQ(cli(data.path(), {"config", "set", "Percorso", out.path()}).exitCode, 0);
    const CliResult r = cli(data.path(), {"run", "FATTURE SDI", "--file", invoices.path()});
    EXPECT_EQ(r.exitCode, 1) << c.file << r.output.toStdString();
    // Splitting into lines makes the message match a whole line, and the last line is the final
    // status.
    const QStringList lines = r.output.trimmed().split(u'\n');
    EXPECT_TRUE(lines.contains(c.message)) << c.file << r.output.toStdString();
    EXPECT_EQ(lines.back(), QStringLiteral("Procedura interrotta.")) << c.file;
    // Hidden entries are counted too, so a leftover temporary file would also fail the check.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList()) << c.file;
  }
}

TEST(FattureSdiCli, AFileNameThatIsNotValidUtf8IsReadAndListed) {
  QTemporaryDir data, out, invoices;
  const std::filesystem::path folder(invoices.path().toStdString());
  // Both names carry a byte that is not valid UTF-8 and are written through std::filesystem, since
  // a QString path cannot hold them.
  for (const auto& [name, fixture] : {std::pair{"fattura\xE8.xml", "IT02182030391_32.xml"},
                                      std::pair{"ricevuta\xE0.xml", "receipt_RC.xml"}}) {
    const QByteArray bytes = readAll(dataFile(QString::fromLatin1(fixture)));
    std::ofstream(folder / name, std::ios::binary).write(bytes.constData(), bytes.size());
  }
  ASSERT_EQ(cli(data.path(), {"config", "set", "Percorso", out.path()}).exitCode, 0);
  const CliResult r = cli(data.path(), {"run", "FATTURE SDI", "--file", invoices.path()});
  EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
  // The receipt is listed with U+FFFD in place of the undecodable byte, while the invoice beside
  // it is still converted.
  EXPECT_TRUE(r.output.contains(QStringLiteral("non importati:\nricevuta\uFFFD.xml\n"))) << r.output.toStdString();
  // 7 records: the header plus the two documents of the one invoice file, three records each.
  EXPECT_EQ(readAll(out.filePath(QStringLiteral("FT.DAT"))).count("\r\n"), 7);
  std::filesystem::remove_all(folder);  // names Qt cannot spell are not removed with the folder
}

TEST(FattureSdiCli, AFolderWhoseNameIsNotValidUtf8IsRead) {
  QTemporaryDir data, out, parent;
  // This time the folder name carries the non-UTF-8 byte, and the file inside it has a plain name.
  const std::filesystem::path folder = std::filesystem::path(parent.path().toStdString()) / "fatture\xE8";
  std::filesystem::create_directory(folder);
  const QByteArray bytes = readAll(dataFile(QStringLiteral("IT02182030391_32.xml")));
  std::ofstream(folder / "a.xml", std::ios::binary).write(bytes.constData(), bytes.size());
  ASSERT_EQ(cli(data.path(), {"config", "set", "Percorso", out.path()}).exitCode, 0);
  // The program is started through /bin/sh so that the shell assembles the folder argument from
  // raw bytes. $0, $1 and $2 are the program, the data folder and the folder prefix, and printf
  // appends the final byte. exec replaces the shell, so the exit status is the program's own.
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  // The folder's own bytes on the command line, as a shell passes them.
  p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exec \"$0\" --data \"$1\" run \"FATTURE SDI\" --file \"$2\"$(printf '\\350')"),
                                     QStringLiteral(CREAVELT_CLI), data.path(), parent.path() + QStringLiteral("/fatture")});
  ASSERT_TRUE(p.waitForFinished(120000));
  const QString output = QString::fromLocal8Bit(p.readAll());
  EXPECT_EQ(p.exitCode(), 0) << output.toStdString();
  // 7 records: the header plus two documents of three records each.
  EXPECT_EQ(readAll(out.filePath(QStringLiteral("FT.DAT"))).count("\r\n"), 7) << output.toStdString();
  std::filesystem::remove_all(folder);  // a name Qt cannot spell is not removed with the parent
}

TEST(FattureSdiCli, AnAttachmentOverTenMegabytesConvertsWithinBoundedMemory) {
  QTemporaryDir data, out, invoices;
  QByteArray xml = readAll(dataFile(QStringLiteral("IT02182030391_32.xml")));
  // 12 MiB of 'Q', over the ten megabytes named in the test.
  const QByteArray attachment(12 * 1024 * 1024, 'Q');
  // The attachment is inserted just before the closing body tag so that it belongs to the invoice
  // body; ASSERT_GT stops the test if the fixture lacks that tag.
  const qsizetype body = xml.indexOf("</FatturaElettronicaBody>");
  ASSERT_GT(body, 0);
  xml.insert(body, "<Allegati><NomeAttachment>offerta.pdf</NomeAttachment><Attachment>" + attachment +
                       "</Attachment></Allegati>");
  writeAll(invoices.filePath(QStringLiteral("grande.xml")), xml);
  ASSERT_EQ(cli(data.path(), {"config", "set", "Percorso", out.path()}).exitCode, 0);
  const CliResult r = cli(data.path(), {"run", "FATTURE SDI", "--file", invoices.path()});
  EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
  EXPECT_TRUE(QFile::exists(out.filePath(QStringLiteral("FT.DAT"))));
  // The largest run so far, sanitizers included, stays far from half a gigabyte.
  rusage children{};
  // RUSAGE_CHILDREN gives the peak resident size of the largest child that has been waited for,
  // including the config calls. On Linux ru_maxrss is in KiB, so 500 * 1024 is 500 MiB.
  getrusage(RUSAGE_CHILDREN, &children);
  EXPECT_LT(children.ru_maxrss, 500 * 1024) << children.ru_maxrss << " KiB";
}

}  // namespace
}  // namespace creavelt
