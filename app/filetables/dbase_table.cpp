/*
 * Reads a dBase, FoxPro or Visual FoxPro table. The constructor checks the header, decodes the
 * field descriptors into fields_ and the visible columns_, picks the code page, and opens the memo
 * file when a field needs one. next() walks the fixed-size records in file order and skips deleted
 * ones. It turns each field into a QVariant through value(), which passes memo fields (and binary
 * fields outside Visual FoxPro) to memo() to follow their block number. Damage found at any step
 * throws RunError through the ByteView.
 */
#include "app/filetables/dbase_table.h"

#include <charconv>
#include <cmath>

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QTime>

#include "app/filetables/table_files.h"
#include "base/money.h"

namespace creavelt {

namespace {

bool isVisualFoxPro(int version) { return version == 0x30 || version == 0x31 || version == 0x32; }

bool knownVersion(int v) {
  switch (v) {
    case 0x02: case 0x03: case 0x04: case 0x05: case 0x30: case 0x31: case 0x32: case 0x43: case 0x63:
    case 0x83: case 0x8B: case 0x8C: case 0x8E: case 0xCB: case 0xF5: case 0xFB:
      return true;
    default:
      return false;
  }
}

QString trimmedAscii(const unsigned char* p, int n) {
  int b = 0, e = n;
  while (b < e && (p[b] == ' ' || p[b] == 0)) ++b;
  while (e > b && (p[e - 1] == ' ' || p[e - 1] == 0)) --e;
  return QString::fromLatin1(reinterpret_cast<const char*>(p + b), e - b);
}

}  // namespace

DbaseTable::DbaseTable(const QString& path, const ReadOptions& options)
    : file_(readTableFile(path), QFileInfo(path).fileName()) {
  name_ = QFileInfo(path).completeBaseName();
  file_.need(0, 32, QStringLiteral("intestazione"));
  version_ = file_.u8(0);
  if (!knownVersion(version_)) file_.fail(0, QStringLiteral("non è una tabella dBase (versione %1)").arg(version_));
  visualFox_ = isVisualFoxPro(version_);
  // Of the accepted versions, only 0x04 and 0x8C pass this test. They use 48-byte descriptors
  // starting at 68, with 32-byte names.
  const bool dbase7 = (version_ & 0x07) == 0x04;
  recordCount_ = file_.le32(4);
  headerSize_ = file_.le16(8);
  recordSize_ = file_.le16(10);
  if (headerSize_ > file_.size()) file_.fail(8, QStringLiteral("intestazione più lunga del file"));
  if (recordSize_ < 1) file_.fail(10, QStringLiteral("dimensione del record %1 non valida").arg(recordSize_));

  QString cpName = options.codePage;
  // A code page given in the options wins over the header's language-driver byte.
  if (cpName.isEmpty()) cpName = CodePage::nameOfLanguageDriver(file_.u8(29));
  codePage_ = CodePage::byName(cpName);
  if (!codePage_) file_.fail(29, QStringLiteral("code page %1 non supportata").arg(cpName));

  const int descriptorSize = dbase7 ? 48 : 32;
  const int nameLength = dbase7 ? 32 : 11;
  // Field offsets count from the start of the record, where byte 0 is the deletion flag.
  int offset = 1;  // after the deletion flag
  int nullBits = 0;
  bool needsMemo = false;
  // The loop ends only at the 0x0D terminator; reaching headerSize_ first means the descriptors
  // are damaged.
  for (qint64 p = dbase7 ? 68 : 32;; p += descriptorSize) {
    if (p >= headerSize_) file_.fail(p, QStringLiteral("descrittori dei campi senza terminatore"));
    if (file_.u8(p) == 0x0D) break;
    const auto* d = file_.at(p, descriptorSize, QStringLiteral("descrittore di campo"));
    int nameEnd = 0;
    while (nameEnd < nameLength && d[nameEnd] != 0) ++nameEnd;
    const QString name = codePage_->decode(reinterpret_cast<const char*>(d), nameEnd).trimmed();
    Field f;
    f.type = static_cast<char>(QChar::toUpper(char32_t(d[nameLength])));
    const int lengthAt = dbase7 ? 33 : 16;
    f.length = d[lengthAt];
    f.decimals = d[lengthAt + 1];
    if (f.type == 'C' && !dbase7) {
      // FoxPro and Clipper keep long character fields' high length byte in "decimals".
      f.length += f.decimals * 256;
      f.decimals = 0;
    }
    f.offset = offset;
    if (f.length == 0) file_.fail(p, QStringLiteral("campo %1 di lunghezza 0").arg(name));
    offset += f.length;
    const std::uint8_t flags = visualFox_ ? d[18] : 0;
    if (f.type == '0') {  // Visual FoxPro's hidden _NullFlags
      nullFlagsOffset_ = f.offset;
      nullFlagsLength_ = f.length;
      // The null-flags field still takes record bytes, since offset has already moved on, but it
      // gets no Field and no column.
      continue;
    }
    // Nullable fields take null bits in descriptor order. For example, the second nullable field
    // reads bit 1 of the first null-flags byte.
    if (flags & 0x02) f.nullBit = nullBits++;
    if (flags & 0x04 && (f.type == 'V' || f.type == 'Q')) ++nullBits;  // varying length takes a bit too
    ColumnType type;
    switch (f.type) {
      case 'C': case 'V': type = ColumnType::Text; break;
      case 'N': case 'F':
        // With no decimals, 18 digits always fit a long long, so such fields read as Integer;
        // value() applies the same test.
        type = (f.decimals == 0 && f.length <= 18) ? ColumnType::Integer : ColumnType::Real;
        break;
      case 'D': type = ColumnType::Date; break;
      case 'L': type = ColumnType::Logical; break;
      case 'I': case '+': type = ColumnType::Integer; break;
      case 'Y': type = ColumnType::Money; break;
      case 'T': case '@': type = ColumnType::DateTime; break;
      case 'O': type = ColumnType::Real; break;
      case 'B':
        type = visualFox_ ? ColumnType::Real : ColumnType::Bytes;
        needsMemo = needsMemo || !visualFox_;
        break;
      case 'M': type = ColumnType::Text; needsMemo = true; break;
      case 'G': case 'P': case 'W': type = ColumnType::Bytes; needsMemo = true; break;
      case 'Q': type = ColumnType::Bytes; break;
      default: file_.fail(p + nameLength, QStringLiteral("tipo di campo '%1' sconosciuto").arg(QChar(f.type)));
    }
    // Binary types must have exactly their fixed width, because value() reads that many bytes with
    // no further check. Other types get no width check here.
    const int fixed = f.type == 'D' ? 8 : f.type == 'I' || f.type == '+' ? 4
                    : f.type == 'Y' || f.type == 'T' || f.type == '@' || f.type == 'O' ? 8
                    : f.type == 'B' && visualFox_ ? 8 : 0;
    if (fixed && f.length != fixed) {
      file_.fail(p + lengthAt, QStringLiteral("lunghezza %1 del campo %2 non valida").arg(f.length).arg(name));
    }
    fields_.push_back(f);
    // Duplicate names (some writers repeat one) get a suffix so that every column has one.
    QString unique = name.isEmpty() ? QStringLiteral("Campo%1").arg(columns_.size() + 1) : name;
    for (int n = 2;; ++n) {
      bool clash = false;
      for (const auto& c : columns_) clash = clash || c.name.compare(unique, Qt::CaseInsensitive) == 0;
      if (!clash) break;
      unique = name + QStringLiteral("_%1").arg(n);
    }
    columns_.push_back({unique, type});
  }
  if (offset > recordSize_) {
    file_.fail(10, QStringLiteral("la dimensione del record (%1) è minore dei campi (%2)").arg(recordSize_).arg(offset));
  }
  // If the null-flags field is too short for the counted bits, null bits are ignored for every
  // field, so nothing is read past that field.
  if (nullFlagsOffset_ >= 0 && (nullBits + 7) / 8 > nullFlagsLength_) nullFlagsOffset_ = -1;

  if (needsMemo) {
    // A missing memo file is not an error; memo fields then read as null.
    const QString memoPath = findCompanion(path, {QStringLiteral("fpt"), QStringLiteral("dbt")});
    if (!memoPath.isEmpty()) {
      memo_.emplace(readTableFile(memoPath), QFileInfo(memoPath).fileName());
      foxMemo_ = QFileInfo(memoPath).suffix().compare(u"fpt", Qt::CaseInsensitive) == 0;
      if (foxMemo_) {
        memoBlockSize_ = memo_->has(6, 2) ? memo_->be16(6) : 0;
      } else if (version_ != 0x83) {
        memoBlockSize_ = memo_->has(20, 2) ? memo_->le16(20) : 0;
      }
      // A zero or missing block size falls back to 64 for .fpt files and 512 for .dbt files.
      // Version 0x83 reads no size from the memo header and keeps 512.
      if (memoBlockSize_ <= 0) memoBlockSize_ = foxMemo_ ? 64 : 512;
    }
  }
}

bool DbaseTable::next(Row& row) {
  for (; index_ < recordCount_; ++index_) {
    // For example, with a 321-byte header and 50-byte records, index 2 starts at 421.
    const qint64 at = headerSize_ + index_ * recordSize_;
    // A record count larger than the file can hold is reported here as a missing record.
    if (!file_.has(at, recordSize_)) {
      file_.fail(at, QStringLiteral("record %1 di %2 mancante: il file è troncato").arg(index_ + 1).arg(recordCount_));
    }
    const unsigned char* rec = file_.at(at, recordSize_, QStringLiteral("record"));
    // Deleted records are skipped; the loop's own increment moves past them.
    if (rec[0] == '*') continue;
    row.resize(fields_.size());
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      const Field& f = fields_[i];
      // A set null bit makes the value null whatever the field's bytes hold.
      if (f.nullBit >= 0 && nullFlagsOffset_ >= 0 && (rec[nullFlagsOffset_ + f.nullBit / 8] >> (f.nullBit % 8)) & 1) {
        row[i] = QVariant();
        continue;
      }
      row[i] = value(f, rec + f.offset, at + f.offset);
    }
    // Advances here because returning skips the loop's increment.
    ++index_;
    return true;
  }
  return false;
}

