// The text layer every export reader stands on: decoding (UTF-8 or CP1252), splitting into
// lines, one-line XML elements and entities, and the number and date fields.
#include "base/run_error.h"
#include "fuzz/support/fuzz_support.h"
#include "sources/files/exports/text_input.h"

using namespace creavelt;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::startQt(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const TextSource source = TextSource::fromBytes(QStringLiteral("dati.txt"), fuzz::bytesOf(data, size));
  for (int i = 0; i < source.lineCount(); ++i) {
    const QString& line = source.line(i);
    const SourcePlace where{source.fileName(), i + 1, QStringLiteral("campo")};
    opensElement(line, u"Date");
    const QString value = lineElementValue(line);
    try {
      positions(line, 3, 14, where);
    } catch (const RunError&) {
    }
    for (const QString& text : {line, value}) {
      try {
        amountDot(text, where);
      } catch (const RunError&) {
      }
      try {
        amountItalian(text, where);
      } catch (const RunError&) {
      }
      try {
        wholeNumber(text, where);
      } catch (const RunError&) {
      }
      try {
        dayMonthYear(text, where);
      } catch (const RunError&) {
      }
      try {
        isoDate(text, where);
      } catch (const RunError&) {
      }
    }
  }
  return 0;
}
