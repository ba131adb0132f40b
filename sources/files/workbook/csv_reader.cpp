// Delimited text read as a one-sheet workbook. Written here because the format is small and
// the detection rules (delimiter, encoding) are ours to choose.

#include <QFileInfo>
#include <QStringDecoder>

#include "base/text.h"
#include "sources/files/workbook/workbook_data.h"

namespace creavelt {

namespace {

QString decode(const QByteArray& bytes) {
  QByteArrayView body(bytes);
  if (body.startsWith("\xEF\xBB\xBF")) body = body.sliced(3);
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(body);
  if (!utf8.hasError()) return text;
  return fromCp1252(std::string_view(body.data(), static_cast<std::size_t>(body.size())));
}

// How often `delim` splits each of the first lines, quotes respected.
std::vector<int> countsPerLine(const QString& text, QChar delim, int maxLines) {
  std::vector<int> counts;
  int n = 0;
  bool quoted = false;
  bool any = false;
  for (qsizetype i = 0; i < text.size() && static_cast<int>(counts.size()) < maxLines; ++i) {
    const QChar c = text[i];
    if (c == u'"') {
      quoted = !quoted;
    } else if (!quoted && (c == u'\n' || c == u'\r')) {
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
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
QChar detectDelimiter(const QString& text) {
  const QChar candidates[] = {u';', u'\t', u','};
  QChar best = u';';
  int bestFirst = -1;
  for (QChar d : candidates) {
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

void readCsv(const QString& path, const QByteArray& bytes, Workbook::Data& out) {
  QString text = decode(bytes);
  QChar delim;
  // A first line "sep=;" names the delimiter and is not part of the data.
  if (text.startsWith(QStringLiteral("sep="), Qt::CaseInsensitive) && text.size() > 4 &&
      (text.size() == 5 || text[5] == u'\r' || text[5] == u'\n')) {
    delim = text[4];
    qsizetype next = 5;
    if (next < text.size() && text[next] == u'\r') ++next;
    if (next < text.size() && text[next] == u'\n') ++next;
    text = text.mid(next);
  } else {
    delim = detectDelimiter(text);
  }
  SheetData sheet;
  sheet.name = QFileInfo(path).completeBaseName();
  int row = 1;
  int column = 1;
  QString field;
  bool quoted = false;
  bool lineHasData = false;
  auto endField = [&] {
    if (!field.isEmpty()) sheet.set(row, column, CellValue{CellKind::Text, 0, field});
    field.clear();
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (quoted) {
      if (c == u'"') {
        if (i + 1 < text.size() && text[i + 1] == u'"') {
          field += u'"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        field += c;
      }
      continue;
    }
    if (c == u'"') {
      quoted = true;
      lineHasData = true;
    } else if (c == delim) {
      endField();
      ++column;
      lineHasData = true;
    } else if (c == u'\r' || c == u'\n') {
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      endField();
      ++row;  // an empty line is an empty row, as a spreadsheet shows it
      column = 1;
      lineHasData = false;
    } else {
      field += c;
      lineHasData = true;
    }
  }
  if (lineHasData) endField();
  out.sheets.push_back(std::move(sheet));
  out.active = 0;
}

}  // namespace creavelt
