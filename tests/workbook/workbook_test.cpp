#include <gtest/gtest.h>

#include <xlsxwriter.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "base/run_error.h"
#include "sources/files/workbook/workbook.h"

using namespace creavelt;

namespace {

QString data(const char* name) { return QStringLiteral(CREAVELT_TEST_DATA "/") + QString::fromUtf8(name); }

QString writeFile(const QTemporaryDir& dir, const char* name, const QByteArray& bytes) {
  const QString path = dir.filePath(QString::fromUtf8(name));
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  return path;
}

struct Expected {
  int sheet, row, column;
  const char* text;
};

void expectCells(const Workbook& wb, std::initializer_list<Expected> cells) {
  for (const Expected& e : cells) {
    EXPECT_EQ(wb.text(e.sheet, e.row, e.column), QString::fromUtf8(e.text))
        << "sheet " << e.sheet << " row " << e.row << " column " << e.column;
  }
}

}  // namespace

// The same cells written by two independent writers read as the same texts.
TEST(Workbook, OpenpyxlAndXlwtCellsReadAsItalianText) {
  for (const char* name : {"cells_openpyxl.xlsx", "cells_xlwt.xls"}) {
    SCOPED_TRACE(name);
    const Workbook wb(data(name));
    ASSERT_EQ(wb.sheetCount(), 2);
    EXPECT_EQ(wb.sheetName(1), QStringLiteral("Movimenti"));
    EXPECT_EQ(wb.activeSheet(), 1);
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
    EXPECT_EQ(wb.text(1, 1), QStringLiteral("1234,5"));  // the active sheet
    EXPECT_EQ(wb.value(1, 1, 3).kind, CellKind::Date);
    EXPECT_EQ(wb.value(1, 1, 1).kind, CellKind::Number);
    EXPECT_EQ(wb.lastRow(1), 2);
  }
  const Workbook x(data("cells_openpyxl.xlsx"));
  EXPECT_EQ(x.text(1, 2, 1), QStringLiteral("True"));
  EXPECT_EQ(x.text(1, 2, 3), QStringLiteral("03/04/2015 10:30:00"));
}

TEST(Workbook, TheActiveSheetIsTheOneSavedShowing) {
  for (const char* name : {"active_second.xlsx", "active_second.xls"}) {
    SCOPED_TRACE(name);
    const Workbook wb(data(name));
    EXPECT_EQ(wb.activeSheet(), 2);
    EXPECT_EQ(wb.text(1, 1), QStringLiteral("secondo"));
    EXPECT_EQ(wb.text(1, 1, 1), QStringLiteral("primo"));
  }
}

TEST(Workbook, RealSampleFiles) {
  {
    const Workbook wb(data("date.xlsx"));
    expectCells(wb, {{1, 1, 1, "01/01/2021"}, {1, 1, 2, "15"}, {1, 2, 1, "02/01/2021"}});
  }
  for (const char* name : {"date.xls", "date_1904.xls"}) {
    SCOPED_TRACE(name);
    const Workbook wb(data(name));
    expectCells(wb, {{1, 1, 1, "01/01/2021"}, {1, 1, 2, "15"}, {1, 2, 1, "02/01/2021"}, {1, 3, 2, "17"}});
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
    const Workbook wb(data("inlineStr_cdata.xlsx"));
    expectCells(wb, {{1, 1, 1, "Hello CDATA"}, {1, 1, 2, "World"}, {1, 2, 1, "12345"}, {1, 2, 2, "NormalText"}});
    EXPECT_EQ(wb.value(1, 2, 1).kind, CellKind::Text);
  }
  {
    const Workbook wb(data("sst_continue.xls"));
    EXPECT_EQ(wb.text(1, 136, 1), QStringLiteral("New CONTINUE block"));
  }
  {
    const Workbook wb(data("formula-date-format.xls"));  // 1904 date system
    EXPECT_EQ(wb.text(1, 1), QStringLiteral("27/02/2017"));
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
  worksheet_write_formula_num(first, 0, 1, "=A1*2", nullptr, 197);
  worksheet_write_formula_str(first, 0, 2, "=\"x\"&\"y\"", nullptr, "xy");
  worksheet_write_number(second, 0, 0, 42097, date);
  worksheet_write_number(second, 0, 1, 1234567.891, money);
  worksheet_write_string(second, 1, 0, "  condiviso  ", nullptr);
  worksheet_write_string(second, 2, 0, "  condiviso  ", nullptr);
  worksheet_write_number(second, 3, 0, 1e20, nullptr);
  worksheet_write_number(second, 3, 1, 0.000001, nullptr);
  worksheet_write_number(second, 3, 2, 1.0 / 3.0, nullptr);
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
    expectCells(wb, {{1, 1, 1, "Data"}, {1, 2, 1, "03/04/2015"}, {1, 2, 2, "1,5"}, {1, 3, 1, ""}});
    if (QByteArray(c.name) != "decimals.csv") {
      EXPECT_EQ(wb.text(1, 2, 3), QStringLiteral("a;b \"c\""));
    }
  }
  // A quoted field spanning lines, an empty line, CP1252 text.
  const Workbook wb(writeFile(dir, "multi.csv", "A;B\n\"riga\nseconda\";\xe0 \xa0\n\nfine;x\n"));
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
  EXPECT_EQ(wb.lastRow(1), 11);
}

// Portals save HTML tables as ".xls"; they open as a sheet of text cells.
TEST(Workbook, HtmlTableSavedAsXls) {
  QTemporaryDir dir;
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

TEST(Workbook, UnreadableFilesNameTheFile) {
  QTemporaryDir dir;
  const QString missing = dir.filePath(QStringLiteral("manca.xlsx"));
  const QString broken = writeFile(dir, "rotto.xlsx", QByteArray("PK\x03\x04garbage", 12));
  const QString binary = writeFile(dir, "binario.xls", QByteArray("\x01\x02\0\x03", 4));
  const QString ole = writeFile(dir, "finto.xls", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 not really", 20));
  for (const QString& path : {missing, broken, binary, ole}) {
    try {
      Workbook wb(path);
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
      {{CellKind::Text, 0, QStringLiteral("\t\u00a0 a\u00a0b \r\n")}, "ab"},
      {{CellKind::Boolean, 0, {}}, "False"},
      {{CellKind::Text, 0, QStringLiteral("\u00a0 \t")}, ""},
      {{}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cellText(c.value), QString::fromUtf8(c.text)) << c.text;
    EXPECT_EQ(cellIsEmpty(c.value), cellText(c.value).isEmpty()) << c.text;
  }
}
