// "ProMEK_TS": the ProMEK table read through an SQLite ODBC data source, written to
// FATTCOGE.TXT.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>

#include "app/config.h"
#include "app/sql.h"
#include "../mail/smtp_test_server.h"
#include "fattcoge_expect.h"
#include "sources/db/converters.h"

namespace creavelt::test {
namespace {

// Builds one preventivo row in the column order SetUp declares: the ten head fields, with a fixed
// address, city and postcode for every row, then 18 slot columns, then Totale_Fattura.
QVariantList doc(const char* tipo, const char* num, const char* data, const char* nome, const char* piva,
                 const char* codfis, const char* provincia, std::vector<QVariant> slotValues, int totale) {
  // The leading space in " via roma 1" is kept in the source; the expected records read "VIA ROMA
  // 1", so the converter trims and upper-cases it.
  QVariantList row = {tipo, num, data, nome, piva, codfis, " via roma 1", "milano", "20100", provincia};
  // Three slots, each with an E and a plain group of Imponibile, Iva and %Iva, make 18 columns. A
  // shorter list is padded with integer 0 in every remaining column, the text %Iva columns
  // included.
  slotValues.resize(18, 0);
  for (const QVariant& s : slotValues) row << s;
  row << totale;
  return row;
}

class ProMEKTSTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString file = QDir(ws.source).filePath("promek.sqlite");
    // "Partita Iva" and "Città" are quoted because of the space and the accented letter, so the
    // converter must read these names as written.
    QStringList cols = {"Tipo TEXT", "Num TEXT", "Data TEXT", "Nome TEXT", "\"Partita Iva\" TEXT", "CodFis TEXT",
                        "Indirizzo TEXT", "\"Città\" TEXT", "Cap TEXT", "Provincia TEXT"};
    // The E group comes before the plain one in each slot: Imponibile1E, Iva1E, %Iva1E,
    // Imponibile1, Iva1, %Iva1, then slot 2. doc() fills the slot columns in this same order.
    for (int slot = 1; slot <= 3; ++slot) {
      for (const char* e : {"E", ""}) {
        cols << QStringLiteral("Imponibile%1%2 INTEGER").arg(slot).arg(e)
             << QStringLiteral("Iva%1%2 INTEGER").arg(slot).arg(e) << QStringLiteral("\"%Iva%1%2\" TEXT").arg(slot).arg(e);
      }
    }
    cols << "Totale_Fattura INTEGER";
    // Of these four documents, only 7 and 9 reach the output. 8/B has a slash in its number, and N
    // 11 is not written either. In document 7, {10000, 2200, "22"} fill slot 1E and {5000, 500,
    // "10"} fill slot 1.
    writeSqliteTable(file, "preventivo", cols,
                     {
                         doc("F", "7", "2015-03-04", "rossi srl", "01234567890", "", "mi",
                             {10000, 2200, "22", 5000, 500, "10"}, 17700),
                         doc("F", "8/B", "2015-03-05", "versione", "", "", "", {10000, 2200, "22"}, 12200),
                         doc("F", "9", "2015-03-06", "bianchi mario", "", "bncmra80a01f205x", "",
                             {0, 0, "", 0, 0, "", 0, 0, "", 0, 0, "", 10000, 2200, "22"}, 12200),
                         doc("N", "11", "2015-03-11", "nota", "", "", "", {10000, 2200, "22"}, 12200),
                     });
    // The alias name "Promek" is what ProMEK_TS opens; the connection string points the SQLite3
    // ODBC driver at the file written above.
    ws.addAlias("Promek", "odbc", QStringLiteral("DRIVER=SQLite3;Database=%1").arg(file));
    // Activity "3" comes out zero-padded as "03" in each record.
    ws.brevanta->config().set(u"Attivita_F", QStringLiteral("3"));
    // Rates 22 and 10 map to the accounts that appear as counterparts in the expected records.
    addRaccordo(ws, "22", "22", "5810022");
    addRaccordo(ws, "10", "10", "5810010");
  }
  DbWorkspace ws;
};