QVariant DbaseTable::value(const Field& f, const unsigned char* p, qint64 at) const {
  switch (f.type) {
    case 'C':
    case 'V': {
      int n = f.length;
      while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == 0)) --n;
      return codePage_->decode(reinterpret_cast<const char*>(p), n);
    }
    case 'N':
    case 'F': {
      // The common forms parse straight from the bytes; anything else goes the long way.
      int b = 0, e = f.length;
      while (b < e && p[b] == ' ') ++b;
      while (e > b && (p[e - 1] == ' ' || p[e - 1] == 0)) --e;
      if (b == e) return {};
      const char* first = reinterpret_cast<const char*>(p + b);
      const char* last = reinterpret_cast<const char*>(p + e);
      if (f.decimals == 0 && f.length <= 18) {
        long long v = 0;
        const auto r = std::from_chars(first, last, v);
        // A partial parse falls through to the slower path below. For example, "12.0" in an
        // integer field stops at the dot, and a leading '+' is rejected by from_chars.
        if (r.ec == std::errc() && r.ptr == last) return qlonglong(v);
      } else {
        double d = 0;
        const auto r = std::from_chars(first, last, d);
        if (r.ec == std::errc() && r.ptr == last && std::isfinite(d)) return d;
      }
      const QString text = trimmedAscii(p, f.length);
      // An all-asterisk field is null.
      if (text.isEmpty() || text.startsWith(u'*')) return {};
      bool ok = false;
      if (f.decimals == 0 && f.length <= 18) {
        const qlonglong v = text.toLongLong(&ok);
        if (ok) return v;
      }
      // For example, "12.0" fails toLongLong, parses here as 12.0, and is rounded to 12. Text that
      // no parser accepts throws.
      const double d = text.toDouble(&ok);
      if (!ok || !std::isfinite(d)) file_.fail(at, QStringLiteral("numero \"%1\" non valido").arg(text));
      if (f.decimals == 0 && f.length <= 18) return qlonglong(std::llround(d));
      return d;
    }
    case 'D': {
      const QString text = trimmedAscii(p, 8);
      // Blank or all-zero dates are null; any other text must be a valid yyyyMMdd date.
      if (text.isEmpty() || text == u"00000000") return {};
      const QDate d = QDate::fromString(text, QStringLiteral("yyyyMMdd"));
      if (!d.isValid()) file_.fail(at, QStringLiteral("data \"%1\" non valida").arg(text));
      return d;
    }
    case 'L':
      switch (p[0]) {
        case 'T': case 't': case 'Y': case 'y': return true;
        case 'F': case 'f': case 'N': case 'n': return false;
        // Any other byte, such as a space or '?', reads as null.
        default: return {};
      }
    case 'I':
      return qlonglong(static_cast<std::int32_t>(loadLe32(p)));
    case '+':
      // Reads big-endian with the sign bit flipped: stored 0x80000001 gives 1, and 0x7FFFFFFF
      // gives -1.
      return qlonglong(static_cast<std::int32_t>(loadBe(p, 4) ^ 0x80000000u));
    case 'Y':
      // Returned raw, in the 1/10000 Money unit of ColumnType.
      return qlonglong(static_cast<std::int64_t>(loadLe64(p)));
    case 'B':
      if (visualFox_) {
        const double d = bitsToDouble(loadLe64(p));
        return std::isfinite(d) ? QVariant(d) : QVariant();
      }
      return memo(f, p, at);
    case 'O': {
      std::uint64_t raw = loadBe(p, 8);
      if (raw == 0) return {};
      // A set top bit marks a non-negative value, and the bit is cleared. A clear top bit marks a
      // negative value, and all its bits are inverted.
      raw = (raw & (std::uint64_t(1) << 63)) ? raw ^ (std::uint64_t(1) << 63) : ~raw;
      const double d = bitsToDouble(raw);
      return std::isfinite(d) ? QVariant(d) : QVariant();
    }
    case 'T': {
      // Julian day and milliseconds; some writers store a hair under the second.
      const auto day = static_cast<std::int32_t>(loadLe32(p));
      const auto ms = static_cast<std::int32_t>(loadLe32(p + 4));
      if (day <= 0 || ms < 0 || ms > 86400000) return {};
      // Rounds to the nearest second and carries into the day. For example, day d with ms 86399600
      // gives 86400 seconds, which reads as day d + 1 at midnight.
      const qint64 seconds = (qint64(ms) + 500) / 1000;
      const QDate date = QDate::fromJulianDay(day + seconds / 86400);
      return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(seconds % 86400) * 1000));
    }
    case '@': {
      std::uint64_t raw = loadBe(p, 8);
      if (raw == 0) return {};
      raw = (raw & (std::uint64_t(1) << 63)) ? raw ^ (std::uint64_t(1) << 63) : ~raw;
      const double msTotal = bitsToDouble(raw);  // milliseconds since 01/01/4713 BC
      if (!std::isfinite(msTotal) || msTotal <= 0 || msTotal > 1e15) return {};
      const auto ms = static_cast<qint64>(std::llround(msTotal));
      // Whole days give the Julian day, and the remainder gives the time of day.
      return QDateTime(QDate::fromJulianDay(ms / 86400000),
                       QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms % 86400000)));
    }
    case 'Q':
      return QByteArray(reinterpret_cast<const char*>(p), f.length);
    default:
      return memo(f, p, at);
  }
}

