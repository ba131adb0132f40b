/*
 * Converts between UTF-16 text and Windows-1252 bytes, one byte per character, and holds the
 * padding and trimming helpers the record writers use. encodeOne passes code points straight
 * through where the two encodings agree and otherwise searches kHigh. fromCp1252 indexes the same
 * table to decode, so both directions share one mapping.
 */
#include "base/text.h"

#include <array>

namespace creavelt {
namespace {

// Unicode code points of the bytes 0x80..0x9F in Windows-1252; 0 where the byte is unassigned.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char encodeOne(char32_t cp) {
  // Below 0x80 and from 0xA0 to 0xFF, the byte value equals the code point.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  for (std::size_t i = 0; i < kHigh.size(); ++i) {
    // The zero check skips unassigned slots. Code points found nowhere, including the C1 controls
    // 0x80 to 0x9F, become '?'.
    if (kHigh[i] != 0 && kHigh[i] == cp) return static_cast<char>(0x80 + i);
  }
  return '?';
}

}  // namespace

std::string toCp1252(QStringView text) {
  // One byte per character at most: size once, then fill (every record field comes here).
  const qsizetype size = text.size();
  // The size in UTF-16 units is an upper bound, because a surrogate pair yields one byte for two
  // units.
  std::string out(static_cast<std::size_t>(size), '\0');
  std::size_t n = 0;
  for (qsizetype i = 0; i < size; ++i) {
    char32_t cp = text[i].unicode();
    if (cp < 0x80) {
      out[n++] = static_cast<char>(cp);
      continue;
    }
    // A combined pair is above 0xFFFF and so encodes to '?'. A lone surrogate goes to encodeOne as
    // it is and also becomes '?'.
    if (QChar::isHighSurrogate(cp) && i + 1 < size && text[i + 1].isLowSurrogate()) {
      cp = QChar::surrogateToUcs4(text[i], text[i + 1]);
      ++i;
    }
    out[n++] = encodeOne(cp);
  }
  out.resize(n);
  return out;
}

QString fromCp1252(std::string_view bytes) {
  QString out;
  out.reserve(static_cast<qsizetype>(bytes.size()));
  for (unsigned char b : bytes) {
    if (b >= 0x80 && b < 0xA0) {
      const char16_t cp = kHigh[b - 0x80];
      // Unassigned bytes decode to U+FFFD.
      out += QChar(cp == 0 ? char16_t(0xFFFD) : cp);
    } else {
      out += QChar(char16_t(b));
    }
  }
  return out;
}

QString Formatta(const QString& text, int width) {
  if (width <= 0) return {};
  if (text.size() >= width) return text.left(width);
  return text + QString(width - text.size(), u' ');
}

std::string fixedText(QStringView text, int width) {
  std::string bytes = toCp1252(text);
  // resize both cuts and pads. "Città" (5 bytes) at width 3 gives "Cit", and at width 7 it gives
  // the 5 bytes plus two blanks.
  bytes.resize(static_cast<std::size_t>(width < 0 ? 0 : width), ' ');
  return bytes;
}

QString trimmedAll(const QString& text) {
  qsizetype b = 0;
  qsizetype e = text.size();
  auto blank = [](QChar c) { return c.isSpace() || c.unicode() == 0xA0; };
  while (b < e && blank(text[b])) ++b;
  while (e > b && blank(text[e - 1])) --e;
  // Text made only of blanks comes back empty, because b meets e.
  return text.mid(b, e - b);
}

}  // namespace creavelt
