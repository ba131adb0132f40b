// Text exports of 1,000 and 10,000 documents through "WREV OM" (dati.txt: a document line and
// two VAT lines per document) and "WINCAR" (one fixed-position record per document, in
// reverse order so that the sort has work to do): the whole run to FT.DAT and FT.PDF. The
// time per document should stay flat as the export grows.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstring>
#include <map>
#include <random>
#include <string>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "app/brevanta.h"
#include "app/config.h"
#include "app/run_context.h"
#include "app/sql.h"
#include "base/run_error.h"
#include "sources/files/converters.h"

using namespace creavelt;

namespace {


std::string datiTxt(int documents) {
  std::string text;
  for (int d = 0; d < documents; ++d) {
    const std::string date = QStringLiteral("%1/03/2015").arg(1 + d % 28, 2, 10, QLatin1Char('0')).toStdString();
    const std::string n = std::to_string(d + 1);
    text += "TD;" + n + ";" + date + ";;;110.00;22.00;0;;;132.00;;ROSSI;MARIO;;;;;VIA ROMA 1;MILANO;20100;MI;" +
            "RSSMRA80A01F205X;\r\n";
    text += "DD;1;Merce;;;;100.00;22\r\n";
    text += "DD;2;Servizio;;;;10.00;41\r\n";
  }
  return text;
}

std::string wincarTxt(int documents) {
  std::string text;
  for (int d = documents; d >= 1; --d) {
    std::string r(390, ' ');
    auto put = [&r](int pos, const std::string& v) { r.replace(pos - 1, v.size(), v); };
    char number[11];
    std::snprintf(number, sizeof number, "%010d", d);
    put(1, d % 10 == 0 ? "NC" : "FI");
    put(3, number);
    put(15, QStringLiteral("%1-03-2015").arg(1 + d % 28, 2, 10, QLatin1Char('0')).toStdString());
    put(25, "      0");
    put(32, "CLIENTE DI PROVA");
    put(220, "22");
    put(265, "    100.00");
    put(315, "     22.00");
    put(230, "10");
    put(275, "     10.00");
    put(325, "      1.00");
    put(365, "    133.00");
    put(375, "RSSMRA80A01F205X");
    text += r + "\r\n";
  }
  return text;
}

struct Setup {
  QTemporaryDir dir;
  std::unique_ptr<Brevanta> brevanta;
  std::map<std::pair<int, int>, QString> files;
  QString out;
  Setup() {
    brevanta = std::make_unique<Brevanta>(dir.filePath(QStringLiteral("data")));
    out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    brevanta->config().set(u"Percorso", out);
    brevanta->config().setFlag(u"Invio", false);
    brevanta->emptyTable(QStringLiteral("Raccordo"));
    for (const char* key : {"22", "41", "10"}) {
      execSql(brevanta->db(), QStringLiteral("INSERT INTO Raccordo (IVA, CONTABILE, PARTITA) VALUES (?, ?, '400001')"),
              {QString::fromLatin1(key), QString::fromLatin1(key)});
    }
  }
  static void write(const QString& path, const std::string& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

void run(benchmark::State& state, void (*converter)(RunContext&)) {
  Setup& s = setup();
  NullSink sink;
  for (auto _ : state) {
    RunContext ctx(*s.brevanta, Selection::defaults(QDate(2015, 4, 1)), sink);
    converter(ctx);
    ctx.output().commit();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_WrevOm(benchmark::State& state) {
  Setup::write(QDir(setup().out).filePath(QStringLiteral("dati.txt")), datiTxt(static_cast<int>(state.range(0))));
  run(state, Quillar);
}

void BM_Wincar(benchmark::State& state) {
  const QString path = setup().dir.filePath(QStringLiteral("wincar.txt"));
  Setup::write(path, wincarTxt(static_cast<int>(state.range(0))));
  setup().brevanta->config().set(u"StringaSQL", path);
  run(state, Wincar);
}

// A text of random bytes given to "WINCAR": the run fails (a random line that starts "FI" or
// "NC" is no record), and its memory must stay within three times the file. The counter is
// the peak of the whole process: run this one alone
// (--benchmark_filter=BM_WincarRandomText) for a figure that belongs to it.
void BM_WincarRandomText(benchmark::State& state) {
  const QString path = setup().dir.filePath(QStringLiteral("random.txt"));
  std::mt19937_64 rng(7);
  std::string bytes(static_cast<std::size_t>(state.range(0)) << 20, '\0');
  for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
    const std::uint64_t v = rng();
    std::memcpy(bytes.data() + i, &v, 8);
  }
  Setup::write(path, bytes);
  bytes = std::string();
  setup().brevanta->config().set(u"StringaSQL", path);
  NullSink sink;
  for (auto _ : state) {
    RunContext ctx(*setup().brevanta, Selection::defaults(QDate(2015, 4, 1)), sink);
    try {
      Wincar(ctx);
    } catch (const RunError&) {
      ctx.output().discardAll();
    }
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["file_MB"] = static_cast<double>(state.range(0));
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  QFile::remove(path);
}

BENCHMARK(BM_WrevOm)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Wincar)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WincarRandomText)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);  // FT.PDF is painted
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
