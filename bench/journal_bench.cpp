// FT.DAT throughput: the writer alone and the sales pipeline (staging, Raccordo mapping,
// Riepilogo), each against a plain buffered write of the same bytes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include "app/brevanta.h"
#include "app/run_context.h"
#include "app/sql.h"
#include "journal/journal_writer.h"
#include "journal/sales_run.h"

using namespace creavelt;

namespace {


struct SourceLine {
  int rate;
  Money taxable;
  Money tax;
};

// A month of plausible documents: three lines over two or three rates, one in ten a
// credit note, a customer with every field filled.
JournalDocument makeDocument(int i) {
  JournalDocument d;
  d.number = QString::number(i % 999999 + 1);
  d.date = QDate(2015, 3, 1 + i % 28);
  d.isCreditNote = i % 10 == 9;
  d.vatGroups = {{QStringLiteral("22"), Money::fromCents(10000 + i % 977), Money::fromCents(2200 + i % 215)},
                 {QStringLiteral("10"), Money::fromCents(5000 + i % 311), Money::fromCents(500 + i % 31)}};
  d.taxableTotal = d.vatGroups[0].taxable + d.vatGroups[1].taxable;
  d.taxTotal = d.vatGroups[0].tax + d.vatGroups[1].tax;
  d.documentTotal = d.taxableTotal + d.taxTotal;
  d.activity = QStringLiteral("1");
  d.customer = {QStringLiteral("Cliente %1 di Prova S.r.l.").arg(i), QStringLiteral("01234567890"),
                QStringLiteral("RSSMRA80A01H501U"), QStringLiteral("Via Roma %1").arg(i % 200),
                QStringLiteral("Forlì"), QStringLiteral("47121"), QStringLiteral("FC"), u'N'};
  return d;
}

std::vector<SourceLine> linesOf(int i) {
  return {{22, Money::fromCents(6000 + i % 577), Money::fromCents(1320 + i % 127)},
          {22, Money::fromCents(4000 + i % 400), Money::fromCents(880 + i % 88)},
          {i % 3 == 0 ? 4 : 10, Money::fromCents(5000 + i % 311), Money::fromCents(500 + i % 31)}};
}

std::filesystem::path tempFile(const char* name) { return std::filesystem::temp_directory_path() / name; }

// The bytes the writer would produce for n documents, one string per document.
std::vector<std::string> documentBytes(int n) {
  std::vector<std::string> out;
  out.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const JournalDocument d = makeDocument(i);
    out.push_back(JournalWriter::documentRecord(d, {}) + "\r\n" + JournalWriter::customerRecord(d.customer) + "\r\n");
  }
  return out;
}

void BM_PlainBufferedWrite(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<std::string> bytes = documentBytes(n);
  const std::filesystem::path path = tempFile("creavelt_bench_plain.dat");
  std::vector<char> buffer(1 << 16);
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::setvbuf(f, buffer.data(), _IOFBF, buffer.size());
    for (const std::string& b : bytes) std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
  }
  state.SetItemsProcessed(state.iterations() * n);
  std::filesystem::remove(path);
}

