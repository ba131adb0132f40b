// A signed invoice (.p7m) opened for its content: DER or BER with indefinite lengths, PEM,
// S/MIME or base64 text, the quick walk over the envelope and the full decode behind it.
#include "base/run_error.h"
#include "einvoice/pkcs7.h"
#include "fuzz/support/fuzz_support.h"

using namespace creavelt;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    ExtractPKCS7Content(fuzz::bytesOf(data, size));
  } catch (const RunError&) {
    // A damaged envelope is the reader's own error.
  }
  return 0;
}
