// creavelt-cli runs the workbook converters end to end: settings and Raccordo through its own
// commands, the workbook chosen with --file, the exit code and the last line it prints.

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "sheet_test_support.h"

using namespace creavelt::sheetstest;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

struct Cli {
  QTemporaryDir dir;
  // Members initialise in declaration order, so dir exists before data and out are built from it.
  QString data = dir.filePath(s("data"));
  QString out = dir.filePath(s("out"));

  struct Result {
    int exitCode = -1;
    QString lastLine;
    QString stderrText;
    QString stdoutText;
  };

  Result run(const QStringList& args) {
    QProcess p;
    p.setProgram(s(CREAVELT_CLI));
    p.setArguments(QStringList{s("--data"), data} + args);
    p.start();
    p.waitForFinished(120000);
    Result r;
    // A crash or timeout is reported as -1, which no exit-code check accepts.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.stderrText = QString::fromLocal8Bit(p.readAllStandardError());
    r.stdoutText = QString::fromLocal8Bit(p.readAllStandardOutput());
    // The last non-empty stderr line is taken as the final status the CLI printed.
    const QStringList lines = r.stderrText.split(u'\n', Qt::SkipEmptyParts);
    if (!lines.isEmpty()) r.lastLine = lines.back();
    return r;
  }

  // Output folder, protocol, activity, and the Raccordo rows given as CSV lines.
  void setUp(const QStringList& raccordo) {
    QDir().mkpath(out);
    ASSERT_EQ(run({s("config"), s("set"), s("Percorso"), out + u'/'}).exitCode, 0);
    ASSERT_EQ(run({s("config"), s("set"), s("Protocollo"), s("1")}).exitCode, 0);
    ASSERT_EQ(run({s("config"), s("set"), s("Attivita_F"), s("F")}).exitCode, 0);
    QFile csv(dir.filePath(s("raccordo.csv")));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    // The first CSV line names the Raccordo columns; each test line gives IVA, CONTABILE and
    // PARTITA, with an empty PARTITA as "22,P2,".
    csv.write(("IVA,CONTABILE,PARTITA\r\n" + raccordo.join(s("\r\n")) + s("\r\n")).toUtf8());
    csv.close();
    ASSERT_EQ(run({s("table"), s("import"), s("Raccordo"), csv.fileName()}).exitCode, 0);
  }

  std::vector<std::string> records(const char* name) const {
    QFile f(QDir(out).filePath(s(name)));
    if (!f.open(QIODevice::ReadOnly)) return {};
    // This split is line-based, unlike SheetWorkspace::records, so empty lines are dropped and a
    // trailing CR is cut off each line.
    const QList<QByteArray> parts = f.readAll().split('\n');
    std::vector<std::string> lines;
    for (const QByteArray& part : parts) {
      if (!part.isEmpty()) lines.push_back(part.chopped(part.endsWith('\r') ? 1 : 0).toStdString());
    }
    return lines;
  }
  QStringList files() const { return QDir(out).entryList(QDir::Files | QDir::Hidden); }
};

// The header carries the day of the run; the records are compared with that date left out,
// so a run that starts before midnight and ends after it compares the same.
const std::string kRunDate = "gg/mm/aaaa";
std::vector<std::string> withoutRunDate(std::vector<std::string> records) {
  // The run date sits at offset 6, after "******", in 10 characters. It is checked as a real date
  // before being masked.
  if (!records.empty() && records[0].size() >= 16) {
    EXPECT_TRUE(QDate::fromString(QString::fromStdString(records[0].substr(6, 10)), s("dd/MM/yyyy")).isValid())
        << records[0];
    records[0].replace(6, 10, kRunDate);
  }
  return records;
}

}  // namespace

