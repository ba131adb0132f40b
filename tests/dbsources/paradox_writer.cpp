/*
 * Writes a one-block Paradox table file for tests: a 2048-byte header, then a single 2048-byte
 * data block of fixed-size records. The header holds the record size, the row count, one type and
 * width byte pair per field, and the field names. putLe and putBe write integers byte by byte into
 * strings that are already zero-filled. sizeOf gives each field's width, both for the header and
 * for stepping through the records. Values are encoded so that their bytes compare in value order,
 * and null or missing values stay as zeros.
 */
#include "paradox_writer.h"

#include <cstring>
#include <stdexcept>

#include <QFile>

#include "base/text.h"

namespace creavelt::test {

namespace {
void putLe(std::string& b, std::size_t at, std::uint64_t v, int n) {
  for (int i = 0; i < n; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
}
void putBe(std::string& b, std::size_t at, std::uint64_t v, int n) {
  for (int i = 0; i < n; ++i) b[at + i] = char((v >> (8 * (n - 1 - i))) & 0xFF);
}
// An alpha field is as wide as its declared size, a logical is 1 byte, a short is 2, and any other
// type is 8 bytes, holding a double.
int sizeOf(const PxField& f) { return f.type == 'A' ? f.size : f.type == 'L' ? 1 : f.type == 'S' ? 2 : 8; }
}  // namespace

void writeParadox(const QString& path, const std::vector<PxField>& fields, const std::vector<QVariantList>& rows) {
  const int headerSize = 2048, blockSize = 2048;
  int recordSize = 0;
  for (const auto& f : fields) recordSize += sizeOf(f);
  // Everything must fit in one block: 6 block-header bytes plus all records. For example, a
  // 20-byte record allows at most (2048-6)/20 = 102 rows.
  if (6 + recordSize * int(rows.size()) > blockSize) throw std::runtime_error("too many rows for one block");
  std::string h(headerSize, '\0');
  putLe(h, 0, recordSize, 2);
  putLe(h, 2, headerSize, 2);
  h[4] = 2;  // data table without primary key
  h[5] = 2;  // 2 KB blocks
  putLe(h, 6, rows.size(), 4);
  putLe(h, 0x0A, 1, 2);
  putLe(h, 0x0C, 1, 2);
  putLe(h, 0x0E, 1, 2);
  putLe(h, 0x10, 1, 2);
  putLe(h, 0x21, fields.size(), 2);
  putLe(h, 0x25, 0xFF00FF00u, 4);
  h[0x39] = 0x0C;
  putLe(h, 0x6A, 1252, 2);
  std::size_t p = 0x78;
  for (const auto& f : fields) {
    h[p++] = f.type == 'A' ? 0x01 : f.type == 'L' ? 0x09 : f.type == 'S' ? 0x03 : 0x06;
    h[p++] = char(sizeOf(f));
  }
  // Skips a 4-byte entry per field plus the fixed areas to reach the names. Each name ends in a
  // NUL that the zero-filled header already holds, so the offset advances by the name's size plus
  // 1.
  p += 4 + 4 * fields.size() + 261;
  for (const auto& f : fields) {
    std::memcpy(&h[p], f.name.data(), f.name.size());
    p += f.name.size() + 1;
  }
  std::string block(blockSize, '\0');
  // Gives the offset of the last record from the first. For example, 3 rows of 20 bytes give 40.
  // An empty table stores 0x10000 - recordSize, which is -recordSize as a 16-bit value.
  putLe(block, 4, rows.empty() ? 0xFFFF - recordSize + 1 : (rows.size() - 1) * recordSize, 2);
  std::size_t at = 6;
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const PxField& f = fields[i];
      // A row shorter than the field list leaves its trailing fields invalid, so their bytes stay
      // zero.
      const QVariant v = i < std::size_t(row.size()) ? row[i] : QVariant();
      if (v.isValid()) {
        if (f.type == 'A') {
          const std::string s = toCp1252(v.toString()).substr(0, f.size);
          std::memcpy(&block[at], s.data(), s.size());
        } else if (f.type == 'L') {
          block[at] = char(v.toBool() ? 0x81 : 0x80);
        } else if (f.type == 'S') {
          // Flipping the sign bit makes big-endian bytes sort like the numbers: -1 (0xFFFF)
          // becomes 0x7FFF, and 1 becomes 0x8001.
          putBe(block, at, std::uint16_t(v.toInt()) ^ 0x8000u, 2);
        } else {
          const double d = v.toDouble();
          std::uint64_t bits;
          std::memcpy(&bits, &d, 8);
          // A non-negative double gets its sign bit set, and a negative one has every bit
          // inverted, so byte order matches numeric order. For example, 0.0 becomes
          // 0x8000000000000000.
          bits = d >= 0 ? bits ^ (std::uint64_t(1) << 63) : ~bits;
          putBe(block, at, bits, 8);
        }
      }
      at += sizeOf(f);
    }
  }
  QFile out(path);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write table");
  out.write(h.data(), qint64(h.size()));
  out.write(block.data(), qint64(block.size()));
}

}  // namespace creavelt::test
