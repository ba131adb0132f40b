// "DIMER": the dati.dbf export, one record per VAT line, converted whole.

#include <gtest/gtest.h>

#include <QDir>

#include "db_test_support.h"
#include "sources/db/converters.h"

namespace creavelt::test {
namespace {

// dati.dbf holds a type 00 row and four type 10 lines. D1 has two VAT lines in section 1, D2 one
// negative ACRC line in section PA, and D3 one line in section 9.
TEST(DimerTest, ConvertsTheWholeFileBySectionWithMagnitudesAndSplitPaymentFlag) {
  DbWorkspace ws;
  ws.addAlias("Velt", "folder", ws.source);
  // Section 1 gives activity C and account 2; PA gives activity D with no account.
  ws.addRaccordo("22", "22");  // "4" has no mapping: written as "04"
  ws.addAttivita("1", "C", "2");
  ws.addAttivita("PA", "D", "");
  writeDbf(QDir(ws.source).filePath("dati.dbf"),
           {{"TIPO-RECOR", 'C', 2}, {"VIS-DOC", 'C', 10}, {"DATA-DOC", 'D', 8}, {"SEZ-PROT", 'C', 3},
            {"NUM-DOC", 'C', 6}, {"COD-CAU", 'C', 4}, {"IMPON", 'N', 12, 2}, {"IMPOSTA", 'N', 12, 2},
            {"ALIQUOTA", 'N', 5, 0}, {"RAG-SOC", 'C', 30}, {"RAG-SOC-CL", 'C', 30}, {"CODFISC", 'C', 19}},
           {{"00", "", "20150101", "", "", "", "0", "0", "0", "", "", ""},
            {"10", "D1", "20150105", "1", "  12", "VEND", "100.00", "22.00", "22", "Rossi", "Srl", "IT/01234567890"},
            {"10", "D1", "20150105", "1", "  12", "VEND", "50.00", "2.00", "4", "Rossi", "Srl", "IT/01234567890"},
            {"10", "D2", "20150220", "PA", "13", "ACRC", "-10.00", "-2.20", "22", "Comune di", "Roma", "02438750586"},
            {"10", "D3", "20150103", "9", "14", "VEND", "10.00", "2.20", "22", "Bianchi Mario", "",
             "BNCMRA80A01F205X"}});

  ASSERT_EQ(ws.run(Dimer, monthSelection(7, 2011)), std::nullopt);  // the period is ignored
  // The labels span the earliest and latest dates among the type 10 rows, D3's and D2's. The type
  // 00 row's earlier date is not taken.
  EXPECT_EQ(ws.sink.labelFrom, "03/01/2015");
  EXPECT_EQ(ws.sink.labelTo, "20/02/2015");
  // The header, then a document record and a customer record for each of the three documents.
  ASSERT_EQ(ws.ftDat.size(), 7);
  // D1's lines of 100,00 at 22 and 50,00 at 4 add up to 150,00 taxable, 24,00 tax and 174,00
  // total. Section 1 gives activity C and account 2, written as 002.
  EXPECT_EQ(ws.ftDat[1].toStdString(), documentRecord({"12", "05/01/2015", false, {"22", "04"}, {"22,00", "2,00"},
                                                        {"100,00", "50,00"}, "150,00", "24,00", "174,00", "C", "002"}));
  // The IT/ prefix of the VAT field is dropped, and the two name fields are joined with a blank.
  EXPECT_EQ(ws.ftDat[2].toStdString(), customerRecord({"Rossi Srl", "01234567890", "", "", "", "", "", 'N'}));
  // "ACRC" is a credit note, written with magnitudes; section "PA" has no account: blank.
  EXPECT_EQ(ws.ftDat[3].toStdString(),
            documentRecord({"13", "20/02/2015", true, {"22"}, {"2,20"}, {"10,00"}, "10,00", "2,20", "12,20", "D", "   "}));
  EXPECT_EQ(ws.ftDat[4].toStdString(), customerRecord({"Comune di Roma", "02438750586", "", "", "", "", "", 'N'}));
  // No Attivita record for section 9: activity "A", blank section; a personal code.
  EXPECT_EQ(ws.ftDat[5].toStdString(),
            documentRecord({"14", "03/01/2015", false, {"22"}, {"2,20"}, {"10,00"}, "10,00", "2,20", "12,20", "A", "   "}));
  EXPECT_EQ(ws.ftDat[6].toStdString(), customerRecord({"Bianchi Mario", "", "BNCMRA80A01F205X", "", "", "", "", 'S'}));

  // Ordinary lines carry flag N, and the PA credit note carries S with its amounts negative. VAT
  // 22 under N sums D1's and D3's lines: 100 + 10 = 110 taxable and 22 + 2.2 = 24.2 tax.
  EXPECT_EQ(ws.riepilogo(), QStringList({"04|N|50|2", "22|N|110|24.2", "22|S|-10|-2.2"}));
  EXPECT_EQ(ws.sink.maximum, 5);
  EXPECT_TRUE(ws.sink.statuses.contains("Elaborazione data 20/02/2015 - Sezione PA"));
}

}  // namespace
}  // namespace creavelt::test
