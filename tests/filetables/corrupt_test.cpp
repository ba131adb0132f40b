// Damaged tables end in a RunError that names the file and the offset, never in a crash.

#include <gtest/gtest.h>

#include <functional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "base/run_error.h"
#include "read_all.h"

namespace creavelt::test {
namespace {

// If the open fails the test is marked failed, but the function still returns what readAll()
// yields.
QByteArray bytesOf(const char* name) {
  QFile f(dataFile(name));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return f.readAll();
}

// Writes v as a little-endian 16-bit value. Offsets at and at+1 must already exist in b.
void put16(QByteArray& b, int at, int v) {
  b[at] = char(v & 0xFF);
  b[at + 1] = char((v >> 8) & 0xFF);
}

// One corruption case. expected must appear in the RunError message, and name becomes the
// test-instance suffix.
struct Damage {
  const char* name;
  const char* file;        // source table
  std::function<void(QByteArray&)> damage;
  const char* expected;    // text the message must hold (file name and offset)
};

// gtest names the parameter in its output instead of dumping its bytes.
void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

class DamagedTable : public testing::TestWithParam<Damage> {};

// The damaged copy is written under the original file name in a fresh temporary directory. readAll
// must then throw a RunError whose message holds both the expected text and the table's base name.
TEST_P(DamagedTable, FailsWithFileAndOffset) {
  const Damage& d = GetParam();
  QTemporaryDir dir;
  QByteArray bytes = bytesOf(d.file);
  d.damage(bytes);
  const QString path = dir.filePath(QString::fromUtf8(d.file));
  // Companion files (memo) come along undamaged.
  const QString base = QFileInfo(path).completeBaseName();
  // Every data file with the same base name is copied, such as memotest.FPT next to memotest.dbf.
  // This way a memo error can only come from the damaged table. The table itself is skipped
  // because it is written damaged below.
  for (const QString& f : QDir(QStringLiteral(CREAVELT_TEST_DATA)).entryList({base + ".*"}, QDir::Files)) {
    if (f != QString::fromUtf8(d.file)) QFile::copy(dataFile(f.toUtf8().constData()), dir.filePath(f));
  }
  QFile out(path);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(bytes);
  out.close();
  try {
    readAll(path);
    // Reached only if reading the damaged table raises no error.
    FAIL() << "no error for " << d.name;
  } catch (const RunError& e) {
    EXPECT_TRUE(e.message().contains(QString::fromUtf8(d.expected))) << e.message().toStdString();
    EXPECT_TRUE(e.message().contains(QFileInfo(QString::fromUtf8(d.file)).completeBaseName())) << e.message().toStdString();
  }
}

// Each case changes one table, and only the DBF or DB file, never its companion. The memo case
// therefore reports the untouched FPT by name.
INSTANTIATE_TEST_SUITE_P(
    Readers, DamagedTable,
    testing::Values(
        Damage{"dbf_header_cut", "people.dbf", [](QByteArray& b) { b.truncate(20); }, "posizione 0"},
        Damage{"dbf_descriptors_cut", "people.dbf", [](QByteArray& b) { b.truncate(60); }, "posizione"},
        Damage{"dbf_records_cut", "people.dbf", [](QByteArray& b) { b.truncate(97 + 25 + 10); },
               "posizione 122: record 2 di 3 mancante"},
        Damage{"dbf_record_size_too_small", "people.dbf", [](QByteArray& b) { put16(b, 10, 10); },
               "posizione 10: la dimensione del record (10)"},
        Damage{"dbf_unknown_field_type", "people.dbf", [](QByteArray& b) { b[32 + 11] = 'Z'; },
               "posizione 43: tipo di campo 'Z'"},
        Damage{"dbf_memo_beyond_memo_file", "memotest.dbf",
               [](QByteArray& b) { b[392 + 1 + 16 + 8 + 1] = char(0x7F); }, "memotest.FPT danneggiata alla posizione"},
        Damage{"paradox_header_cut", "testtab.DB", [](QByteArray& b) { b.truncate(0x40); }, "posizione 0"},
        Damage{"paradox_record_size_wrong", "testtab.DB", [](QByteArray& b) { put16(b, 0, 90); },
               "posizione 0: la dimensione del record (90) non corrisponde ai campi (91)"},
        Damage{"paradox_block_chain_loop", "ORDERS.DB", [](QByteArray& b) { put16(b, 2048, 1); },
               "posizione 2048: catena dei blocchi interrotta (blocco 1)"},
        Damage{"paradox_block_beyond_file", "ORDERS.DB", [](QByteArray& b) { put16(b, 2048, 900); },
               "catena dei blocchi interrotta (blocco 900)"},
        Damage{"paradox_block_record_count", "ORDERS.DB", [](QByteArray& b) { put16(b, 2048 + 4, 5000); },
               "posizione 2052: blocco 1 con un numero di record non valido"},
        Damage{"paradox_blocks_cut", "ORDERS.DB", [](QByteArray& b) { b.truncate(2048 + 2048 + 100); },
               "blocco 2"},
        Damage{"paradox_names_cut", "testtab.DB", [](QByteArray& b) { put16(b, 2, 0x100); }, "posizione"}),
    [](const testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace creavelt::test
