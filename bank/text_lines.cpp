/*
 * Reads a whole text statement into lines. A leading UTF-8 BOM is dropped and the rest is decoded
 * as UTF-8; if any byte sequence is not valid UTF-8, the whole body is decoded again as
 * Windows-1252. CR LF becomes LF before the text is split.
 */
#include "bank/text_lines.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "base/run_error.h"
#include "base/text.h"

namespace creavelt {

QStringList readTextLines(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    throw RunError(
        QStringLiteral("Impossibile leggere il file %1: %2").arg(QFileInfo(path).fileName(), f.errorString()), path);
  }
  const QByteArray bytes = f.readAll();
  QByteArrayView body(bytes);
  if (body.startsWith("\xEF\xBB\xBF")) body = body.sliced(3);
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(body);
  if (utf8.hasError()) text = fromCp1252(std::string_view(body.data(), static_cast<std::size_t>(body.size())));
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QStringList lines = text.split(u'\n');
  // A final line end leaves one empty last element, and only that element is removed, so "a\nb\n"
  // gives two lines while "a\n\n" keeps one empty line.
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();  // the final line end
  return lines;
}

}  // namespace creavelt
