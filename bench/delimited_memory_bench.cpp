// A delimited text of 100 MB given to "EXCEL" through creavelt-cli: the run's peak memory
// against the file's size (goal: within 3 times). The rows are read by the converter, which
// stops at the first row that is not a receipt: what counts is the memory of reading it.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

QString writeText(const QTemporaryDir& dir, qint64 bytes) {
  const QString path = dir.filePath(QStringLiteral("grande.csv"));
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write("Data;Numero;Cliente;Imponibile;Iva;Totale;Descrizione\n");
  for (int i = 1; f.size() < bytes; ++i) {
    f.write(QStringLiteral("%1/03/2015;%2;CLIENTE DI PROVA %3;%4,%5;22;%6,00;DESCRIZIONE DELLA RIGA %2 DI PROVA\n")
                .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                .arg(i)
                .arg(i % 977)
                .arg(100 + i % 50)
                .arg(i % 100, 2, 10, QLatin1Char('0'))
                .arg(122 + i % 50)
                .toUtf8());
  }
  return path;
}

int cli(const QStringList& args) {
  QProcess p;
  p.setProgram(QStringLiteral(CREAVELT_CLI));
  p.setArguments(args);
  p.start();
  p.waitForFinished(-1);
  return p.exitCode();
}

void BM_DelimitedTextPeakMemory(benchmark::State& state) {
  QTemporaryDir dir;
  const qint64 size = state.range(0) << 20;
  const QString file = writeText(dir, size);
  const QString data = dir.filePath(QStringLiteral("data"));
  const QString out = dir.filePath(QStringLiteral("out"));
  QDir().mkpath(out);
  cli({QStringLiteral("--data"), data, QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("Percorso"), out});
  for (auto _ : state) {
    cli({QStringLiteral("--data"), data, QStringLiteral("run"), QStringLiteral("EXCEL"), QStringLiteral("--file"), file});
  }
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);  // the largest child: the run
  const double peak = static_cast<double>(usage.ru_maxrss) * 1024;
  state.counters["file_MB"] = static_cast<double>(QFile(file).size()) / (1 << 20);
  state.counters["peak_MB"] = peak / (1 << 20);
  state.counters["peak_over_size"] = peak / static_cast<double>(QFile(file).size());
}

}  // namespace

BENCHMARK(BM_DelimitedTextPeakMemory)->Arg(100)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
