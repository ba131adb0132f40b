// creavelt-cli run ... --file with a name that is not valid UTF-8 (a folder copied from an old
// system): the file is read, and messages show its name with replacement characters.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct Result {
  int code = -1;
  QString err;
};

// The arguments as bytes: QProcess would pass them through QString, which is what breaks such a
// name. The shell receives the name as printf escapes and hands the bytes to the program.
Result cliWithRawFile(const QString& data, const QString& type, const QByteArray& rawFile) {
  QByteArray escaped;
  for (const char c : rawFile) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x80 || c == '\\' || c == '%') {
      escaped += QByteArray("\\") + QByteArray::number(u, 8).rightJustified(3, '0');
    } else {
      escaped += c;
    }
  }
  QProcess p;
  p.start(QStringLiteral("/bin/sh"),
          {QStringLiteral("-c"), QStringLiteral("exec \"$0\" --data \"$1\" run \"$2\" --file \"$(printf \"$3\")\""),
           QStringLiteral(CREAVELT_CLI), data, type, QString::fromLatin1(escaped)});
  p.waitForFinished(120000);
  return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardError())};
}

int cli(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral(CREAVELT_CLI), args);
  p.waitForFinished(120000);
  return p.exitCode();
}

bool writeRaw(const QByteArray& path, const QByteArray& bytes) {
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return false;
  const bool ok = ::write(fd, bytes.constData(), static_cast<std::size_t>(bytes.size())) == bytes.size();
  return ::close(fd) == 0 && ok;
}

const QByteArray kReport =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xfrx:document>\n"
    "<xfrx:textbox uniqueid=\"_U6 \">15</xfrx:textbox>\n"
    "<xfrx:textbox uniqueid=\"_U7 \">2015-03-05 00:00:00</xfrx:textbox>\n"
    "<xfrx:textbox uniqueid=\"_U8 \">50,00</xfrx:textbox>\n"
    "<xfrx:textbox uniqueid=\"_U9 \">Rossi Mario - Via Roma 1 - Cantu (CO) Cod. Fisc. RSSMRA80A01F205X</xfrx:textbox>\n"
    "</xfrx:document>\n";

}  // namespace

TEST(CliFileName, ANameThatIsNotUtf8IsReadAndShownWithReplacementCharacters) {
  QTemporaryDir dir;
  const QString data = dir.filePath(QStringLiteral("data"));
  const QString out = dir.filePath(QStringLiteral("uscita"));
  ASSERT_TRUE(QDir().mkpath(out));
  ASSERT_EQ(cli({"--data", data, "config", "set", "Percorso", out}), 0);
  QFile raccordo(dir.filePath(QStringLiteral("raccordo.csv")));
  ASSERT_TRUE(raccordo.open(QIODevice::WriteOnly));
  raccordo.write("IVA,CONTABILE,PARTITA\r\n0,ES,400100\r\n");
  raccordo.close();
  ASSERT_EQ(cli({"--data", data, "table", "import", "Raccordo", raccordo.fileName()}), 0);

  const QByteArray base = QFile::encodeName(dir.path());
  const QByteArray oldFolder = base + "/vecchio-\xE8";  // "è" in Latin-1
  ASSERT_EQ(::mkdir(oldFolder.constData(), 0700), 0);
  struct Case {
    const char* what;
    QByteArray path;
  };
  const Case cases[] = {
      {"the file's own name", base + "/fatture-\xE0.xml"},
      {"the folder's name", oldFolder + "/fatture.xml"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(writeRaw(c.path, kReport));
    const Result run = cliWithRawFile(data, QStringLiteral("Windent XML"), c.path);
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(QFile::exists(QDir(out).filePath(QStringLiteral("FT.DAT"))));
    EXPECT_EQ(::access(c.path.constData(), R_OK), 0) << "the file itself stays where it is";
    QFile::remove(QDir(out).filePath(QStringLiteral("FT.DAT")));
  }

  // A message names the file as well as it can be shown.
  const QByteArray empty = base + "/vuoto-\xE0.xml";
  ASSERT_TRUE(writeRaw(empty, QByteArray()));
  const Result stop = cliWithRawFile(data, QStringLiteral("Windent XML"), empty);
  EXPECT_EQ(stop.code, 1);
  EXPECT_TRUE(stop.err.contains(QStringLiteral("Il file vuoto-\uFFFD.xml è vuoto"))) << stop.err.toStdString();

  // QTemporaryDir cannot remove what Qt cannot name.
  for (const Case& c : cases) ::unlink(c.path.constData());
  ::unlink(empty.constData());
  ::rmdir(oldFolder.constData());
}
