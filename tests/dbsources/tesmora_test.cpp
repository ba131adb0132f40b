// "TESMORA" on a SQLite alias: accounting rows pnt_nota with customers cli_enti, by register.

#include <gtest/gtest.h>

#include <QDir>

#include "app/sql.h"
#include "db_test_support.h"
#include "sources/db/converters.h"

namespace creavelt::test {
namespace {

class TesmoraTest : public testing::Test {
 protected:
  void SetUp() override {
    file = QDir(ws.source).filePath("tesmora.sqlite");
    ws.addAlias("Tesmora", "sqlite", file);
    ws.addRaccordo("22", "22");
    ws.addRaccordo("10", "10");
    // Links register B to account 580100, which appears in the counter entry checked below.
    ws.addAttivita("X", "B", "580100");
    // c builds the head row (pntipsot "C") of registration reg, and i builds its VAT row (pntipsot
    // "I"). The two are joined by pnnumrer.
    auto c = [](int reg, const char* tipdoc, const char* date, int num, const char* alf, const char* cli, double tot) {
      return QVariantList{"2015", reg, "V", "S", "C", tipdoc, date, num, alf, cli, tot, "", 0, 0};
    };
    auto i = [](int reg, const char* code, double imponi, double impval) {
      return QVariantList{"2015", reg, "V", "S", "I", "", "", 0, "", "", 0, code, imponi, impval};
    };
    // The four registrations differ by suffix: 1 has none, 2 is a credit note with TP, 3 has B,
    // and 4 has A.
    writeSqliteTable(file, "pnt_nota",
                     {"pndatcom TEXT", "pnnumrer INTEGER", "pntipreg TEXT", "pnfcfiva TEXT", "pntipsot TEXT",
                      "pntipdoc TEXT", "pndatdoc TEXT", "pnnumdoc INTEGER", "pnalfdoc TEXT", "pncodcli TEXT",
                      "pntotdoc REAL", "pncodiva TEXT", "pnimponi REAL", "pnimpval REAL"},
                     {c(1, "FA", "2015-03-05", 1, "", "C1", 122), i(1, "22", 100, 22),
                      c(2, "NC", "2015-03-06", 2, "TP", "C2", 61), i(2, "22", 50, 11),
                      c(3, "FA", "2015-03-07", 3, "B", "C3", 110), i(3, "10", 100, 10),
                      c(4, "FA", "2015-03-08", 4, "A", "C1", 12.2), i(4, "22", 10, 2.2)});
    // C1 has both a VAT number and a fiscal code, C2 has only a fiscal code, and C3 has neither
    // plus a name padded with spaces.
    writeSqliteTable(file, "cli_enti",
                     {"clcodcli TEXT", "clragsoc TEXT", "clragso2 TEXT", "clindiri TEXT", "cl___cap TEXT",
                      "cllocali TEXT", "clprovin TEXT", "clpariva TEXT", "clcodfis TEXT"},
                     {{"C1", "Rossi", "Srl", "Via Roma 1", "20100", "Milano", "MI", "01234567890", "01234567890"},
                      {"C2", "Bianchi Mario", "", "", "", "", "", "", "BNCMRA80A01F205X"},
                      {"C3", " Verdi ", "", "", "", "", "", "", ""}});
  }
  DbWorkspace ws;
  QString file;
};

TEST_F(TesmoraTest, RegisterBInDateModeTakesTpAndBDocumentsWithCounterEntries) {
  Selection sel = dateSelection("01/03/2015", "31/03/2015");
  sel.registro = "B";
  ASSERT_EQ(ws.run(Tesmora, sel), std::nullopt);
  // Documents 2 and 3 give three lines each: document, customer and counter entry.
  ASSERT_EQ(ws.ftDat.size(), 7);
  EXPECT_EQ(ws.ftDat[1].toStdString(),
            documentRecord({"2", "06/03/2015", true, {"22"}, {"11,00"}, {"50,00"}, "50,00", "11,00", "61,00", "B"}));
  EXPECT_EQ(ws.ftDat[2].toStdString(), customerRecord({"Bianchi Mario", "", "BNCMRA80A01F205X", "", "", "", "", 'S'}));
  // One entry per group, all on the account of the register's activity; no collection.
  EXPECT_EQ(ws.ftDat[3].toStdString(), "BBBBBB" + text("580100", 9) + spaces(81) + "22" + spaces(18) + amount("50,00") +
                                           spaces(9 * 13) + spaces(3) + spaces(10) + spaces(20));
  EXPECT_EQ(ws.ftDat[4].toStdString(),
            documentRecord({"3", "07/03/2015", false, {"10"}, {"10,00"}, {"100,00"}, "100,00", "10,00", "110,00", "B"}));
  // Neither fiscal code nor VAT number: the customer code stands as VAT number.
  EXPECT_EQ(ws.ftDat[5].toStdString(), customerRecord({"Verdi", "C3", "", "", "", "", "", 'N'}));
  EXPECT_EQ(ws.riepilogo(), QStringList({"10||100|10", "22||-50|-11"}));
  // In this run the progress maximum equals the two documents selected.
  EXPECT_EQ(ws.sink.maximum, 2);
}

TEST_F(TesmoraTest, RegistersAndNumberModeSelectTheirDocuments) {
  auto numbers = [&] {
    QStringList n;
    for (const QString& d : ws.documentRecords()) n << d.left(6).trimmed();
    return n;
  };
  Selection month = monthSelection(3, 2015);
  month.registro = "A";
  ASSERT_EQ(ws.run(Tesmora, month), std::nullopt);
  EXPECT_EQ(numbers(), QStringList({"1", "4"}));
  // An empty register selects every document in the month.
  month.registro = "";
  ASSERT_EQ(ws.run(Tesmora, month), std::nullopt);
  EXPECT_EQ(numbers(), QStringList({"1", "2", "3", "4"}));
  ASSERT_EQ(ws.run(Tesmora, numberSelection(2, 3, 2015)), std::nullopt);
  EXPECT_EQ(numbers(), QStringList({"2", "3"}));
  // The numbers match, but the year does not, since every row has pndatcom 2015.
  ASSERT_EQ(ws.run(Tesmora, numberSelection(2, 3, 2014)), std::nullopt);
  EXPECT_EQ(numbers(), QStringList());
}

TEST_F(TesmoraTest, ARegistrationWithoutVatRowsStopsTheRunNamingIt) {
  // A separate connection adds a head row with no VAT row. The handle is reset before
  // removeDatabase so that no copy of the connection is still in use.
  QSqlDatabase source = QSqlDatabase::addDatabase("QSQLITE", "tesmora-edit");
  source.setDatabaseName(file);
  ASSERT_TRUE(source.open());
  execSql(source, "INSERT INTO pnt_nota VALUES ('2015', 5, 'V', 'S', 'C', 'FA', '2015-03-09', 5, 'A', 'C1', 10, '', 0, 0)");
  source.close();
  source = QSqlDatabase();
  QSqlDatabase::removeDatabase("tesmora-edit");
  const auto error = ws.run(Tesmora, monthSelection(3, 2015));
  ASSERT_TRUE(error.has_value());
  EXPECT_TRUE(error->startsWith("Documento 5 del ")) << error->toStdString();
  EXPECT_TRUE(error->contains("nessuna riga del documento nella tabella pnt_nota"))
      << error->toStdString();
  EXPECT_FALSE(QFile::exists(QDir(ws.out).filePath("FT.DAT")));
}

TEST_F(TesmoraTest, AnOdbcAliasRunsTheSameSql) {
  Selection sel = dateSelection("01/03/2015", "31/03/2015");
  sel.registro = "B";
  ASSERT_EQ(ws.run(Tesmora, sel), std::nullopt);
  const QStringList throughSqlite = ws.ftDat;
  ASSERT_EQ(throughSqlite.size(), 7);
  // Points the same alias at the same file through ODBC with the SQLite3 driver. The output must
  // then equal the direct SQLite run.
  execSql(ws.brevanta->db(), "UPDATE Alias SET Tipo = 'odbc', Percorso = ? WHERE Nome = 'Tesmora'",
          {"Driver=SQLite3;Database=" + file});
  ASSERT_EQ(ws.run(Tesmora, sel), std::nullopt);
  EXPECT_EQ(ws.ftDat, throughSqlite);
  EXPECT_EQ(ws.riepilogo(), QStringList({"10||100|10", "22||-50|-11"}));
}

}  // namespace
}  // namespace creavelt::test
