// "WREV OM": dati.txt in the output folder.
#include "fuzz/support/fuzz_support.h"
#include "sources/files/converters.h"

using namespace creavelt;

// Starts the offscreen Qt application once, before any input, because the shared Office needs it.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::startQt(argc, argv);
  return 0;
}

// Each input is written as dati.txt in the output folder, where the converter reads it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Office::instance().runExport(QStringLiteral("WREV OM"), Quillar, fuzz::Office::Source::OutputFolder, QStringLiteral("dati.txt"),
                                     fuzz::bytesOf(data, size));
  return 0;
}
