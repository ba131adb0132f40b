// The read-back of a written file (`creavelt-cli show`, "Mostra risultato"): any bytes a user
// may point it at, recognised or not, listed and tabled record by record.
#include "fuzz/support/fuzz_support.h"
#include "view/output_view.h"

using namespace creavelt;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::startQt(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes = fuzz::bytesOf(data, size);
  for (const QString& name : {QStringLiteral("FT.DAT"), QStringLiteral("INPA")}) {
    FileHeading heading;
    CsvTable table;
    readOutputFile(bytes, name, heading, [&](DecodedRecord&& r) {
      (void)listing(r);
      (void)problemLine(r);
      table.add(r);
    });
    (void)listingTitle(heading);
    (void)table.text();
  }
  return 0;
}