TEST_F(ProMEKTSTest, MonthModeSkipsNumbersWithASlashAndWritesCentsAsStored) {
  // run returns no error text on success.
  ASSERT_EQ(ws.run(ProMEK_TS, monthSelection(3, 2015)), std::nullopt);
  const QStringList records = outputRecords(ws, "FATTCOGE.TXT");
  ASSERT_EQ(records.size(), 2);
  EXPECT_EQ(records[0].toStdString(),
            fattcogeRecord({"ROSSI SRL", "VIA ROMA 1", "20100", "MILANO", "MI", "NO", "", "01234567890", "03",
                            "000007", "04032015",
                            {{"00010000", "22", "00002200"}, {"00005000", "10", "00000500"}},
                            "00017700",
                            {{"5810022", "00010000"}, {"5810010", "00005000"}}}));
  // The third slot alone; an empty province is two spaces.
  EXPECT_EQ(records[1].toStdString(),
            fattcogeRecord({"BIANCHI MARIO", "VIA ROMA 1", "20100", "MILANO", "", "SI", "BNCMRA80A01F205X", "", "03",
                            "000009", "06032015", {{"00010000", "22", "00002200"}}, "00012200",
                            {{"5810022", "00010000"}}}));
  // Amounts are stored in cents. For rate 10, 5000 and 500 give 50 and 5. For rate 22, documents 7
  // and 9 give 10000 + 10000 = 20000, which is 200, and 2200 + 2200 = 4400, which is 44.
  EXPECT_EQ(ws.riepilogo(), QStringList({"10||50|5", "22||200|44"}));
  // The gauge runs over a fixed 100 steps here and ends full.
  EXPECT_EQ(ws.sink.maximum, 100);
  EXPECT_EQ(ws.sink.position, 100);
  EXPECT_EQ(ws.sink.statuses.back(), "Procedura Terminata.");
}

TEST_F(ProMEKTSTest, AnUnmappedRateIsReportedAndNothingIsWritten) {
  // With the mapping for rate 10 gone, document 7's second group has no account. The run must name
  // the rate and leave no FATTCOGE.TXT.
  execSql(ws.brevanta->db(), QStringLiteral("DELETE FROM Raccordo WHERE IVA = '10'"));
  const auto error = ws.run(ProMEK_TS, monthSelection(3, 2015));
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->contains("\"10\"")) << error->toStdString();
  EXPECT_FALSE(outputExists(ws, "FATTCOGE.TXT"));
}

TEST_F(ProMEKTSTest, TheMailCarriesFattcogeAndTheReport) {
  // Plain SMTP with no TLS; the user and password given here are the ones the server accepts.
  creavelt::testing::SmtpTestServer smtp(creavelt::testing::SmtpTestServer::Mode::Plain, "", "",
                                         "invio@studio.test", "pw");
  Config& c = ws.brevanta->config();
  // Sending is switched on with neither SSL nor authentication, so the plain test server above can
  // take the message.
  c.setFlag(u"Invio", true);
  c.setFlag(u"SSL", false);
  c.setFlag(u"Autenticazione", false);
  c.set(u"Server", QStringLiteral("127.0.0.1"));
  c.set(u"Porta", QString::number(smtp.port()));
  c.set(u"User", QStringLiteral("invio@studio.test"));
  c.set(u"Mail", QStringLiteral("contabilita@ufficio.test"));
  ASSERT_EQ(ws.run(ProMEK_TS, monthSelection(3, 2015)), std::nullopt);
  // Exactly one message, carrying two attachments: FATTCOGE.TXT first, then FT.PDF.
  ASSERT_EQ(smtp.messages().size(), 1u);
  const QJsonArray attachments = smtp.messages()[0]["attachments"].toArray();
  ASSERT_EQ(attachments.size(), 2);
  EXPECT_EQ(attachments[0].toObject()["filename"].toString(), "FATTCOGE.TXT");
  QFile f(QDir(ws.out).filePath("FATTCOGE.TXT"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The attachment travels as base64 and must decode to the very bytes written to the output
  // folder.
  EXPECT_EQ(QByteArray::fromBase64(attachments[0].toObject()["data"].toString().toLatin1()), f.readAll());
  EXPECT_EQ(attachments[1].toObject()["filename"].toString(), "FT.PDF");
}

}  // namespace
}  // namespace creavelt::test
