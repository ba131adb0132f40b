// A generated MAESTRO PRO source of 10,000 and 100,000 documents, three lines each, as a
// folder of dBase tables: loading the two tables into the in-memory database, against the
// whole conversion (load included) to FT.DAT and FT.PDF. The conversion should stay within
// twice the load, and the cost per document flat as the source grows.
// BM_MaestroProAgainstLoad times the load and the run side by side in each iteration and
// reports the median of their ratios (run / load), so that both figures come from the same
// machine state. CREAVELT_BENCH_PAIRS=1 prints each pair's times.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "app/aliases.h"
#include "app/brevanta.h"
#include "bench/bench_selection.h"
#include "app/config.h"
#include "app/filetables/file_table.h"
#include "app/run_context.h"
#include "app/sql.h"
#include "sources/db/converters.h"

using namespace creavelt;

namespace {


struct Field {
  const char* name;
  char type;
  int length;
  int decimals;
};

// A dBase III file of `rows` records whose fields `cell` fills.
template <typename Cell>
void writeDbf(const QString& path, const std::vector<Field>& fields, int rows, Cell cell) {
  int recordSize = 1;
  for (const auto& f : fields) recordSize += f.length;
  const int headerSize = 32 + 32 * int(fields.size()) + 1;
  std::string out(32, '\0');
  out[0] = 0x03;
  for (int i = 0; i < 4; ++i) out[4 + i] = char((rows >> (8 * i)) & 0xFF);
  out[8] = char(headerSize & 0xFF);
  out[9] = char(headerSize >> 8);
  out[10] = char(recordSize & 0xFF);
  out[11] = char(recordSize >> 8);
  out[29] = 0x57;
  for (const auto& f : fields) {
    std::string d(32, '\0');
    std::memcpy(d.data(), f.name, std::strlen(f.name));
    d[11] = f.type;
    d[16] = char(f.length);
    d[17] = char(f.decimals);
    out += d;
  }
  out += '\x0D';
  out.reserve(out.size() + std::size_t(rows) * recordSize + 1);
  for (int r = 0; r < rows; ++r) {
    out += ' ';
    for (std::size_t i = 0; i < fields.size(); ++i) {
      std::string v = cell(r, int(i)).substr(0, fields[i].length);
      const std::string pad(fields[i].length - v.size(), ' ');
      out += fields[i].type == 'N' ? pad + v : v + pad;
    }
  }
  out += '\x1A';
  QFile f(path);
  f.open(QIODevice::WriteOnly | QIODevice::Truncate);
  f.write(out.data(), qint64(out.size()));
}

std::string money(int cents) {
  return std::to_string(cents / 100) + "." + (cents % 100 < 10 ? "0" : "") + std::to_string(cents % 100);
}

// The source folder of `documents` documents of March 2015, written once per size.
QString sourceFolder(int documents) {
  static std::map<int, std::unique_ptr<QTemporaryDir>> dirs;
  auto& dir = dirs[documents];
  if (dir) return dir->path();
  dir = std::make_unique<QTemporaryDir>();
  const int rates[3] = {22, 10, 4};
  const int taxable[3] = {10000, 5025, 1999};  // cents of the three lines
  int taxSum = 0;
  for (int k = 0; k < 3; ++k) taxSum += (taxable[k] * rates[k] + 50) / 100;
  writeDbf(QDir(dir->path()).filePath("vendite.dbf"),
           {{"NUMREG", 'N', 7, 0}, {"NUMFAT", 'N', 7, 0}, {"DATAFAT", 'C', 10, 0}, {"DATADOC", 'C', 10, 0},
            {"TIPO", 'C', 1, 0}, {"IMPONIBILE", 'N', 12, 2}, {"IMPOSTA", 'N', 12, 2}, {"TOTALE", 'N', 12, 2},
            {"CLIENTE", 'C', 40, 0}, {"PIVACF", 'C', 11, 0}, {"CODFISC", 'C', 16, 0}, {"INDIRIZZO", 'C', 40, 0},
            {"CITTA", 'C', 30, 0}, {"CAP", 'C', 5, 0}},
           documents, [&](int r, int i) -> std::string {
             char date[16];
             std::snprintf(date, sizeof date, "%02d/03/2015", r % 28 + 1);
             switch (i) {
               case 0:
               case 1: return std::to_string(r + 1);
               case 2:
               case 3: return date;
               case 4: return r % 10 == 9 ? "N" : "F";
               case 5: return money(taxable[0] + taxable[1] + taxable[2]);
               case 6: return money(taxSum);
               case 7: return money(taxable[0] + taxable[1] + taxable[2] + taxSum);
               case 8: return "Cliente numero " + std::to_string(r % 500);
               case 9: return "01234567890";
               case 10: return "01234567890";
               case 11: return "Via Roma " + std::to_string(r % 200);
               case 12: return "Milano";
               default: return "20100";
             }
           });
  writeDbf(QDir(dir->path()).filePath("arcart_v.dbf"), {{"NUMREG", 'N', 7, 0}, {"IVA", 'N', 5, 2}, {"IMPORTO", 'N', 12, 2}},
           documents * 3, [&](int r, int i) -> std::string {
             switch (i) {
               case 0: return std::to_string(r / 3 + 1);
               case 1: return std::to_string(rates[r % 3]);
               default: return money(taxable[r % 3]);
             }
           });
  return dir->path();
}

struct Settings {
  QTemporaryDir dir;
  std::unique_ptr<Brevanta> brevanta;
  explicit Settings(const QString& folder) {
    brevanta = std::make_unique<Brevanta>(dir.filePath("data"));
    QDir().mkpath(dir.filePath("out"));
    brevanta->config().set(u"Percorso", dir.filePath("out"));
    brevanta->config().setFlag(u"Invio", false);
    execSql(brevanta->db(), "INSERT INTO Alias (Nome, Tipo, Percorso, Utente) VALUES ('Velt', 'folder', ?, '')", {folder});
    execSql(brevanta->db(), "INSERT INTO Raccordo (IVA, CONTABILE, PARTITA) VALUES ('22', '22', '')");
  }
};

void BM_LoadMaestroProTables(benchmark::State& state) {
  const int documents = int(state.range(0));
  Settings s(sourceFolder(documents));
  for (auto _ : state) {
    QSqlDatabase db = connectAlias(*s.brevanta, "Velt", maestroProTables());
    benchmark::DoNotOptimize(db);
  }
  state.counters["rows"] = documents * 4;
  state.counters["us_per_document"] =
      benchmark::Counter(double(documents), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Reading the two files alone, without the database: what the load adds on top of it.
void BM_ReadMaestroProFiles(benchmark::State& state) {
  const int documents = int(state.range(0));
  const QString folder = sourceFolder(documents);
  for (auto _ : state) {
    for (const char* name : {"vendite.dbf", "arcart_v.dbf"}) {
      auto table = openFileTable(QDir(folder).filePath(name));
      Row row;
      while (table->next(row)) benchmark::DoNotOptimize(row);
    }
  }
  state.counters["us_per_document"] =
      benchmark::Counter(double(documents), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_MaestroProRun(benchmark::State& state) {
  const int documents = int(state.range(0));
  Settings s(sourceFolder(documents));
  NullSink sink;
  const Selection sel = bench::monthOf(3, 2015);
  for (auto _ : state) {
    RunContext ctx(*s.brevanta, sel, sink, QDate(2015, 4, 2));
    MaestroPro(ctx);
    ctx.output().commit();
  }
  state.counters["us_per_document"] =
      benchmark::Counter(double(documents), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_MaestroProAgainstLoad(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const int documents = int(state.range(0));
  Settings s(sourceFolder(documents));
  NullSink sink;
  const Selection sel = bench::monthOf(3, 2015);
  double loadSeconds = 0;
  double runSeconds = 0;
  double loadCpu = 0;
  double runCpu = 0;
  std::vector<double> ratios;  // each run over the load just before it
  for (auto _ : state) {
    const std::clock_t c0 = std::clock();
    const auto start = Clock::now();
    {
      QSqlDatabase db = connectAlias(*s.brevanta, "Velt", maestroProTables());
      benchmark::DoNotOptimize(db);
    }
    const auto loaded = Clock::now();
    const std::clock_t c1 = std::clock();
    {
      RunContext ctx(*s.brevanta, sel, sink, QDate(2015, 4, 2));
      MaestroPro(ctx);
      ctx.output().commit();
    }
    const auto ran = Clock::now();
    const std::clock_t c2 = std::clock();
    loadCpu += static_cast<double>(c1 - c0);
    runCpu += static_cast<double>(c2 - c1);
    loadSeconds += std::chrono::duration<double>(loaded - start).count();
    runSeconds += std::chrono::duration<double>(ran - loaded).count();
    state.SetIterationTime(std::chrono::duration<double>(ran - loaded).count());
    ratios.push_back(std::chrono::duration<double>(ran - loaded).count() /
                     std::chrono::duration<double>(loaded - start).count());
    if (qEnvironmentVariableIsSet("CREAVELT_BENCH_PAIRS")) {
      std::fprintf(stderr, "load %.0f ms, run %.0f ms: %.3f\n",
                   std::chrono::duration<double, std::milli>(loaded - start).count(),
                   std::chrono::duration<double, std::milli>(ran - loaded).count(), ratios.back());
    }
  }
  const double n = double(state.iterations());
  state.counters["load_ms"] = loadSeconds / n * 1000;
  state.counters["run_ms"] = runSeconds / n * 1000;
  // The median of the pairs: this machine's speed drifts from one minute to the next, a load
  // and the run right after it do not.
  std::sort(ratios.begin(), ratios.end());
  state.counters["run_per_load"] = ratios[ratios.size() / 2];
  // The same in processor time: the figure that holds when the disk makes wall time noisy.
  state.counters["cpu_run_per_load"] = runCpu / loadCpu;
}

BENCHMARK(BM_LoadMaestroProTables)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadMaestroProFiles)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MaestroProRun)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_MaestroProAgainstLoad)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  setUpSqlite();  // as the programs start
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);  // FT.PDF is painted
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
