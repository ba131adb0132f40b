// A CBI statement as text ("SAN CATALDO TXT"): the text lines and the movement records.
#include "bank/converters.h"
#include "fuzz/support/fuzz_support.h"

using namespace creavelt;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::startQt(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Office::instance().runBank(QStringLiteral("SAN CATALDO TXT"), SanCataldoTXT, QStringLiteral("cbi.txt"),
                                   fuzz::bytesOf(data, size));
  return 0;
}
