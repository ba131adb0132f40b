// Bank statements of 10,000 and 100,000 rows, as .xlsx and as .csv: reading the cells a
// conversion reads, against the whole conversion to INPA. The conversion should stay within
// twice the reading, and the cost per row flat as the statement grows.

#include <benchmark/benchmark.h>

#include <map>

#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/brevanta.h"
#include "app/run_context.h"
#include "app/sql.h"
#include "bank/converters.h"
#include "sources/files/workbook/workbook.h"

using namespace creavelt;

namespace {

constexpr int kFirstRow = 5;


const char* const kCausals[] = {"BONIFICO", "PAGAMENTO POS", "COMMISSIONI", "ALTRO"};

// The statements, written once per process in a temporary folder.
struct Statements {
  QTemporaryDir dir;
  std::map<std::pair<bool, int>, QString> files;  // (csv, rows) -> path

  const QString& get(bool csv, int rows) {
    auto it = files.find({csv, rows});
    if (it != files.end()) return it->second;
    const QString path = dir.filePath(QStringLiteral("s%1.%2").arg(rows).arg(csv ? "csv" : "xlsx"));
    if (csv) {
      QByteArray text = "Estratto\r\n\r\n\r\nData;Valuta;Descrizione;Importo;Causale\r\n";
      for (int r = 0; r < rows; ++r) {
        const int day = 1 + r % 28;
        text += QStringLiteral("%1/03/2015;%2/03/2015;BONIFICO DEL %1.03.15 RIF %3;%4,%5;%6\r\n")
                    .arg(day, 2, 10, QLatin1Char('0'))
                    .arg(day, 2, 10, QLatin1Char('0'))
                    .arg(r)
                    .arg((r % 2 ? -1 : 1) * (r % 5000))
                    .arg(r % 100, 2, 10, QLatin1Char('0'))
                    .arg(QLatin1String(kCausals[r % 4]))
                    .toUtf8();
      }
      QFile f(path);
      f.open(QIODevice::WriteOnly);
      f.write(text);
    } else {
      lxw_workbook_options options{LXW_TRUE, nullptr, LXW_FALSE};  // constant memory: inline strings
      lxw_workbook* book = workbook_new_opt(path.toUtf8().constData(), &options);
      lxw_worksheet* ws = workbook_add_worksheet(book, nullptr);
      lxw_format* date = workbook_add_format(book);
      format_set_num_format(date, "dd/mm/yyyy");
      worksheet_write_string(ws, 0, 0, "Estratto", nullptr);
      for (int r = 0; r < rows; ++r) {
        const auto row = static_cast<lxw_row_t>(kFirstRow - 1 + r);
        const int day = 1 + r % 28;
        lxw_datetime d{2015, 3, day, 0, 0, 0};
        worksheet_write_datetime(ws, row, 0, &d, date);
        worksheet_write_datetime(ws, row, 1, &d, date);
        const std::string desc = "BONIFICO DEL " + std::to_string(100 + day).substr(1) + ".03.15 RIF " + std::to_string(r);
        worksheet_write_string(ws, row, 2, desc.c_str(), nullptr);
        worksheet_write_number(ws, row, 3, (r % 2 ? -1 : 1) * ((r % 5000) + (r % 100) / 100.0), nullptr);
        worksheet_write_string(ws, row, 4, kCausals[r % 4], nullptr);
      }
      workbook_close(book);
    }
    return files.emplace(std::make_pair(csv, rows), path).first->second;
  }
};

Statements& statements() {
  static Statements s;
  return s;
}

void BM_ReadCells(benchmark::State& state) {
  const bool csv = state.range(0) != 0;
  const int rows = static_cast<int>(state.range(1));
  const QString& file = statements().get(csv, rows);
  for (auto _ : state) {
    const Workbook wb(file);
    int n = 0;
    for (int row = kFirstRow; !wb.text(row, 1).isEmpty(); ++row) {
      for (int col = 2; col <= 5; ++col) benchmark::DoNotOptimize(wb.text(row, col));
      ++n;
    }
    if (n != rows) state.SkipWithError("wrong row count");
  }
  state.SetItemsProcessed(state.iterations() * rows);
  state.SetLabel(csv ? "csv" : "xlsx");
}

void BM_ConvertToInpa(benchmark::State& state) {
  const bool csv = state.range(0) != 0;
  const int rows = static_cast<int>(state.range(1));
  const QString& file = statements().get(csv, rows);
  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("out"));
  QDir().mkpath(out);
  Brevanta b(dir.filePath(QStringLiteral("data")));
  b.config().set(u"Percorso", out);
  execSql(b.db(), QStringLiteral("INSERT INTO Banche (Tracciato, Causale, ContoDare, ContoAvere, Contropartita) "
                                 "VALUES ('UNICREDIT XLS', 'BONIFICO', '60.01', '20.05', '18.01')"));
  execSql(b.db(), QStringLiteral("INSERT INTO Banche (Tracciato, Causale, ContoDare, ContoAvere) "
                                 "VALUES ('UNICREDIT XLS', 'PAGAMENTO POS', '60.02', '20.05')"));
  execSql(b.db(), QStringLiteral("INSERT INTO Banche (Tracciato, Causale, ContoDare, ContoAvere) "
                                 "VALUES ('UNICREDIT XLS', 'COMMISSIONI', '66.01', '20.05')"));
  NullSink sink;
  for (auto _ : state) {
    RunContext ctx(b, Selection::defaults(QDate(2015, 4, 10)), sink, QDate(2015, 4, 10));
    UnicreditXLS(ctx, file);
    ctx.output().commit();
  }
  // BONIFICO rows write a main record and a counter-entry, two other causals one record,
  // the fourth is not mapped.
  const qint64 records = 2LL * ((rows + 3) / 4) + (rows + 2) / 4 + (rows + 1) / 4;
  if (QFile(QDir(out).filePath(QStringLiteral("INPA"))).size() != 150 * records) {
    state.SkipWithError("INPA not as expected");
  }
  state.SetItemsProcessed(state.iterations() * rows);
  state.SetLabel(csv ? "csv" : "xlsx");
}

}  // namespace

// Args: (csv?, rows)
BENCHMARK(BM_ReadCells)->ArgsProduct({{0, 1}, {10000, 100000}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertToInpa)->ArgsProduct({{0, 1}, {10000, 100000}})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
