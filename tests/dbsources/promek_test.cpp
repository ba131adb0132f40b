// "ProMEK" on a SQLite alias: the table preventivo with three VAT slots per document.

#include <gtest/gtest.h>

#include <QDir>

#include "db_test_support.h"
#include "sources/db/converters.h"

namespace creavelt::test {
namespace {

// Builds one preventivo row in column order. It holds ten header values, then 18 slot values, then
// the total.
QVariantList doc(const char* tipo, int num, const char* data, const char* nome, const char* piva, const char* codfis,
                 std::vector<QVariant> slotValues, int totale) {
  QVariantList row = {tipo, num, data, nome, piva, codfis, "via roma 1", "milano", "20100", "mi"};
  // Pads the slot list with integer 0. For example, {10000, 2200, "22"} fills only slot 1E, and
  // the other 15 values become 0, which reads as an empty slot.
  slotValues.resize(18, 0);
  for (const QVariant& s : slotValues) row << s;
  row << totale;
  return row;
}

class ProMEKTest : public testing::Test {
 protected:
  void SetUp() override {
    const QString file = QDir(ws.source).filePath("promek.sqlite");
    ws.addAlias("Promek", "sqlite", file);
    ws.addRaccordo("22", "22");
    ws.addRaccordo("10", "10");
    QStringList cols = {"Tipo TEXT", "Num INTEGER", "Data TEXT", "Nome TEXT", "\"Partita Iva\" TEXT", "CodFis TEXT",
                        "Indirizzo TEXT", "\"Città\" TEXT", "Cap TEXT", "Provincia TEXT"};
    // Column order must match doc(): for each slot, the E variant comes before the plain one, and
    // each variant has Imponibile, Iva and %Iva. That gives 3 × 2 × 3 = 18 columns.
    for (int slot = 1; slot <= 3; ++slot) {
      for (const char* e : {"E", ""}) {
        cols << QStringLiteral("Imponibile%1%2 INTEGER").arg(slot).arg(e)
             << QStringLiteral("Iva%1%2 INTEGER").arg(slot).arg(e) << QStringLiteral("\"%Iva%1%2\" TEXT").arg(slot).arg(e);
      }
    }
    cols << "Totale_Fattura INTEGER";
    // The rows are only kept here; write() creates the table, so a test can append rows first.
    rows = {
        // slot 1E at 22%, slot 1 at 10%, in cents
        doc("F", 7, "2015-03-04", "rossi srl", "01234567890", "", {10000, 2200, "22", 5000, 500, "10"}, 17700),
        doc("F", 8, "2015-03-10", "bianchi", "", "bncmra80a01f205x", {}, 0),
        doc("N", 11, "2015-03-11", "nota", "", "", {10000, 2200, "22"}, 12200),
        doc("F", 9, "2015-04-01", "aprile", "", "", {10000, 2200, "22"}, 12200),
    };
    columns = cols;
    file_ = file;
  }
  void write() { writeSqliteTable(file_, "preventivo", columns, rows); }
  DbWorkspace ws;
  QStringList columns;
  std::vector<QVariantList> rows;
  QString file_;
};

TEST_F(ProMEKTest, MonthModeReadsTheSlotsInOrderAndSkipsEmptyOnes) {
  write();
  ASSERT_EQ(ws.run(ProMEK, monthSelection(3, 2015)), std::nullopt);
  // Entries 1 to 4 hold the document and customer records of March invoices 7 and 8. Credit note
  // 11 and April invoice 9 give none.
  ASSERT_EQ(ws.ftDat.size(), 5);
  // Amounts are in cents, so 10000 reads as "100,00" and the VAT totals 2200 + 500 make "27,00".
  EXPECT_EQ(ws.ftDat[1].toStdString(), documentRecord({"7", "04/03/2015", false, {"22", "10"}, {"22,00", "5,00"},
                                                        {"100,00", "50,00"}, "150,00", "27,00", "177,00", "A"}));
  EXPECT_EQ(ws.ftDat[2].toStdString(),
            customerRecord({"ROSSI SRL", "01234567890", "", "VIA ROMA 1", "MILANO", "20100", "MI", 'N'}));
  // All three slots empty: no group, so five "00" codes.
  EXPECT_EQ(ws.ftDat[3].toStdString(), documentRecord({"8", "10/03/2015", false, {}, {}, {}, "0,00", "0,00", "0,00", "A"}));
  EXPECT_EQ(ws.ftDat[4].toStdString(),
            customerRecord({"BIANCHI", "", "BNCMRA80A01F205X", "VIA ROMA 1", "MILANO", "20100", "MI", 'S'}));
  // Totals per VAT code, in units: code 10 on 50 gives 5, and code 22 on 100 gives 22.
  EXPECT_EQ(ws.riepilogo(), QStringList({"10||50|5", "22||100|22"}));
  EXPECT_EQ(ws.sink.maximum, 100);
  EXPECT_EQ(ws.sink.position, 100);
  EXPECT_EQ(ws.sink.statuses.front(), "Attendere connessione base dati......");
  EXPECT_TRUE(ws.sink.statuses.contains("Inizio raccolta dati......"));
}

TEST_F(ProMEKTest, NumberAndDateModesSelectTheirInvoices) {
  write();
  ASSERT_EQ(ws.run(ProMEK, numberSelection(8, 9, 2015)), std::nullopt);
  QStringList numbers;
  // The document number is the first six characters of a document record, padded with spaces.
  for (const QString& d : ws.documentRecords()) numbers << d.left(6).trimmed();
  EXPECT_EQ(numbers, QStringList({"8", "9"}));

  // The range runs from invoice 7's date to invoice 9's date.
  ASSERT_EQ(ws.run(ProMEK, dateSelection("04/03/2015", "01/04/2015")), std::nullopt);
  numbers.clear();
  for (const QString& d : ws.documentRecords()) numbers << d.left(6).trimmed();
  EXPECT_EQ(numbers, QStringList({"7", "8", "9"}));  // both ends included, invoices only
}

TEST_F(ProMEKTest, AnUnmappedVatCodeStopsTheRunNamingKeyAndDocument) {
  // Slot 1 carries the code "N4", which has no raccordo because only 22 and 10 are mapped in
  // SetUp.
  rows.push_back(doc("F", 12, "2015-03-20", "x", "", "", {0, 0, "", 1000, 0, "N4"}, 1000));
  write();
  const auto error = ws.run(ProMEK, monthSelection(3, 2015));
  ASSERT_TRUE(error.has_value());
  EXPECT_TRUE(error->contains("\"N4\"")) << error->toStdString();
  EXPECT_TRUE(error->contains("Documento 12")) << error->toStdString();
  // A failed run leaves no FT.DAT behind.
  EXPECT_FALSE(QFile::exists(QDir(ws.out).filePath("FT.DAT")));
}

}  // namespace
}  // namespace creavelt::test
