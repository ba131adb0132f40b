// A dBase or FoxPro table read to the end. The input is the .DBF file, then optionally a
// dBase memo file (.DBT) and a FoxPro one (.FPT), separated by the part marker. The reader
// takes the memo format from the companion's extension and prefers .FPT, so a seed with a
// dBase memo has no third part and one with a FoxPro memo an empty second part.
#include "fuzz/support/fuzz_support.h"

using namespace creavelt;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::startQt(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::readWholeTable(fuzz::bytesOf(data, size), {QStringLiteral("T.DBF"), QStringLiteral("T.DBT"), QStringLiteral("T.FPT")});
  return 0;
}
