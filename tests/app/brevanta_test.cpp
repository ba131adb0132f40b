/*
 * Exercises the per-folder Brevanta store and the CSV table helpers through their public calls.
 * Each test builds a Brevanta on a fresh QTemporaryDir and changes settings or tables. Where
 * persistence matters, the test drops the object at the end of an inner scope and reopens the same
 * folder. Files on disk are then read back directly: the SQLite database, its WAL file, the
 * secrets file and their permissions. Bad input must raise RunError and leave stored data exactly
 * as it was.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/brevanta.h"
#include "app/sql.h"
#include "app/table_csv.h"
#include "base/run_error.h"

using namespace creavelt;

// The first Brevanta starts on an empty folder and gets seeded defaults. Closing it with the inner
// scope lets the second one reopen the file it left behind.
TEST(Brevanta, NewDatabaseIsSeededAndAnExistingOneKeepsItsSettings) {
  QTemporaryDir dir;
  {
    Brevanta b(dir.path());
    EXPECT_EQ(b.config().text(u"Modello"), "FATTURE SDI");
    EXPECT_EQ(b.config().text(u"Pagato"), "False");
    EXPECT_EQ(b.config().text(u"porta"), "25");  // names match without regard to case
    b.config().set(u"Utente", QStringLiteral("Rossi S.r.l."));
    b.config().set(u"SSL", QStringLiteral("True"));
    // Values are stored as text and read back through typed getters. At 31 and 32, flag() turns
    // "True" into true and integer() turns "587" into 587.
    b.config().set(u"Porta", QStringLiteral("587"));
    execSql(b.db(), "INSERT INTO Raccordo (IVA, CONTABILE, PARTITA) VALUES ('22', '22', '410001')");
  }
  Brevanta again(dir.path());
  EXPECT_EQ(again.config().text(u"Utente"), "Rossi S.r.l.");
  EXPECT_TRUE(again.config().flag(u"SSL"));
  EXPECT_EQ(again.config().integer(u"Porta"), 587);
  EXPECT_EQ(scalarSql(again.db(), "SELECT COUNT(*) FROM Raccordo").toInt(), 1);
  // Config still holds exactly one row after reopening, so an existing database is not seeded a
  // second time.
  EXPECT_EQ(scalarSql(again.db(), "SELECT COUNT(*) FROM Config").toInt(), 1);
}

// Every rejected call must throw before storing anything: an unknown name for both set and text, a
// non-boolean for Invio and a non-numeric port. The last two checks show the defaults are still in
// place.
TEST(Brevanta, BadValuesAndUnknownFieldsChangeNothing) {
  QTemporaryDir dir;
  Brevanta b(dir.path());
  EXPECT_THROW(b.config().set(u"Nessuno", QStringLiteral("x")), RunError);
  EXPECT_THROW(b.config().text(u"Nessuno"), RunError);
  EXPECT_THROW(b.config().set(u"Invio", QStringLiteral("forse")), RunError);
  EXPECT_THROW(b.config().set(u"Porta", QStringLiteral("25a")), RunError);
  EXPECT_EQ(b.config().text(u"Invio"), "False");
  EXPECT_EQ(b.config().text(u"Porta"), "25");
}

// The password uses the same set and text calls as any other field. Yet the raw bytes of the
// database file never contain it. The separate secrets file must be readable by its owner,
// unreadable by group and others, and not writable by others.
TEST(Brevanta, PasswordLivesOnlyInTheOwnerReadableSecretsFile) {
  QTemporaryDir dir;
  {
    Brevanta b(dir.path());
    b.config().set(u"Password", QStringLiteral("s3greta!"));
    EXPECT_EQ(b.config().text(u"Password"), "s3greta!");
  }
  QFile db(QDir(dir.path()).filePath("brevanta.sqlite"));
  ASSERT_TRUE(db.open(QIODevice::ReadOnly));
  EXPECT_FALSE(db.readAll().contains("s3greta!"));
  const auto perms = QFile::permissions(QDir(dir.path()).filePath("segreti.json"));
  EXPECT_TRUE(perms & QFileDevice::ReadOwner);
  EXPECT_FALSE(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther));
}

// Each case gives the input, what text() returns afterwards and what connectionString() rebuilds.
// The password segment is removed from the stored text and appended again as the last segment. In
// the ODBC case a braced value holding a semicolon counts as one segment, and the trailing
// semicolon is dropped. A plain file path has no password and passes through unchanged.
TEST(Brevanta, ConnectionStringPasswordsGoToTheSecretsStore) {
  QTemporaryDir dir;
  struct Case {
    const char* given;
    const char* stored;
    const char* whole;
  };
  const Case cases[] = {
      {"Provider=SQLOLEDB.1;Password=Segreta1;User ID=sa;Data Source=srv",
       "Provider=SQLOLEDB.1;User ID=sa;Data Source=srv", "Provider=SQLOLEDB.1;User ID=sa;Data Source=srv;Password=Segreta1"},
      {"DRIVER={FreeTDS};SERVER=srv;UID=sa;PWD={Se;greta1};", "DRIVER={FreeTDS};SERVER=srv;UID=sa",
       "DRIVER={FreeTDS};SERVER=srv;UID=sa;PWD={Se;greta1}"},
      {"/home/studio/vendite.xlsx", "/home/studio/vendite.xlsx", "/home/studio/vendite.xlsx"},
  };
  // Each case opens and drops its own Brevanta on the same folder. It then scans the raw database
  // and, if present, its WAL file for the password fragment, because a recent SQLite write can sit
  // only in the WAL.
  for (const auto& c : cases) {
    {
      Brevanta b(dir.path());
      b.config().set(u"StringaSQL", QString::fromUtf8(c.given));
      EXPECT_EQ(b.config().text(u"StringaSQL"), c.stored);
      EXPECT_EQ(b.config().connectionString(), c.whole);
    }
    QFile db(QDir(dir.path()).filePath("brevanta.sqlite"));
    ASSERT_TRUE(db.open(QIODevice::ReadOnly));
    EXPECT_FALSE(db.readAll().contains("greta1")) << c.given;
    QFile wal(QDir(dir.path()).filePath("brevanta.sqlite-wal"));
    if (wal.open(QIODevice::ReadOnly)) {
      EXPECT_FALSE(wal.readAll().contains("greta1")) << c.given;
    }
  }
  // Edited on the settings page, where it shows without its password, the string keeps it.
  Brevanta b(dir.path());
  b.config().set(u"StringaSQL", QStringLiteral("Provider=SQLOLEDB;Data Source=srv;Password=P1"));
  b.config().set(u"StringaSQL", QStringLiteral("Provider=SQLOLEDB;Data Source=srv2"));
  // The rebuilt string is the new text followed by the password kept from the earlier value, in
  // the same order as the first case.
  EXPECT_EQ(b.config().connectionString(), "Provider=SQLOLEDB;Data Source=srv2;Password=P1");
}

// A 4096-byte run of 'x' is not a database. Opening it must throw a RunError whose message
// contains "danneggiato", and the file must stay byte-identical, so nothing may reinitialise it.
TEST(Brevanta, CorruptFileIsReportedAndLeftAlone) {
  QTemporaryDir dir;
  const QString path = QDir(dir.path()).filePath("brevanta.sqlite");
  const QByteArray garbage(4096, 'x');
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(garbage);
  }
  try {
    Brevanta b(dir.path());
    // Reaching this line means the constructor returned normally, which fails the test.
    FAIL() << "a corrupt database must not open";
  } catch (const RunError& e) {
    EXPECT_TRUE(e.message().contains("danneggiato")) << e.message().toStdString();
  }
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), garbage);
}

// A regular file named "file" makes "file/dati" impossible to create as a directory, so the
// constructor must throw instead of going on.
TEST(Brevanta, DataFolderThatCannotBeCreatedIsAClearError) {
  QTemporaryDir dir;
  const QString blocker = QDir(dir.path()).filePath("file");
  QFile(blocker).open(QIODevice::WriteOnly);
  EXPECT_THROW(Brevanta b(blocker + "/dati"), RunError);
}

// The data folder is two levels below the temp dir, so Brevanta creates both levels. The folder's
// mode must be exactly owner rwx and the database's exactly owner read and write. The -wal and
// -shm files are checked only when present, and only for having no group or other bits.
TEST(Brevanta, DataFolderAndDatabaseAreTheOwnersOnly) {
  QTemporaryDir dir;
  const QString data = dir.filePath(QStringLiteral("nuova/dati"));
  {
    Brevanta b(data);
    b.config().set(u"Utente", QStringLiteral("Rossi S.r.l."));  // the WAL files exist now
  }
  namespace fs = std::filesystem;
  const auto perms = [](const QString& p) { return fs::status(p.toStdString()).permissions(); };
  EXPECT_EQ(perms(data), fs::perms::owner_all);
  const QString db = QDir(data).filePath(QStringLiteral("brevanta.sqlite"));
  EXPECT_EQ(perms(db), fs::perms::owner_read | fs::perms::owner_write);
  for (const char* extra : {"-wal", "-shm"}) {
    if (QFile::exists(db + QString::fromLatin1(extra))) {
      EXPECT_EQ(perms(db + QString::fromLatin1(extra)) & (fs::perms::group_all | fs::perms::others_all), fs::perms::none)
          << extra;
    }
  }
}

// The input begins with U+FEFF and ends its first row with CRLF. It then has a quoted comma,
// doubled quotes standing for one quote, and a quoted field spanning a line break. The result is
// three rows. The trailing comma in row 2 yields an empty second field.
TEST(TableCsv, ParsesQuotesLineBreaksAndReportsMalformedLines) {
  const CsvRows rows = parseCsv(QStringLiteral("\xFEFF" "a,b\r\n\"x,1\",\"he said \"\"hi\"\"\"\n\"two\nlines\",\n"));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1], (QStringList{"x,1", "he said \"hi\""}));
  EXPECT_EQ(rows[2], (QStringList{"two\nlines", ""}));
  try {
    parseCsv(QStringLiteral("a,b\n1,2\n\"open,3\n"));
    FAIL();
  } catch (const RunError& e) {
    EXPECT_TRUE(e.message().contains("riga 3")) << e.message().toStdString();
  }
  // A closing quote followed by more characters in the same field is rejected.
  EXPECT_THROW(parseCsv(QStringLiteral("\"a\"b,c\n")), RunError);
}

// importTable returns the number of rows it stored. Header names match columns in any order and
// case. The leading zero of 04 survives the round trip, and a column left out of the file exports
// as empty.
TEST(TableCsv, ImportReplacesOrAppendsAndABadFileChangesNothing) {
  QTemporaryDir dir;
  Brevanta b(dir.path());
  EXPECT_EQ(importTable(b, "Raccordo", "IVA,CONTABILE,PARTITA\r\n22,22,410001\r\n04,04,\r\n", false), 2);
  EXPECT_EQ(importTable(b, "raccordo", "contabile,iva\n10,10\n", true), 1);  // any order and case
  // The third row after the first two shows that a true last argument appends.
  EXPECT_EQ(exportTable(b, "Raccordo"),
            "IVA,CONTABILE,PARTITA\r\n22,22,410001\r\n04,04,\r\n10,10,\r\n");
  // This snapshot must survive four failing imports: a malformed quote, an unknown column, a short
  // row and the Config table. An import that fails stores none of its rows.
  const QByteArray before = exportTable(b, "Raccordo");
  EXPECT_THROW(importTable(b, "Raccordo", "IVA,CONTABILE\n22,22\n\"x,1\n", false), RunError);
  EXPECT_THROW(importTable(b, "Raccordo", "IVA,Sconosciuto\n22,1\n", false), RunError);
  EXPECT_THROW(importTable(b, "Raccordo", "IVA,CONTABILE\n22\n", false), RunError);
  EXPECT_THROW(importTable(b, "Config", "Utente\nx\n", false), RunError);
  EXPECT_EQ(exportTable(b, "Raccordo"), before);
}
