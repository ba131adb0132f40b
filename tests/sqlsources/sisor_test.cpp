// "SISORDAW_TS" through the alias Pelk as an ODBC data source (PostgreSQL standing in for
// the Firebird server), writing FATTCOGE.TXT.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "app/config.h"
#include "app/sql.h"
#include "fattcoge_expect.h"
#include "pg_server.h"
#include "sources/db/converters.h"

namespace creavelt::test {
namespace {

// Each test gets its own database, reached through the alias Pelk.
class SisorTest : public testing::Test {
 protected:
  void SetUp() override {
    PgServer& pg = PgServer::instance();
    ASSERT_TRUE(pg.running()) << pg.failure().toStdString();
    db = uniqueName("pelk");
    // Lines belong to an invoice by number and date together. Invoice 21's total, 1234.5, is 122 +
    // 1112.5, while 20 and 23 lie outside the date range used below.
    pg.createDatabase(db, {
        "CREATE TABLE si_fatu (NumFatu integer, DataFat date, Cliente varchar(60), Indires varchar(60), "
        "CapPRes varchar(5), Comures varchar(40), ProvRes varchar(2), CodFisc varchar(16), PartIva varchar(11), "
        "E_TotFatu numeric(15,2))",
        "CREATE TABLE si_dtft (NumFatu integer, DataFat date, E_Impotota numeric(15,2), E_Iva_NoiV numeric(15,2), "
        "PerceIva integer)",
        "INSERT INTO si_fatu VALUES (20, '2015-03-04', 'prima', '', '', '', '', '', '', 1), "
        "(21, '2015-03-05', ' mario rossi ', 'via verdi 2', '00100', 'roma', '', 'rssmra80a01h501u', '', 1234.5), "
        "(22, '2015-03-10', 'Beta Srl', 'Piazza Duomo 1', '20121', 'Milano', 'MI', '', '09876543210', 244), "
        "(23, '2015-03-11', 'dopo', '', '', '', '', '', '', 1)",
        // The lines of an invoice are those of its number and date: 21 of 2014 is another one.
        "INSERT INTO si_dtft VALUES (21, '2015-03-05', 122, 22, 22), (21, '2015-03-05', 1112.5, 0, 0), "
        "(21, '2014-03-05', 50, 0, 10), (22, '2015-03-10', 244, 44, 22), (20, '2015-03-04', 1, 0, 0), "
        "(23, '2015-03-11', 1, 0, 0)",
    });
    // Sisor opens its source through the alias name Pelk.
    ws.addAlias("Pelk", "odbc", pg.odbcString(db));
    // Activity "1" is written as "01".
    ws.brevanta->config().set(u"Attivita_F", QStringLiteral("1"));
    // The zero-rate line of invoice 21 comes out in group "15" with account 5810015.
    addRaccordo(ws, "22", "22", "5810001");
    addRaccordo(ws, "00", "15", "5810015");
  }
  DbWorkspace ws;
  QString db;
};

TEST_F(SisorTest, DateModeWritesOneRecordPerInvoice) {
  // 05/03 to 10/03 takes invoices 21 and 22; 20 and 23 fall outside.
  ASSERT_EQ(ws.run(Sisor, dateSelection("05/03/2015", "10/03/2015")), std::nullopt);
  const QStringList records = outputRecords(ws, "FATTCOGE.TXT");
  ASSERT_EQ(records.size(), 2);
  // Every FATTCOGE.TXT record is 335 characters long.
  EXPECT_EQ(records[0].size(), 335);
  // For rate 22 the taxable amount is E_Impotota minus E_Iva_NoiV: 122 − 22 = 100.00, that is
  // 00010000 cents, with tax 00002200. The 1112.5 line gives 00111250, and the 2014 line is left
  // out.
  EXPECT_EQ(records[0].toStdString(),
            fattcogeRecord({"MARIO ROSSI", "VIA VERDI 2", "00100", "ROMA", "", "SI", "RSSMRA80A01H501U", "", "01",
                            "000021", "05032015",
                            {{"00010000", "22", "00002200"}, {"00111250", "15", "00000000"}},
                            "00123450",
                            {{"5810001", "00010000"}, {"5810015", "00111250"}}}));
  // 244 − 44 = 200, so taxable 00020000 and tax 00004400.
  EXPECT_EQ(records[1].toStdString(),
            fattcogeRecord({"BETA SRL", "PIAZZA DUOMO 1", "20121", "MILANO", "MI", "NO", "", "09876543210", "01",
                            "000022", "10032015", {{"00020000", "22", "00004400"}}, "00024400",
                            {{"5810001", "00020000"}}}));
  // Rate 22 sums 100 + 200 = 300 with tax 22 + 44 = 66; group 15 holds the untaxed 1112.5.
  EXPECT_EQ(ws.riepilogo(), QStringList({"15||1112.5|0", "22||300|66"}));
  // This converter writes FATTCOGE.TXT and the PDF report, but no FT.DAT.
  EXPECT_FALSE(outputExists(ws, "FT.DAT"));
  EXPECT_TRUE(outputExists(ws, "FT.PDF"));
  EXPECT_EQ(ws.sink.statuses.front(), "Attendere connessione base dati......");
  EXPECT_TRUE(ws.sink.statuses.contains("Elaborazione data 05/03/2015"));
  EXPECT_EQ(ws.sink.statuses.back(), "Procedura Terminata.");
  EXPECT_EQ(ws.sink.maximum, 2);
}

TEST_F(SisorTest, NumberModeKeepsTheNumbersOfTheYear) {
  ASSERT_EQ(ws.run(Sisor, numberSelection(22, 23, 2015)), std::nullopt);
  QStringList numbers;
  // The six characters at offset 126 are the zero-padded invoice number.
  for (const QString& r : outputRecords(ws, "FATTCOGE.TXT")) numbers << r.mid(126, 6);
  EXPECT_EQ(numbers, QStringList({"000022", "000023"}));
}

// A period with no invoices still writes FATTCOGE.TXT, empty, and ends normally.
TEST_F(SisorTest, APeriodWithoutInvoicesLeavesAnEmptyFile) {
  ASSERT_EQ(ws.run(Sisor, monthSelection(5, 2015)), std::nullopt);
  EXPECT_TRUE(outputExists(ws, "FATTCOGE.TXT"));
  EXPECT_TRUE(outputRecords(ws, "FATTCOGE.TXT").isEmpty());
  EXPECT_TRUE(ws.riepilogo().isEmpty());
  EXPECT_EQ(ws.sink.statuses.back(), "Procedura Terminata.");
}

TEST_F(SisorTest, AnInvoiceWhoseLinesCarryAnotherDateStopsTheRunNamingIt) {
  // Invoice 24 falls in the range, but its only line is dated 08/03, so no line matches its number
  // and date.
  PgServer::instance().exec(db, {"INSERT INTO si_fatu VALUES (24, '2015-03-09', 'x', '', '', '', '', '', '', 10)",
                                 "INSERT INTO si_dtft VALUES (24, '2015-03-08', 10, 0, 0)"});
  const auto error = ws.run(Sisor, dateSelection("05/03/2015", "10/03/2015"));
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->startsWith("Documento 24 del 09/03/2015: nessuna riga del documento nella tabella si_dtft"))
      << error->toStdString();
  EXPECT_FALSE(outputExists(ws, "FATTCOGE.TXT"));
  EXPECT_FALSE(outputExists(ws, "FT.PDF"));
}

TEST_F(SisorTest, ARecordThatDoesNotFitIsReportedAndNothingIsWritten) {
  // A negative line makes a negative group, which eight digits of cents cannot hold.
  PgServer::instance().exec(db, {"INSERT INTO si_dtft VALUES (22, '2015-03-10', -10, 0, 10)"});
  addRaccordo(ws, "10", "10", "5810010");
  const auto error = ws.run(Sisor, dateSelection("05/03/2015", "10/03/2015"));
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->contains("Documento 22 del 10/03/2015")) << error->toStdString();
  EXPECT_FALSE(outputExists(ws, "FATTCOGE.TXT"));
  EXPECT_FALSE(outputExists(ws, "FT.PDF"));
}

