// An electronic invoice's XML read into staging rows straight from the parser's events,
// section by section. One parser serves every input, as it serves a folder.
#include "base/run_error.h"
#include "einvoice/invoice_reader.h"
#include "fuzz/support/fuzz_support.h"

using namespace creavelt;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static InvoiceParser parser;
  try {
    ParseXML(parser, fuzz::bytesOf(data, size), QStringLiteral("f.xml"), 0);
  } catch (const RunError&) {
    // Malformed XML, a bad date or amount: the reader's own error naming the file.
  }
  return 0;
}
