// The XML parts of an .xlsx, packed into a sound archive so that mutations reach the part
// readers rather than the inflater: the sheet, then optionally the shared strings, the styles
// and the workbook, separated by the part marker.
#include <zip.h>

#include "fuzz/workbook_input.h"

using namespace creavelt;

namespace {

// The package's root relationship, pointing at xl/workbook.xml so the reader reaches the workbook
// part whatever the input holds.
const char kRootRels[] =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"r1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"xl/workbook.xml\"/></Relationships>";
// The sheet, shared strings and styles relationships are always written, even when the input gives
// fewer parts and those targets are absent from the archive.
const char kWorkbookRels[] =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
    "Target=\"sharedStrings.xml\"/>"
    "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/></Relationships>";
// A one-sheet workbook whose r:id matches rId1 above; it is added only when the input supplies no
// workbook part of its own.
const char kWorkbook[] =
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
    "<sheet name=\"Foglio1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::startQt(argc, argv);
  return 0;
}

// The names array below holds four paths, so this relies on splitParts returning no more than the
// four parts asked for; part i is stored under names[i].
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<QByteArray> parts = fuzz::splitParts(fuzz::bytesOf(data, size), 4);
  const QString path = fuzz::scratchDir().filePath(QStringLiteral("parts.xlsx"));
  int error = 0;
  // ZIP_TRUNCATE gives every input a fresh archive at the same scratch path.
  zip_t* z = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!z) return 0;
  // The buffers outlive the archive: libzip reads them when it is closed.
  auto add = [&](const char* name, const char* bytes, std::size_t length) {
    // A freep of 0 leaves the bytes owned by the caller. They are either the static strings or
    // elements of parts, and both stay alive until zip_close.
    zip_source_t* src = zip_source_buffer(z, bytes, length, 0);
    const zip_int64_t index = zip_file_add(z, name, src, ZIP_FL_OVERWRITE);
    // Stored uncompressed, so the part bytes reach the XML readers unchanged.
    if (index >= 0) zip_set_file_compression(z, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
  };
  add("_rels/.rels", kRootRels, sizeof kRootRels - 1);
  add("xl/_rels/workbook.xml.rels", kWorkbookRels, sizeof kWorkbookRels - 1);
  const char* names[] = {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/styles.xml", "xl/workbook.xml"};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    add(names[i], parts[i].constData(), static_cast<std::size_t>(parts[i].size()));
  }
  // With fewer than four parts, the default workbook takes the fourth place.
  if (parts.size() < 4) add(names[3], kWorkbook, sizeof kWorkbook - 1);
  // After a failed close the handle is still open, so zip_discard releases it and the input is
  // skipped.
  if (zip_close(z) != 0) {
    zip_discard(z);
    return 0;
  }
  // A RunError is the workbook's refusal of malformed input and ends the run quietly; any other
  // exception escapes to the fuzzer.
  try {
    const Workbook wb(path);
    // Reading is bounded to 2000 rows and 40 columns to keep each run short. text() exercises the
    // shared strings and styles as well as the sheet.
    const int last = std::min(wb.lastRow(1), 2000);
    for (int row = 1; row <= last; ++row) {
      for (int column = 1; column <= 40; ++column) (void)wb.text(row, column);
    }
  } catch (const RunError&) {
  }
  return 0;
}
