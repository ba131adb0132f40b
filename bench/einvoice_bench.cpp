// "FATTURE SDI" over a folder of N generated invoices (one in five signed), against the XML
// parse alone (`xmllint --noout` over the same invoices as plain files), with one worker and
// with the machine's cores, and over the same folder packed as one ZIP archive. Reported:
// time per invoice, the process's peak memory, and side by side in one run the ratios
// vs_xmllint (the run's wall time over the parser's, each run paired with an xmllint run
// just before it) and, for the archive, vs_folder (over the unpacked folder with as many
// workers). CREAVELT_BENCH_PAIRS=1 prints each pair's times.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include <sys/resource.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <QDir>
#include <QFile>
#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "app/run_context.h"
#include "app/brevanta.h"
#include "app/sql.h"
#include "app/dispatch/export_types.h"
#include "app/window/tmain.h"
#include "base/run_error.h"
#include "einvoice/converters.h"
#include "einvoice/folder_staging.h"
#include "tests/einvoice/invoice_xml.h"
#include "tests/einvoice/zip_writer.h"

using namespace creavelt;

namespace {

// Shows only warnings and errors, so a benchmark that stops says why.
struct StderrSink : RunSink {
  void status(const QString&) override {}
  void gaugeMaximum(int) override {}
  void gaugePosition(int) override {}
  void gaugeState(GaugeState) override {}
  void periodLabels(const QString&, const QString&) override {}
  void message(MessageKind kind, const QString& text, const QString&) override {
    if (kind != MessageKind::Information) std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
  }
  void procediEnabled(bool) override {}
};

// An attached PKCS#7 signature by a throwaway EC key, as signing tools make them.
class Signer {
 public:
  Signer() {
    key_ = EVP_EC_gen("P-256");
    cert_ = X509_new();
    X509_set_version(cert_, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert_), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert_), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert_), 86400);
    X509_set_pubkey(cert_, key_);
    X509_NAME* name = X509_get_subject_name(cert_);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Banco di prova"), -1, -1, 0);
    X509_set_issuer_name(cert_, name);
    X509_sign(cert_, key_, EVP_sha256());
  }
  ~Signer() {
    X509_free(cert_);
    EVP_PKEY_free(key_);
  }
  QByteArray sign(const QByteArray& content) const {
    BIO* in = BIO_new_mem_buf(content.constData(), static_cast<int>(content.size()));
    PKCS7* p7 = PKCS7_sign(cert_, key_, nullptr, in, PKCS7_BINARY);
    BIO* out = BIO_new(BIO_s_mem());
    i2d_PKCS7_bio(out, p7);
    char* data = nullptr;
    const long size = BIO_get_mem_data(out, &data);
    QByteArray der(data, size);
    BIO_free(out);
    PKCS7_free(p7);
    BIO_free(in);
    return der;
  }

 private:
  EVP_PKEY* key_ = nullptr;
  X509* cert_ = nullptr;
};

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) std::abort();
}

// N invoices of one issuer: a folder for the run (every fifth signed) and the same invoices
// as plain files for the parser alone.
struct Corpus {
  QTemporaryDir dir;
  QString invoices() const { return dir.filePath(QStringLiteral("fatture")); }
  QString plain() const { return dir.filePath(QStringLiteral("plain")); }
  QString zipped() const { return dir.filePath(QStringLiteral("zip")); }  // holds fatture.zip
  QStringList plainNames;
};

