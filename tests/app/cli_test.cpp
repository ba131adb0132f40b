/*
 * Runs the built command-line program as a separate process, with its path taken from the
 * CREAVELT_CLI macro. Each test checks exit codes, standard output and standard error. The Cli
 * fixture gives each test its own temporary folder passed as --data, so settings persist between
 * the separate invocations within one test. Exit code 0 means success, 2 a usage error and 1 a
 * failure while running.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace std::chrono_literals;

namespace {

struct Result {
  int code = -1;
  QString out;
  QString err;
  // Empty lines are dropped first, so a trailing newline does not hide the last message.
  QString lastErrLine() const {
    const QStringList lines = err.split('\n', Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last();
  }
};

// Waits at most 60 seconds and decodes both streams with the local 8-bit encoding.
Result cli(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral(CREAVELT_CLI), args);
  p.waitForFinished(60000);
  return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
          QString::fromLocal8Bit(p.readAllStandardError())};
}

class Cli : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  // Puts --data and the fixture folder before the given arguments.
  QStringList data(QStringList rest) { return QStringList{"--data", dir.path()} + rest; }
};

}  // namespace

// Expects 37 keys, one per line, the same count as the export-type table in the dispatcher tests,
// with fixed first, fifteenth and last entries.
TEST_F(Cli, TypesListsTheKeysInDispatchOrder) {
  const Result r = cli(data({"types"}));
  EXPECT_EQ(r.code, 0);
  const QStringList keys = r.out.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(keys.size(), 37);
  EXPECT_EQ(keys.first(), "MAESTRO PRO");
  EXPECT_EQ(keys[14], "EXCEL");
  EXPECT_EQ(keys.last(), "FATTURE SDI");
}

// get finds the field as "utente", so names ignore case, and prints the value with a newline. An
// unknown field exits 2 and names it on stderr. A bad value exits 1 and leaves the old value
// stored.
TEST_F(Cli, ConfigRoundTripAndErrors) {
  EXPECT_EQ(cli(data({"config", "set", "Utente", "Bianchi & C."})).code, 0);
  EXPECT_EQ(cli(data({"config", "get", "utente"})).out, "Bianchi & C.\n");
  EXPECT_EQ(cli(data({"config", "set", "Invio", "True"})).code, 0);
  EXPECT_EQ(cli(data({"config", "get", "Invio"})).out, "True\n");

  const Result unknown = cli(data({"config", "set", "Colore", "blu"}));
  EXPECT_EQ(unknown.code, 2);
  EXPECT_TRUE(unknown.err.contains("Colore"));
  const Result bad = cli(data({"config", "set", "Invio", "forse"}));
  EXPECT_EQ(bad.code, 1);
  EXPECT_EQ(cli(data({"config", "get", "Invio"})).out, "True\n");
}

// get never prints the password itself, only one of two fixed lines, depending on whether one is
// stored.
TEST_F(Cli, PasswordIsStoredButNeverPrinted) {
  EXPECT_EQ(cli(data({"config", "get", "Password"})).out, "(nessuna password salvata)\n");
  EXPECT_EQ(cli(data({"config", "set", "Password", "Pa55word"})).code, 0);
  const Result r = cli(data({"config", "get", "Password"}));
  EXPECT_EQ(r.out, "(password salvata)\n");
  EXPECT_FALSE(r.out.contains("Pa55word"));
}

TEST_F(Cli, TableImportExportAndAMalformedFileChangesNothing) {
  const QString good = QDir(dir.path()).filePath("raccordo.csv");
  QFile f(good);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("IVA,CONTABILE,PARTITA\n22,22,\"410,001\"\n");
  f.close();
  EXPECT_EQ(cli(data({"table", "import", "Raccordo", good})).code, 0);
  EXPECT_EQ(cli(data({"table", "export", "Raccordo"})).out, "IVA,CONTABILE,PARTITA\r\n22,22,\"410,001\"\r\n");

  const QString bad = QDir(dir.path()).filePath("rotto.csv");
  QFile g(bad);
  ASSERT_TRUE(g.open(QIODevice::WriteOnly));
  g.write("IVA,CONTABILE\n10,\"10\n");
  g.close();
  const Result r = cli(data({"table", "import", "Raccordo", bad}));
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.err.contains("riga 2")) << r.err.toStdString();
  EXPECT_EQ(cli(data({"table", "export", "Raccordo"})).out, "IVA,CONTABILE,PARTITA\r\n22,22,\"410,001\"\r\n");
}

// Each case must be refused as a usage error before any run: unknown key, lowercase key, missing
// --file, nonexistent file, month 13, and 31/02. The last one is an unknown command.
TEST_F(Cli, RunUsageErrorsExitTwo) {
  EXPECT_EQ(cli(data({"run", "NESSUNO"})).code, 2);
  EXPECT_EQ(cli(data({"run", "excel", "--file", "x.xls"})).code, 2);        // keys are case-sensitive
  EXPECT_EQ(cli(data({"run", "Excel 2.0"})).code, 2);                       // needs --file
  EXPECT_EQ(cli(data({"run", "Excel 2.0", "--file", "/non/esiste.xls"})).code, 2);
  EXPECT_EQ(cli(data({"run", "MAESTRO PRO", "--month", "13", "--year", "2015"})).code, 2);
  EXPECT_EQ(cli(data({"run", "MAESTRO PRO", "--dates", "31/02/2015", "01/03/2015"})).code, 2);
  EXPECT_EQ(cli(data({"frobnicate"})).code, 2);
  // A usage error does not store the key.
  EXPECT_EQ(cli(data({"config", "get", "Modello"})).out, "FATTURE SDI\n");
}

// Percorso points at a missing folder, so the run fails with exit 1. The archive error appears on
// stderr and the interruption status is the last line. A run that starts stores its type as
// Modello, unlike the usage errors above.
TEST_F(Cli, AFailedRunExitsOneWithTheFinalStatusLast) {
  EXPECT_EQ(cli(data({"config", "set", "Percorso", dir.path() + "/manca/"})).code, 0);
  const Result r = cli(data({"run", "MAESTRO PRO", "--month", "3", "--year", "2015"}));
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.err.contains(QStringLiteral("Archivio \"Velt\" non configurato: aggiungerlo nella pagina Archivi.")))
      << r.err.toStdString();
  EXPECT_EQ(r.lastErrLine(), "Procedura interrotta.");
  EXPECT_EQ(cli(data({"config", "get", "Modello"})).out, "MAESTRO PRO\n");  // choosing a type stores it
}

TEST_F(Cli, HelpOnEveryCommand) {
  for (const char* command : {"config", "table", "types", "run"}) {
    // Help is requested without --data, so it needs no data folder.
    const Result r = cli({command, "--help"});
    EXPECT_EQ(r.code, 0) << command;
    EXPECT_TRUE(r.out.startsWith("Uso: creavelt-cli")) << command;
  }
  EXPECT_EQ(cli({"--help"}).code, 0);
}

TEST_F(Cli, VersionIsTheReleaseTheWindowShows) {
  const Result r = cli({"--version"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "creavelt-cli 12.0\n");
}

// This uses the same blocked-folder setup as the Brevanta test. The failure must fit on exactly
// one line of stderr.
TEST_F(Cli, UnusableDataFolderIsOneClearError) {
  const QString blocker = QDir(dir.path()).filePath("file");
  QFile(blocker).open(QIODevice::WriteOnly);
  const Result r = cli({"--data", blocker + "/sub", "config", "get", "Modello"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
}
