/*
 * Tests the Buffetti sheet converter through SheetWorkspace. Each test registers raccordo pairs
 * and writes a workbook of row/column/text cells. It then runs the converter and checks the final
 * status, the period labels, the progress gauge and the record files written.
 */
#include <gtest/gtest.h>

#include "app/config.h"
#include "sheet_test_support.h"
#include "sources/files/converters.h"

using namespace creavelt;
using namespace creavelt::sheetstest;

namespace {
// Converts a UTF-8 literal, so the accented and Italian texts compare correctly.
QString s(const char* t) { return QString::fromUtf8(t); }
}  // namespace

// Rows 6–8 share number and date, so they merge into document "12". The taxed rows sum under B2
// (100+50 = 150 taxable, 22+11 = 33 tax), and the untaxed row goes to BE via X15. The total is
// 170+33 = 203. Row 9 is skipped, row 10 becomes document "13", and the empty row 11 ends reading,
// so row 12's "abc" is never parsed; the gauge counts rows 6–10 as 5.
TEST(Buffetti, ConsecutiveLinesOfOneInvoiceBecomeOneDocument) {
  SheetWorkspace ws;
  ws.addRaccordo(s("22"), s("B2"));
  ws.addRaccordo(s("10"), s("B1"));
  ws.addRaccordo(s("X15"), s("BE"));
  ws.config().setFlag(u"Pagato", true);
  ws.selection.contabilitaOrdinaria = true;  // no revenue accounts whatever the check box says
  std::vector<Cell> cells = {{1, 1, s("Elenco documenti")}, {5, 1, s("Tipo")}};
  auto line = [&](int row, const char* date, const char* number, const char* kind, const char* taxable,
                  const char* tax) {
    cells.insert(cells.end(), {{row, 1, s("1")}, {row, 2, s(date)}, {row, 3, s(number)}, {row, 4, s(kind)},
                               {row, 20, s(taxable)}, {row, 21, s(tax)}});
  };
  line(6, "05/03/2015", "12-FE", "Fattura", "100,00", "22,00");
  // Customer fields come out upper-cased. The 11-digit number ends up only in the second field,
  // with 'N', while row 10's 16-character code ends up in the third field, with 'S'.
  cells.insert(cells.end(), {{6, 6, s("rossi spa")}, {6, 7, s("via po 2")}, {6, 8, s("torino")}, {6, 9, s("to")},
                             {6, 10, s("10100")}, {6, 12, s("12345678903")}, {6, 13, s("12345678903")}});
  line(7, "05/03/2015", "12-FE", "Fattura", "50,00", "11,00");
  line(8, "05/03/2015", "12-FE", "Fattura", "20,00", "0");        // no tax: the exempt key X15
  line(9, "06/03/2015", "NC1", "Nota credito", "5,00", "1,10");   // not an invoice: skipped
  line(10, "07/03/2015", "13-FE", "Fattura", "10,00", "1,00");
  cells.insert(cells.end(), {{10, 6, s("bianchi anna")}, {10, 13, s("bncnna80a41l219x")}});
  line(12, "08/03/2015", "14-FE", "Fattura", "abc", "0");          // after the end: never read
  ws.writeWorkbook(cells);

  // A successful run returns no error and writes no ERRORI.TXT.
  EXPECT_EQ(ws.run(Buffetti), std::nullopt);
  EXPECT_EQ(ws.finalStatus, s("Procedura Terminata."));
  EXPECT_EQ(ws.sink.labelFrom, s("05/03/2015"));
  EXPECT_EQ(ws.sink.labelTo, s("07/03/2015"));
  EXPECT_EQ(ws.sink.gaugeMax, 5);
  EXPECT_EQ(ws.sink.gaugePos, 5);

  const std::vector<std::string> expected = {
      headerRecord(Header::PlainBlank, "15/01/2026", "1"),
      documentRecord("12", "05/03/2015", {{"B2", "33,00", "150,00"}, {"BE", "0,00", "20,00"}}, "170,00", "33,00",
                     "203,00", "A"),
      customerRecord("ROSSI SPA", "12345678903", "", "VIA PO 2", "TORINO", "10100", "TO", 'N'),
      counterRecord({}, "INC", "05/03/2015"),
      documentRecord("13", "07/03/2015", {{"B1", "1,00", "10,00"}}, "10,00", "1,00", "11,00", "A"),
      customerRecord("BIANCHI ANNA", "", "BNCNNA80A41L219X", "", "", "", "", 'S'),
      counterRecord({}, "INC", "07/03/2015"),
  };
  EXPECT_EQ(ws.records(s("FT.DAT")), expected);
  EXPECT_FALSE(ws.exists(s("ERRORI.TXT")));
}

TEST(Buffetti, ABadDateNamesTheInvoiceAndDropsTheJournal) {
  // The two-digit year on row 7 is refused, and the error names that invoice. Only ERRORI.TXT is
  // written, so FT.DAT is dropped even though row 6 is valid.
  SheetWorkspace ws;
  ws.addRaccordo(s("22"), s("B2"));
  ws.writeWorkbook({{6, 1, s("1")}, {6, 2, s("05/03/2015")}, {6, 3, s("12-FE")}, {6, 4, s("Fattura")},
                    {6, 20, s("100")}, {6, 21, s("22")},
                    {7, 1, s("1")}, {7, 2, s("05/03/15")}, {7, 3, s("13-FE")}, {7, 4, s("Fattura")},
                    {7, 20, s("100")}, {7, 21, s("22")}});
  EXPECT_TRUE(ws.run(Buffetti).has_value());
  EXPECT_EQ(ws.finalStatus, s("Procedura completata con errori."));
  EXPECT_EQ(ws.records(s("ERRORI.TXT")), std::vector<std::string>{"Fattura n. 13-FE: Data non valida"});
  EXPECT_EQ(ws.outputFiles(), QStringList{s("ERRORI.TXT")});
}

TEST(Buffetti, ThePeriodLabelsAreTheDatesOfTheFirstAndLastInvoiceRows) {
  SheetWorkspace ws;
  ws.addRaccordo(s("22"), s("B2"));
  // Row 6 is no invoice; row 7, the first invoice row, has no date: the first label is empty.
  ws.writeWorkbook({{6, 1, s("1")}, {6, 2, s("04/03/2015")}, {6, 3, s("NC1")}, {6, 4, s("Nota credito")},
                    {7, 1, s("1")}, {7, 3, s("12-FE")}, {7, 4, s("Fattura")}, {7, 20, s("100")}, {7, 21, s("22")},
                    {8, 1, s("1")}, {8, 2, s("06/03/2015")}, {8, 3, s("13-FE")}, {8, 4, s("Fattura")},
                    {8, 20, s("100")}, {8, 21, s("22")}});
  EXPECT_TRUE(ws.run(Buffetti).has_value());
  EXPECT_EQ(ws.sink.labelFrom, s(""));
  EXPECT_EQ(ws.sink.labelTo, s("06/03/2015"));
  // Rows 6–8 are all counted, including the credit note, so the maximum is 3.
  EXPECT_EQ(ws.sink.gaugeMax, 3);
  EXPECT_EQ(ws.records(s("ERRORI.TXT")), std::vector<std::string>{"Fattura n. 12-FE: Data non valida"});
}
