// FT.PDF read back with poppler's own tools: text in reading order, pages, fonts.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>

#include "app/config.h"
#include "app/sql.h"
#include "base/run_error.h"
#include "journal_test_support.h"
#include "riepilogo/riepilogo_report.h"

using namespace creavelt;
using namespace creavelt::test;

namespace {

// Runs a program and returns its standard output decoded as UTF-8. A failure to finish within 60
// seconds, or a nonzero exit, adds a nonfatal failure that includes stderr and returns an empty
// string. The later text checks then fail on the missing text instead of crashing.
QString tool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(60000) || p.exitCode() != 0) {
    ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
    return {};
  }
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of one page (or all pages when page is 0), with runs of blanks made one blank.
QString pdfText(const QString& pdf, int page = 0) {
  QStringList args{QStringLiteral("-layout")};
  // Giving the same page number to -f and -l limits the text to that one page; the "-" argument
  // sends the text to standard output.
  if (page > 0) args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
  args << pdf << QStringLiteral("-");
  // -layout keeps each table row on one line, and squeezing blanks and tabs to one blank lets
  // strings like "10 0,50 -0,05" match whatever column spacing the PDF has.
  return tool(QStringLiteral("pdftotext"), args).replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
}

int pageCount(const QString& pdf) {
  const QString info = tool(QStringLiteral("pdfinfo"), {pdf});
  // Returns -1 when pdfinfo prints no Pages line, which fails any page-count check.
  const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Every piece appears, each after the one before.
void expectInOrder(const QString& text, const QStringList& pieces) {
  qsizetype at = 0;
  for (const QString& piece : pieces) {
    const qsizetype found = text.indexOf(piece, at);
    // ASSERT in this void helper returns only from the helper, not from the test. Each search
    // starts just past the previous match, so the pieces must appear without overlapping.
    ASSERT_GE(found, 0) << "missing after position " << at << ": " << piece.toStdString() << "\n" << text.toStdString();
    at = found + piece.size();
  }
}

class RiepilogoReportTest : public ::testing::Test {
 protected:
  // "Utente" and the March 2024 month selection feed the report header that the tests look for as
  // "Ferramenta Rossi S.r.l." and "Marzo/2024".
  RiepilogoReportTest() {
    ws.config().set(u"Utente", QStringLiteral("Ferramenta Rossi S.r.l."));
    ws.config().set(u"Modello", QStringLiteral("MAESTRO PRO"));
    sel.criterion = Criterion::Month;
    sel.month = 3;
    sel.monthYear = QStringLiteral("2024");
  }
  // Amounts are passed in cents and multiplied by 100 before storing, so 50 cents is stored as
  // 5000 and expected to print as 0,50.
  void addRow(const QString& iva, const QString& flag, std::int64_t imponibileCents, std::int64_t impostaCents) {
    execSql(ws.brevanta->db(),
            QStringLiteral("INSERT INTO Riepilogo (Iva, Flag, Imponibile, Imposta) VALUES (?, ?, ?, ?)"),
            {iva, flag, QVariant::fromValue<qlonglong>(imponibileCents * 100), QVariant::fromValue<qlonglong>(impostaCents * 100)});
  }
  // Writes FT.PDF into the workspace output folder and returns its path; any export error
  // propagates out of the test.
  QString print() {
    RunContext ctx(*ws.brevanta, sel, sink);
    const QString pdf = ws.outPath(QStringLiteral("FT.PDF"));
    exportRiepilogo(ctx, std::filesystem::path(pdf.toStdString()));
    return pdf;
  }
  Workspace ws;
  RecordingSink sink;
  Selection sel;
};

}  // namespace

TEST_F(RiepilogoReportTest, GroupsByFlagWithSubtotalsAndTotalsInItalianFigures) {
  // Immediate group: 1.234.567,89 + 0,50 = 1.234.568,39 and 271.604,94 - 0,05 = 271.604,89; adding
  // the split-payment group's 1.000,00 and 220,00 gives the totals 1.235.568,39 and 271.824,89.
  addRow(QStringLiteral("22"), QString(), 123456789, 27160494);  // 1.234.567,89 and 271.604,94
  addRow(QStringLiteral("22"), QStringLiteral("S"), 100000, 22000);
  // Within a group, rows are expected in ascending Iva order, so 10 comes before 22 even though it
  // is inserted later.
  addRow(QStringLiteral("10"), QString(), 50, -5);                // 0,50 and -0,05
  const QString pdf = print();
  ASSERT_EQ(pageCount(pdf), 1);
  expectInOrder(pdfText(pdf), {
                                  QStringLiteral("Ferramenta Rossi S.r.l."),
                                  QStringLiteral("Riepilogo Iva Vendite"),
                                  QStringLiteral("Marzo/2024"),
                                  QStringLiteral("Codice Iva Imponibile Imposta"),
                                  QStringLiteral("Iva ad esigibilità immediata"),
                                  QStringLiteral("10 0,50 -0,05"),
                                  QStringLiteral("22 1.234.567,89 271.604,94"),
                                  QStringLiteral("Subtotali 1.234.568,39 271.604,89"),
                                  QStringLiteral("Iva con scissione di pagamento"),
                                  QStringLiteral("22 1.000,00 220,00"),
                                  QStringLiteral("Subtotali 1.000,00 220,00"),
                                  QStringLiteral("Totali 1.235.568,39 271.824,89"),
                              });
}