std::unique_ptr<Corpus> generate(int n) {
  static const Signer signer;
  auto corpus = std::make_unique<Corpus>();
  QDir().mkpath(corpus->invoices());
  QDir().mkpath(corpus->plain());
  std::vector<testing::ZipEntry> entries;
  for (int i = 0; i < n; ++i) {
    testing::InvoiceSpec s;
    s.numero = QStringLiteral("FT/%1").arg(i + 1);
    s.data = QDate(2015, 1, 1).addDays(i % 365).toString(Qt::ISODate);
    s.denominazione = QStringLiteral("Cliente %1 S.r.l.").arg(i % 500);
    s.customerIdCodice = QStringLiteral("0%1").arg(1000000000 + i % 500);
    s.customerCodiceFiscale.clear();
    s.totale = QStringLiteral("122.00");
    s.lines = 3 + i % 5;
    if (i % 3 == 0) s.riepilogo.push_back({QStringLiteral("10.00"), {}, QStringLiteral("50.00"), QStringLiteral("5.00"), QStringLiteral("I")});
    if (i % 7 == 0) s.ritenute = {QStringLiteral("20.00")};
    const QByteArray xml = testing::invoiceXml(s);
    const QString name = QStringLiteral("IT01234567890_%1.xml").arg(i, 6, 10, QChar(u'0'));
    writeFile(corpus->plain() + u'/' + name, xml);
    corpus->plainNames << name;
    if (i % 5 == 4) {
      const QByteArray signedXml = signer.sign(xml);
      writeFile(corpus->invoices() + u'/' + name + QStringLiteral(".p7m"), signedXml);
      entries.push_back({QStringLiteral("fatture/") + name + QStringLiteral(".p7m"), signedXml});
    } else {
      writeFile(corpus->invoices() + u'/' + name, xml);
      entries.push_back({QStringLiteral("fatture/") + name, xml});
    }
  }
  QDir().mkpath(corpus->zipped());
  if (!testing::writeZip(corpus->zipped() + QStringLiteral("/fatture.zip"), entries)) std::abort();
  // Kept for whole-process timing of creavelt-cli and xmllint over the same files.
  if (qEnvironmentVariableIsSet("CREAVELT_BENCH_KEEP")) {
    corpus->dir.setAutoRemove(false);
    std::fprintf(stderr, "corpus of %d invoices kept in %s\n", n, qPrintable(corpus->dir.path()));
  }
  return corpus;
}

Corpus& corpus(int n) {
  static std::map<int, std::unique_ptr<Corpus>> corpora;
  auto& c = corpora[n];
  if (!c) c = generate(n);
  return *c;
}