TEST_F(SisorTest, ASourceThatCannotBeReachedStopsWithTheDriversMessageAndLeavesNoEarlierFile) {
  // The alias now names a database the server does not have. The driver's message, which includes
  // that name, must reach the error.
  execSql(ws.brevanta->db(), QStringLiteral("UPDATE Alias SET Percorso = ? WHERE Nome = 'Pelk'"),
          {PgServer::instance().odbcString("pelk_assente")});
  // Empty files left by an earlier run must be removed by the failed one.
  for (const char* name : {"FATTCOGE.TXT", "FT.PDF"}) {
    QFile old(QDir(ws.out).filePath(name));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  }
  const auto error = ws.run(Sisor, dateSelection("05/03/2015", "10/03/2015"));
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->contains("pelk_assente")) << error->toStdString();
  EXPECT_FALSE(outputExists(ws, "FATTCOGE.TXT"));
  EXPECT_FALSE(outputExists(ws, "FT.PDF"));
}

TEST_F(SisorTest, ANonNumericActivityStopsTheRun) {
  // A non-numeric activity cannot be written in the two-digit field, so the run stops before
  // writing anything.
  ws.brevanta->config().set(u"Attivita_F", QStringLiteral("A"));
  const auto error = ws.run(Sisor, dateSelection("05/03/2015", "10/03/2015"));
  ASSERT_TRUE(error);
  EXPECT_FALSE(outputExists(ws, "FATTCOGE.TXT"));
}

}  // namespace
}  // namespace creavelt::test
