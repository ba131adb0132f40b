// creavelt-cli run on a source that holds nothing of its export type: an empty file, random
// bytes, another program's export. The run stops naming the file, exit status 1, and no
// output file is written.
#include <gtest/gtest.h>

#include <random>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "export_test_support.h"

namespace {

using Result = creavelt::exports_test::CliResult;

// Each call starts a separate creavelt-cli process; a setting made by one call reaches the next
// only through the --data folder both calls are given.
Result cli(const QStringList& args) { return creavelt::exports_test::runCli(args); }

// Bytes of every value, the same on every run; checked below to hold no record mark.
QByteArray randomBytes() {
  // std::mt19937 yields the same sequence for a given seed on every standard library, so the 4096
  // bytes, and the mark checks made on them, repeat exactly on each run.
  std::mt19937 rng(20261213);
  QByteArray bytes(4096, '\0');
  // Keeps the low 8 bits of each 32-bit draw, so every byte value from 0 to 255 can occur.
  for (char& b : bytes) b = static_cast<char>(rng() & 0xFF);
  return bytes;
}

// Holds a <Document> element, so it serves as the other-kind source only for the types that look
// for something else, WINCAR and Windent XML.
const QByteArray kDaneaXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<EasyfattDocuments AppVersion=\"2\">\r\n  <Documents>\r\n"
    "    <Document>\r\n      <Number>1</Number>\r\n    </Document>\r\n  </Documents>\r\n</EasyfattDocuments>\r\n";
// Holds the _U6 text box, so it is paired with DANEA and never with Windent XML.
const QByteArray kWindentXml =
    "<?xml version=\"1.0\"?>\r\n<xfrx:report>\r\n"
    "<xfrx:textbox uniqueid=\"_U6\">15</xfrx:textbox>\r\n</xfrx:report>\r\n";
// Begins with FI, the record WINCAR looks for, so it is paired only with TS GAMMA and WREV OM.
const QByteArray kWincarText = "FI0000000005050320150000000Rossi Mario\r\n";

// Where the export type finds its source.
enum class Source { StringaSQL, FileOption, OutputFolder };

// One export type: type is the name given to run and the %2 of the messages, fileName is both the
// file written and their %1, and records is their %3.
struct ExportCase {
  const char* type;
  Source source;
  const char* fileName;
  const char* records;         // what the message says is missing
  const QByteArray* otherKind;  // an export of another type
};

const ExportCase kCases[] = {
    {"WINCAR", Source::StringaSQL, "wincar.txt", "record FI (fattura) o NC (nota di credito)", &kDaneaXml},
    {"TS GAMMA", Source::StringaSQL, "gamma.txt", "record TESTA o CORPO", &kWincarText},
    {"Windent XML", Source::FileOption, "fatture.xml", "caselle di testo _U6 (numero documento)", &kDaneaXml},
    {"DANEA", Source::OutputFolder, "Documenti.DefXml", "elementi <Document>", &kWindentXml},
    {"WREV OM", Source::OutputFolder, "dati.txt", "righe documento TD", &kWincarText},
};

// Each of the five cases runs once with each content, 15 runs in all.
enum class Content { Empty, Random, OtherKind };

}  // namespace

TEST(CliNotAnExport, StopsNamingTheFileWithNoOutput) {
  const QByteArray random = randomBytes();
  // If the random bytes held a mark that some type accepts, the random run could succeed and the
  // checks below would fail for the wrong reason. Marks with a leading newline catch only later
  // lines, hence the startsWith checks for the first line.
  for (const char* mark : {"\nFI", "\nNC", "\nTESTA", "\nCORPO", "\nTD", "_U6", "<Document"}) {
    ASSERT_FALSE(random.contains(mark)) << mark;
  }
  ASSERT_FALSE(random.startsWith("FI") || random.startsWith("NC") || random.startsWith("TESTA") ||
               random.startsWith("CORPO") || random.startsWith("TD"));

  for (const ExportCase& c : kCases) {
    for (const Content content : {Content::Empty, Content::Random, Content::OtherKind}) {
      const QString type = QString::fromUtf8(c.type);
      const QString fileName = QString::fromUtf8(c.fileName);
      const QByteArray bytes = content == Content::Empty ? QByteArray() : content == Content::Random ? random : *c.otherKind;
      SCOPED_TRACE(std::string(c.type) + (content == Content::Empty ? ", empty" : content == Content::Random ? ", random" : ", other kind"));

      // A new temporary folder for each run, so the settings, sources and outputs of one run never
      // reach the next.
      QTemporaryDir dir;
      const QString out = dir.filePath(QStringLiteral("uscita"));
      ASSERT_TRUE(QDir().mkpath(out));
      // Sources read from the output folder go inside out, the others beside it; this is why the
      // final listing allows the source file only for OutputFolder types.
      const QString source = QDir(c.source == Source::OutputFolder ? out : dir.path()).filePath(fileName);
      QFile f(source);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
      f.close();
      const QStringList base{QStringLiteral("--data"), dir.filePath(QStringLiteral("data"))};
      // Percorso is the output folder the type writes into; its listing at the end must show no
      // output.
      ASSERT_EQ(cli(base + QStringList{"config", "set", "Percorso", out}).code, 0);
      if (c.source == Source::StringaSQL) {
        ASSERT_EQ(cli(base + QStringList{"config", "set", "StringaSQL", source}).code, 0);
      }

      QStringList run = base + QStringList{"run", type};
      if (c.source == Source::FileOption) run << QStringLiteral("--file") << source;
      const Result r = cli(run);

      EXPECT_EQ(r.code, 1) << r.err.toStdString();
      // An empty file has its own message, which names the type where the other contents name the
      // missing records.
      const QString expected =
          content == Content::Empty
              ? QStringLiteral("Il file %1 è vuoto: non contiene documenti da convertire (%2).").arg(fileName, type)
              : QStringLiteral("Il file %1 non è un export %2: non contiene %3.").arg(fileName, type, QString::fromUtf8(c.records));
      EXPECT_TRUE(r.err.contains(expected)) << r.err.toStdString();
      // SkipEmptyParts drops the piece after a final newline, so the last element is the last line
      // printed.
      const QStringList lines = r.err.split(u'\n', Qt::SkipEmptyParts);
      ASSERT_FALSE(lines.isEmpty());
      EXPECT_EQ(lines.last(), QStringLiteral("Procedura interrotta."));
      // Hidden files are listed too, so no leftover escapes the check.
      const QStringList left = QDir(out).entryList(QDir::Files | QDir::Hidden);
      EXPECT_EQ(left, c.source == Source::OutputFolder ? QStringList{fileName} : QStringList{});
    }
  }
}