void reportMemory(benchmark::State& state, int n) {
  rusage self{};
  getrusage(RUSAGE_SELF, &self);
  state.counters["peak_MB"] = static_cast<double>(self.ru_maxrss) / 1024.0;
  state.counters["per_invoice"] =
      benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Wall milliseconds per run, by what was measured, for the ratios of the runs after it.
std::map<std::pair<int, int>, double>& wallMs() {
  static std::map<std::pair<int, int>, double> ms;
  return ms;
}
constexpr int kXmllint = 0;
constexpr int kFolder = 100;  // + workers

// One `xmllint --noout` over the corpus's plain files, in milliseconds of wall time.
double xmllintOnce(const Corpus& c) {
  const auto start = std::chrono::steady_clock::now();
  QProcess p;
  p.setWorkingDirectory(c.plain());
  p.start(QStringLiteral("xmllint"), QStringList{QStringLiteral("--noout")} + c.plainNames);
  if (!p.waitForFinished(-1) || p.exitCode() != 0) return -1;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_XmllintNoout(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Corpus& c = corpus(n);
  rusage before{};
  getrusage(RUSAGE_CHILDREN, &before);
  double wall = 0;
  for (auto _ : state) {
    const double ms = xmllintOnce(c);
    if (ms < 0) state.SkipWithError("xmllint failed");
    wall += ms;
  }
  // The parser's own processor time, to set against the run's CPU column whatever the load.
  rusage after{};
  getrusage(RUSAGE_CHILDREN, &after);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  wallMs()[{n, kXmllint}] = wall / static_cast<double>(state.iterations());
  const double cpu = seconds(after.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_utime) - seconds(before.ru_stime);
  state.counters["xmllint_cpu_ms"] = cpu * 1000.0 / static_cast<double>(state.iterations());
  reportMemory(state, n);
}

double meanWallMs(benchmark::State& state, const std::function<void()>& once) {
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    once();
    total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  return total / static_cast<double>(state.iterations());
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// One run of the converter as "&Procedi" makes it, with `workers` threads reading the folder.
// With `againstXmllint`, each run follows an xmllint over the same invoices and vs_xmllint
// is the median of the pairs' ratios: this machine's speed drifts from one minute to the
// next, a pair run back to back does not.
void runFattureSdi(benchmark::State& state, const QString& folder, int n, int workers, int kind, bool againstXmllint) {
  QTemporaryDir data, out;
  Brevanta brevanta(data.path());
  brevanta.config().set(u"Modello", QStringLiteral("FATTURE SDI"));
  brevanta.config().set(u"Percorso", out.path());
  brevanta.config().set(u"CodiceIvaRitenuta", QStringLiteral("99"));
  brevanta.config().set(u"StringaSQL", folder);
  execSql(brevanta.db(), QStringLiteral("INSERT INTO Raccordo (IVA, CONTABILE, PARTITA) VALUES ('22', '22', '580001')"));
  StderrSink sink;
  std::vector<double> ratios;
  double total = 0;
  for (auto _ : state) {
    const double xmllint = againstXmllint ? xmllintOnce(corpus(n)) : 0;
    const auto start = std::chrono::steady_clock::now();
    RunContext ctx(brevanta, Selection::defaults(QDate::currentDate()), sink);
    try {
      FattSDI(ctx, workers);
      ctx.output().commit();
    } catch (const RunError&) {
      state.SkipWithError("the run failed");
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(ms / 1000.0);
    total += ms;
    if (xmllint > 0) ratios.push_back(ms / xmllint);
    if (xmllint > 0 && qEnvironmentVariableIsSet("CREAVELT_BENCH_PAIRS")) {
      std::fprintf(stderr, "xmllint %.0f ms, run %.0f ms: %.3f\n", xmllint, ms, ms / xmllint);
    }
  }
  const double ms = total / static_cast<double>(state.iterations());
  wallMs()[{n, kind}] = ms;
  if (!ratios.empty()) state.counters["vs_xmllint"] = median(ratios);
  if (kind != kFolder + workers && wallMs().count({n, kFolder + workers})) {
    state.counters["vs_folder"] = ms / wallMs()[{n, kFolder + workers}];
  }
  state.counters["workers"] = workers;
  reportMemory(state, n);
}

// range(1): workers, 0 for the machine's cores.
int workersOf(const benchmark::State& state) {
  return state.range(1) > 0 ? static_cast<int>(state.range(1)) : defaultInvoiceWorkers();
}

void BM_FattureSdi(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int workers = workersOf(state);
  runFattureSdi(state, corpus(n).invoices(), n, workers, kFolder + workers, true);
}

void BM_FattureSdiZip(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int workers = workersOf(state);
  runFattureSdi(state, corpus(n).zipped(), n, workers, 2 * kFolder + workers, false);
}

// The same folder through the window, as a clerk runs it: "&Procedi" on a shown TMain, its
// status panel, gauge and period labels updated as the run goes. "window_over_run": the
// window's run over the converter's own (the same workers), the cost of showing progress.
void BM_FattureSdiWindow(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int workers = defaultInvoiceWorkers();
  const QString folder = corpus(n).invoices();
  QTemporaryDir data, out;
  Brevanta brevanta(data.path());
  brevanta.config().set(u"Modello", QStringLiteral("FATTURE SDI"));
  brevanta.config().set(u"Percorso", out.path());
  brevanta.config().set(u"CodiceIvaRitenuta", QStringLiteral("99"));
  execSql(brevanta.db(), QStringLiteral("INSERT INTO Raccordo (IVA, CONTABILE, PARTITA) VALUES ('22', '22', '580001')"));
  TMain window(brevanta);
  window.setFileChooser([&](const ExportType&) { return std::optional<QString>(folder + QStringLiteral("/x.xml")); });
  bool failed = false;
  window.setMessageHook([&](MessageKind kind, const QString&, const QString&) { failed = failed || kind == MessageKind::Error; });
  window.show();
  QApplication::processEvents();
  const double ms = meanWallMs(state, [&] { window.Button1Click(); });
  if (failed) state.SkipWithError("the run failed");
  if (wallMs().count({n, kFolder + workers})) state.counters["window_over_run"] = ms / wallMs()[{n, kFolder + workers}];
  state.counters["workers"] = workers;
  reportMemory(state, n);
}

BENCHMARK(BM_XmllintNoout)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
// In this order: each ratio needs the figure measured before it.
BENCHMARK(BM_FattureSdi)->ArgsProduct({{1000, 10000}, {1, 0}})->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();
BENCHMARK(BM_FattureSdiWindow)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_FattureSdiZip)->ArgsProduct({{1000, 10000}, {1, 0}})->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);  // FT.PDF is painted; the window's benchmark shows TMain
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
