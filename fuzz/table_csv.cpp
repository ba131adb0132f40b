// A settings table imported from CSV ("table import"), into each of the editable tables.
// What an import took must come back out as CSV that reads again.
#include <cstdio>
#include <cstdlib>

#include "app/table_csv.h"
#include "base/run_error.h"
#include "fuzz/support/fuzz_support.h"

using namespace creavelt;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::startQt(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Brevanta& brevanta = fuzz::Office::instance().brevanta();
  const QByteArray csv = fuzz::bytesOf(data, size);
  for (const char* table : {"Raccordo", "Attivita", "Banche", "Alias"}) {
    const QString name = QString::fromLatin1(table);
    try {
      importTable(brevanta, name, csv, false);
    } catch (const RunError&) {
      continue;  // refused as a whole, naming the line or the field
    }
    const QByteArray back = exportTable(brevanta, name);
    try {
      parseCsv(QString::fromUtf8(back));
    } catch (const RunError& e) {
      std::fprintf(stderr, "the export of %s does not read back: %s\n", table, qPrintable(e.message()));
      std::abort();
    }
  }
  return 0;
}
