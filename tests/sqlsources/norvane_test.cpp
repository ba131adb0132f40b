// "NORVANE" against PostgreSQL over ODBC: heads and lines in the catalog of StringaSQL,
// customers in the catalog whose name replaces "VprFatt" with "MCTC".

#include <gtest/gtest.h>

#include "app/config.h"
#include "fattcoge_expect.h"
#include "pg_server.h"
#include "sources/db/converters.h"

namespace creavelt::test {
namespace {

// The fixture shares one PostgreSQL server, but each test gets its own pair of catalogs.
class NorvaneTest : public testing::Test {
 protected:
  void SetUp() override {
    PgServer& pg = PgServer::instance();
    // An ASSERT in SetUp ends this test, with the server's startup failure as the message, before
    // any database work.
    ASSERT_TRUE(pg.running()) << pg.failure().toStdString();
    // The suffix keeps this test's catalogs apart from those that earlier tests created on the
    // same server. The customer catalog name is derived by replacing "VprFatt", so both names must
    // carry the same suffix.
    suffix = uniqueName("_");
    // March holds three heads: 000005/2015, the credit note 000007/2015 and 000012/2015:1, whose
    // code has extra text after the year. 000003/2015 is dated April, so only number mode reaches
    // it.
    pg.createDatabase("VprFatt" + suffix, {
        "CREATE TABLE T_MovTestFatt (TipoDoc varchar(2), CodDoc varchar(20), DataDoc date, CodCli integer, "
        "TotFattE numeric(15,4), TotIvaE numeric(15,4), TotImpE numeric(15,4))",
        "CREATE TABLE T_MovDettFatt (TipoDoc varchar(2), CodDoc varchar(20), Descrizione varchar(60), "
        "NumRiga integer, ImpE numeric(15,4), Iva integer, CodArt varchar(10))",
        "INSERT INTO T_MovTestFatt VALUES ('FT', '000005/2015', '2015-03-04', 1, 124, 22, 102), "
        "('FT', '000012/2015:1', '2015-03-20', 1, 1219.78, 219.78, 999), "
        "('NC', '000007/2015', '2015-03-10', 2, 61, 11, 50), "
        "('FT', '000003/2015', '2015-04-01', 1, 10, 0, 10)",
        "INSERT INTO T_MovDettFatt VALUES ('FT', '000005/2015', 'Visita specialistica', 1, 100, 22, 'V1'), "
        "('FT', '000005/2015', 'Bollo su fattura', 2, 2, 0, 'B'), "
        "('FT', '000012/2015:1', 'Versione', 1, 999, 22, 'V1'), "
        "('NC', '000007/2015', 'Storno visita', 1, 50, 22, 'V1'), "
        "('FT', '000003/2015', 'Certificato', 1, 10, 0, 'C1')",
    });
    // The customers are only in the second catalog.
    pg.createDatabase("MCTC" + suffix, {
        "CREATE TABLE T_Clienti (Tipo varchar(1), Codice integer, Cognome varchar(40), Nome varchar(40), "
        "ResInd varchar(60), ResCap varchar(5), ResCitta varchar(40), Cf varchar(16), PIva varchar(11), "
        "ResPr varchar(2))",
        "INSERT INTO T_Clienti VALUES ('P', 1, ' Verdi ', ' Anna ', 'Via Po 3 ', '10100', ' Torino', "
        "'VRDNNA75B41L219X', '', 'TO'), "
        "('A', 2, 'Studio Neri srl', '', 'Corso Italia 1', '20122', 'Milano', '', '01234567890', 'MI')",
    });
    // StringaSQL points at the VprFatt catalog. The converter finds the MCTC catalog on its own by
    // rewriting this string.
    ws.brevanta->config().set(u"StringaSQL", pg.odbcString("VprFatt" + suffix));
    // Raccordo maps a VAT key to a VAT code and a revenue account. Key 22 maps to code 22 and
    // account 5810001, key 00 to code 15 and 5810002, and key 99 to code 16 and 5810099.
    addRaccordo(ws, "22", "22", "5810001");
    addRaccordo(ws, "00", "15", "5810002");
    addRaccordo(ws, "99", "16", "5810099");
  }
  DbWorkspace ws;
  QString suffix;
};

TEST_F(NorvaneTest, StampDutyGoesToKey99AndCreditNotesReverseTheRevenue) {
  ASSERT_EQ(ws.run(Norvane, monthSelection(3, 2015)), std::nullopt);
  // Index 0 is not checked here. Each of the two March documents that are kept adds a document, a
  // customer and a counter record: 1 + 2×3 = 7.
  ASSERT_EQ(ws.ftDat.size(), 7);
  // 000005/2015: the stamp line keeps its own VAT group (key 00), its revenue goes to 99.
  EXPECT_EQ(ws.ftDat[1].toStdString(), documentRecord({"5", "04/03/2015", false, {"22", "15"}, {"22,00", "0,00"},
                                                        {"100,00", "2,00"}, "102,00", "22,00", "124,00", "A"}));
  EXPECT_EQ(ws.ftDat[2].toStdString(), customerRecord({"Verdi Anna", "", "VRDNNA75B41L219X", "Via Po 3", "Torino",
                                                        "10100", "TO", 'S'}));
  EXPECT_EQ(ws.ftDat[3].toStdString(), counterRecord({{"5810001", "22", "100,00"}, {"5810099", "16", "2,00"}}));
  // 000012/2015:1 is skipped; the credit note keeps its amounts as stored, the revenue
  // is negative.
  EXPECT_EQ(ws.ftDat[4].toStdString(), documentRecord({"7", "10/03/2015", true, {"22"}, {"11,00"}, {"50,00"}, "50,00",
                                                        "11,00", "61,00", "A"}));
  EXPECT_EQ(ws.ftDat[5].toStdString(), customerRecord({"Studio Neri srl", "01234567890", "", "Corso Italia 1", "Milano",
                                                        "20122", "MI", 'N'}));
  EXPECT_EQ(ws.ftDat[6].toStdString(), counterRecord({{"5810001", "22", "-50,00"}}));
  // The summary nets the credit note against the invoice. For group 22, taxable 100 − 50 = 50 and
  // VAT 22 − 11 = 11, while group 15 holds only the 2,00 stamp line with no VAT.
  EXPECT_EQ(ws.riepilogo(), QStringList({"15||2|0", "22||50|11"}));
  EXPECT_TRUE(ws.sink.statuses.contains("Elaborazione data 10/03/2015 nr. 000007/2015"));
  // Progress counts all three March heads, including the skipped 000012/2015:1.
  EXPECT_EQ(ws.sink.maximum, 3);
  EXPECT_EQ(ws.sink.position, 3);
}

TEST_F(NorvaneTest, NumberModeComparesTheCodesOfTheYear) {
  // Numbers 3 to 5 become the CodDoc bounds '000003/2015' and '000005/2015', so codes 000007 and
  // 000012 fall outside.
  ASSERT_EQ(ws.run(Norvane, numberSelection(3, 5, 2015)), std::nullopt);
  QStringList numbers;
  // The first six characters of a document record hold its number, padded with spaces.
  for (const QString& d : ws.documentRecords()) numbers << d.left(6).trimmed();
  // Ordered by type, then date: 5 of March before 3 of April.
  EXPECT_EQ(numbers, QStringList({"5", "3"}));
  EXPECT_TRUE(ws.sink.statuses.contains("Elaborazione numero 000003/2015"));
}

TEST_F(NorvaneTest, ADocumentWithoutLinesStopsTheRunNamingIt) {
  PgServer::instance().exec("VprFatt" + suffix,
                            {"INSERT INTO T_MovTestFatt VALUES ('FT', '000009/2015', '2015-03-15', 1, 10, 0, 10)"});
  const auto error = ws.run(Norvane, monthSelection(3, 2015));
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->startsWith("Documento 000009/2015 del 15/03/2015: nessuna riga del documento nella tabella "
                                "T_MovDettFatt"))
      << error->toStdString();
  // The error stops the run before FT.DAT exists, so no partial file is left behind.
  EXPECT_FALSE(outputExists(ws, "FT.DAT"));
}

TEST_F(NorvaneTest, ACodeWithoutSixLeadingDigitsStopsTheRun) {
  PgServer::instance().exec("VprFatt" + suffix, {"UPDATE T_MovTestFatt SET CodDoc = 'A00005/2015' WHERE CodDoc = '000005/2015'"});
  const auto error = ws.run(Norvane, monthSelection(3, 2015));
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->contains("A00005/2015")) << error->toStdString();
  EXPECT_FALSE(outputExists(ws, "FT.DAT"));
}

}  // namespace
}  // namespace creavelt::test
