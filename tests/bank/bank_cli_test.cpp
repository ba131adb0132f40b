// creavelt-cli converts a bank statement end to end: settings and Banche rows through its
// own commands, the statement chosen with --file, the exit code and the last line printed.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "tests/bank/bank_fixture.h"

using namespace banktest;

namespace {

// Holds what one CLI call leaves behind. exitCode stays -1 when the process did not exit normally,
// and lastLine is the trimmed last non-empty line of the output.
struct Result {
  int exitCode = -1;
  QString lastLine;
  QString output;
};

// Runs the built CLI, whose path comes from the CREAVELT_CLI macro. It passes --data first so that
// every command works on the same data folder, and it allows the process two minutes.
Result cli(const QString& data, const QStringList& args) {
  QProcess p;
  p.setProgram(QStringLiteral(CREAVELT_CLI));
  p.setArguments(QStringList{QStringLiteral("--data"), data} + args);
  p.start();
  EXPECT_TRUE(p.waitForFinished(120000));
  Result r;
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  // Standard output comes first and standard error after it, so lastLine comes from standard error
  // whenever that stream printed anything.
  r.output = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
  const QStringList lines = r.output.split(u'\n', Qt::SkipEmptyParts);
  if (!lines.isEmpty()) r.lastLine = lines.back().trimmed();
  return r;
}

}  // namespace

TEST(BankCli, UnicreditStatementToInpa) {
  BankFixture files;  // only its workbook writer and temporary folder are used here
  const QString data = files.path(QStringLiteral("cli-data"));
  const QString out = files.path(QStringLiteral("cli-out"));
  ASSERT_TRUE(QDir().mkpath(out));
  // The output folder is set through the CLI's own config command before any run uses it.
  ASSERT_EQ(cli(data, {"config", "set", "Percorso", out}).exitCode, 0);
  const QString banche = files.writeText(
      "banche.csv",
      "Tracciato,Causale,ContoDare,ContoAvere,ContoSpese,Contropartita,Descrizione\r\n"
      "UNICREDIT XLS,BONIFICO,DARE1,AVERE1,,CASSA1,\r\n"
      "UNICREDIT XLS,@,DARE2,AVERE2,,,\r\n");
  ASSERT_EQ(cli(data, {"table", "import", "Banche", banche}).exitCode, 0);

  // The statement's rows start at sheet row 5. The second row has a date given as text and an
  // empty causal, which the expected records below write with the "@" row's accounts.
  const QString statement =
      files.writeXlsx("estratto.xlsx", {{"d:2015-04-03", "d:2015-04-04", "BONIFICO DEL 01.04.15 RIF", "n:1234.56", "BONIFICO"},
                                        {"05/04/2015", "", "GIROCONTO", "n:-1234.5", ""}},
                      5);
  const Result r = cli(data, {"run", "UNICREDIT XLS", "--file", statement});
  EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
  EXPECT_EQ(r.lastLine, QStringLiteral("Procedura Terminata."));
  QFile inpa(QDir(out).filePath(QStringLiteral("INPA")));
  ASSERT_TRUE(inpa.open(QIODevice::ReadOnly));
  // The credit gives two records: the main entry on the operation date, and a CASSA1 counter-entry
  // on 01/04/2015, the date taken from its description. The debit's row has no Contropartita, and
  // it gets no counter-entry.
  EXPECT_EQ(inpa.readAll().toStdString(),
            rec("03042015", 'C', "BONIFICO DEL 01.04.15 RIF", "000000001234,56", "AVERE1", "DARE1") +
                rec("01042015", 'C', "BONIFICO DEL 01.04.15 RIF", "000000001234,56", "CASSA1", "AVERE1") +
                rec("05042015", 'F', "GIROCONTO", "000000001234,50", "DARE2", "AVERE2"));
  inpa.close();

  // A stop: exit 1, the row in the last line, and the INPA of the earlier run is gone too.
  const QString bad = files.writeXlsx("rotto.xlsx", {{"d:2015-04-03", "", "X", "n:1", "BONIFICO"},
                                                     {"1/4/2015", "", "X", "n:1", "BONIFICO"}},
                                      5);
  // The second row's "1/4/2015" is not in dd/mm/yyyy form. With the data starting at row 5, that
  // row is sheet row 6.
  const Result stop = cli(data, {"run", "UNICREDIT XLS", "--file", bad});
  EXPECT_EQ(stop.exitCode, 1);
  EXPECT_EQ(stop.lastLine, QStringLiteral("Procedura interrotta alla riga 6"));
  EXPECT_TRUE(stop.output.contains(QStringLiteral("Errore decodifica data riga: 6"))) << stop.output.toStdString();
  // The failed run removes the INPA that the first run committed, and it leaves no other file in
  // the output folder.
  EXPECT_FALSE(QFile::exists(QDir(out).filePath(QStringLiteral("INPA"))));
  EXPECT_TRUE(QDir(out).entryList(QDir::Files).isEmpty());
}