TEST_F(RiepilogoReportTest, GroupsFollowTheFlagOrderAndALowerCaseFlagIsImmediate) {
  // The expected order is the D group, then S, then the lower-case "s" row shown under immediate;
  // the totals are 1 + 2 + 3 = 6,00 and 0,22 + 0,44 + 0,30 = 0,96.
  addRow(QStringLiteral("22"), QStringLiteral("S"), 100, 22);
  addRow(QStringLiteral("22"), QStringLiteral("D"), 200, 44);
  addRow(QStringLiteral("10"), QStringLiteral("s"), 300, 30);
  const QString text = pdfText(print());
  expectInOrder(text, {QStringLiteral("Iva ad esigibilità differita"), QStringLiteral("22 2,00 0,44"),
                       QStringLiteral("Iva con scissione di pagamento"), QStringLiteral("22 1,00 0,22"),
                       QStringLiteral("Iva ad esigibilità immediata"), QStringLiteral("10 3,00 0,30"),
                       QStringLiteral("Totali 6,00 0,96")});
}

TEST_F(RiepilogoReportTest, EmptySummaryGivesOnePageWithZeroTotals) {
  const QString pdf = print();
  EXPECT_EQ(pageCount(pdf), 1);
  const QString text = pdfText(pdf);
  expectInOrder(text, {QStringLiteral("Riepilogo Iva Vendite"), QStringLiteral("Codice Iva Imponibile Imposta"),
                       QStringLiteral("Totali 0,00 0,00")});
  // With no rows, the page holds only the header and zero totals, with no subtotal line.
  EXPECT_FALSE(text.contains(QStringLiteral("Subtotali")));
}

TEST_F(RiepilogoReportTest, PeriodOfTheDatesTheConverterFound) {
  ws.config().set(u"Modello", QStringLiteral("FATTURE SDI"));
  RunContext ctx(*ws.brevanta, sel, sink);
  // The selection still names March 2024, but with period labels set on the context and model
  // "FATTURE SDI", the header must show the two dates as "Dal ... Al ...".
  ctx.setPeriodLabels(QDate(2024, 3, 1), QDate(2024, 3, 31));
  const QString pdf = ws.outPath(QStringLiteral("FT.PDF"));
  exportRiepilogo(ctx, std::filesystem::path(pdf.toStdString()));
  EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("Dal 01/03/2024 Al 31/03/2024")));
}

TEST_F(RiepilogoReportTest, ManyRowsBreakAcrossPagesWithTheHeaderOnEach) {
  // Codes 000 to 149 are zero-padded to three digits so every row line is distinct; 150 rows of
  // 1,00 and 0,22 give 150,00 and 33,00.
  for (int i = 0; i < 150; ++i) addRow(QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')), QString(), 100, 22);
  const QString pdf = print();
  const int pages = pageCount(pdf);
  // At least three pages are expected, and the loop checks that each one repeats the full header
  // block.
  ASSERT_GE(pages, 3);
  for (int p = 1; p <= pages; ++p) {
    SCOPED_TRACE(p);
    expectInOrder(pdfText(pdf, p), {QStringLiteral("Ferramenta Rossi S.r.l."), QStringLiteral("Riepilogo Iva Vendite"),
                                    QStringLiteral("Marzo/2024"), QStringLiteral("Codice Iva Imponibile Imposta")});
  }
  const QString all = pdfText(pdf);
  for (int i = 0; i < 150; ++i) EXPECT_TRUE(all.contains(QStringLiteral("%1 1,00 0,22").arg(i, 3, 10, QLatin1Char('0')))) << i;
  // The subtotal and the total must both appear on the last page.
  expectInOrder(pdfText(pdf, pages), {QStringLiteral("Subtotali 150,00 33,00"), QStringLiteral("Totali 150,00 33,00")});
}

TEST_F(RiepilogoReportTest, EmbedsEveryFontItUses) {
  addRow(QStringLiteral("22"), QString(), 100, 22);
  const QString fonts = tool(QStringLiteral("pdffonts"), {print()});
  // mid(2) skips the pdffonts column heading and the dashed rule under it.
  const QStringList lines = fonts.split(u'\n', Qt::SkipEmptyParts).mid(2);  // after the two heading lines
  ASSERT_FALSE(lines.isEmpty()) << fonts.toStdString();
  for (const QString& line : lines) {
    const QStringList cols = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    ASSERT_GE(cols.size(), 5) << line.toStdString();
    // name type [encoding] emb sub uni object ID: "emb" is the fifth column from the end.
    EXPECT_EQ(cols[cols.size() - 5], QStringLiteral("yes")) << line.toStdString();
  }
  // Either font family is accepted, whichever one the report embedded.
  EXPECT_TRUE(fonts.contains(QStringLiteral("OpenSans")) || fonts.contains(QStringLiteral("SegoeUI")))
      << fonts.toStdString();
}

TEST_F(RiepilogoReportTest, AMissingFolderEndsTheRunWithAnError) {
  RunContext ctx(*ws.brevanta, sel, sink);
  // The "nope" folder is never created, so the export must throw RunError rather than write the
  // file.
  EXPECT_THROW(exportRiepilogo(ctx, std::filesystem::path(ws.outPath(QStringLiteral("nope/FT.PDF")).toStdString())),
               RunError);
}
