// A ZIP archive in a folder of invoices: its listing (the bounds checked on every entry
// before anything is inflated), then every listed entry read, an archive inside it opened.
#include <QDir>
#include <QTemporaryDir>

#include "base/run_error.h"
#include "einvoice/invoice_sources.h"
#include "fuzz/support/fuzz_support.h"

using namespace creavelt;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A folder of its own: the listing reads every file of the folder it is given.
  static QTemporaryDir folder;
  QFile file(QDir(folder.path()).filePath(QStringLiteral("mese.zip")));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
  file.write(fuzz::bytesOf(data, size));
  file.close();
  try {
    for (const InvoiceSource& source : listInvoiceSources(folder.path())) {
      try {
        readInvoiceSource(source, [](SourceFile) {});
      } catch (const RunError&) {
        // A damaged entry: the archive's own error naming it.
      }
    }
  } catch (const RunError&) {
    // A damaged archive, or one past the bounds.
  }
  return 0;
}
