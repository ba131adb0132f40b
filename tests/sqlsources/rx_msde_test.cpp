// "rxMSDE" against a PostgreSQL server over ODBC, with the filters in SQL Server's
// dialect; and what a wrong StringaSQL leaves behind.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "app/config.h"
#include "fattcoge_expect.h"
#include "pg_server.h"
#include "sources/db/converters.h"

namespace creavelt::test {
namespace {

// Each test gets a fresh database of its own on the shared server, so rows a test deletes do not
// reach the next one.
class RxMSDETest : public testing::Test {
 protected:
  void SetUp() override {
    PgServer& pg = PgServer::instance();
    // An ASSERT in SetUp ends the test before its body when the server failed to start, and prints
    // the reason.
    ASSERT_TRUE(pg.running()) << pg.failure().toStdString();
    db = uniqueName("rxmsde");
    // For register 2 in March this data holds 15 (02/03) and 16 (31/03). Number 17 is in April, 14
    // in February, and 40 belongs to register 1. Patient 7's fields carry spaces, and patient 8
    // has a NULL fiscal code.
    pg.createDatabase(db, {
        "CREATE TABLE Esame (IdRegistro integer, NumeroFattura integer, DataFattura date, PazienteEuro numeric(15,4), "
        "QuotaRicettaEuro numeric(15,4), IdPaziente integer, AnnoFattura integer)",
        "CREATE TABLE Paziente (IdPaziente integer, Nominativo varchar(60), CodiceFiscale varchar(16), "
        "Indirizzo varchar(60), Localita varchar(40), Provincia varchar(4))",
        "INSERT INTO Esame VALUES (2, 16, '2015-03-31', 20, 0, 8, 2015), (2, 15, '2015-03-02', 36.15, 10, 7, 2015), "
        "(1, 40, '2015-03-10', 50, 0, 7, 2015), (2, 17, '2015-04-01', 10, 0, 7, 2015), "
        "(2, 14, '2015-02-28', 10, 0, 7, 2015)",
        "INSERT INTO Paziente VALUES (7, '  Rossi Mario ', 'RSSMRA80A01H501U', ' Via Appia 12 ', ' Roma ', 'RM'), "
        "(8, 'Bianchi Anna', NULL, 'Via Po 1', 'Torino', ' TO ')",
    });
    // rxMSDE reaches its server through StringaSQL, not through an alias.
    ws.brevanta->config().set(u"StringaSQL", pg.odbcString(db));
    // Every document comes out with rate group "31" and no counterpart account.
    addRaccordo(ws, "ES", "31", "");
  }
  DbWorkspace ws;
  QString db;
};

TEST_F(RxMSDETest, RegisterTwoInMarchGetsTheSecondActivityAndTheExemptGroup) {
  Selection sel = monthSelection(3, 2015);
  sel.registro = QStringLiteral("2");
  ASSERT_EQ(ws.run(rxMSDE, sel), std::nullopt);
  // One header line, then a document record and a customer record for each of the two invoices.
  ASSERT_EQ(ws.ftDat.size(), 5);
  EXPECT_EQ(ws.ftDat[0].toStdString(), plainHeader());
  // The amount is PazienteEuro plus QuotaRicettaEuro: 36.15 + 10 = 46.15, with no tax. Invoice 15
  // comes first because it has the earlier date.
  EXPECT_EQ(ws.ftDat[1].toStdString(),
            documentRecord({"15", "02/03/2015", false, {"31"}, {"0,00"}, {"46,15"}, "46,15", "0,00", "46,15", "B"}));
  // The name, address and town are trimmed. The missing postcode is written as "00000".
  EXPECT_EQ(ws.ftDat[2].toStdString(),
            customerRecord({"Rossi Mario", "", "RSSMRA80A01H501U", "Via Appia 12", "Roma", "00000", "RM", ' '}));
  EXPECT_EQ(ws.ftDat[3].toStdString(),
            documentRecord({"16", "31/03/2015", false, {"31"}, {"0,00"}, {"20,00"}, "20,00", "0,00", "20,00", "B"}));
  // The NULL fiscal code becomes empty and " TO " becomes "TO".
  EXPECT_EQ(ws.ftDat[4].toStdString(),
            customerRecord({"Bianchi Anna", "", "", "Via Po 1", "Torino", "00000", "TO", ' '}));
  // Both invoices in group 31: 46.15 + 20 = 66.15, with no tax.
  EXPECT_EQ(ws.riepilogo(), QStringList({"31||66.15|0"}));
  EXPECT_EQ(ws.sink.statuses.front(), "Attendere connessione server sql......");
  EXPECT_TRUE(ws.sink.statuses.contains("Inizio raccolta dati......"));
  EXPECT_TRUE(ws.sink.statuses.contains("Elaborazione data 02/03/2015 (Registro 2)"));
  EXPECT_EQ(ws.sink.statuses.back(), "Procedura Terminata.");
  // The gauge maximum equals the number of documents read.
  EXPECT_EQ(ws.sink.maximum, 2);
  EXPECT_TRUE(outputExists(ws, "FT.PDF"));
}

TEST_F(RxMSDETest, AllRegistersInNumberModeChooseTheActivityByEachDocumentsRegister) {
  // Number mode keeps numbers 15 to 40 of 2015 from every register and every month, so April's 17
  // is in and 14 is out.
  ASSERT_EQ(ws.run(rxMSDE, numberSelection(15, 40, 2015)), std::nullopt);
  // Ordered by register, then date and number: 40 of register 1 comes first.
  const QStringList docs = ws.documentRecords();
  ASSERT_EQ(docs.size(), 4);
  QStringList numberAndActivity;
  // The first six characters hold the number, and the character at offset 316 holds the activity
  // letter: A for register 1, B for register 2.
  for (const QString& d : docs) numberAndActivity << d.left(6).trimmed() + u'/' + d.mid(316, 1);
  EXPECT_EQ(numberAndActivity, QStringList({"40/A", "15/B", "16/B", "17/B"}));
  EXPECT_TRUE(ws.sink.statuses.contains("Elaborazione numero 40 (Registro 1)"));
}

TEST_F(RxMSDETest, APatientMissingStopsTheRunNamingTheInvoice) {
  // Invoice 16 refers to patient 8. Without that patient the run must stop and name both the
  // invoice and the patient.
  PgServer::instance().exec(db, {"DELETE FROM Paziente WHERE IdPaziente = 8"});
  const auto error = ws.run(rxMSDE, monthSelection(3, 2015));
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->contains("Fattura 16 del 31/03/2015")) << error->toStdString();
  EXPECT_TRUE(error->contains("paziente 8")) << error->toStdString();
  EXPECT_FALSE(outputExists(ws, "FT.DAT"));
}

// Three ways to fail: a driver that does not exist, a database that does not exist, and a
// connection string aimed at a free port where nothing listens, whose message names FreeTDS.
TEST(SqlServerConnection, AWrongStringOrAServerThatDoesNotAnswerGivesTheDriversMessageAndNoOutput) {
  PgServer& pg = PgServer::instance();
  ASSERT_TRUE(pg.running()) << pg.failure().toStdString();
  struct Case {
    QString stringaSql;
    const char* driverSays;
  };
  const Case cases[] = {
      {QStringLiteral("DRIVER={Driver Inesistente};SERVER=127.0.0.1"), "Driver Inesistente"},
      {pg.odbcString(QStringLiteral("non_esiste")), "non_esiste"},
      {QStringLiteral("Provider=SQLOLEDB.1;Data Source=127.0.0.1,%1;Initial Catalog=VprFatt;User ID=sa;Password=pw")
           .arg(freeLoopbackPort()),
       "FreeTDS"},
  };
  for (const Case& c : cases) {
    // A new workspace for each case, so output from one case cannot hide a failure in another.
    DbWorkspace ws;
    ws.brevanta->config().set(u"StringaSQL", c.stringaSql);
    // Both converters read StringaSQL and must fail in the same way.
    for (const auto converter : {rxMSDE, Norvane}) {
      // Files of an earlier run do not survive a run that could not read its source.
      for (const char* name : {"FT.DAT", "FT.PDF"}) {
        QFile old(QDir(ws.out).filePath(name));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
      }
      const auto error = ws.run(converter, monthSelection(3, 2015));
      ASSERT_TRUE(error) << c.stringaSql.toStdString();
      EXPECT_TRUE(error->startsWith("Connessione alla base dati non riuscita: la stringa di connessione è "
                                    "l'impostazione StringaSQL (pagina Configurazione, \"Stringa connessione Sql\").\n"
                                    "Messaggio del driver: "))
          << error->toStdString();
      EXPECT_TRUE(error->contains(c.driverSays, Qt::CaseInsensitive)) << error->toStdString();
      // The driver's message is passed on, but the password in the connection string must not
      // appear in it.
      EXPECT_FALSE(error->contains("pw;") || error->contains("Password")) << error->toStdString();
      EXPECT_FALSE(outputExists(ws, "FT.DAT"));
      EXPECT_FALSE(outputExists(ws, "FT.PDF"));
    }
  }
}

}  // namespace
}  // namespace creavelt::test
