// Bank statements of 10,000 and 100,000 rows, as .xlsx and as .csv: reading the cells a
// conversion reads, against the whole conversion to INPA. The .xlsx conversion should stay
// within 1.3 times the reading (BM_ConversionOverReading gives both and the ratio in one run),
// and the cost per row flat as the statement grows.

#include <benchmark/benchmark.h>

#include <ctime>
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

// The cells a conversion reads, every row; the number of rows read.
int readCells(const QString& file) {
  const Workbook wb(file);
  int n = 0;
  for (int row = kFirstRow; !wb.text(row, 1).isEmpty(); ++row) {
    for (int col = 2; col <= 5; ++col) benchmark::DoNotOptimize(wb.text(row, col));
    ++n;
  }
  return n;
}

void BM_ReadCells(benchmark::State& state) {
  const bool csv = state.range(0) != 0;
  const int rows = static_cast<int>(state.range(1));
  const QString& file = statements().get(csv, rows);
  for (auto _ : state) {
    if (readCells(file) != rows) state.SkipWithError("wrong row count");
  }
  state.SetItemsProcessed(state.iterations() * rows);
  state.SetLabel(csv ? "csv" : "xlsx");
}

// A settings database with the Banche rows of the statements' causals, and an output folder.
struct Bank {
  QTemporaryDir dir;
  QString out = dir.filePath(QStringLiteral("out"));
  Brevanta b{dir.filePath(QStringLiteral("data"))};
  NullSink sink;

  Bank() {
    QDir().mkpath(out);
    b.config().set(u"Percorso", out);
    execSql(b.db(), QStringLiteral("INSERT INTO Banche (Tracciato, Causale, ContoDare, ContoAvere, Contropartita) "
                                   "VALUES ('UNICREDIT XLS', 'BONIFICO', '60.01', '20.05', '18.01')"));
    execSql(b.db(), QStringLiteral("INSERT INTO Banche (Tracciato, Causale, ContoDare, ContoAvere) "
                                   "VALUES ('UNICREDIT XLS', 'PAGAMENTO POS', '60.02', '20.05')"));
    execSql(b.db(), QStringLiteral("INSERT INTO Banche (Tracciato, Causale, ContoDare, ContoAvere) "
                                   "VALUES ('UNICREDIT XLS', 'COMMISSIONI', '66.01', '20.05')"));
  }
  void convert(const QString& file) {
    RunContext ctx(b, Selection::defaults(QDate(2015, 4, 10)), sink, QDate(2015, 4, 10));
    UnicreditXLS(ctx, file);
    ctx.output().commit();
  }
  // BONIFICO rows write a main record and a counter-entry, two other causals one record,
  // the fourth is not mapped.
  bool wroteAll(int rows) const {
    const qint64 records = 2LL * ((rows + 3) / 4) + (rows + 2) / 4 + (rows + 1) / 4;
    return QFile(QDir(out).filePath(QStringLiteral("INPA"))).size() == 150 * records;
  }
};

void BM_ConvertToInpa(benchmark::State& state) {
  const bool csv = state.range(0) != 0;
  const int rows = static_cast<int>(state.range(1));
  const QString& file = statements().get(csv, rows);
  Bank bank;
  for (auto _ : state) bank.convert(file);
  if (!bank.wroteAll(rows)) state.SkipWithError("INPA not as expected");
  state.SetItemsProcessed(state.iterations() * rows);
  state.SetLabel(csv ? "csv" : "xlsx");
}

// The processor time of this thread: other processes on a busy machine do not count.
double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The conversion against the reading of its cells, side by side in one run: each iteration
// reads the statement, then converts it; "ratio" is the conversion's processor time over the
// reading's.
void BM_ConversionOverReading(benchmark::State& state) {
  const bool csv = state.range(0) != 0;
  const int rows = static_cast<int>(state.range(1));
  const QString& file = statements().get(csv, rows);
  Bank bank;
  double reading = 0;
  double converting = 0;
  for (auto _ : state) {
    const double t0 = threadSeconds();
    if (readCells(file) != rows) state.SkipWithError("wrong row count");
    const double t1 = threadSeconds();
    bank.convert(file);
    converting += threadSeconds() - t1;
    reading += t1 - t0;
  }
  if (!bank.wroteAll(rows)) state.SkipWithError("INPA not as expected");
  const double n = static_cast<double>(state.iterations());
  state.counters["read_ms"] = reading * 1000 / n;
  state.counters["convert_ms"] = converting * 1000 / n;
  state.counters["ratio"] = converting / reading;
  state.SetLabel(csv ? "csv" : "xlsx");
}

}  // namespace

// Args: (csv?, rows)
BENCHMARK(BM_ReadCells)->ArgsProduct({{0, 1}, {10000, 100000}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertToInpa)->ArgsProduct({{0, 1}, {10000, 100000}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConversionOverReading)->ArgsProduct({{0, 1}, {100000}})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
