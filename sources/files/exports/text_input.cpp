/*
 * Loads an export file into memory once, picks its encoding and counts its lines. LineReader then
 * walks the bytes by offset, using endOfLine and decode to produce one line at a time. The
 * encoding chosen in fromBytes holds for every later read, including lineAt. The free converters
 * turn field text into amounts, whole numbers and dates, and throw a RunError built by sourceError
 * that names the file, line and field. The last helpers read XML exports written one element per
 * line.
 */
#include "sources/files/exports/text_input.h"

#include <algorithm>
#include <limits>

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "base/dates.h"
#include "base/number.h"
#include "base/text.h"

namespace creavelt {

namespace {

// Any byte with the high bit set counts. A pure-ASCII file returns false and is read as CP1252,
// which decodes ASCII identically.
bool hasNonAscii(const QByteArray& bytes) {
  for (char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

// Valid UTF-8 through and through, checked a block at a time so that a large file is not
// decoded whole. Blocks end before a byte that starts a character, so that no valid
// sequence is cut in two.
bool isStrictUtf8(QByteArrayView bytes) {
  constexpr qsizetype kBlock = 1 << 20;
  qsizetype from = 0;
  while (from < bytes.size()) {
    qsizetype to = std::min(bytes.size(), from + kBlock);
    // Steps back at most 3 bytes while the byte at `to` is a UTF-8 continuation byte (10xxxxxx),
    // so the block ends just before a lead byte. The `from + 1` bound keeps every block non-empty,
    // so the loop always advances.
    for (int back = 0; back < 3 && to < bytes.size() && to > from + 1 && (static_cast<unsigned char>(bytes[to]) & 0xC0) == 0x80;
         ++back) {
      --to;
    }
    // A stateless decoder keeps nothing between calls, so a sequence cut at a block end would be
    // an error; that is why the cut must fall on a boundary.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoded text is discarded; only the error flag matters.
    const QString block = decoder.decode(bytes.sliced(from, to - from));
    if (decoder.hasError()) return false;
    from = to;
  }
  return true;
}

QString quoted(const QString& text) { return QStringLiteral("\"%1\"").arg(text); }

}  // namespace

TextSource TextSource::open(const QString& path) {
  QFile file(path);
  // Checked before opening, so a missing path or a directory gets the "does not exist" message
  // rather than a system error string.
  if (!QFileInfo(path).isFile()) {
    throw RunError(QStringLiteral("Impossibile aprire il file %1: il file non esiste.").arg(path));
  }
  if (!file.open(QIODevice::ReadOnly)) {
    throw RunError(QStringLiteral("Impossibile aprire il file %1: %2").arg(path, file.errorString()));
  }
  const QByteArray bytes = file.readAll();
  // readAll can fail partway; without this check a truncated file would be converted silently.
  if (file.error() != QFileDevice::NoError) {
    throw RunError(QStringLiteral("Impossibile leggere il file %1: %2").arg(path, file.errorString()));
  }
  return fromBytes(path, bytes);
}

TextSource TextSource::fromBytes(const QString& path, const QByteArray& bytes) {
  TextSource source;
  source.path_ = path;
  source.bytes_ = bytes;
  if (QByteArrayView(bytes).startsWith("\xEF\xBB\xBF")) {
    source.start_ = 3;
    source.utf8_ = true;  // a byte that is not valid UTF-8 after the BOM still must not vanish
  } else {
    source.utf8_ = hasNonAscii(bytes) && isStrictUtf8(bytes);
  }
  const QByteArrayView body = QByteArrayView(bytes).sliced(source.start_);
  // Counts LFs plus an unterminated last line: "a\nb" gives 2, "a\nb\n" also gives 2, and an empty
  // body gives 0. This agrees with the lines LineReader yields.
  const qsizetype lines = body.count('\n') + (!body.isEmpty() && !body.endsWith('\n') ? 1 : 0);
  // lineCount() and LineReader's index are int, so a larger count cannot be represented.
  if (lines > std::numeric_limits<int>::max()) {
    throw RunError(QStringLiteral("Il file %1 ha troppe righe (%2): non è un export da convertire.")
                       .arg(source.fileName())
                       .arg(lines));
  }
  source.lineCount_ = static_cast<int>(lines);
  return source;
}

QString TextSource::fileName() const { return QFileInfo(path_).fileName(); }

qsizetype TextSource::endOfLine(qsizetype from, int index) const {
  // The returned end excludes the LF. `index` is 0-based and used only for the message.
  const qsizetype lf = bytes_.indexOf('\n', from);
  const qsizetype end = lf < 0 ? bytes_.size() : lf;
  // The limit counts the line's bytes, including a trailing CR.
  if (end - from > kMaxLineBytes) {
    throw RunError(QStringLiteral("File %1, riga %2: la riga è lunga più di 1 MB: il file non è un export da convertire.")
                       .arg(fileName())
                       .arg(index + 1));
  }
  return end;
}

QString TextSource::decode(qsizetype from, qsizetype to) const {
  // Drops one trailing CR, so CR LF and LF lines decode the same; a CR elsewhere in the line is
  // kept.
  if (to > from && bytes_[to - 1] == '\r') --to;
  const QByteArrayView line = QByteArrayView(bytes_).sliced(from, to - from);
  if (utf8_) return QString::fromUtf8(line);
  return fromCp1252(std::string_view(line.data(), static_cast<std::size_t>(line.size())));
}

QString TextSource::lineAt(qsizetype offset) const { return decode(offset, endOfLine(offset, 0)); }

bool TextSource::anyLine(const std::function<bool(const QString&)>& test) const {
  // Each call decodes from the first line again and stops at the first match.
  for (LineReader r(*this); r.next();) {
    if (test(r.text())) return true;
  }
  return false;
}

bool LineReader::next() {
  // After the last line, next_ is one past its LF. A file ending in "\n" therefore stops here
  // without an extra empty line.
  if (next_ >= source_.bytes_.size()) return false;
  offset_ = next_;
  const qsizetype end = source_.endOfLine(offset_, index_ + 1);
  text_ = source_.decode(offset_, end);
  next_ = end + 1;
  ++index_;
  return true;
}

RunError sourceError(const SourcePlace& where, const QString& problem) {
  QString text = QStringLiteral("File %1, riga %2").arg(where.file).arg(where.line);
  // An empty field leaves the ", campo" part out of the message.
  if (!where.field.isEmpty()) text += QStringLiteral(", campo %1").arg(where.field);
  return RunError(text + QStringLiteral(": ") + problem);
}

QString positions(const QString& record, int from, int to, const SourcePlace& where) {
  // Positions are 1-based and inclusive, counted in decoded characters: from 3 to 5 returns mid(2,
  // 3), which is characters 3, 4 and 5.
  if (record.size() < to) {
    throw sourceError(where, QStringLiteral("il record è lungo %1 caratteri e non arriva alla posizione %2.")
                                 .arg(record.size())
                                 .arg(to));
  }
  return record.mid(from - 1, to - from + 1);
}

Money FixedRecord::cents(int from, int to, const QString& field) const {
  return Money::fromCents(whole(from, to, field));
}

Money FixedRecord::amount(int from, int to, const QString& field) const {
  return amountDot(at(from, to, field), place(field));
}

std::int64_t FixedRecord::whole(int from, int to, const QString& field) const {
  return wholeNumber(at(from, to, field), place(field));
}

Money amountDot(QString text, const SourcePlace& where) {
  const QString original = text;
  text = text.trimmed();
  // A trailing minus moves to the front: " 12.50- " becomes "-12.50", then "-12,50" for the
  // Italian parser. "-5-" keeps its own sign and stays "-5".
  if (text.endsWith(u'-')) {
    text.chop(1);
    text = text.trimmed();
    if (!text.startsWith(u'-') && !text.startsWith(u'+')) text.prepend(u'-');
  }
  text.replace(u'.', u',');
  if (auto value = parseNumber(text, DecimalStyle::Italian)) return *value;
  throw sourceError(where, quoted(original) + QStringLiteral(" non è un numero valido."));
}

Money amountItalian(const QString& text, const SourcePlace& where) {
  if (auto value = parseNumber(text, DecimalStyle::Italian)) return *value;
  throw sourceError(where, quoted(text) + QStringLiteral(" non è un numero valido."));
}

std::int64_t wholeNumber(const QString& text, const SourcePlace& where) {
  if (auto value = parseWholeNumber(text)) return *value;
  throw sourceError(where, quoted(text) + QStringLiteral(" non è un numero intero valido."));
}

QDate dayMonthYear(const QString& text, const SourcePlace& where) {
  if (auto date = parseDate(text)) return *date;
  throw sourceError(where, quoted(text) + QStringLiteral(" non è una data valida."));
}

QDate isoDate(const QString& text, const SourcePlace& where) {
  const QString t = text.trimmed();
  const QDate date = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
  // The length test and the format together require the exact text yyyy-MM-dd, blanks around it
  // removed.
  if (t.size() == 10 && date.isValid()) return date;
  throw sourceError(where, quoted(text) + QStringLiteral(" non è una data valida."));
}

QString decodeXmlEntities(const QString& text) {
  // Text without "&" is returned as it is.
  if (!text.contains(u'&')) return text;
  QString out;
  out.reserve(text.size());
  qsizetype i = 0;
  while (i < text.size()) {
    const QChar c = text[i];
    const qsizetype semi = c == u'&' ? text.indexOf(u';', i + 1) : -1;
    // An "&" with no ";" within 12 characters is kept literally. In "A & B; C" the name " B" is
    // unknown, so the "&" also stays.
    if (semi < 0 || semi - i > 12) {
      out += c;
      ++i;
      continue;
    }
    const QStringView name = QStringView(text).sliced(i + 1, semi - i - 1);
    QString replacement;
    if (name == u"amp") replacement = QStringLiteral("&");
    else if (name == u"lt") replacement = QStringLiteral("<");
    else if (name == u"gt") replacement = QStringLiteral(">");
    else if (name == u"quot") replacement = QStringLiteral("\"");
    else if (name == u"apos") replacement = QStringLiteral("'");
    else if (name.startsWith(u'#') && name.size() > 1) {
      bool ok = false;
      // "#x41" is read as hex and "#65" as decimal; "#x" alone fails the conversion and stays
      // literal.
      const uint code = name[1] == u'x' || name[1] == u'X' ? name.sliced(2).toUInt(&ok, 16) : name.sliced(1).toUInt(&ok, 10);
      // Zero and values above the Unicode range are rejected and left as written.
      if (ok && code > 0 && code <= 0x10FFFF) {
        const char32_t cp = code;
        replacement = QString::fromUcs4(&cp, 1);
      }
    }
    if (replacement.isNull()) {
      out += c;  // not an entity we know: kept as written
      ++i;
      continue;
    }
    out += replacement;
    i = semi + 1;
  }
  return out;
}

bool opensElement(QStringView line, QStringView tag) {
  const QStringView t = line.trimmed();
  // The length test guarantees that the character after the tag exists. Checking that character
  // keeps "<Tagname>" from matching the tag "Tag".
  if (t.size() < tag.size() + 2 || t[0] != u'<' || !t.sliced(1).startsWith(tag)) return false;
  const QChar next = t[tag.size() + 1];
  return next == u'>' || next == u'/' || next == u' ' || next == u'\t';
}

// The ">" that closes the opening tag, past quoted attribute values.
qsizetype endOfOpeningTag(QStringView line) {
  // A null quote means the scan is outside an attribute value; a ">" inside quotes is skipped.
  QChar quote;
  for (qsizetype i = 0; i < line.size(); ++i) {
    const QChar c = line[i];
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
    } else if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (c == u'>') {
      return i;
    }
  }
  return -1;
}

QString lineElementValue(QStringView line) {
  const qsizetype open = endOfOpeningTag(line);
  // A line without a closing ">" yields an empty value.
  if (open < 0) return {};
  QStringView rest = line.sliced(open + 1);
  // The last "</" is used, so a "</" earlier in the value stays part of it.
  const qsizetype close = rest.lastIndexOf(u"</");
  if (close >= 0) rest = rest.first(close);
  return decodeXmlEntities(rest.toString());
}

}  // namespace creavelt
