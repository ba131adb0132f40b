// The text layer every export reader stands on: decoding (UTF-8 or CP1252), splitting into
// lines, one-line XML elements and entities, and the number and date fields.
#include <cstdlib>

#include "base/run_error.h"
#include "fuzz/support/fuzz_support.h"
#include "sources/files/exports/text_input.h"

using namespace creavelt;

namespace {

// Every kind of field the readers take from a line, on the line itself and on its one-line
// element's value.
void readFields(const QString& line, const SourcePlace& where) {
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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::startQt(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const TextSource source = TextSource::fromBytes(QStringLiteral("dati.txt"), fuzz::bytesOf(data, size));
    for (LineReader r(source); r.next();) {
      const QString& line = r.text();
      if (source.lineAt(r.offset()) != line) std::abort();  // a line read again is the same line
      const SourcePlace where{source.fileName(), r.index() + 1, QStringLiteral("campo")};
      readFields(line, where);
    }
  } catch (const RunError&) {
    // a line too long for any export
  }
  return 0;
}
