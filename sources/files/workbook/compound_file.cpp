/*
 * Reads named streams out of an OLE2 compound file held whole in memory. The constructor checks
 * the header, gathers the FAT from the header and the DIFAT sectors, then reads the directory, the
 * mini FAT and the mini stream. stream() finds a directory entry by name and hands its start and
 * size to chain(), which follows the FAT or the mini FAT. Each structural fault goes through
 * broken() with the file's path.
 */
#include "sources/files/workbook/compound_file.h"

#include <algorithm>

#include "sources/files/workbook/workbook_data.h"

namespace creavelt {

namespace {

constexpr std::uint32_t kMaxSector = 0xFFFFFFFA;  // higher numbers are markers
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
constexpr int kDirectoryEntry = 128;

std::uint16_t u16(const QByteArray& b, qsizetype at) {
  // Little-endian; a read outside the buffer yields 0 instead of touching memory past it, and u32
  // inherits this for each half.
  if (at < 0 || at + 2 > b.size()) return 0;
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}
std::uint32_t u32(const QByteArray& b, qsizetype at) {
  return static_cast<std::uint32_t>(u16(b, at)) | static_cast<std::uint32_t>(u16(b, at + 2)) << 16;
}

}  // namespace

void CompoundFile::broken(const QString& what, const QString& why) const {
  throwUnreadable(path_, QStringLiteral("file .xls danneggiato: %1 (%2)").arg(why, what));
}

CompoundFile::CompoundFile(const QString& path, QByteArray file) : path_(path), file_(std::move(file)) {
  const QString header = QStringLiteral("intestazione del contenitore");
  if (file_.size() < 512 || !file_.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
    broken(header, QStringLiteral("non è un contenitore OLE2"));
  }
  shift_ = u16(file_, 0x1E);
  miniShift_ = u16(file_, 0x20);
  // A shift of 9 means 512-byte sectors and 12 means 4096-byte sectors; the mini sectors must be
  // smaller.
  if (shift_ != 9 && shift_ != 12) broken(header, QStringLiteral("dimensione dei settori non valida"));
  if (miniShift_ < 2 || miniShift_ >= shift_) broken(header, QStringLiteral("dimensione dei mini settori non valida"));
  const qint64 sectorSize = qint64(1) << shift_;
  // For a 1536-byte file with 512-byte sectors, 1535 / 512 gives 2 usable sectors after the
  // header.
  sectors_ = static_cast<std::uint32_t>(
      std::min<qint64>((file_.size() - 1) / sectorSize, kMaxSector));  // the header fills sector "-1"
  miniCutoff_ = u32(file_, 0x38);
  const std::uint32_t perSector = static_cast<std::uint32_t>(sectorSize / 4);

  // The FAT's own sectors: 109 in the header, the others along the DIFAT chain. Each DIFAT
  // sector is visited once; the FAT is never longer than the file has sectors.
  std::vector<std::uint32_t> fatSectors;
  auto addFatSector = [&](std::uint32_t s) {
    if (s == kFreeSector || s == kEndOfChain) return;
    if (s >= sectors_) broken(QStringLiteral("tabella di allocazione"), QStringLiteral("settore fuori dal file"));
    // Each FAT sector lists perSector entries, so with 512-byte sectors (128 entries) a file of
    // 200 sectors keeps only the first two FAT sectors listed.
    if (static_cast<qint64>(fatSectors.size()) * perSector < sectors_) fatSectors.push_back(s);
  };
  const std::uint32_t fatCount = u32(file_, 0x2C);
  for (std::uint32_t i = 0; i < 109 && i < fatCount; ++i) addFatSector(u32(file_, 0x4C + 4 * i));
  std::vector<bool> seenDifat(sectors_, false);
  std::uint32_t difatLeft = u32(file_, 0x48);
  // The header's DIFAT count bounds the walk, and seenDifat stops a chain that revisits a sector.
  for (std::uint32_t d = u32(file_, 0x44); difatLeft > 0 && d != kEndOfChain && d != kFreeSector; --difatLeft) {
    if (d >= sectors_ || seenDifat[d]) {
      broken(QStringLiteral("tabella di allocazione"), QStringLiteral("catena DIFAT circolare o fuori dal file"));
    }
    seenDifat[d] = true;
    const qsizetype at = (static_cast<qsizetype>(d) + 1) * sectorSize;
    // The last entry of a DIFAT sector links to the next one, so only perSector - 1 entries name
    // FAT sectors.
    for (std::uint32_t i = 0; i + 1 < perSector; ++i) addFatSector(u32(file_, at + 4 * i));
    d = u32(file_, at + 4 * (perSector - 1));
  }
  fat_.reserve(sectors_);
  for (std::uint32_t s : fatSectors) {
    const qsizetype at = (static_cast<qsizetype>(s) + 1) * sectorSize;
    for (std::uint32_t i = 0; i < perSector && fat_.size() < sectors_; ++i) fat_.push_back(u32(file_, at + 4 * i));
  }

  directory_ = chain(u32(file_, 0x30), -1, false, QStringLiteral("directory"));
  // The first 128-byte entry is the root, whose start and size at 0x74 and 0x78 locate the mini
  // stream below.
  if (directory_.size() < kDirectoryEntry) broken(QStringLiteral("directory"), QStringLiteral("vuota"));
  // The mini FAT and the mini stream (held by the root entry) serve the small streams.
  const QByteArray miniFatBytes = chain(u32(file_, 0x3C), -1, false, QStringLiteral("mini FAT"));
  miniFat_.reserve(static_cast<std::size_t>(miniFatBytes.size() / 4));
  for (qsizetype i = 0; i + 4 <= miniFatBytes.size(); i += 4) miniFat_.push_back(u32(miniFatBytes, i));
  const std::uint32_t rootStart = u32(directory_, 0x74);
  const qint64 rootSize = u32(directory_, 0x78);
  if (rootStart != kEndOfChain && rootSize > 0) {
    miniStream_ = chain(rootStart, rootSize, false, QStringLiteral("mini stream"));
  }
}

// The bytes along a chain of sectors (or mini sectors), `size` of them, or the whole chain
// when size is -1. Every sector is taken once at most: a loop is an error, not a hang.
QByteArray CompoundFile::chain(std::uint32_t start, qint64 size, bool mini, const QString& what) const {
  const std::vector<std::uint32_t>& table = mini ? miniFat_ : fat_;
  const QByteArray& from = mini ? miniStream_ : file_;
  const qint64 unit = qint64(1) << (mini ? miniShift_ : shift_);
  const qint64 base = mini ? 0 : unit;  // regular sectors start after the header
  const qint64 limit = static_cast<qint64>(table.size()) * unit;
  // limit is the most bytes the table can address; a declared size beyond it fails before any
  // reading.
  if (size > limit) broken(what, QStringLiteral("più lungo del file"));
  QByteArray out;
  out.reserve(static_cast<qsizetype>(size >= 0 ? size : std::min<qint64>(limit, file_.size())));
  std::vector<bool> seen(table.size(), false);
  std::uint32_t s = start;
  while (size < 0 || out.size() < size) {
    if (s == kEndOfChain) {
      if (size < 0) break;
      broken(what, QStringLiteral("catena di settori troppo corta"));
    }
    if (s >= table.size()) broken(what, QStringLiteral("settore fuori dal file"));
    if (seen[s]) broken(what, QStringLiteral("catena di settori circolare"));
    seen[s] = true;
    // Regular sector s lies at (s + 1) x unit because the header takes the first unit: sector 2
    // with 512-byte sectors starts at 1536. Mini sectors count from offset 0 of the mini stream.
    const qint64 at = base + static_cast<qint64>(s) * unit;
    // The last sector is taken in part: a 700-byte stream in 512-byte sectors takes 512, then 188.
    const qint64 take = size < 0 ? unit : std::min<qint64>(unit, size - out.size());
    if (at + take > from.size()) broken(what, QStringLiteral("settore oltre la fine del file"));
    out.append(from.constData() + at, static_cast<qsizetype>(take));
    s = table[s];
  }
  return out;
}

QByteArray CompoundFile::stream(const QString& name) const {
  for (qsizetype e = 0; e + kDirectoryEntry <= directory_.size(); e += kDirectoryEntry) {
    const char* entry = directory_.constData() + e;
    if (entry[0x42] != 2) continue;  // not a stream
    const int nameBytes = u16(directory_, e + 0x40);
    // The name length is in bytes and includes the terminating null, so 64 bytes allow 31
    // characters.
    if (nameBytes < 2 || nameBytes > 64) continue;
    const QString entryName = QString::fromUtf16(reinterpret_cast<const char16_t*>(entry), (nameBytes - 2) / 2);
    if (entryName.compare(name, Qt::CaseInsensitive) != 0) continue;
    const std::uint32_t start = u32(directory_, e + 0x74);
    // Version 3 files may leave garbage in the size's high half: only the low half counts.
    const qint64 size = u32(directory_, e + 0x78);
    // An empty stream returns a non-null empty array, while a missing one returns a null array, so
    // callers can tell them apart.
    if (size == 0) return QByteArray("");
    // Streams smaller than the header's cutoff live in the mini stream and follow the mini FAT.
    return chain(start, size, static_cast<std::uint32_t>(size) < miniCutoff_, QStringLiteral("flusso %1").arg(name));
  }
  return {};
}

}  // namespace creavelt
