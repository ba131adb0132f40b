// Delimited text read as a one-sheet workbook. Written here because the format is small and
// the detection rules (delimiter, encoding) are ours to choose.
//
// The text stays as the file's bytes: the delimiter, the quote and the line ends are ASCII,
// which neither UTF-8 nor Windows-1252 uses inside another character, so rows and fields
// are found on the bytes and only the fields asked for are decoded.

#include <QFileInfo>

#include "base/text.h"
#include "sources/files/workbook/workbook_data.h"

namespace creavelt {

namespace {

// How often `delim` splits each of the first lines, quotes respected.
std::vector<int> countsPerLine(QByteArrayView text, char delim, int maxLines) {
  std::vector<int> counts;
  int n = 0;
  bool quoted = false;
  bool any = false;
  for (qsizetype i = 0; i < text.size() && static_cast<int>(counts.size()) < maxLines; ++i) {
    const char c = text[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && (c == '\n' || c == '\r')) {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      if (any) counts.push_back(n);
      n = 0;
      any = false;
      continue;
    } else if (!quoted && c == delim) {
      ++n;
    }
    any = true;
  }
  if (any && static_cast<int>(counts.size()) < maxLines) counts.push_back(n);
  return counts;
}

// The delimiter that splits every one of the first lines the same number of times
// (";" before tab before ","); when none does, the one that splits the first line most.
// A decimal comma in an unquoted ";" file thus does not pass for the delimiter.
char detectDelimiter(QByteArrayView text) {
  const char candidates[] = {';', '\t', ','};
  char best = ';';
  int bestFirst = -1;
  for (char d : candidates) {
    const std::vector<int> counts = countsPerLine(text, d, 10);
    if (counts.empty()) continue;
    bool even = counts[0] > 0;
    for (int c : counts) even = even && c == counts[0];
    if (even) return d;
    if (counts[0] > bestFirst) {
      bestFirst = counts[0];
      best = d;
    }
  }
  return best;
}

}  // namespace

DelimitedText::DelimitedText(const QString& path, QByteArray bytes) : bytes_(std::move(bytes)) {
  qsizetype begin = 0;
  if (QByteArrayView(bytes_).startsWith("\xEF\xBB\xBF")) begin = 3;
  // UTF-8 text, or Windows-1252 when the file is not valid UTF-8.
  utf8_ = QByteArrayView(bytes_).sliced(begin).isValidUtf8();
  const QByteArrayView body = QByteArrayView(bytes_).sliced(begin);
  // A first line "sep=;" names the delimiter and is not part of the data.
  const bool sepLine = body.size() > 4 && body.first(4).compare("sep=", Qt::CaseInsensitive) == 0 &&
                       static_cast<unsigned char>(body[4]) < 0x80 &&
                       (body.size() == 5 || body[5] == '\r' || body[5] == '\n');
  if (sepLine) {
    delimiter_ = body[4];
    begin += 5;
    if (begin < bytes_.size() && bytes_[begin] == '\r') ++begin;
    if (begin < bytes_.size() && bytes_[begin] == '\n') ++begin;
  } else {
    delimiter_ = detectDelimiter(body);
  }

  // Row starts: a line end outside quotes ends a row; an empty line is an empty row, as a
  // spreadsheet shows it.
  const char* p = bytes_.constData();
  const qsizetype n = bytes_.size();
  bool quoted = false;
  int column = 1;
  rowStarts_.push_back(begin);
  for (qsizetype i = begin; i < n; ++i) {
    const char c = p[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (quoted) {
      continue;
    } else if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < n && p[i + 1] == '\n') ++i;
      if (i + 1 >= n) break;  // the last line's end starts no row
      if (rowStarts_.size() >= static_cast<std::size_t>(kMaxRows)) {
        throwUnreadable(path, QStringLiteral("il testo ha più di 1048576 righe, l'ultima riga di un foglio"));
      }
      rowStarts_.push_back(i + 1);
      column = 1;
    } else if (c == delimiter_ && ++column > kMaxColumns) {
      throwUnreadable(path, QStringLiteral("la riga %1 ha più di 16384 campi, l'ultima colonna di un foglio")
                                .arg(rowStarts_.size()));
    }
  }
}

// Where a row's fields lie: a field ends at a delimiter or a line end outside quotes.
void DelimitedText::splitRow(int row) const {
  cachedRow_ = row;
  cachedFields_.clear();
  const char* p = bytes_.constData();
  const qsizetype n = bytes_.size();
  qsizetype start = rowStarts_[static_cast<std::size_t>(row - 1)];
  bool quoted = false;
  bool any = false;
  qsizetype i = start;
  for (; i < n; ++i) {
    const char c = p[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (quoted) {
      continue;
    } else if (c == delimiter_) {
      cachedFields_.push_back({start, i});
      start = i + 1;
    } else if (c == '\r' || c == '\n') {
      break;
    }
    any = true;
  }
  if (any) cachedFields_.push_back({start, i});
}

// A field's text, as the quoting rules give it: a quote opens a quoted run anywhere in a
// field, "" inside it is one quote, and the delimiter and line ends inside it are text.
QString DelimitedText::decode(qsizetype begin, qsizetype end) const {
  QByteArrayView raw = QByteArrayView(bytes_).sliced(begin, end - begin);
  QByteArray unquoted;
  if (raw.contains('"')) {
    bool quoted = false;
    for (qsizetype i = 0; i < raw.size(); ++i) {
      const char c = raw[i];
      if (c != '"') {
        unquoted += c;
      } else if (!quoted) {
        quoted = true;
      } else if (i + 1 < raw.size() && raw[i + 1] == '"') {
        unquoted += '"';
        ++i;
      } else {
        quoted = false;
      }
    }
    raw = unquoted;
  }
  if (raw.isEmpty()) return {};
  return utf8_ ? QString::fromUtf8(raw) : fromCp1252(std::string_view(raw.data(), static_cast<std::size_t>(raw.size())));
}

QString DelimitedText::field(int row, int column) const {
  if (row < 1 || column < 1 || row > rowCount()) return {};
  if (row != cachedRow_) splitRow(row);
  if (static_cast<std::size_t>(column) > cachedFields_.size()) return {};
  const auto [begin, end] = cachedFields_[static_cast<std::size_t>(column - 1)];
  return decode(begin, end);
}

int DelimitedText::fieldCount(int row) const {
  if (row < 1 || row > rowCount()) return 0;
  if (row != cachedRow_) splitRow(row);
  return static_cast<int>(cachedFields_.size());
}

void readCsv(const QString& path, const QByteArray& bytes, Workbook::Data& out) {
  SheetData sheet;
  sheet.name = QFileInfo(path).completeBaseName();
  sheet.delimited = std::make_shared<const DelimitedText>(path, bytes);
  out.sheets.push_back(std::move(sheet));
  out.active = 0;
}

}  // namespace creavelt