// The writer against a plain buffered write of the very bytes it produced, timed in turns
// in the same iterations so both see the same machine. "ratio" is writer / plain in wall
// time (the figure on a quiet machine), "cpu_ratio" the same in processor time (the figure
// that holds when the disk or other processes make the wall time noisy).
void BM_JournalWriter(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<JournalDocument> docs;
  for (int i = 0; i < n; ++i) docs.push_back(makeDocument(i));
  const std::vector<std::string> bytes = documentBytes(n);
  const std::filesystem::path path = tempFile("creavelt_bench_writer.dat");
  const std::filesystem::path plainPath = tempFile("creavelt_bench_plain_turn.dat");
  std::vector<char> buffer(1 << 16);
  double writerSeconds = 0;
  double plainSeconds = 0;
  double writerCpu = 0;
  double plainCpu = 0;
  for (auto _ : state) {
    const std::clock_t c0 = std::clock();
    auto t0 = std::chrono::steady_clock::now();
    JournalWriter w;
    w.Open(path, {}, QDate(2015, 4, 1), QStringLiteral("A"), QString());
    for (const JournalDocument& d : docs) w.WriteDocument(d);
    w.Close();
    auto t1 = std::chrono::steady_clock::now();
    const std::clock_t c1 = std::clock();
    std::FILE* f = std::fopen(plainPath.c_str(), "wb");
    std::setvbuf(f, buffer.data(), _IOFBF, buffer.size());
    for (const std::string& b : bytes) std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
    auto t2 = std::chrono::steady_clock::now();
    const std::clock_t c2 = std::clock();
    writerCpu += static_cast<double>(c1 - c0);
    plainCpu += static_cast<double>(c2 - c1);
    const double writer = std::chrono::duration<double>(t1 - t0).count();
    writerSeconds += writer;
    plainSeconds += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(writer);
  }
  state.counters["plain_ms"] = benchmark::Counter(plainSeconds * 1000 / static_cast<double>(state.iterations()));
  state.counters["ratio"] = benchmark::Counter(plainSeconds > 0 ? writerSeconds / plainSeconds : 0);
  state.counters["cpu_ratio"] = benchmark::Counter(plainCpu > 0 ? writerCpu / plainCpu : 0);
  state.SetItemsProcessed(state.iterations() * n);
  std::filesystem::remove(path);
  std::filesystem::remove(plainPath);
}

// The converter's side of the pipeline for n documents: map each line's rate, stage it,
// agree totals, add to Riepilogo, write the document; Riepilogo reaches its table when
// the run ends. The report and the mail are fixed costs per run and are left out.
void BM_SalesPipeline(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  QTemporaryDir dir;
  Brevanta brevanta(dir.filePath(QStringLiteral("data")));
  const QString out = dir.filePath(QStringLiteral("out"));
  QDir().mkpath(out);
  brevanta.config().set(u"Percorso", out);
  for (const char* k : {"22", "10"}) {
    execSql(brevanta.db(), QStringLiteral("INSERT INTO Raccordo (IVA, CONTABILE, PARTITA) VALUES (?, ?, '5810001')"),
            {QString::fromLatin1(k), QString::fromLatin1(k)});
  }
  std::vector<JournalDocument> docs;
  std::vector<std::vector<SourceLine>> lines;
  for (int i = 0; i < n; ++i) {
    docs.push_back(makeDocument(i));
    lines.push_back(linesOf(i));
  }
  NullSink sink;
  for (auto _ : state) {
    RunContext ctx(brevanta, Selection{}, sink, QDate(2015, 4, 1));
    {
      SalesRun run(ctx, QStringLiteral("Attendere raccolta dati......"));
      run.openJournal({});
      ctx.setGaugeMaximum(n);
      for (int i = 0; i < n; ++i) {
        JournalDocument d = docs[static_cast<std::size_t>(i)];
        run.staging().clear();
        for (const SourceLine& l : lines[static_cast<std::size_t>(i)]) {
          const QString key = l.rate < 10 ? QStringLiteral("0%1").arg(l.rate) : QString::number(l.rate);
          run.staging().add(run.vatCode(key, VatFallback::TwoDigitKey, d.number), l.taxable, l.tax);
        }
        run.staging().agreeTotals(d.taxableTotal, d.taxTotal);
        d.vatGroups = run.staging().groups();
        run.addToRiepilogo(d.vatGroups, d.isCreditNote ? -1 : 1);
        run.write(d, CounterRecordRule::WhenNotEmpty);
        ctx.stepGauge();
      }
      run.journal().Close();
    }  // Riepilogo written here
    ctx.output().discardAll();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_PlainBufferedWrite)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JournalWriter)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SalesPipeline)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);  // the settings database's SQL driver needs one
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
