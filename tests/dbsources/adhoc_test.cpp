// "ADHOC" on a folder alias: the dBase tables mov_vend.dbf and cli_enti.dbf.

#include <gtest/gtest.h>

#include <QDir>

#include "db_test_support.h"
#include "sources/db/converters.h"

namespace creavelt::test {
namespace {

// Fixture: a folder alias on the workspace's source folder and VAT codes 22 and 10 mapped to
// themselves. mov_vend.dbf has one row per VAT line: document 1 has three lines, 2 is an NC, 3 has
// causal ACQ and 4 falls in April. The customer table's file name is written in upper case.
class AdHocTest : public testing::Test {
 protected:
  void SetUp() override {
    ws.addAlias("AdHoc", "folder", ws.source);
    // Identity mappings, so the codes in the expected records equal the source VAT codes.
    ws.addRaccordo("22", "22");
    ws.addRaccordo("10", "10");
    // MVNUMDOC MVDATDOC MVTIPDOC MVCODCLI MVNUMREG MVTOTDOC MVCODCAU MVCODIVA MVVALRIG MVVALLIR MVDATCOM
    writeDbf(QDir(ws.source).filePath("mov_vend.dbf"),
             {{"MVNUMDOC", 'N', 6}, {"MVDATDOC", 'D', 8}, {"MVTIPDOC", 'C', 2}, {"MVCODCLI", 'C', 6},
              {"MVNUMREG", 'N', 6}, {"MVTOTDOC", 'N', 12, 2}, {"MVCODCAU", 'C', 3}, {"MVCODIVA", 'C', 3},
              {"MVVALRIG", 'N', 12, 2}, {"MVVALLIR", 'N', 12, 2}, {"MVDATCOM", 'C', 4}},
             {{"1", "20150302", "FA", "C1", "1", "133.00", "VEN", "22", "61.00", "50.00", "2015"},
              {"1", "20150302", "FA", "C1", "1", "133.00", "VEN", "10", "11.00", "10.00", "2015"},
              {"1", "20150302", "FA", "C1", "1", "133.00", "VEN", "22", "61.00", "50.00", "2015"},
              {"2", "20150305", "NC", "C2", "2", "12.20", "VEN", "22", "12.20", "10.00", "2015"},
              {"3", "20150306", "FA", "C1", "3", "12.20", "ACQ", "22", "12.20", "10.00", "2015"},
              {"4", "20150401", "FA", "C1", "4", "12.20", "VEN", "22", "12.20", "10.00", "2015"}});
    // Customer C1 has a VAT number and an address; C2 has only a personal fiscal code.
    writeDbf(QDir(ws.source).filePath("CLI_ENTI.DBF"),
             {{"CLCODCLI", 'C', 6}, {"CLRAGSOC", 'C', 30}, {"CLRAGSO2", 'C', 30}, {"CLINDIRI", 'C', 30},
              {"CL___CAP", 'C', 5}, {"CLLOCALI", 'C', 30}, {"CLPROVIN", 'C', 2}, {"CLPARIVA", 'C', 11},
              {"CLCODFIS", 'C', 16}},
             {{"C1", "Rossi", "Srl", "Via Roma 1", "20100", "Milano", "MI", "01234567890", "01234567890"},
              {"C2", "Bianchi Mario", "", "", "", "", "", "", "BNCMRA80A01F205X"}});
  }
  DbWorkspace ws;
};

TEST_F(AdHocTest, MonthModeWithoutAccountWritesNoCounterRecord) {
  ASSERT_EQ(ws.run(AdHoc, monthSelection(3, 2015)), std::nullopt);
  // Header, then a document record and a customer record for documents 1 and 2. Document 3 is left
  // out by its causal and 4 by its month.
  ASSERT_EQ(ws.ftDat.size(), 5);
  // The plain-blank header: blanks where the plain one has its two counters.
  std::string header = plainHeader();
  // Offset 116 is where the two six-character "     0" counters of plainHeader start: 6 + 10 + 63
  // + 9 + 28.
  header.replace(116, 12, spaces(12));
  EXPECT_EQ(ws.ftDat[0].toStdString(), header);
  // Lines summed by VAT code; tax = line value - taxable.
  EXPECT_EQ(ws.ftDat[1].toStdString(), documentRecord({"1", "02/03/2015", false, {"10", "22"}, {"1,00", "22,00"},
                                                        {"10,00", "100,00"}, "110,00", "23,00", "133,00", "A"}));
  EXPECT_EQ(ws.ftDat[2].toStdString(), customerRecord({"Rossi Srl", "01234567890", "01234567890", "Via Roma 1", "Milano",
                                                        "20100", "MI", 'N'}));
  EXPECT_EQ(ws.ftDat[3].toStdString(),
            documentRecord({"2", "05/03/2015", true, {"22"}, {"2,20"}, {"10,00"}, "10,00", "2,20", "12,20", "A"}));
  // The NC document is subtracted in the summary: VAT 22 gets 100 - 10 = 90 taxable and 22 - 2.2 =
  // 19.8 tax.
  EXPECT_EQ(ws.riepilogo(), QStringList({"10||10|1", "22||90|19.8"}));
  // The gauge maximum equals the two documents written.
  EXPECT_EQ(ws.sink.maximum, 2);
}

TEST_F(AdHocTest, TheActivitysAccountGivesOneEntryPerGroup) {
  // Registers account 700100 on a row with activity A, the activity that Attivita_F gives invoices
  // in this workspace.
  ws.addAttivita("V", "A", "700100");
  ASSERT_EQ(ws.run(AdHoc, numberSelection(1, 1, 2015)), std::nullopt);
  ASSERT_EQ(ws.ftDat.size(), 4);
  // The counter record gives the account twice in 9-character fields. The groups' VAT codes 10 and
  // 22 then stand side by side in a 20-character area, followed by their taxables 10,00 and 100,00
  // and blanks for eight more 13-character amounts.
  EXPECT_EQ(ws.ftDat[3].toStdString(), "BBBBBB" + text("700100", 9) + text("700100", 9) + spaces(72) + "1022" +
                                           spaces(16) + amount("10,00") + amount("100,00") + spaces(8 * 13) +
                                           spaces(3) + spaces(10) + spaces(20));
  EXPECT_TRUE(ws.sink.statuses.contains("Elaborazione numero 1"));
}

TEST_F(AdHocTest, DateModeTakesTheSalesOfTheRangeBothEndsIncluded) {
  // The range starts on document 2's date and ends on document 4's date, so both ends are hit
  // exactly.
  ASSERT_EQ(ws.run(AdHoc, dateSelection("05/03/2015", "01/04/2015")), std::nullopt);
  QStringList numbers;
  // The first six characters of a document record are its right-aligned number.
  for (const QString& d : ws.documentRecords()) numbers << d.left(6).trimmed();
  EXPECT_EQ(numbers, QStringList({"2", "4"}));  // not number 3: its causal is not "VEN"
  EXPECT_TRUE(ws.sink.statuses.contains("Elaborazione data 01/04/2015"));
}

}  // namespace
}  // namespace creavelt::test