TEST(SheetsCli, Excel2ConvertsEndToEnd) {
  Cli cli;
  cli.setUp({s("22,22,580200022")});
  const QString book = cli.dir.filePath(s("vendite.xlsx"));
  writeWorkbookFile({{1, 1, s("Data")},
                     {2, 1, s("05/03/2015")}, {2, 2, s("1")}, {2, 4, s("rossi")}, {2, 5, s("12345678903")},
                     {2, 6, s("22")}, {2, 7, 100}, {2, 14, s("122,00")}},
                    book);

  // "Excel 2.0" is the CLI's name for the Excel2 converter, and --file replaces the workbook
  // dialog.
  const Cli::Result r = cli.run({s("run"), s("Excel 2.0"), s("--file"), book});
  EXPECT_EQ(r.exitCode, 0) << r.stderrText.toStdString();
  EXPECT_EQ(r.lastLine, s("Procedura Terminata.")) << r.stderrText.toStdString();
  const std::vector<std::string> expected = {
      headerRecord(Header::Range, kRunDate, "1"),
      documentRecord("1", "05/03/2015", {{"22", "22,00", "100,00"}}, "100,00", "22,00", "122,00", "F"),
      customerRecord("ROSSI", "12345678903", "", "", "", "", "", 'N'),
  };
  EXPECT_EQ(withoutRunDate(cli.records("FT.DAT")), expected);
  EXPECT_EQ(cli.files(), (QStringList{s("FT.DAT"), s("FT.PDF")}));
  // The chosen workbook stays stored, as the window's dialog leaves it.
  EXPECT_EQ(cli.run({s("config"), s("get"), s("StringaSQL")}).stdoutText.trimmed(), book);
}

TEST(SheetsCli, ExcelRunsPolivalenteOnlyWithItsOption) {
  Cli cli;
  cli.setUp({s("22,P2,"), s("1,P1,")});
  const QString book = cli.dir.filePath(s("qfe.xlsx"));
  writeWorkbookFile({{2, 28, s("05032015")}, {2, 30, s("7/A")}, {2, 8, s("12345678903")}, {2, 9, s("rossi")},
                     {2, 10, s("mario")}, {2, 31, s("100,00")}, {2, 32, s("22,00")}},
                    book);

  // --polivalente selects Polivalente under the "EXCEL" name, which gives the Plain header
  // variant.
  Cli::Result r = cli.run({s("run"), s("EXCEL"), s("--polivalente"), s("--file"), book});
  EXPECT_EQ(r.exitCode, 0) << r.stderrText.toStdString();
  EXPECT_EQ(r.lastLine, s("Procedura Terminata."));
  const std::vector<std::string> polivalente = {
      headerRecord(Header::Plain, kRunDate, "1"),
      documentRecord("7", "05/03/2015", {{"P2", "22,00", "100,00"}}, "100,00", "22,00", "122,00", "F"),
      customerRecord("ROSSI MARIO", "12345678903", "", "", "", "", "", 'N'),
  };
  EXPECT_EQ(withoutRunDate(cli.records("FT.DAT")), polivalente);

  // Without the option the same workbook is read by Ortelva, whose key column 1 is empty.
  r = cli.run({s("run"), s("EXCEL"), s("--file"), book});
  EXPECT_EQ(r.exitCode, 0) << r.stderrText.toStdString();
  EXPECT_EQ(withoutRunDate(cli.records("FT.DAT")), std::vector<std::string>{headerRecord(Header::Range, kRunDate, "1")});
}

TEST(SheetsCli, RowsInErrorEndWithExitOneAndOnlyTheLog) {
  Cli cli;
  cli.setUp({s("22,22,")});
  const QString book = cli.dir.filePath(s("errori.xlsx"));
  // 31/02/2015 has the right form but is not a real date, so the check goes beyond the format.
  writeWorkbookFile({{2, 1, s("31/02/2015")}, {2, 2, s("8")}, {2, 5, s("12345678903")}, {2, 6, s("22")},
                     {2, 7, 100}},
                    book);

  const Cli::Result r = cli.run({s("run"), s("Excel 2.0"), s("--file"), book});
  // Data errors give exit code 1, and only the log remains in the output folder.
  EXPECT_EQ(r.exitCode, 1) << r.stderrText.toStdString();
  EXPECT_EQ(r.lastLine, s("Procedura completata con errori.")) << r.stderrText.toStdString();
  EXPECT_TRUE(r.stderrText.contains(s("Riscontrati errori nei dati. Vedi il file ERRORI.TXT")));
  EXPECT_EQ(cli.files(), QStringList{s("ERRORI.TXT")});
  EXPECT_EQ(cli.records("ERRORI.TXT"), std::vector<std::string>{"Ricevuta n. 8: Data non valida"});
}
