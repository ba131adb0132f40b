// "MMB WIL" through the alias Promek as an ODBC data source on PostgreSQL.

#include <gtest/gtest.h>

#include "app/config.h"
#include "fattcoge_expect.h"
#include "pg_server.h"
#include "sources/db/converters.h"

namespace creavelt::test {
namespace {

// Each test gets its own database; Wil2 reads it through the alias Promek.
class Wil2Test : public testing::Test {
 protected:
  void SetUp() override {
    PgServer& pg = PgServer::instance();
    ASSERT_TRUE(pg.running()) << pg.failure().toStdString();
    db = uniqueName("wil");
    // March holds document 3 (type 1, customer 1, three lines, OMA priced 0) and document 1 (type
    // 4, customer 2). Document 9 is in April.
    pg.createDatabase(db, {
        "CREATE TABLE Fatture (TipoDoc integer, Numero integer, DataDoc date, Totale numeric(15,4), "
        "Imponibile numeric(15,4), Imposta numeric(15,4), Esente numeric(15,4), CodCliFisc integer, "
        "CodFattura integer)",
        "CREATE TABLE DettFatture (CodFattura integer, CodDescriz varchar(10), CodIVA integer, Prezzo numeric(15,4), "
        "Qta numeric(15,4))",
        "CREATE TABLE AnaDatiFisc (CodCliFisc integer, Denominazione varchar(60), Cognome varchar(40), "
        "Nome varchar(40), CodFisc varchar(16), Indirizzo varchar(60), PIva varchar(11), CodComune integer)",
        "CREATE TABLE Comuni (Cod integer, Provin varchar(2), CodCap varchar(6))",
        "INSERT INTO Fatture VALUES (4, 1, '2015-03-06', 12.2, 10, 2.2, 0, 2, 101), "
        "(1, 3, '2015-03-05', 151.4, 120, 26.4, 5, 1, 100), (1, 9, '2015-04-02', 10, 10, 0, 0, 1, 102)",
        "INSERT INTO DettFatture VALUES (100, 'VIS', 22, 100, 1), (100, 'ESA', 22, 10, 2), (100, 'OMA', 22, 0, 3), "
        "(101, 'VIS', 22, 10, 1), (102, 'VIS', 22, 10, 1)",
        "INSERT INTO AnaDatiFisc VALUES (1, '', ' Bianchi ', ' Luca', 'BNCLCU80A01F205Z', ' Via Roma 1 ', '', 10), "
        "(2, 'Alfa srl ', 'x', 'y', '01234567890', 'Corso Como 2', '01234567890', 10)",
        "INSERT INTO Comuni VALUES (10, 'MI', ' 20100')",
    });
    ws.addAlias("Promek", "odbc", pg.odbcString(db));
    // Each line's CodDescriz selects the counterpart account: VIS 5810001, ESA 5810002.
    ws.addAttivita("VIS", "A", "5810001");
    ws.addAttivita("ESA", "A", "5810002");
    // Rate 22 has no account; the accounts come from the activities above.
    addRaccordo(ws, "22", "22", "");
  }
  DbWorkspace ws;
  QString db;
};

TEST_F(Wil2Test, OneRevenueEntryPerLineAndSurnameWithNameWithoutACompanyName) {
  ASSERT_EQ(ws.run(Wil2, monthSelection(3, 2015)), std::nullopt);
  // A header, then a document, customer and counterpart record for each of the two March
  // documents.
  ASSERT_EQ(ws.ftDat.size(), 7);
  // Taxable total = Imponibile + Esente of the head; lines priced 0 are not read.
  EXPECT_EQ(ws.ftDat[1].toStdString(), documentRecord({"3", "05/03/2015", false, {"22"}, {"26,40"}, {"120,00"},
                                                        "125,00", "26,40", "151,40", "A"}));
  // With an empty Denominazione the name is the trimmed surname and first name. The postcode "
  // 20100" comes from Comuni, trimmed.
  EXPECT_EQ(ws.ftDat[2].toStdString(),
            customerRecord({"Bianchi Luca", "", "BNCLCU80A01F205Z", "Via Roma 1", "", "20100", "MI", 'S'}));
  EXPECT_EQ(ws.ftDat[3].toStdString(), counterRecord({{"5810001", "22", "100,00"}, {"5810002", "22", "20,00"}}));
  // The type-4 document is written with the flag set to true.
  EXPECT_EQ(ws.ftDat[4].toStdString(),
            documentRecord({"1", "06/03/2015", true, {"22"}, {"2,20"}, {"10,00"}, "10,00", "2,20", "12,20", "A"}));
  // A company name is used as written, trimmed, and wins over surname and name.
  EXPECT_EQ(ws.ftDat[5].toStdString(),
            customerRecord({"Alfa srl", "01234567890", "01234567890", "Corso Como 2", "", "20100", "MI", 'N'}));
  EXPECT_EQ(ws.ftDat[6].toStdString(), counterRecord({{"5810001", "22", "10,00"}}));
  // The type-4 document counts against the other: 120 − 10 = 110 taxable and 26.40 − 2.20 = 24.20
  // tax.
  EXPECT_EQ(ws.riepilogo(), QStringList({"22||110|24.2"}));
  EXPECT_EQ(ws.sink.maximum, 250);
}

TEST_F(Wil2Test, TwelvePricedLinesAreMoreEntriesThanTheRecordHolds) {
  QStringList lines;
  // Ten more priced lines join the two priced lines of document 100, making the 12 counterparts
  // the error must report.
  for (int i = 0; i < 10; ++i) lines << QStringLiteral("(100, 'VIS', 22, 1, 1)");
  PgServer::instance().exec(db, {"INSERT INTO DettFatture VALUES " + lines.join(u',')});
  const auto error = ws.run(Wil2, monthSelection(3, 2015));
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->contains("Documento 3 del 05/03/2015")) << error->toStdString();
  EXPECT_TRUE(error->contains("12 contropartite")) << error->toStdString();
  EXPECT_FALSE(outputExists(ws, "FT.DAT"));
}

TEST_F(Wil2Test, ADocumentWithoutPricedLinesStopsTheRunNamingIt) {
  // Document 5's only line is priced 0. Lines priced 0 are not read, so the document has no lines
  // at all.
  PgServer::instance().exec(db, {"INSERT INTO Fatture VALUES (1, 5, '2015-03-07', 0, 0, 0, 0, 1, 103)",
                                 "INSERT INTO DettFatture VALUES (103, 'VIS', 22, 0, 1)"});
  const auto error = ws.run(Wil2, monthSelection(3, 2015));
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->startsWith("Documento 5 del 07/03/2015: nessuna riga del documento nella tabella DettFatture"))
      << error->toStdString();
  EXPECT_FALSE(outputExists(ws, "FT.DAT"));
}

TEST_F(Wil2Test, ADescriptionWithoutAnAccountIsReportedWithItsDocuments) {
  // RX has no activity, so the error must name that code together with the document that uses it.
  PgServer::instance().exec(db, {"UPDATE DettFatture SET CodDescriz = 'RX' WHERE CodDescriz = 'ESA'"});
  const auto error = ws.run(Wil2, monthSelection(3, 2015));
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->contains("\"RX\": Documento 3 del 05/03/2015")) << error->toStdString();
  EXPECT_FALSE(outputExists(ws, "FT.DAT"));
}

}  // namespace
}  // namespace creavelt::test
