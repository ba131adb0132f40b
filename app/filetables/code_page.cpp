/*
 * Builds decoders for the 8-bit text of table files, and maps Paradox header code-page numbers and
 * dBase language-driver bytes to code-page names. byName checks that Qt knows the name. For
 * single-byte pages it fills a 256-entry table once, so decode() is a plain lookup. Pages in the
 * multi-byte list skip the table and decode through a new Qt decoder on each call.
 */
#include "app/filetables/code_page.h"

#include <QStringList>

namespace creavelt {

std::optional<CodePage> CodePage::byName(const QString& name) {
  const QByteArray latin = name.toLatin1();
  QStringDecoder probe(latin.constData());
  // An unknown name gives nothing, so the caller can report the page as unsupported.
  if (!probe.isValid()) return std::nullopt;
  CodePage cp;
  cp.name_ = name;
  static const QStringList multiByte = {QStringLiteral("Shift_JIS"), QStringLiteral("GBK"),
                                        QStringLiteral("windows-949"), QStringLiteral("Big5")};
  // The test is by name alone: any name missing from this list is treated as single-byte.
  cp.singleByte_ = !multiByte.contains(name, Qt::CaseInsensitive);
  for (int b = 0; b < 256; ++b) {
    // Uses a new decoder for each byte, so no state left by one byte affects the next.
    QStringDecoder d(latin.constData());
    const char byte = static_cast<char>(b);
    const QString s = d.decode(QByteArrayView(&byte, 1));
    // A byte the page leaves undefined keeps its own value rather than vanishing.
    cp.table_[b] = (s.size() == 1 && !d.hasError()) ? s.at(0).unicode() : static_cast<char16_t>(b);
  }
  return cp;
}

QString CodePage::decode(const char* bytes, qsizetype length) const {
  if (!singleByte_) {
    // Uses a new decoder for each call, so an unfinished multi-byte sequence never carries over
    // from one field into the next.
    QStringDecoder d(name_.toLatin1().constData());
    return d.decode(QByteArrayView(bytes, length));
  }
  QString out(length, Qt::Uninitialized);
  QChar* o = out.data();
  // The cast to unsigned char puts bytes from 0x80 up at indexes 128 to 255 instead of negative
  // ones.
  for (qsizetype i = 0; i < length; ++i) o[i] = QChar(table_[static_cast<unsigned char>(bytes[i])]);
  return out;
}

QString CodePage::nameOfParadoxCodePage(int number) {
  // For example, 1252 gives "windows-1252", and 850 reaches the default and gives "IBM850".
  if (number >= 1250 && number <= 1258) return QStringLiteral("windows-%1").arg(number);
  switch (number) {
    case 0: return QStringLiteral("IBM437");
    case 932: return QStringLiteral("Shift_JIS");
    case 936: return QStringLiteral("GBK");
    case 949: return QStringLiteral("windows-949");
    case 950: return QStringLiteral("Big5");
    case 10000: return QStringLiteral("macintosh");
    default: return QStringLiteral("IBM%1").arg(number);
  }
}

QString CodePage::nameOfLanguageDriver(int ldid) {
  // The language-driver ids of the dBase/FoxPro header (byte 29) and their code pages.
  struct Entry {
    int id;
    int page;
  };
  static constexpr Entry kDrivers[] = {
      {0x01, 437},  {0x02, 850},  {0x03, 1252}, {0x04, 10000}, {0x08, 865},  {0x09, 437},  {0x0A, 850},
      {0x0B, 437},  {0x0D, 437},  {0x0E, 850},  {0x0F, 437},   {0x10, 850},  {0x11, 437},  {0x12, 850},
      {0x13, 932},  {0x14, 850},  {0x15, 437},  {0x16, 850},   {0x17, 865},  {0x18, 437},  {0x19, 437},
      {0x1A, 850},  {0x1B, 437},  {0x1C, 863},  {0x1D, 850},   {0x1F, 852},  {0x22, 852},  {0x23, 852},
      {0x24, 860},  {0x25, 850},  {0x26, 866},  {0x37, 850},   {0x40, 852},  {0x4D, 936},  {0x4E, 949},
      {0x4F, 950},  {0x50, 874},  {0x57, 1252}, {0x58, 1252},  {0x59, 1252}, {0x64, 852},  {0x65, 866},
      {0x66, 865},  {0x67, 861},  {0x6A, 737},  {0x6B, 857},   {0x78, 950},  {0x79, 949},  {0x7A, 936},
      {0x7B, 932},  {0x7C, 874},  {0x7D, 1255}, {0x7E, 1256},  {0xC8, 1250}, {0xC9, 1251}, {0xCA, 1254},
      {0xCB, 1253}, {0xCC, 1257},
  };
  for (const auto& e : kDrivers) {
    if (e.id == ldid) {
      // 874 is handled here because the fallback in nameOfParadoxCodePage would give "IBM874".
      if (e.page == 874) return QStringLiteral("windows-874");
      return nameOfParadoxCodePage(e.page);
    }
  }
  // Not declared (0) or unknown: the Windows page the exporting programs use.
  return QStringLiteral("windows-1252");
}

}  // namespace creavelt
