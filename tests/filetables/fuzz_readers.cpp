// A mutation fuzzer for the Paradox and dBase readers, run by hand (not part of ctest):
//
//   fuzz_readers SECONDS [SEED [db|dbf]]
//
// It takes every table of the test data as a seed, mutates the table or one of its
// companion files (bit flips, interesting values at header offsets, truncation, spliced
// chunks), reads the result to the end and counts the outcomes. A damaged file must end in
// RunError; anything else (a crash, a sanitizer report, another exception) is a failure.
// Build it with the sanitizers on (CREAVELT_SANITIZE) to catch out-of-bounds reads.

#include <chrono>
#include <cstdio>
#include <random>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "app/filetables/file_table.h"
#include "base/run_error.h"

using namespace creavelt;

namespace {

struct Seed {
  QString table;                            // file name of the table
  std::vector<std::pair<QString, QByteArray>> files;  // the table and its companions
};

std::vector<Seed> loadSeeds(const QString& dir, const QString& only) {
  std::vector<Seed> seeds;
  const QDir d(dir);
  for (const QString& f : d.entryList(QDir::Files)) {
    const QString suffix = QFileInfo(f).suffix().toLower();
    if (suffix != u"db" && suffix != u"dbf") continue;
    if (!only.isEmpty() && suffix != only) continue;
    Seed s{f, {}};
    const QString base = QFileInfo(f).completeBaseName();
    for (const QString& g : d.entryList({base + ".*"}, QDir::Files)) {
      QFile file(d.filePath(g));
      file.open(QIODevice::ReadOnly);
      s.files.emplace_back(g, file.readAll());
    }
    seeds.push_back(std::move(s));
  }
  return seeds;
}

void mutate(QByteArray& b, std::mt19937_64& rng) {
  auto pick = [&](std::uint64_t n) { return n == 0 ? 0 : static_cast<qsizetype>(rng() % n); };
  const int rounds = 1 + pick(4);
  for (int r = 0; r < rounds && !b.isEmpty(); ++r) {
    switch (pick(7)) {
      case 0:  // flip a bit
        b[pick(b.size())] ^= char(1 << pick(8));
        break;
      case 1: {  // an interesting byte, often in the header
        static const char values[] = {0, 1, 2, 0x0D, 0x1A, 0x7F, char(0x80), char(0xFF), '*', ' '};
        const qsizetype at = pick(4) == 0 ? pick(b.size()) : pick(std::min<qsizetype>(b.size(), 0x80));
        b[at] = values[pick(sizeof values)];
        break;
      }
      case 2: {  // an interesting 16-bit or 32-bit little-endian value
        static const std::uint32_t values[] = {0, 1, 0x7FFF, 0x8000, 0xFFFF, 0x10000, 0x7FFFFFFF, 0xFFFFFFFF, 2048};
        const qsizetype at = pick(std::min<qsizetype>(b.size(), 0x80));
        const std::uint32_t v = values[pick(sizeof values / sizeof values[0])];
        for (int i = 0; i < 4 && at + i < b.size(); ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
        break;
      }
      case 3:  // truncate
        b.truncate(pick(b.size()));
        break;
      case 4: {  // copy a chunk over another place
        const qsizetype from = pick(b.size()), to = pick(b.size());
        const qsizetype n = std::min<qsizetype>({pick(64) + 1, b.size() - from, b.size() - to});
        std::memmove(b.data() + to, b.constData() + from, size_t(n));
        break;
      }
      case 5: {  // random bytes
        const qsizetype at = pick(b.size());
        for (qsizetype i = at; i < std::min(b.size(), at + pick(16) + 1); ++i) b[i] = char(rng());
        break;
      }
      default:  // grow
        b.append(QByteArray(pick(512) + 1, char(rng())));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const double seconds = argc > 1 ? std::atof(argv[1]) : 60;
  std::mt19937_64 rng(argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 12345);
  const QString only = argc > 3 ? QString::fromLatin1(argv[3]).toLower() : QString();
  const std::vector<Seed> seeds = loadSeeds(QStringLiteral(CREAVELT_TEST_DATA), only);
  QTemporaryDir dir;
  long executions = 0, clean = 0, errors = 0;
  long rows = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    const Seed& seed = seeds[rng() % seeds.size()];
    const std::size_t target = rng() % 4 == 0 ? rng() % seed.files.size() : 0;
    for (std::size_t i = 0; i < seed.files.size(); ++i) {
      QByteArray bytes = seed.files[i].second;
      const bool isTable = seed.files[i].first == seed.table;
      if ((target == 0 && isTable) || (target != 0 && i == target)) mutate(bytes, rng);
      QFile f(dir.filePath(seed.files[i].first));
      f.open(QIODevice::WriteOnly | QIODevice::Truncate);
      f.write(bytes);
    }
    ++executions;
    try {
      auto table = openFileTable(dir.filePath(seed.table));
      Row row;
      while (table->next(row)) ++rows;
      ++clean;
    } catch (const RunError&) {
      ++errors;
    }
    for (const auto& file : seed.files) QFile::remove(dir.filePath(file.first));
  }
  std::printf("%s: %ld executions in %.0f s: %ld read to the end (%ld rows), %ld ended in RunError, 0 crashes\n",
              only.isEmpty() ? "db+dbf" : qPrintable(only), executions,
              seconds, clean, rows, errors);
  return 0;
}
