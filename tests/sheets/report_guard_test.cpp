// Run without a GUI application (plain gtest_main), so printing FT.PDF fails: BUFFETTI XLS
// shows that error and still delivers its journal; the other workbook layouts stop.

#include <gtest/gtest.h>

#include "app/config.h"
#include "sheet_test_support.h"
#include "sources/files/converters.h"

using namespace creavelt;
using namespace creavelt::sheetstest;

namespace {
QString s(const char* t) { return QString::fromUtf8(t); }
const QString kNoGraphics = QStringLiteral("error: Stampa del riepilogo FT.PDF non disponibile: manca il sistema grafico.");
}  // namespace

TEST(ReportGuard, BuffettiShowsTheReportErrorAndGoesOn) {
  SheetWorkspace ws;
  ws.addRaccordo(s("22"), s("B2"));
  // Data start in row 6. The document number "12-FE" is written as "12".
  ws.writeWorkbook({{6, 1, s("1")}, {6, 2, s("05/03/2015")}, {6, 3, s("12-FE")}, {6, 4, s("Fattura")},
                    {6, 6, s("rossi")}, {6, 12, s("12345678903")}, {6, 20, s("100")}, {6, 21, s("22")}});
  EXPECT_EQ(ws.run(Buffetti), std::nullopt);
  EXPECT_TRUE(ws.sink.messages.contains(kNoGraphics)) << ws.sink.messages.join(u'\n').toStdString();
  EXPECT_EQ(ws.finalStatus, s("Procedura Terminata."));
  // Only FT.PDF is missing; the journal and the error message both still appear.
  EXPECT_EQ(ws.outputFiles(), QStringList{s("FT.DAT")});
  const std::vector<std::string> expected = {
      headerRecord(Header::PlainBlank, "15/01/2026", "1"),
      documentRecord("12", "05/03/2015", {{"B2", "22,00", "100,00"}}, "100,00", "22,00", "122,00", "A"),
      customerRecord("ROSSI", "12345678903", "", "", "", "", "", 'N'),
  };
  EXPECT_EQ(ws.records(s("FT.DAT")), expected);
}

TEST(ReportGuard, Excel2StopsWithoutOutput) {
  SheetWorkspace ws;
  ws.writeWorkbook({{2, 1, s("05/03/2015")}, {2, 2, s("1")}, {2, 5, s("12345678903")}, {2, 6, s("22")}, {2, 7, 100}});
  EXPECT_TRUE(ws.run(Excel2).has_value());
  // The run stops with the default status that run() sets when the error carries none.
  EXPECT_EQ(ws.finalStatus, s("Procedura interrotta."));
  EXPECT_EQ(ws.outputFiles(), QStringList{});
}
