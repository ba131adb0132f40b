/*
 * Reads INPA bytes back as records. inpaLayout names the fields of the 150-byte record,
 * looksLikeInpa tests whether a file starts with one, and readInpa cuts the bytes into numbered
 * records and hands each to a callback. decodeInpa gathers those records into one decoded file
 * through collectRecords.
 */
#include "bank/inpa_reader.h"

namespace creavelt {
namespace {
// The field widths of inpaLayout add up to this: 8+5+30+30+15+7+1+4+9+11+9+21 = 150.
constexpr int kRecordLength = 150;
}

const RecordLayout& inpaLayout() {
  // Built once, on first use; records keep a pointer to it, so it must outlive them all.
  static const RecordLayout l{"movimento",
                              {{"Data", 8, FieldKind::Date8},
                               {"Segno", 5, FieldKind::Literal, "C    |F    "},
                               {"Descrizione", 30, FieldKind::Text},
                               {"Descrizione ripetuta", 30, FieldKind::Text},
                               {"Importo", 15, FieldKind::Amount15},
                               {"", 7, FieldKind::Blank},
                               {"Lettera fissa", 1, FieldKind::Literal, "B"},
                               {"", 4, FieldKind::Blank},
                               {"Primo conto", 9, FieldKind::Text},
                               {"", 11, FieldKind::Blank},
                               {"Secondo conto", 9, FieldKind::Text},
                               {"", 21, FieldKind::Blank}}};
  return l;
}

bool looksLikeInpa(std::string_view file) {
  if (file.size() < kRecordLength) return false;
  const std::string_view first = file.substr(0, kRecordLength);
  // A line end within the first 150 bytes marks a text file, not an INPA one.
  if (first.find('\n') != std::string_view::npos || first.find('\r') != std::string_view::npos) return false;
  for (char c : first.substr(0, 8)) {
    if (c < '0' || c > '9') return false;
  }
  // Byte 95 is the fixed "B" field of the layout.
  return (first.substr(8, 5) == "C    " || first.substr(8, 5) == "F    ") && first[95] == 'B';
}

void readInpa(std::string_view file, FileHeading& heading, const RecordFn& each) {
  heading.format = QStringLiteral("INPA");
  // Rounded up: 301 bytes count as three records, the last being a one-byte remnant reported as a
  // problem.
  heading.records = (file.size() + kRecordLength - 1) / kRecordLength;
  int number = 0;
  for (std::size_t at = 0; at < file.size(); at += kRecordLength) {
    const std::string_view bytes = file.substr(at);
    DecodedRecord r;
    if (bytes.size() >= kRecordLength) {
      r = decodeRecord(inpaLayout(), bytes.substr(0, kRecordLength));
    } else {
      r.layout = &inpaLayout();
      r.length = static_cast<int>(bytes.size());
      r.problem = QStringLiteral("record di %1 byte alla fine del file, il tracciato ne prevede %2")
                      .arg(bytes.size())
                      .arg(kRecordLength);
    }
    // Numbers start at 1, and the offset is the byte where the record begins in the file.
    r.number = ++number;
    r.offset = static_cast<std::int64_t>(at);
    each(std::move(r));
  }
}

DecodedFile decodeInpa(std::string_view file) {
  return collectRecords([&](FileHeading& h, const RecordFn& each) { readInpa(file, h, each); });
}

}  // namespace creavelt
