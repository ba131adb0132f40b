// creavelt-cli converting a month of a MAESTRO PRO folder of dBase tables, end to end.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "db_test_support.h"

namespace creavelt::test {
namespace {

// What one CLI run left behind: its exit code and both output streams decoded as UTF-8.
struct CliResult {
  int exitCode;
  QString out;
  QString err;
};

// Starts the binary named by CREAVELT_CLI, always with --data dataDir before the given arguments.
// It waits up to 120 seconds, so every call in a test works on the same settings folder.
CliResult cli(const QString& dataDir, const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral(CREAVELT_CLI), QStringList{"--data", dataDir} + args);
  p.waitForFinished(120000);
  return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// Writes the bytes unchanged. If the file cannot be opened, ASSERT_TRUE records a fatal failure
// and returns from this helper only.
void writeText(const QString& path, const QByteArray& text) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
}

// Every setting is made through the CLI itself: output path, protocol 1, activity A for invoices,
// then the Alias and Raccordo tables imported from CSV. Only after that is March converted and
// FT.DAT compared byte by byte.
TEST(CliRun, MaestroProMonthOnAFolderAlias) {
  QTemporaryDir dir;
  const QString data = dir.filePath("data"), out = dir.filePath("out"), tables = dir.filePath("velt");
  QDir().mkpath(out);
  QDir().mkpath(tables);
  // One sale in March and one in April; the month run must leave out the April one.
  writeDbf(QDir(tables).filePath("vendite.dbf"),
           {{"NUMREG", 'N', 6}, {"NUMFAT", 'N', 6}, {"DATAFAT", 'C', 10}, {"DATADOC", 'C', 10}, {"TIPO", 'C', 1},
            {"IMPONIBILE", 'N', 12, 2}, {"IMPOSTA", 'N', 12, 2}, {"TOTALE", 'N', 12, 2}, {"CLIENTE", 'C', 40},
            {"PIVACF", 'C', 11}, {"CODFISC", 'C', 16}, {"INDIRIZZO", 'C', 40}, {"CITTA", 'C', 30}, {"CAP", 'C', 5}},
           {{"1", "17", "02/03/2015", "02/03/2015", "F", "100.00", "22.00", "122.00", "Rossi Srl", "01234567890",
             "01234567890", "Via Roma 1", "Milano", "20100"},
            {"2", "18", "02/04/2015", "02/04/2015", "F", "10.00", "2.20", "12.20", "Aprile", "", "", "", "", ""}});
  writeDbf(QDir(tables).filePath("arcart_v.dbf"), {{"NUMREG", 'N', 6}, {"IVA", 'N', 5, 2}, {"IMPORTO", 'N', 12, 2}},
           {{"1", "22", "100.00"}, {"2", "22", "10.00"}});
  // CSV with CR LF line ends: a header row, then alias Velt of type folder pointing at the tables
  // folder with an empty user.
  writeText(dir.filePath("alias.csv"), "Nome,Tipo,Percorso,Utente\r\nVelt,folder," + tables.toUtf8() + ",\r\n");
  // VAT 22 maps to accounting code 21, which the document record shows in place of 22.
  writeText(dir.filePath("raccordo.csv"), "IVA,CONTABILE,PARTITA\r\n22,21,\r\n");

  ASSERT_EQ(cli(data, {"config", "set", "Percorso", out}).exitCode, 0);
  ASSERT_EQ(cli(data, {"config", "set", "Protocollo", "1"}).exitCode, 0);
  ASSERT_EQ(cli(data, {"config", "set", "Attivita_F", "A"}).exitCode, 0);
  ASSERT_EQ(cli(data, {"table", "import", "Alias", dir.filePath("alias.csv")}).exitCode, 0);
  ASSERT_EQ(cli(data, {"table", "import", "Raccordo", dir.filePath("raccordo.csv")}).exitCode, 0);

  const CliResult r = cli(data, {"run", "MAESTRO PRO", "--month", "3", "--year", "2015"});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  // Standard error ends with the final status of the run.
  EXPECT_TRUE(r.err.trimmed().endsWith("Procedura Terminata.")) << r.err.toStdString();

  QFile ft(QDir(out).filePath("FT.DAT"));
  ASSERT_TRUE(ft.open(QIODevice::ReadOnly));
  const QList<QByteArray> records = ft.readAll().split('\n');
  ASSERT_EQ(records.size(), 4);  // header, document, customer, and the empty piece after the last CR LF
  // Splitting on LF alone leaves each record's CR in place, hence the + 1 here and the "\r"
  // appended below; 283 is the length plainHeader builds.
  EXPECT_EQ(records[0].size(), 283 + 1);
  EXPECT_EQ(records[1].toStdString(),
            documentRecord({"17", "02/03/2015", false, {"21"}, {"22,00"}, {"100,00"}, "100,00", "22,00", "122,00", "A"}) + "\r");
  // The source has no province column, so the province is blank.
  EXPECT_EQ(records[2].toStdString(), customerRecord({"Rossi Srl", "01234567890", "01234567890", "Via Roma 1", "Milano",
                                                       "20100", "", 'N'}) + "\r");
  EXPECT_TRUE(QFile::exists(QDir(out).filePath("FT.PDF")));
}

TEST(CliRun, ImportSettingsReportsAndFailsCleanly) {
  QTemporaryDir dir;
  // A settings folder that does not exist gives exit code 1 and a message containing "non esiste".
  // Leaving the folder argument out gives exit code 2.
  const CliResult missing = cli(dir.filePath("data"), {"import-settings", dir.filePath("nowhere")});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_TRUE(missing.err.contains("non esiste")) << missing.err.toStdString();
  EXPECT_EQ(cli(dir.filePath("data"), {"import-settings"}).exitCode, 2);
}

}  // namespace
}  // namespace creavelt::test
