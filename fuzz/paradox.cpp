// A Paradox table read to the end. The input is the .DB file, then optionally its blob file
// (.MB) and its primary index (.PX), separated by the part marker.
#include "fuzz/support/fuzz_support.h"

using namespace creavelt;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::startQt(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::readWholeTable(fuzz::bytesOf(data, size), {QStringLiteral("T.DB"), QStringLiteral("T.MB"), QStringLiteral("T.PX")});
  return 0;
}