QVariant DbaseTable::memo(const Field& f, const unsigned char* p, qint64 at) const {
  qint64 block = 0;
  // A 4-byte reference is a binary little-endian block number; wider ones hold ASCII digits.
  if (f.length == 4) {
    block = loadLe32(p);
  } else {
    const QString text = trimmedAscii(p, f.length);
    if (text.isEmpty()) return {};
    bool ok = false;
    block = text.toLongLong(&ok);
    if (!ok) file_.fail(at, QStringLiteral("riferimento al memo \"%1\" non valido").arg(text));
  }
  if (block <= 0 || !memo_) return {};
  const ByteView& m = *memo_;
  // For example, block 3 with 64-byte blocks starts at byte 192.
  const qint64 start = block * memoBlockSize_;
  QByteArray bytes;
  if (foxMemo_) {
    // FoxPro: a big-endian type and length before the data.
    const qint64 length = m.be32(start + 4, QStringLiteral("memo"));
    // at() checks the whole declared length, so a length running past the file's end throws.
    bytes = QByteArray(reinterpret_cast<const char*>(m.at(start + 8, length, QStringLiteral("memo"))), length);
  } else if (m.has(start, 8) && m.le32(start, QStringLiteral("memo")) == 0x0008FFFFu) {
    // dBase IV: a marker and the length including the 8 header bytes.
    const qint64 length = qint64(m.le32(start + 4, QStringLiteral("memo"))) - 8;
    if (length < 0) m.fail(start + 4, QStringLiteral("lunghezza del memo non valida"));
    bytes = QByteArray(reinterpret_cast<const char*>(m.at(start + 8, length, QStringLiteral("memo"))), length);
  } else {
    // dBase III: the text runs to the first end-of-file byte.
    m.need(start, 1, QStringLiteral("memo"));
    qint64 end = start;
    while (end < m.size() && m.u8(end) != 0x1A) ++end;
    bytes = QByteArray(reinterpret_cast<const char*>(m.at(start, end - start, QStringLiteral("memo"))), end - start);
  }
  if (f.type == 'M') {
    // An empty text memo is null, while an empty binary memo comes back as empty bytes.
    if (bytes.isEmpty()) return {};
    return codePage_->decode(bytes.constData(), bytes.size());
  }
  return bytes;
}

}  // namespace creavelt
