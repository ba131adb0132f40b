/*
 * Checks the Workbook reader against sample files, against files written on the spot from raw
 * bytes, libzip or libxlsxwriter, and against the fuzz regression corpus. The helpers build each
 * input, and expectCells compares cell texts by one-based sheet, row and column. openingError
 * turns a refused file into its RunError message. Cell texts follow Italian conventions: a decimal
 * comma, day/month/year dates and about fifteen significant digits. Other tests check the sheet
 * limits of 1048576 rows and 16384 columns, and check that damaged or oversized input is refused
 * with the file's name in the message.
 */
#include <gtest/gtest.h>

#include <xlsxwriter.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "base/run_error.h"
#include "sources/files/workbook/workbook.h"

using namespace creavelt;

namespace {

// Joins the name to the test-data folder, which the CREAVELT_TEST_DATA string macro supplies at
// compile time.
QString data(const char* name) { return QStringLiteral(CREAVELT_TEST_DATA "/") + QString::fromUtf8(name); }

// An input that once broke a workbook reader, in the regression corpus of its fuzz target.
QString regression(const char* target, const char* name) {
  // %1 is the fuzz target's folder and %2 the file, so ("xls", "segv-1.xls") gives
  // .../fuzz/regressions/xls/segv-1.xls.
  return QStringLiteral(CREAVELT_SOURCE_DIR "/fuzz/regressions/%1/%2").arg(QLatin1String(target), QLatin1String(name));
}

// Writes the bytes exactly as given, with no text conversion. A failed open is only an EXPECT, so
// the path is still returned and the caller goes on. The file is closed when f is destroyed on
// return.
QString writeFile(const QTemporaryDir& dir, const char* name, const QByteArray& bytes) {
  const QString path = dir.filePath(QString::fromUtf8(name));
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  return path;
}

// One expected cell: sheet, row and column all count from 1, and text is UTF-8.
struct Expected {
  int sheet, row, column;
  const char* text;
};

// Reads every cell through the three-argument text(), so the active sheet plays no part. Each
// mismatch reports its coordinates.
void expectCells(const Workbook& wb, std::initializer_list<Expected> cells) {
  for (const Expected& e : cells) {
    EXPECT_EQ(wb.text(e.sheet, e.row, e.column), QString::fromUtf8(e.text))
        << "sheet " << e.sheet << " row " << e.row << " column " << e.column;
  }
}

// An .xlsx written part by part, so that a test can put into it what no writer would.
QString writeXlsx(const QTemporaryDir& dir, const char* name, const QByteArray& sheetXml,
                  zip_int32_t method = ZIP_CM_DEFLATE) {
  // The package holds only four parts. The root relationship points to xl/workbook.xml, which
  // lists one sheet "Movimenti" as rId1, and its relationships map rId1 to worksheets/sheet1.xml.
  const QString path = dir.filePath(QString::fromUtf8(name));
  int error = 0;
  // ZIP_TRUNCATE empties an existing archive of the same name, so one QTemporaryDir can reuse a
  // name across tests.
  zip_t* z = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  EXPECT_NE(z, nullptr);
  auto add = [&](const char* part, const QByteArray& bytes) {
    // zip_source_buffer is told to free the buffer itself, and the bytes are only read at
    // zip_close, so each part gets its own malloc'd copy that outlives the lambda. The spare byte
    // keeps the request nonzero when bytes is empty.
    auto* copy = static_cast<char*>(std::malloc(static_cast<std::size_t>(bytes.size()) + 1));
    std::memcpy(copy, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // The final 1 hands ownership of copy to libzip, which releases it with free().
    zip_source_t* src = zip_source_buffer(z, copy, static_cast<zip_uint64_t>(bytes.size()), 1);
    const zip_int64_t index = zip_file_add(z, part, src, ZIP_FL_OVERWRITE);
    EXPECT_GE(index, 0);
    // Each part is packed with the given method at level 9. ZIP_CM_STORE leaves the part unpacked,
    // which the archive-ratio test relies on.
    zip_set_file_compression(z, static_cast<zip_uint64_t>(index), method, 9);
  };
  add("_rels/.rels",
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"r1\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
      "Target=\"xl/workbook.xml\"/></Relationships>");
  add("xl/workbook.xml",
      "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
      "<sheet name=\"Movimenti\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
  add("xl/_rels/workbook.xml.rels",
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
      "Target=\"worksheets/sheet1.xml\"/></Relationships>");
  add("xl/worksheets/sheet1.xml", sheetXml);
  // The archive is written only here, from the buffers handed over above.
  EXPECT_EQ(zip_close(z), 0);
  return path;
}

QByteArray sheetOf(const QByteArray& rows) {
  return "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" + rows +
         "</sheetData></worksheet>";
}

// The message of the RunError that opening `path` throws, or "" when it opens.
QString openingError(const QString& path) {
  // The Workbook is built only to see whether its constructor throws. Exceptions other than
  // RunError pass through to the test.
  try {
    Workbook wb(path);
  } catch (const RunError& e) {
    return e.message();
  }
  return {};
}

}  // namespace

// The same cells written by two independent writers read as the same texts.
TEST(Workbook, OpenpyxlAndXlwtCellsReadAsItalianText) {
  // Both writers' files must give the same texts. Numbers use a decimal comma, dates read
  // dd/mm/yyyy, and an empty cell reads "".
  for (const char* name : {"cells_openpyxl.xlsx", "cells_xlwt.xls"}) {
    SCOPED_TRACE(name);
    const Workbook wb(data(name));
    ASSERT_EQ(wb.sheetCount(), 2);
    EXPECT_EQ(wb.sheetName(1), QStringLiteral("Movimenti"));
    EXPECT_EQ(wb.activeSheet(), 1);
    // Row 9 column 9 lies past the data and sheet 3 past the two sheets, yet both read "" rather
    // than failing.
    expectCells(wb, {{1, 1, 1, "1234,5"},
                     {1, 1, 2, "42"},
                     {1, 1, 3, "03/04/2015"},
                     {1, 1, 4, "BONIFICODEL 03.04.15"},
                     {1, 1, 5, ""},
                     {1, 1, 6, "-0,25"},
                     {1, 2, 2, "123456789012,34"},
                     {1, 2, 4, "0,3"},
                     {1, 2, 5, "testo"},
                     {1, 9, 9, ""},
                     {2, 1, 1, "foglio due"},
                     {3, 1, 1, ""}});
    // The two-argument text() reads the active sheet, here sheet 1.
    EXPECT_EQ(wb.text(1, 1), QStringLiteral("1234,5"));  // the active sheet
    EXPECT_EQ(wb.value(1, 1, 3).kind, CellKind::Date);
    EXPECT_EQ(wb.value(1, 1, 1).kind, CellKind::Number);
    // lastRow is the last row holding data, 2 here, even though row 9 was just read.
    EXPECT_EQ(wb.lastRow(1), 2);
  }
  // Checked on the .xlsx only: a boolean reads "True", and a date with a time of day adds
  // hh:mm:ss.
  const Workbook x(data("cells_openpyxl.xlsx"));
  EXPECT_EQ(x.text(1, 2, 1), QStringLiteral("True"));
  EXPECT_EQ(x.text(1, 2, 3), QStringLiteral("03/04/2015 10:30:00"));
}

TEST(Workbook, TheActiveSheetIsTheOneSavedShowing) {
  for (const char* name : {"active_second.xlsx", "active_second.xls"}) {
    SCOPED_TRACE(name);
    const Workbook wb(data(name));
    // The active sheet counts from 1 as well, so the second sheet is 2.
    EXPECT_EQ(wb.activeSheet(), 2);
    // text(1, 1) follows the active sheet, while text(1, 1, 1) stays on the first sheet.
    EXPECT_EQ(wb.text(1, 1), QStringLiteral("secondo"));
    EXPECT_EQ(wb.text(1, 1, 1), QStringLiteral("primo"));
  }
}

TEST(Workbook, RealSampleFiles) {
  {
    const Workbook wb(data("date.xlsx"));
    expectCells(wb, {{1, 1, 1, "01/01/2021"}, {1, 1, 2, "15"}, {1, 2, 1, "02/01/2021"}});
  }
  // The same calendar dates come out of both files, so each workbook's own date system is applied
  // when a day number is turned into a date.
  for (const char* name : {"date.xls", "date_1904.xls"}) {
    SCOPED_TRACE(name);
    const Workbook wb(data(name));
    expectCells(wb, {{1, 1, 1, "01/01/2021"}, {1, 1, 2, "15"}, {1, 2, 1, "02/01/2021"}, {1, 3, 2, "17"}});
  }
  // A duration (10,632060185 days shown as [h]:mm:ss) is a date cell like any other, counted
  // from the workbook's own first day.
  EXPECT_EQ(Workbook(data("date.xls")).text(1, 3, 1), QStringLiteral("09/01/1900 15:10:10"));
  // Day zero is 30/12/1899, so day 10 is 09/01/1900. The fraction 0,632060185 × 86400 ≈ 54610
  // seconds, which rounds to 15:10:10. In the 1904 system day 10 counts from 01/01/1904 and gives
  // 11/01/1904.
  EXPECT_EQ(Workbook(data("date.xlsx")).text(1, 3, 1), QStringLiteral("09/01/1900 15:10:10"));
  EXPECT_EQ(Workbook(data("date_1904.xls")).text(1, 3, 1), QStringLiteral("11/01/1904 15:10:10"));
  {
    // German names and texts, dates, times of day, percentages, a merged cell.
    const Workbook wb(data("Formate.xls"));
    EXPECT_EQ(wb.sheetName(1), QStringLiteral("Blätt1"));
    EXPECT_EQ(wb.sheetName(2), QStringLiteral("ÖÄÜ"));
    // A time of day with no date shows on day zero, 30/12/1899. The text of the merged cell is
    // read at the cell where it sits.
    expectCells(wb, {{1, 1, 1, "Huber"},
                     {1, 2, 1, "Äcker"},
                     {1, 1, 2, "03/07/1907"},
                     {1, 2, 2, "23/02/2005"},
                     {1, 4, 2, "30/12/1899 06:34:00"},
                     {1, 6, 2, "30/12/1899 17:47:13"},
                     {1, 7, 2, "0,974"},
                     {1, 9, 2, "1000,3"},
                     {2, 3, 3, "MERGED CELLS"},
                     {3, 1, 1, "100"}});
  }
  {
    const Workbook wb(data("issues.xlsx"));
    ASSERT_EQ(wb.sheetCount(), 6);
    EXPECT_EQ(wb.sheetName(3), QStringLiteral("issue2"));
    // datatypes: number, decimal, cached formula text, cached boolean, shared string, date.
    expectCells(wb, {{1, 1, 1, "1"},
                     {1, 2, 1, "1,5"},
                     {1, 3, 1, "ab"},
                     {1, 4, 1, "False"},
                     {1, 5, 1, "test"},
                     {1, 6, 1, "20/10/2016"},
                     {3, 3, 2, "c"},
                     {4, 1, 1, "0,5"},
                     {6, 2, 1, "<"},
                     {6, 8, 1, "àâéêèçöïî«»"}});
  }
  {
    // Dates written as text (t="d"): one with a time of day that is not one stays text.
    QTemporaryDir dir;
    // A t="d" cell holds ISO text. A valid one becomes a date, while an hour of 99999999 leaves
    // the raw text unchanged.
    const Workbook wb(writeXlsx(dir, "date.xlsx",
                                sheetOf("<row r=\"1\"><c r=\"A1\" t=\"d\"><v>2015-04-03T10:30:00</v></c>"
                                        "<c r=\"B1\" t=\"d\"><v>2015-04-03T99999999:00:00</v></c></row>")));
    expectCells(wb, {{1, 1, 1, "03/04/2015 10:30:00"}, {1, 1, 2, "2015-04-03T99999999:00:00"}});
  }
  {
    const Workbook wb(data("inlineStr_cdata.xlsx"));
    expectCells(wb, {{1, 1, 1, "Hello CDATA"}, {1, 1, 2, "World"}, {1, 2, 1, "12345"}, {1, 2, 2, "NormalText"}});
    // An inline string made only of digits stays a Text cell and is not turned into a number.
    EXPECT_EQ(wb.value(1, 2, 1).kind, CellKind::Text);
  }
  {
    const Workbook wb(data("sst_continue.xls"));
    // Row 136 reads a shared string stored in a later block of the string table, so that block
    // must join up with the earlier ones.
    EXPECT_EQ(wb.text(1, 136, 1), QStringLiteral("New CONTINUE block"));
  }
  {
    const Workbook wb(data("formula-date-format.xls"));  // 1904 date system
    EXPECT_EQ(wb.text(1, 1), QStringLiteral("27/02/2017"));
    // text(2, 1) reads row 2 of the active sheet, where a formula with a date format shows its
    // cached value as a date.
    EXPECT_EQ(wb.text(2, 1), QStringLiteral("28/02/2017"));  // a formula with a date format
  }
  {
    // Cached formula results: numbers, across sheets.
    const Workbook wb(data("xls_formula.xls"));
    expectCells(wb, {{1, 1, 1, "10"}, {1, 2, 1, "20"}, {1, 3, 1, "110"}, {1, 4, 1, "65"}, {2, 1, 1, "55"}});
  }
  {
    // Text results (in a STRING record), a number, an empty text, a boolean, an error.
    const Workbook wb(data("formula_test_sjmachin.xls"));
    // The 1/7 result is cut to fifteen significant digits, 0,142857142857143. An empty text result
    // reads "", a boolean "True", and an error keeps its code.
    expectCells(wb, {{1, 2, 2, "МОСКВА Москва"},
                     {1, 3, 2, "0,142857142857143"},
                     {1, 4, 2, "ABCDEF"},
                     {1, 5, 2, ""},
                     {1, 6, 2, "True"},
                     {1, 7, 2, "#DIV/0!"},
                     {1, 8, 2, "МОСКВА Москва"}});
  }
  {
    const Workbook wb(data("profiles.xls"));
    ASSERT_EQ(wb.sheetCount(), 5);
    EXPECT_EQ(wb.sheetName(5), QStringLiteral("PROFILELEVELS"));
    expectCells(wb, {{1, 1, 1, "PROFIL"}, {1, 2, 2, "100"}});
    // value().number is the raw double, so it is compared within a tolerance instead of as text.
    EXPECT_NEAR(wb.value(5, 2, 4).number, 265.131, 0.001);
  }
}

// Cached formula values, shared strings, a custom date format and the saved active sheet,
// written by libxlsxwriter.
TEST(Workbook, XlsxwriterFormulasDatesAndActiveSheet) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("f.xlsx"));
  lxw_workbook* book = workbook_new(path.toUtf8().constData());
  lxw_worksheet* first = workbook_add_worksheet(book, "Uno");
  lxw_worksheet* second = workbook_add_worksheet(book, "Due");
  lxw_format* date = workbook_add_format(book);
  format_set_num_format(date, "d mmmm yyyy");
  lxw_format* money = workbook_add_format(book);
  format_set_num_format(money, "#,##0.00 \"EUR\"");
  worksheet_write_number(first, 0, 0, 98.5, nullptr);
  // The reader takes the cached result that is written with a formula (197, "xy") and does not
  // evaluate the formula.
  worksheet_write_formula_num(first, 0, 1, "=A1*2", nullptr, 197);
  worksheet_write_formula_str(first, 0, 2, "=\"x\"&\"y\"", nullptr, "xy");
  // Day 42097 with a date format reads 03/04/2015, the same as CellKind::Date 42097 in
  // CellTextRules.
  worksheet_write_number(second, 0, 0, 42097, date);
  // The currency format has no effect on the text, which stays the plain number 1234567,891.
  worksheet_write_number(second, 0, 1, 1234567.891, money);
  // Two equal strings with surrounding spaces: both read "condiviso", trimmed.
  worksheet_write_string(second, 1, 0, "  condiviso  ", nullptr);
  worksheet_write_string(second, 2, 0, "  condiviso  ", nullptr);
  // Very large and very small values read in exponent form (1E20, 1E-6), while 1/3 reads as
  // fifteen significant digits.
  worksheet_write_number(second, 3, 0, 1e20, nullptr);
  worksheet_write_number(second, 3, 1, 0.000001, nullptr);
  worksheet_write_number(second, 3, 2, 1.0 / 3.0, nullptr);
  // Makes "Due" the saved active sheet, which the reader reports as 2.
  worksheet_activate(second);
  ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);

  const Workbook wb(path);
  EXPECT_EQ(wb.activeSheet(), 2);
  EXPECT_EQ(wb.text(1, 1), QStringLiteral("03/04/2015"));  // active sheet "Due"
  expectCells(wb, {{1, 1, 1, "98,5"},
                   {1, 1, 2, "197"},
                   {1, 1, 3, "xy"},
                   {2, 1, 2, "1234567,891"},
                   {2, 2, 1, "condiviso"},
                   {2, 3, 1, "condiviso"},
                   {2, 4, 1, "1E20"},
                   {2, 4, 2, "1E-6"},
                   {2, 4, 3, "0,333333333333333"}});
}

