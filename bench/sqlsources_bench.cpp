// "NORVANE" over ODBC against a PostgreSQL server of its own on loopback, 2,000 documents of
// three lines each and 500 customers: the whole conversion against reading the three
// tables once, row by row, through the same driver. The difference is what the conversion
// costs beyond reading its data; a round trip per document shows in it.

#include <benchmark/benchmark.h>

#include <map>
#include <tuple>
#include <vector>

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "app/brevanta.h"
#include "bench/bench_selection.h"
#include "app/config.h"
#include "app/run_context.h"
#include "app/sql.h"
#include "sources/db/converters.h"
#include "sources/db/source_access.h"
#include "sources/db/sqlserver_connection.h"
#include "tests/sqlsources/pg_server.h"

using namespace creavelt;

namespace {

// Customer codes run from 0 to 499. The documents' CodCli is i % kCustomers, which stays in that
// range, so every document matches a T_Clienti row.
constexpr int kCustomers = 500;

// The catalogs of `documents` documents, made once per size.
QString catalogSuffix(int documents) {
  // operator[] inserts an empty QString on the first lookup of a size, and that empty value marks
  // the size as not yet made.
  static std::map<int, QString> made;
  auto& suffix = made[documents];
  if (!suffix.isEmpty()) return suffix;
  suffix = QStringLiteral("_bench%1").arg(documents);
  test::PgServer& pg = test::PgServer::instance();
  // An uncaught exception here ends the benchmark program with the server's failure text.
  if (!pg.running()) throw std::runtime_error(pg.failure().toStdString());
  // Document i gets the number lpad(i, 6) || '/2015' and the date March 1 plus i % 28, e.g. i = 42
  // gives "000042/2015" on 2015-03-15. Its three detail lines carry amounts 100, 50.25 and 15.79
  // at rates 22, 10 and 4. These amounts sum to the header's TotImpE of 166.04. The index on
  // CodDoc serves lookups of one document's lines.
  pg.createDatabase(QStringLiteral("VprFatt") + suffix, {
      QStringLiteral("CREATE TABLE T_MovTestFatt (TipoDoc varchar(2), CodDoc varchar(20), DataDoc date, CodCli integer, "
                     "TotFattE numeric(15,4), TotIvaE numeric(15,4), TotImpE numeric(15,4))"),
      QStringLiteral("CREATE TABLE T_MovDettFatt (TipoDoc varchar(2), CodDoc varchar(20), Descrizione varchar(60), "
                     "NumRiga integer, ImpE numeric(15,4), Iva integer, CodArt varchar(10))"),
      QStringLiteral("INSERT INTO T_MovTestFatt SELECT 'FT', lpad(i::text, 6, '0') || '/2015', "
                     "date '2015-03-01' + (i % 28), i % %1, 187.51, 21.47, 166.04 FROM generate_series(1, %2) i")
          .arg(kCustomers)
          .arg(documents),
      QStringLiteral("INSERT INTO T_MovDettFatt SELECT 'FT', lpad(i::text, 6, '0') || '/2015', 'Riga ' || r, r, "
                     "(ARRAY[100, 50.25, 15.79])[r], (ARRAY[22, 10, 4])[r], 'A' || r "
                     "FROM generate_series(1, %1) i, generate_series(1, 3) r")
          .arg(documents),
      QStringLiteral("CREATE INDEX ON T_MovDettFatt (CodDoc)"),
  });
  // Customers live in a second database, which BM_NorvaneTablesRead reaches through its own
  // connection. The unique index serves lookups by Codice.
  pg.createDatabase(QStringLiteral("MCTC") + suffix, {
      QStringLiteral("CREATE TABLE T_Clienti (Tipo varchar(1), Codice integer, Cognome varchar(40), Nome varchar(40), "
                     "ResInd varchar(60), ResCap varchar(5), ResCitta varchar(40), Cf varchar(16), PIva varchar(11), "
                     "ResPr varchar(2))"),
      QStringLiteral("INSERT INTO T_Clienti SELECT 'A', i, 'Cliente ' || i, '', 'Via Roma ' || i, '20100', 'Milano', "
                     "'', '01234567890', 'MI' FROM generate_series(0, %1) i")
          .arg(kCustomers - 1),
      QStringLiteral("CREATE UNIQUE INDEX ON T_Clienti (Codice)"),
  });
  return suffix;
}

// Gives a fresh data folder to each benchmark run. It sets output to "out" and StringaSQL to the
// ODBC string of this size's VprFatt database, and adds Raccordo rows for rates 22, 10 and 04,
// each with PARTITA 5810001.
struct Settings {
  QTemporaryDir dir;
  std::unique_ptr<Brevanta> brevanta;
  explicit Settings(const QString& suffix) {
    brevanta = std::make_unique<Brevanta>(dir.filePath("data"));
    QDir().mkpath(dir.filePath("out"));
    Config& c = brevanta->config();
    c.set(u"Percorso", dir.filePath("out"));
    c.setFlag(u"Invio", false);
    c.set(u"StringaSQL", test::PgServer::instance().odbcString(QStringLiteral("VprFatt") + suffix));
    for (const char* rate : {"22", "10", "04"}) {
      execSql(brevanta->db(), "INSERT INTO Raccordo (IVA, CONTABILE, PARTITA) VALUES (?, ?, '5810001')",
              {QString::fromLatin1(rate), QString::fromLatin1(rate)});
    }
  }
};

// Settings and the databases are prepared outside the timed loop, so only the conversion and the
// commit of its output are measured. The counter counts `documents` per iteration as a rate over
// elapsed time, and kInvert turns documents per second into time per document.
void BM_NorvaneRun(benchmark::State& state) {
  const int documents = int(state.range(0));
  Settings s(catalogSuffix(documents));
  NullSink sink;
  for (auto _ : state) {
    RunContext ctx(*s.brevanta, bench::monthOf(3, 2015), sink, QDate(2015, 4, 2));
    Norvane(ctx);
    ctx.output().commit();
  }
  state.counters["us_per_document"] =
      benchmark::Counter(double(documents), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The three tables read once each, every row and column, through the same driver.
void BM_NorvaneTablesRead(benchmark::State& state) {
  // catalogSuffix returns the cached suffix when BM_NorvaneRun already made this size, so both
  // benchmarks read the same databases.
  const int documents = int(state.range(0));
  const QString suffix = catalogSuffix(documents);
  test::PgServer& pg = test::PgServer::instance();
  // Both connections are opened in every iteration, so connecting counts in the baseline as well.
  for (auto _ : state) {
    QSqlDatabase db = connectSqlServer(QStringLiteral("bench:VprFatt"), pg.odbcString(QStringLiteral("VprFatt") + suffix));
    QSqlDatabase customers = connectSqlServer(QStringLiteral("bench:MCTC"), pg.odbcString(QStringLiteral("MCTC") + suffix));
    const std::vector<std::tuple<QSqlDatabase*, const char*, QStringList>> tables = {
        {&db, "T_MovTestFatt", {"TipoDoc", "CodDoc", "DataDoc", "CodCli", "TotFattE", "TotIvaE", "TotImpE"}},
        {&db, "T_MovDettFatt", {"TipoDoc", "CodDoc", "Descrizione", "NumRiga", "ImpE", "Iva", "CodArt"}},
        {&customers, "T_Clienti", {"Tipo", "Codice", "Cognome", "Nome", "ResInd", "ResCap", "ResCitta", "Cf", "PIva", "ResPr"}}};
    for (const auto& [connection, table, columns] : tables) {
      // A plain SELECT of the listed columns with no filter or order. Each value is fetched by
      // column name and passed to DoNotOptimize, so the reads cannot be dropped.
      SourceQuery q(*connection, {QStringLiteral("SELECT %1 FROM %2").arg(columns.join(u','), QLatin1String(table))});
      while (q.next()) {
        for (const QString& c : columns) benchmark::DoNotOptimize(q.value(c));
      }
    }
  }
  state.counters["us_per_document"] =
      benchmark::Counter(double(documents), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Both benchmarks are fixed at three iterations. Registration order is run order, so the read
// baseline runs first and creates the 2,000-document databases that BM_NorvaneRun then reuses.
BENCHMARK(BM_NorvaneTablesRead)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_NorvaneRun)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  setUpSqlite();
  // Unlike the other benchmark, this sets offscreen unconditionally, overriding any value in the
  // environment.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);  // FT.PDF is painted
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Stops the shared PostgreSQL server only after every benchmark has finished, since the catalogs
  // made by catalogSuffix live in it.
  test::PgServer::stopInstance();
  return 0;
}
