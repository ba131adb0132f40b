/*
 * Holds a whole table file in memory and reads single bytes and 16- and 32-bit integers in either
 * byte order from it. Each read goes through at(), which calls need() and so has(), so an
 * out-of-range offset throws RunError naming the file and position instead of reading past the
 * buffer. The free helpers below take pointers that at() has already checked for their full width,
 * and they do no checks of their own.
 */
#pragma once

#include <cstdint>
#include <cstring>

#include <QByteArray>
#include <QString>

#include "base/run_error.h"

namespace creavelt {

// Bounds-checked reads over a whole file held in memory. Every failed check throws the
// same RunError shape, naming the file and the offset, so a damaged table never reads
// outside its buffer.
class ByteView {
 public:
  ByteView(QByteArray data, QString file) : data_(std::move(data)), file_(std::move(file)) {}

  qint64 size() const { return data_.size(); }
  const QString& file() const { return file_; }
  bool has(qint64 offset, qint64 length) const {
    // Compares length against size() - offset rather than offset + length against size(), so a
    // huge length cannot overflow. For example, with size 100 and offset 96, length 4 passes and
    // length 5 fails; offset equal to size() with length 0 passes.
    return offset >= 0 && length >= 0 && offset <= size() && length <= size() - offset;
  }
  // Throws unless [offset, offset + length) lies inside the file.
  void need(qint64 offset, qint64 length, const QString& what) const {
    if (!has(offset, length)) fail(offset, what + QStringLiteral(": il file è troncato"));
  }
  [[noreturn]] void fail(qint64 offset, const QString& what) const {
    throw RunError(QStringLiteral("Tabella %1 danneggiata alla posizione %2: %3.").arg(file_).arg(offset).arg(what));
  }

  // The pointer stays valid only while this view's buffer is unchanged.
  const unsigned char* at(qint64 offset, qint64 length, const QString& what) const {
    need(offset, length, what);
    return reinterpret_cast<const unsigned char*>(data_.constData()) + offset;
  }
  std::uint8_t u8(qint64 o, const QString& what = QStringLiteral("intestazione")) const { return *at(o, 1, what); }
  std::uint16_t le16(qint64 o, const QString& what = QStringLiteral("intestazione")) const {
    const auto* p = at(o, 2, what);
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
  }
  std::uint32_t le32(qint64 o, const QString& what = QStringLiteral("intestazione")) const {
    const auto* p = at(o, 4, what);
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
  }
  std::uint16_t be16(qint64 o, const QString& what = QStringLiteral("intestazione")) const {
    const auto* p = at(o, 2, what);
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
  }
  std::uint32_t be32(qint64 o, const QString& what = QStringLiteral("intestazione")) const {
    const auto* p = at(o, 4, what);
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
  }

 private:
  QByteArray data_;
  QString file_;
};

// Little-endian helpers over bytes already bounds-checked by the caller.
inline std::uint32_t loadLe32(const unsigned char* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
inline std::uint64_t loadLe64(const unsigned char* p) {
  return std::uint64_t(loadLe32(p)) | (std::uint64_t(loadLe32(p + 4)) << 32);
}
// Reads n big-endian bytes; the result fits only for n up to 8. For example, bytes 01 02 give
// 0x0102.
inline std::uint64_t loadBe(const unsigned char* p, int n) {
  std::uint64_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
  return v;
}
// Copies the bits with memcpy rather than casting a pointer.
inline double bitsToDouble(std::uint64_t bits) {
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

}  // namespace creavelt
