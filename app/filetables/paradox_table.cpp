/*
 * Reads a Paradox data table record by record and turns each field into a QVariant for the
 * FileTable interface. The constructor validates the header, decodes the field list and the names
 * with the table's code page, and opens a .mb companion when one is found. next walks the chain of
 * data blocks through loadBlock, which keeps the current block, its record count and the set of
 * visited blocks. value then decodes each field by type and hands memo and blob kinds to blob.
 */
#include "app/filetables/paradox_table.h"

#include <cmath>

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTime>

#include "app/filetables/table_files.h"
#include "base/money.h"

namespace creavelt {

namespace {

// Field types of the header's field list.
enum : std::uint8_t {
  kAlpha = 0x01,
  kDate = 0x02,
  kShort = 0x03,
  kLong = 0x04,
  kCurrency = 0x05,
  kNumber = 0x06,
  kLogical = 0x09,
  kMemo = 0x0C,
  kBlob = 0x0D,
  kFormattedMemo = 0x0E,
  kOle = 0x0F,
  kGraphic = 0x10,
  kTime = 0x14,
  kTimestamp = 0x15,
  kAutoInc = 0x16,
  kBcd = 0x17,
  kBytes = 0x18,
};

// Days are counted from 01/01/0001 (day 1); the Julian day of that date is 1721426.
constexpr qint64 kJulianDayZero = 1721425;
constexpr qint64 kMsPerDay = 86400000;

bool allZero(const unsigned char* p, int n) {
  for (int i = 0; i < n; ++i)
    if (p[i]) return false;
  return true;
}

// A big-endian integer of n bytes with its sign bit flipped (0 = blank).
std::optional<qint64> flippedInteger(const unsigned char* p, int n) {
  if (allZero(p, n)) return std::nullopt;
  // All-zero bytes mean blank. Flipping the top bit restores two's complement: for n = 2, bytes 80
  // 05 give 5, and 7F FF give 0xFFFF, which the shift sign-extends to -1.
  const std::uint64_t raw = loadBe(p, n) ^ (std::uint64_t(1) << (8 * n - 1));
  // Sign-extend from n bytes.
  const int shift = 64 - 8 * n;
  return static_cast<qint64>(raw << shift) >> shift;
}

// A big-endian double: positive values have the sign bit flipped, negative ones every bit
// inverted, so that the bytes sort as the numbers do.
std::optional<double> flippedDouble(const unsigned char* p) {
  if (allZero(p, 8)) return std::nullopt;
  std::uint64_t raw = loadBe(p, 8);
  // A set sign bit marks a stored positive, and clearing it gives the IEEE value, so
  // 0xBFF0000000000000 yields 1.0. A clear sign bit means every bit was inverted, and inverting
  // again restores the negative.
  raw = (raw & (std::uint64_t(1) << 63)) ? raw ^ (std::uint64_t(1) << 63) : ~raw;
  return bitsToDouble(raw);
}

// BCD shares Money with currency, and the blob kinds other than the two memo types map to Bytes.
ColumnType columnType(std::uint8_t type) {
  switch (type) {
    case kAlpha:
    case kMemo:
    case kFormattedMemo: return ColumnType::Text;
    case kDate: return ColumnType::Date;
    case kShort:
    case kLong:
    case kAutoInc: return ColumnType::Integer;
    case kNumber: return ColumnType::Real;
    case kCurrency:
    case kBcd: return ColumnType::Money;
    case kLogical: return ColumnType::Logical;
    case kTime: return ColumnType::Time;
    case kTimestamp: return ColumnType::DateTime;
    default: return ColumnType::Bytes;
  }
}

bool knownType(std::uint8_t t) {
  return t == kAlpha || t == kDate || t == kShort || t == kLong || t == kCurrency || t == kNumber ||
         t == kLogical || t == kMemo || t == kBlob || t == kFormattedMemo || t == kOle || t == kGraphic ||
         t == kTime || t == kTimestamp || t == kAutoInc || t == kBcd || t == kBytes;
}

// Fixed sizes of the typed fields (alpha, bytes and the blob kinds vary).
int fixedSize(std::uint8_t t) {
  switch (t) {
    case kDate:
    case kLong:
    case kAutoInc:
    case kTime: return 4;
    case kShort: return 2;
    case kCurrency:
    case kNumber:
    case kTimestamp: return 8;
    case kLogical: return 1;
    case kBcd: return 17;
    default: return 0;
  }
}

}  // namespace

ParadoxTable::ParadoxTable(const QString& path, const ReadOptions& options)
    : file_(readTableFile(path), QFileInfo(path).fileName()) {
  name_ = QFileInfo(path).completeBaseName();
  file_.need(0, 0x58, QStringLiteral("intestazione"));
  recordSize_ = file_.le16(0);
  headerSize_ = file_.le16(2);
  const int fileType = file_.u8(4);
  const int blockKb = file_.u8(5);
  const int firstBlock = file_.le16(0x0E);
  const int fieldCount = file_.le16(0x21);
  const int version = file_.u8(0x39);
  if (fileType != 0 && fileType != 2) file_.fail(4, QStringLiteral("non è una tabella dati Paradox"));
  if (version < 3 || version > 0x0C) file_.fail(0x39, QStringLiteral("versione Paradox %1 sconosciuta").arg(version));
  if (blockKb < 1 || blockKb > 32) file_.fail(5, QStringLiteral("dimensione dei blocchi %1 KB non valida").arg(blockKb));
  blockSize_ = blockKb * 1024;
  if (fieldCount < 1 || fieldCount > 255) file_.fail(0x21, QStringLiteral("numero di campi %1 non valido").arg(fieldCount));
  if (recordSize_ < 1 || recordSize_ > blockSize_ - 6) {
    file_.fail(0, QStringLiteral("dimensione del record %1 non valida").arg(recordSize_));
  }
  if (headerSize_ > file_.size()) file_.fail(2, QStringLiteral("intestazione più lunga del file"));
  // From version 5 on, the password word, the code page and the field list sit at later header
  // offsets.
  const bool extended = version >= 5;
  if (extended ? file_.le32(0x5C) != 0 : (file_.le32(0x25) != 0 && file_.le32(0x25) != 0xFF00FF00u)) {
    throw RunError(QStringLiteral("La tabella %1 è protetta da password e non può essere letta.").arg(file_.file()));
  }

  QString cpName = options.codePage;
  // A code page given in the options wins; otherwise the header's is used, and 437 for versions
  // before 5.
  if (cpName.isEmpty()) cpName = CodePage::nameOfParadoxCodePage(extended ? file_.le16(0x6A) : 437);
  codePage_ = CodePage::byName(cpName);
  if (!codePage_) file_.fail(0x6A, QStringLiteral("code page %1 non supportata").arg(cpName));

  // Field types and sizes; their sizes must add up to the record size.
  qint64 p = extended ? 0x78 : 0x58;
  int offset = 0;
  for (int i = 0; i < fieldCount; ++i, p += 2) {
    if (p + 2 > headerSize_) file_.fail(p, QStringLiteral("elenco dei campi oltre l'intestazione"));
    Field f{file_.u8(p), file_.u8(p + 1), offset};
    // A BCD field's size byte is its number of decimals; it always takes 17 bytes.
    if (f.type == kBcd) f.size = 17;
    if (!knownType(f.type)) file_.fail(p, QStringLiteral("tipo di campo %1 sconosciuto").arg(f.type));
    const int fixed = fixedSize(f.type);
    // Memo through graphic are the blob kinds, whose last 10 bytes point into the .mb file, so
    // they need at least 10.
    const bool blob = f.type >= kMemo && f.type <= kGraphic;
    if ((fixed && f.size != fixed) || f.size == 0 || (blob && f.size < 10)) {
      file_.fail(p + 1, QStringLiteral("dimensione %1 del campo %2 non valida").arg(f.size).arg(i + 1));
    }
    offset += f.size;
    fields_.push_back(f);
  }
  if (offset != recordSize_) {
    file_.fail(0, QStringLiteral("la dimensione del record (%1) non corrisponde ai campi (%2)").arg(recordSize_).arg(offset));
  }
  // Then a pointer to the table name and one per field name, the table name itself
  // (79 bytes, 261 from version 7) and the field names, each ended by a zero byte.
  p += 4 + 4 * qint64(fieldCount);
  p += version >= 0x0C ? 261 : 79;
  for (int i = 0; i < fieldCount; ++i) {
    qint64 end = p;
    while (end < headerSize_ && file_.u8(end) != 0) ++end;
    if (end >= headerSize_) file_.fail(p, QStringLiteral("nomi dei campi oltre l'intestazione"));
    const auto* bytes = file_.at(p, end - p, QStringLiteral("nome di campo"));
    QString name = codePage_->decode(reinterpret_cast<const char*>(bytes), end - p);
    // A field with an empty name is called Campo plus its 1-based position, for example Campo3.
    if (name.isEmpty()) name = QStringLiteral("Campo%1").arg(i + 1);
    columns_.push_back({name, columnType(fields_[i].type)});
    p = end + 1;
  }

  // Rounds up: 5000 bytes after the header with 2048-byte blocks gives 3. Block numbers above this
  // are rejected in loadBlock.
  blockCount_ = static_cast<int>((file_.size() - headerSize_ + blockSize_ - 1) / blockSize_);
  // When the 32-bit value at offset 6 is zero, the chain is never walked and next returns false at
  // once.
  nextBlock_ = file_.le32(6) == 0 ? 0 : firstBlock;

  // The memo file is optional; without it, blob returns only the part of each memo held in the
  // record.
  const QString memoPath = findCompanion(path, {QStringLiteral("mb")});
  if (!memoPath.isEmpty()) memo_.emplace(readTableFile(memoPath), QFileInfo(memoPath).fileName());
}

// Follows next-block links, skipping empty blocks, until one holds records; a link of 0 ends the
// chain and gives false. Block n starts at headerSize_ + (n - 1) * blockSize_.
bool ParadoxTable::loadBlock() {
  while (nextBlock_ != 0) {
    const int block = nextBlock_;
    const qint64 at = headerSize_ + qint64(block - 1) * blockSize_;
    // A block beyond the file, or one already visited, means a broken or looping chain; visited_
    // makes the walk end.
    if (block > blockCount_ || !visited_.insert(block).second) {
      file_.fail(at, QStringLiteral("catena dei blocchi interrotta (blocco %1)").arg(block));
    }
    const QString where = QStringLiteral("blocco %1").arg(block);
    nextBlock_ = file_.le16(at, where);
    const auto lastOffset = static_cast<std::int16_t>(file_.le16(at + 4, where));
    blockOffset_ = at + 6;
    recordIndex_ = 0;
    // A negative last offset marks an empty block. Otherwise it is the offset of the last record:
    // with 50-byte records, 100 gives 3 records. It must be a multiple of the record size, and the
    // records must fit in the block.
    recordsInBlock_ = lastOffset < 0 ? 0 : lastOffset / recordSize_ + 1;
    if (lastOffset >= 0 && (lastOffset % recordSize_ != 0 || 6 + qint64(recordsInBlock_) * recordSize_ > blockSize_)) {
      file_.fail(at + 4, QStringLiteral("blocco %1 con un numero di record non valido").arg(block));
    }
    file_.need(blockOffset_, qint64(recordsInBlock_) * recordSize_, QStringLiteral("blocco %1").arg(block));
    if (recordsInBlock_ > 0) return true;
  }
  return false;
}

bool ParadoxTable::next(Row& row) {
  // The row is resized to the field count on every call, so the caller can reuse one Row across
  // calls.
  if (recordIndex_ >= recordsInBlock_ && !loadBlock()) return false;
  const qint64 at = blockOffset_ + qint64(recordIndex_++) * recordSize_;
  const unsigned char* rec = file_.at(at, recordSize_, QStringLiteral("record"));
  row.resize(fields_.size());
  for (std::size_t i = 0; i < fields_.size(); ++i) row[i] = value(fields_[i], rec + fields_[i].offset);
  return true;
}

QVariant ParadoxTable::value(const Field& f, const unsigned char* p) const {
  switch (f.type) {
    case kAlpha: {
      // Text ends at the first zero byte or at the field size, whichever comes first.
      int n = 0;
      while (n < f.size && p[n] != 0) ++n;
      return codePage_->decode(reinterpret_cast<const char*>(p), n);
    }
    case kDate: {
      const auto days = flippedInteger(p, 4);
      if (!days || *days <= 0) return {};
      return QDate::fromJulianDay(kJulianDayZero + *days);
    }
    case kShort:
    case kLong:
    case kAutoInc: {
      const auto v = flippedInteger(p, f.size);
      return v ? QVariant(qlonglong(*v)) : QVariant();
    }
    case kTime: {
      const auto ms = flippedInteger(p, 4);
      if (!ms || *ms < 0 || *ms >= kMsPerDay) return {};
      return QTime::fromMSecsSinceStartOfDay(static_cast<int>(*ms));
    }
    case kNumber: {
      const auto d = flippedDouble(p);
      return d && std::isfinite(*d) ? QVariant(*d) : QVariant();
    }
    case kCurrency: {
      const auto d = flippedDouble(p);
      // Currency beyond 9e14 either way is blank. The result is Money's raw integer, which the
      // writers divide by 10000.
      if (!d || !std::isfinite(*d) || std::fabs(*d) > 9e14) return {};
      return qlonglong(creavelt::Money::fromDouble(*d).raw());
    }
    case kTimestamp: {
      const auto d = flippedDouble(p);
      // The value counts milliseconds from day 1, so 90000000 falls on day 1, 01/01/0001, at
      // 01:00:00, 3600000 ms into the day.
      if (!d || !std::isfinite(*d) || *d <= 0 || *d > 4e14) return {};
      const auto ms = static_cast<qint64>(std::llround(*d));
      const QDate date = QDate::fromJulianDay(kJulianDayZero + ms / kMsPerDay);
      return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms % kMsPerDay)));
    }
    case kLogical:
      // A zero byte is blank; any other byte is true when its low bit is set.
      if (p[0] == 0) return {};
      return bool(p[0] & 0x01);
    case kBcd: {
      // One byte of sign (0x80 = positive) and decimal places, then 32 digits, one per
      // nibble; negative values have every digit complemented.
      if (p[0] == 0) return {};
      const bool positive = p[0] & 0x80;
      const int decimals = p[0] & 0x3F;
      if (decimals > 32) return {};
      __int128 v = 0;
      for (int i = 0; i < 32; ++i) {
        // Digit i sits in byte 1 + i/2, high nibble first; a negative value's nibbles are
        // complemented back before the check for digits above 9.
        int digit = (p[1 + i / 2] >> (i % 2 ? 0 : 4)) & 0x0F;
        if (!positive) digit = 0x0F - digit;
        if (digit > 9) return {};
        v = v * 10 + digit;
      }
      // Scales to four decimals. Sign byte 0x82 (positive, 2 decimals) with digits 12345 gives
      // 12345 × 100 = 1234500, which is 123.45 in ten-thousandths; with 6 decimals the digits are
      // divided by 100, rounding half to even.
      for (int d = decimals; d < 4; ++d) v *= 10;
      if (decimals > 4) {
        __int128 div = 1;
        for (int d = 4; d < decimals; ++d) div *= 10;
        v = divideRounded(v, div, Rounding::HalfEven);
      }
      // Keeping the magnitude at or below 2^62 lets the qint64 cast and the negation stay in
      // range.
      if (v > (__int128(1) << 62)) return {};
      return qlonglong(positive ? static_cast<qint64>(v) : -static_cast<qint64>(v));
    }
    case kBytes:
      return QByteArray(reinterpret_cast<const char*>(p), f.size);
    default:
      return blob(f, p);
  }
}

