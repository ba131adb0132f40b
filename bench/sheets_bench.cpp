// Sales workbooks of 1,000 and 10,000 rows through "Excel 2.0" (one receipt per row) and
// "BUFFETTI XLS" (three invoice lines per invoice, gathered in TmpFat/TmpIva): the whole
// run to FT.DAT and FT.PDF. The time per row should stay flat as the workbook grows.

#include <benchmark/benchmark.h>

#include <map>

#include <xlsxwriter.h>

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "app/brevanta.h"
#include "app/config.h"
#include "app/run_context.h"
#include "app/sql.h"
#include "sources/files/converters.h"

using namespace creavelt;

namespace {


// The enum's underlying value (0 or 1) goes into the workbook file name in Setup::book, so
// "b0-1000.xlsx" and "b1-1000.xlsx" never collide.
enum class Layout { Excel2, Buffetti };

// Writes `rows` data rows with libxlsxwriter and returns `path` unchanged; the file is complete
// only after workbook_close. Dates cycle through days 01 to 28 so each is a real March day, e.g. r
// = 30 gives 1 + 30 % 28 = 3, "03/03/2015".
QString writeBook(const QString& path, Layout layout, int rows) {
  lxw_workbook* book = workbook_new(path.toLocal8Bit().constData());
  lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
  for (int r = 0; r < rows; ++r) {
    const std::string date = QStringLiteral("%1/03/2015").arg(1 + r % 28, 2, 10, QLatin1Char('0')).toStdString();
    if (layout == Layout::Excel2) {
      const lxw_row_t row = static_cast<lxw_row_t>(1 + r);  // data from row 2
      worksheet_write_string(sheet, row, 0, date.c_str(), nullptr);
      worksheet_write_number(sheet, row, 1, r + 1, nullptr);
      worksheet_write_string(sheet, row, 3, "CLIENTE DI PROVA", nullptr);
      worksheet_write_string(sheet, row, 4, "12345678903", nullptr);
      worksheet_write_string(sheet, row, 5, "22", nullptr);
      // The amount runs from 100 to 149 with r; the other cells are the same in every row.
      worksheet_write_number(sheet, row, 6, 100 + r % 50, nullptr);
      worksheet_write_string(sheet, row, 7, "10", nullptr);
      worksheet_write_number(sheet, row, 8, 20.5, nullptr);
      worksheet_write_number(sheet, row, 11, 5, nullptr);
      worksheet_write_number(sheet, row, 13, 200, nullptr);
    } else {
      const lxw_row_t row = static_cast<lxw_row_t>(5 + r);  // data from row 6
      worksheet_write_string(sheet, row, 0, "1", nullptr);
      worksheet_write_string(sheet, row, 1, date.c_str(), nullptr);
      // Three consecutive rows share one invoice number: r = 0, 1, 2 give "1-FE" and r = 3 gives
      // "2-FE". The 1,000-row book therefore ends with invoice 334 holding the single line r =
      // 999.
      worksheet_write_string(sheet, row, 2, QStringLiteral("%1-FE").arg(1 + r / 3).toLocal8Bit().constData(), nullptr);
      worksheet_write_string(sheet, row, 3, "Fattura", nullptr);
      worksheet_write_string(sheet, row, 5, "CLIENTE DI PROVA", nullptr);
      worksheet_write_string(sheet, row, 11, "12345678903", nullptr);
      worksheet_write_string(sheet, row, 19, "100,00", nullptr);
      // The third line of each invoice (r % 3 == 2) carries "0" in column 20 in place of "22,00".
      // Amounts are text with a decimal comma, not numbers.
      worksheet_write_string(sheet, row, 20, r % 3 == 2 ? "0" : "22,00", nullptr);
    }
  }
  workbook_close(book);
  return path;
}

// Holds the state shared by both benchmarks for the whole program. It keeps one temporary folder
// with the data folder and the output folder set as Percorso, plus the generated workbooks.
struct Setup {
  QTemporaryDir dir;
  std::unique_ptr<Brevanta> brevanta;
  std::map<std::pair<Layout, int>, QString> books;
  Setup() {
    brevanta = std::make_unique<Brevanta>(dir.filePath(QStringLiteral("data")));
    QDir().mkpath(dir.filePath(QStringLiteral("out")));
    brevanta->config().set(u"Percorso", dir.filePath(QStringLiteral("out")));
    brevanta->config().setFlag(u"Invio", false);
    // Emptying Raccordo first leaves exactly the three rows below, whatever the new data folder
    // starts with.
    brevanta->emptyTable(QStringLiteral("Raccordo"));
    for (const char* row : {"1,E1", "22,22", "X15,E5"}) {
      const QStringList f = QString::fromLatin1(row).split(u',');
      execSql(brevanta->db(), QStringLiteral("INSERT INTO Raccordo (IVA, CONTABILE, PARTITA) VALUES (?, ?, '')"),
              {f[0], f[1]});
    }
  }
  // Writes each (layout, rows) workbook once and caches its path. The returned reference stays
  // valid because std::map does not move its elements when others are inserted.
  const QString& book(Layout layout, int rows) {
    auto it = books.find({layout, rows});
    if (it != books.end()) return it->second;
    const QString path = dir.filePath(QStringLiteral("b%1-%2.xlsx").arg(int(layout)).arg(rows));
    return books[{layout, rows}] = writeBook(path, layout, rows);
  }
};

// This function-local static is built on first use inside a benchmark, after main has created the
// QGuiApplication. It is destroyed at exit, which removes the temporary folder.
Setup& setup() {
  static Setup s;
  return s;
}

// Each iteration builds a fresh RunContext and commits its output, so writing the files is timed
// along with the conversion. Items processed is rows times iterations, so the reported rate is
// rows per second.
void runLayout(benchmark::State& state, Layout layout, void (*converter)(RunContext&)) {
  Setup& s = setup();
  const int rows = static_cast<int>(state.range(0));
  s.brevanta->config().set(u"StringaSQL", s.book(layout, rows));
  NullSink sink;
  for (auto _ : state) {
    RunContext ctx(*s.brevanta, Selection::defaults(QDate(2015, 4, 1)), sink);
    converter(ctx);
    ctx.output().commit();
  }
  state.SetItemsProcessed(state.iterations() * rows);
}

void BM_Excel2(benchmark::State& state) { runLayout(state, Layout::Excel2, Excel2); }
void BM_Buffetti(benchmark::State& state) { runLayout(state, Layout::Buffetti, Buffetti); }

BENCHMARK(BM_Excel2)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Buffetti)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // A QT_QPA_PLATFORM already set by the caller is left alone.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);  // FT.PDF is painted
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
