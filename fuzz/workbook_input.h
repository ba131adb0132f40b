#pragma once

// What the workbook targets share: the input written as a file of the given name, opened as a
// workbook and read cell by cell, as a converter reads it.

#include <algorithm>

#include <QByteArray>
#include <QString>

#include "base/run_error.h"
#include "fuzz/support/fuzz_support.h"
#include "sources/files/workbook/workbook.h"

namespace creavelt::fuzz {

// A damaged workbook must end in the reader's own error; any other exception escapes.
inline void readWholeWorkbook(const QString& name, const QByteArray& bytes) {
  const QString path = writeScratch(name, bytes);
  try {
    const Workbook wb(path);
    for (int sheet = 1; sheet <= wb.sheetCount(); ++sheet) {
      (void)wb.sheetName(sheet);
      // Rows far down cost nothing to skip; the first ones hold what converters read.
      const int last = std::min(wb.lastRow(sheet), 2000);
      for (int row = 1; row <= last; ++row) {
        for (int column = 1; column <= 40; ++column) (void)wb.text(sheet, row, column);
      }
    }
    (void)wb.text(1, 1);
  } catch (const RunError&) {
  }
}

}  // namespace creavelt::fuzz

// The entry points of a target that reads its input as a workbook file named `name`.
#define CREAVELT_WORKBOOK_FUZZER(name)                                                      \
  extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {                            \
    creavelt::fuzz::startQt(argc, argv);                                                    \
    return 0;                                                                               \
  }                                                                                         \
  extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {       \
    creavelt::fuzz::readWholeWorkbook(QStringLiteral(name), creavelt::fuzz::bytesOf(data, size)); \
    return 0;                                                                               \
  }