// The same table is written with different delimiters and quoting. Each file gives one sheet, with
// "a;b \"c\"" rebuilt from doubled quotes.
TEST(Workbook, DelimitedTextWithQuotesBomAndDetectedDelimiter) {
  QTemporaryDir dir;
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  const Case cases[] = {
      {"semicolon.csv", "\xEF\xBB\xBF" "Data;Importo;Descrizione\r\n03/04/2015;1,5;\"a;b \"\"c\"\"\"\r\n"},
      {"comma.csv", "Data,Importo,Descrizione\n03/04/2015,\"1,5\",\"a;b \"\"c\"\"\"\n"},
      {"tab.csv", "Data\tImporto\tDescrizione\n03/04/2015\t1,5\t\"a;b \"\"c\"\"\"\n"},
      // a decimal comma in a ";" file does not pass for the delimiter
      {"decimals.csv", "Data;Importo;Descrizione\n03/04/2015;1,5;a;b \"c\"\n"},
      // the delimiter named by the file itself
      {"sep.csv", "sep=,\r\nData,Importo,Descrizione\r\n03/04/2015,\"1,5\",\"a;b \"\"c\"\"\"\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Workbook wb(writeFile(dir, c.name, c.bytes));
    EXPECT_EQ(wb.sheetCount(), 1);
    // Row 3 lies past the data and reads "".
    expectCells(wb, {{1, 1, 1, "Data"}, {1, 2, 1, "03/04/2015"}, {1, 2, 2, "1,5"}, {1, 3, 1, ""}});
    // In decimals.csv the description is unquoted, so its ";" splits it and column 3 differs. That
    // case only shows that the comma in "1,5" is not taken as the delimiter.
    if (QByteArray(c.name) != "decimals.csv") {
      EXPECT_EQ(wb.text(1, 2, 3), QStringLiteral("a;b \"c\""));
    }
  }
  // A quoted field spanning lines, an empty line, CP1252 text.
  const Workbook wb(writeFile(dir, "multi.csv", "A;B\n\"riga\nseconda\";\xe0 \xa0\n\nfine;x\n"));
  // A quoted field keeps its newline. Text that is not UTF-8 still reads, as the expected "à"
  // shows, with the trailing character trimmed. The empty line stays as row 3, so "fine" lands on
  // row 4.
  expectCells(wb, {{1, 2, 1, "riga\nseconda"}, {1, 2, 2, "à"}, {1, 3, 1, ""}, {1, 4, 1, "fine"}});
}

TEST(Workbook, RealDelimitedStatement) {
  const Workbook wb(data("intesa_sanpaolo_sample.csv"));
  expectCells(wb, {{1, 1, 1, "Data operazione"},
                   {1, 2, 1, "15/01/2025"},
                   {1, 2, 3, "1.220,00"},
                   {1, 2, 6, "ACME CORPORATION"},
                   {1, 4, 3, "-150,00"},
                   {1, 4, 6, ""},
                   {1, 11, 5, "Pagamento urgente"},
                   {1, 12, 1, ""}});
  // Row 12 reads "" and lastRow stops at 11, the last row holding data.
  EXPECT_EQ(wb.lastRow(1), 11);
}

// Portals save HTML tables as ".xls"; they open as a sheet of text cells.
TEST(Workbook, HtmlTableSavedAsXls) {
  QTemporaryDir dir;
  // Text outside the table is ignored and th cells count like td. colspan="2" fills two columns,
  // so the next cell lands in column 3. Inner tags are dropped, runs of whitespace fold into one
  // space, and &nbsp; with blanks is trimmed to nothing.
  const Workbook wb(writeFile(dir, "estratto.xls",
                              "<html><head><meta charset=\"utf-8\"></head><body><p>Conto 1234</p><table>"
                              "<tr><th>Data</th><th>Importo</th></tr>\n"
                              "<tr><td>03/04/2015</td><td>1.234,56</td></tr>\n"
                              "<tr><td colspan=\"2\"><b>Totale</b>\n  conto</td><td> &nbsp;x </td></tr>"
                              "<tr><td>caf\xc3\xa8</td></tr></table></body></html>"));
  expectCells(wb, {{1, 1, 1, "Data"},
                   {1, 2, 1, "03/04/2015"},
                   {1, 2, 2, "1.234,56"},
                   {1, 3, 1, "Totale conto"},
                   {1, 3, 2, ""},
                   {1, 3, 3, "x"},
                   {1, 4, 1, "cafè"}});
}

TEST(Workbook, XmlSpreadsheetSavedAsXls) {
  QTemporaryDir dir;
  // ss:Index="3" skips column 2 and the row ss:Index="3" skips row 2. ss:MergeAcross="1" fills
  // columns 2-3, so the Number cell lands in column 4. A DateTime becomes a date cell.
  const Workbook wb(writeFile(
      dir, "movimenti.xls",
      "<?xml version=\"1.0\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n"
      "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
      "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
      "<ExcelWorkbook xmlns=\"urn:schemas-microsoft-com:office:excel\"><ActiveSheet>1</ActiveSheet></ExcelWorkbook>\n"
      "<Worksheet ss:Name=\"Uno\"><Table><Row><Cell><Data ss:Type=\"String\">primo</Data></Cell></Row></Table>"
      "</Worksheet>\n"
      "<Worksheet ss:Name=\"Movimenti\"><Table>\n"
      "<Row><Cell><Data ss:Type=\"String\">Data</Data></Cell><Cell ss:Index=\"3\"><Data ss:Type=\"String\">"
      "Importo</Data></Cell></Row>\n"
      "<Row ss:Index=\"3\"><Cell><Data ss:Type=\"DateTime\">2015-04-03T00:00:00.000</Data></Cell>"
      "<Cell ss:MergeAcross=\"1\"><Data ss:Type=\"String\"> \xc2\xa0" "BONIFICO </Data></Cell>"
      "<Cell><Data ss:Type=\"Number\">-1234.5</Data></Cell></Row>\n"
      "</Table></Worksheet></Workbook>\n"));
  ASSERT_EQ(wb.sheetCount(), 2);
  // ActiveSheet 1 in the file counts from zero there, and the reader reports it as sheet 2.
  EXPECT_EQ(wb.activeSheet(), 2);
  EXPECT_EQ(wb.sheetName(2), QStringLiteral("Movimenti"));
  expectCells(wb, {{1, 1, 1, "primo"},
                   {2, 1, 1, "Data"},
                   {2, 1, 3, "Importo"},
                   {2, 2, 1, ""},
                   {2, 3, 1, "03/04/2015"},
                   {2, 3, 2, "BONIFICO"},
                   {2, 3, 4, "-1234,5"}});
}

// Four paths that cannot be read: one that does not exist and three whose bytes are short or
// garbled. Each must throw a RunError whose message contains the file name.
TEST(Workbook, UnreadableFilesNameTheFile) {
  QTemporaryDir dir;
  const QString missing = dir.filePath(QStringLiteral("manca.xlsx"));
  const QString broken = writeFile(dir, "rotto.xlsx", QByteArray("PK\x03\x04garbage", 12));
  const QString binary = writeFile(dir, "binario.xls", QByteArray("\x01\x02\0\x03", 4));
  const QString ole = writeFile(dir, "finto.xls", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 not really", 20));
  for (const QString& path : {missing, broken, binary, ole}) {
    try {
      Workbook wb(path);
      // Reached only when the constructor returns normally, which is itself the failure.
      ADD_FAILURE() << "opened " << path.toStdString();
    } catch (const RunError& e) {
      EXPECT_TRUE(e.message().contains(QFileInfo(path).fileName())) << e.message().toStdString();
    }
  }
}

TEST(Workbook, CellTextRules) {
  struct Case {
    CellValue value;
    const char* text;
  };
  const Case cases[] = {
      {{CellKind::Number, 1234.5, {}}, "1234,5"},
      {{CellKind::Number, -0.0, {}}, "0"},
      {{CellKind::Number, 100, {}}, "100"},
      {{CellKind::Number, 0.00001, {}}, "0,00001"},
      {{CellKind::Number, 999999999999999, {}}, "999999999999999"},
      {{CellKind::Number, 1234567890123456, {}}, "1,23456789012346E15"},
      {{CellKind::Number, 0.1 + 0.2, {}}, "0,3"},
      {{CellKind::Number, -98.505, {}}, "-98,505"},
      {{CellKind::Date, 42097, {}}, "03/04/2015"},
      {{CellKind::Date, 42097.99999999, {}}, "04/04/2015"},
      {{CellKind::Date, 2958465.5, {}}, "31/12/9999 12:00:00"},
      // a "date" beyond the calendar shows as the number it is
      {{CellKind::Date, 1e300, {}}, "1E300"},
      {{CellKind::Date, -1e300, {}}, "-1E300"},
      {{CellKind::Text, 0, QStringLiteral("\t\u00a0 a\u00a0b \r\n")}, "ab"},
      {{CellKind::Boolean, 0, {}}, "False"},
      {{CellKind::Text, 0, QStringLiteral("\u00a0 \t")}, ""},
      {{}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cellText(c.value), QString::fromUtf8(c.text)) << c.text;
    // cellIsEmpty must agree, case by case, with cellText giving an empty string.
    EXPECT_EQ(cellIsEmpty(c.value), cellText(c.value).isEmpty()) << c.text;
  }
}

// Files that once crashed a reader or exhausted memory: each is refused, naming the file and
// what is wrong with it.
TEST(Workbook, HostileFilesAreRefusedNamingTheFile) {
  struct Case {
    const char* target;
    const char* name;
    const char* reason;
  };
  const Case cases[] = {
      {"workbook_html", "doctype-only.xls", "la pagina HTML non contiene tabelle"},
      {"workbook_html", "html-null-root.xls", "la pagina HTML non contiene tabelle"},
      {"xlsx", "column-overflow.xlsx",
       "la cella ZZZZZZZZZZ1 del foglio \"Sheet1\" è oltre l'ultima riga (1048576) o l'ultima colonna (16384) di un "
       "foglio"},
      {"xlsx", "row-2000000000.xlsx", "la cella A2000000000 del foglio \"Sheet1\" è oltre"},
      {"xlsx", "row-300000000.xlsx", "la cella A300000000 del foglio \"Sheet1\" è oltre"},
      {"xlsx", "zip-bomb.xlsx", "la parte xl/worksheets/sheet1.xml si espande oltre 100 volte"},
      // Damaged .xls files: sector chains that loop or leave the file, records cut short.
      {"xls", "fat-loop-1.xls", "file .xls danneggiato: record troncato alla posizione 4180"},
      {"xls", "fat-loop-2.xls", "file .xls danneggiato: record troncato alla posizione 20785"},
      {"xls", "fat-loop-3.xls", "file .xls danneggiato: record troncato alla posizione 11974"},
      {"xls", "segv-1.xls", "file .xls danneggiato: settore fuori dal file (tabella di allocazione)"},
      {"xls", "segv-2.xls", "file .xls danneggiato: settore fuori dal file (directory)"},
      {"xls", "segv-3.xls", "file .xls danneggiato: settore fuori dal file (directory)"},
      {"xls", "segv-4.xls", "file .xls danneggiato: settore fuori dal file (directory)"},
      {"xls", "segv-5.xls", "file .xls danneggiato: settore oltre la fine del file (directory)"},
      {"xls", "segv-6.xls", "file .xls danneggiato: settore fuori dal file (directory)"},
      {"xls", "segv-release.xls", "file .xls danneggiato: settore fuori dal file (directory)"},
      {"xls", "stack-underflow.xls", "file .xls danneggiato: settore fuori dal file (directory)"},
  };
  for (const Case& c : cases) {
    const QString path = regression(c.target, c.name);
    // The message must begin with the file name and the reason, and further detail may follow.
    // openingError is called a second time only to print the message on failure.
    EXPECT_TRUE(openingError(path).startsWith(QStringLiteral("Impossibile leggere il file %1: %2")
                                                  .arg(QString::fromUtf8(c.name), QString::fromUtf8(c.reason))))
        << c.name << ": " << openingError(path).toStdString();
  }
}

// A sheet holds at most 1048576 rows and 16384 columns, the last cell being XFD1048576.
TEST(Workbook, SheetsEndAtTheLastRowAndColumnOfTheSpreadsheetApplication) {
  QTemporaryDir dir;
  // The last cell a sheet can hold is read; nothing is kept for the rows before it.
  const Workbook far(writeXlsx(dir, "lontano.xlsx",
                               sheetOf("<row r=\"2\"><c r=\"B2\"><v>7</v></c></row>"
                                       "<row r=\"1048576\"><c r=\"XFD1048576\" t=\"inlineStr\"><is><t>fine</t></is>"
                                       "</c></row>")));
  EXPECT_EQ(far.text(1, 1048576, 16384), QStringLiteral("fine"));
  EXPECT_EQ(far.text(1, 2, 2), QStringLiteral("7"));
  // The row before the far cell was never written and reads as a null QString.
  EXPECT_EQ(far.text(1, 1048575, 16384), QString());
  EXPECT_EQ(far.lastRow(1), 1048576);

  struct Case {
    const char* name;
    QByteArray rows;
    const char* cell;
  };
  // 4294967297 is 2^32 + 1, so the message must show the full number and not a wrapped row. In
  // conta.xlsx the reference-less cell after XFD1 becomes XFE1, column 16385.
  const Case cases[] = {
      {"riga.xlsx", "<row r=\"1048577\"><c r=\"A1048577\"><v>1</v></c></row>", "A1048577"},
      {"colonna.xlsx", "<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>", "XFE1"},
      // a reference that would overflow an integer if counted naively
      {"enorme.xlsx", "<row r=\"1\"><c r=\"A99999999999999999999\"><v>1</v></c></row>", "A99999999999999999999"},
      // the row of the row element, when its cells give none
      {"senza-rif.xlsx", "<row r=\"4294967297\"><c><v>1</v></c></row>", "A4294967297"},
      // cells without references count on from the last one
      {"conta.xlsx", "<row r=\"1\"><c r=\"XFD1\"><v>1</v></c><c><v>2</v></c></row>", "XFE1"},
  };
  for (const Case& c : cases) {
    const QString message = openingError(writeXlsx(dir, c.name, sheetOf(c.rows)));
    // The sheet name in the message is "Movimenti", the only sheet writeXlsx declares.
    EXPECT_EQ(message, QStringLiteral("Impossibile leggere il file %1: la cella %2 del foglio \"Movimenti\" è oltre "
                                      "l'ultima riga (1048576) o l'ultima colonna (16384) di un foglio")
                           .arg(QString::fromUtf8(c.name), QString::fromUtf8(c.cell)))
        << c.name;
  }

  // The other kinds of text workbook hold to the same limits.
  const QString html = writeFile(dir, "largo.xls",
                                 "<table><tr>" + QByteArray("<td>x</td>").repeated(16385) + "</tr></table>");
  // 16385 cells in one row put the last at column XFE. The HTML sheet is named after the file
  // without its suffix, "largo".
  EXPECT_EQ(openingError(html), QStringLiteral("Impossibile leggere il file largo.xls: la cella XFE1 del foglio "
                                               "\"largo\" è oltre l'ultima riga (1048576) o l'ultima colonna (16384) "
                                               "di un foglio"));
  const QString xml = writeFile(
      dir, "lungo.xls",
      "<?xml version=\"1.0\"?><Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
      "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet ss:Name=\"Uno\"><Table>"
      "<Row ss:Index=\"3000000000\"><Cell><Data ss:Type=\"String\">x</Data></Cell></Row></Table></Worksheet>"
      "</Workbook>");
  // Row 3000000000 lies beyond a signed 32-bit int, whose maximum is 2147483647, yet it is still
  // reported as A3000000000.
  EXPECT_TRUE(openingError(xml).startsWith(
      QStringLiteral("Impossibile leggere il file lungo.xls: la cella A3000000000 del foglio \"Uno\" è oltre")))
      << openingError(xml).toStdString();
  // 16384 copies of "a;" plus "b" make 16385 fields, one more than a sheet's columns.
  const QString csv = writeFile(dir, "campi.csv", QByteArray("a;").repeated(16384) + "b\n");
  EXPECT_EQ(openingError(csv), QStringLiteral("Impossibile leggere il file campi.csv: la riga 1 ha più di 16384 "
                                              "campi, l'ultima colonna di un foglio"));
  // 1048576 lines of "1" plus a final "x" make 1048577 rows.
  const QString lines = writeFile(dir, "righe.csv", QByteArray("1\n").repeated(1048576) + "x");
  EXPECT_EQ(openingError(lines), QStringLiteral("Impossibile leggere il file righe.csv: il testo ha più di 1048576 "
                                                "righe, l'ultima riga di un foglio"));
  // An empty last line is no row of data.
  const Workbook full(writeFile(dir, "piene.csv", QByteArray("1\n").repeated(1048576)));
  // The final newline ends row 1048576 and adds no row after it, so the file exactly fills the
  // sheet.
  EXPECT_EQ(full.lastRow(1), 1048576);
  EXPECT_EQ(full.text(1, 1048576, 1), QStringLiteral("1"));
}

// An archive part that inflates past a hundred times its packed size is refused before it
// fills the memory, and so is one that declares more than it holds.
TEST(Workbook, ArchivePartsThatInflateTooFarAreRefusedNamingThePart) {
  QTemporaryDir dir;
  // 4 << 20 is 4194304 bytes. Placed inside sheetData, the blanks are only whitespace in the XML.
  const QByteArray blanks(4 << 20, ' ');  // 4 MB of blanks pack to a few kilobytes
  // Deflated, the blanks give a part far more than 100 times its packed size, so the refusal names
  // xl/worksheets/sheet1.xml.
  const QString bomb = writeXlsx(dir, "bomba.xlsx", sheetOf("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" + blanks));
  const QString message = openingError(bomb);
  EXPECT_TRUE(message.startsWith(QStringLiteral("Impossibile leggere il file bomba.xlsx: la parte "
                                                "xl/worksheets/sheet1.xml si espande oltre 100 volte la sua "
                                                "dimensione compressa")))
      << message.toStdString();
  // Stored without compression the same part is ordinary.
  const Workbook plain(writeXlsx(dir, "piano.xlsx", sheetOf("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" + blanks),
                                ZIP_CM_STORE));
  // Stored, packed and unpacked sizes are equal, a ratio of 1, so the same bytes open normally.
  EXPECT_EQ(plain.text(1, 1, 1), QStringLiteral("1"));
}