// Memo and blob fields: the first size-10 bytes hold the start of the value in the record,
// the last 10 its place in the .mb file (offset, length, modification number). Without the
// .mb file the value is what the record holds.
QVariant ParadoxTable::blob(const Field& f, const unsigned char* p) const {
  const int inlineSize = f.size - 10;
  const unsigned char* ptr = p + inlineSize;
  const std::uint32_t where = loadLe32(ptr);
  const std::uint32_t length = loadLe32(ptr + 4);
  const bool text = f.type == kMemo || f.type == kFormattedMemo;
  // Text kinds drop trailing zero bytes and decode through the code page; an empty result is blank
  // for both text and bytes.
  auto make = [&](const unsigned char* bytes, qint64 n) -> QVariant {
    if (text) {
      while (n > 0 && bytes[n - 1] == 0) --n;
      if (n == 0) return {};
      return codePage_->decode(reinterpret_cast<const char*>(bytes), n);
    }
    if (n == 0) return {};
    return QByteArray(reinterpret_cast<const char*>(bytes), n);
  };
  if (length == 0) return {};
  // A value no longer than the inline part, a zero pointer or a missing .mb file leave only the
  // inline bytes, cut to the stated length.
  if (length <= std::uint32_t(inlineSize) || where == 0 || !memo_) {
    return make(p, std::min<qint64>(length, inlineSize));
  }
  // The pointer's low byte is an index, and the rest is the block's offset in the .mb file:
  // 0x00001203 gives block 0x1200, index 3.
  const qint64 blockAt = where & 0xFFFFFF00u;
  const int index = where & 0xFF;
  const ByteView& mb = *memo_;
  if (index == 0xFF) {
    // A blob block of its own: type 2, then the length, then the bytes.
    if (mb.u8(blockAt, QStringLiteral("memo")) != 2) mb.fail(blockAt, QStringLiteral("blocco di memo atteso"));
    return make(mb.at(blockAt + 9, length, QStringLiteral("memo")), length);
  }
  // A block shared by small blobs (type 3): an index of 5-byte entries at offset 12, each
  // giving the data offset in 16-byte units.
  if (mb.u8(blockAt, QStringLiteral("memo")) != 3) mb.fail(blockAt, QStringLiteral("blocco di memo condiviso atteso"));
  // The first byte of each 5-byte entry is the data offset in 16-byte units. The data must stay
  // within the block's 4096 bytes, and indexes from 64 up are refused.
  const qint64 entry = blockAt + 12 + qint64(index) * 5;
  if (index >= 64) mb.fail(entry, QStringLiteral("indice di memo %1 non valido").arg(index));
  const qint64 dataAt = blockAt + qint64(mb.u8(entry, QStringLiteral("memo"))) * 16;
  if (dataAt + length > blockAt + 4096) mb.fail(dataAt, QStringLiteral("memo oltre il suo blocco"));
  return make(mb.at(dataAt, length, QStringLiteral("memo")), length);
}

}  // namespace creavelt
