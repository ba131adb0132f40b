// "Windent XML": the report saved as XML, at the path stored from the file dialog.
#include "fuzz/support/fuzz_support.h"
#include "sources/files/converters.h"

using namespace creavelt;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::startQt(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Office::instance().runExport(QStringLiteral("Windent XML"), WindentXML, fuzz::Office::Source::StringaSQL, QStringLiteral("fatture.xml"),
                                     fuzz::bytesOf(data, size));
  return 0;
}
