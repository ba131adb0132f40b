#include "app/dispatch/run_summary.h"

#include <algorithm>
#include <iterator>
#include <system_error>
#include <string_view>

#include <QStringList>

#include "base/platform.h"

namespace creavelt {

namespace {

// Counted from the finished files, so the line says what is on disk whatever converter
// wrote it. The facts are those of the layouts: FT.DAT has one customer record, tagged
// "AAAAAA", per document; FATTCOGE.TXT one CR LF record per document; INPA one 150-byte
// record per movement, without line ends.
int journalDocuments(std::string_view bytes) {
  int documents = 0;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find("\r\n", start);
    if (end == std::string_view::npos) end = bytes.size();
    if (bytes.compare(start, 6, "AAAAAA") == 0) ++documents;
    start = end + 2;
  }
  return documents;
}

int crlfRecords(std::string_view bytes) {
  int records = 0;
  for (std::size_t at = bytes.find("\r\n"); at != std::string_view::npos; at = bytes.find("\r\n", at + 2)) ++records;
  return records;
}

constexpr std::size_t kInpaRecord = 150;

struct Known {
  const char* name;
  int (*count)(std::string_view bytes);
  const char* one;
  const char* many;
};

const Known kKnown[] = {
    {"FT.DAT", journalDocuments, "documento", "documenti"},
    {"FATTCOGE.TXT", crlfRecords, "documento", "documenti"},
    {"INPA", [](std::string_view b) { return static_cast<int>(b.size() / kInpaRecord); }, "movimento", "movimenti"},
    {"FT.PDF", nullptr, nullptr, nullptr},
    {"ERRORI.TXT", nullptr, nullptr, nullptr},
};

}  // namespace

QString writtenSummary(const std::filesystem::path& folder, const std::vector<QString>& names) {
  QStringList parts;
  for (const Known& k : kKnown) {
    const QString name = QString::fromLatin1(k.name);
    if (std::find(names.begin(), names.end(), name) == names.end()) continue;
    if (!k.count) {
      parts << name;
      continue;
    }
    const QByteArray bytes = readWholeFile(folder / k.name).value_or(QByteArray());
    const int n = k.count(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    parts << QStringLiteral("%1: %2 %3").arg(name).arg(n).arg(QString::fromLatin1(n == 1 ? k.one : k.many));
  }
  for (const QString& name : names) {  // a file of a kind not listed above still gets named
    if (std::none_of(std::begin(kKnown), std::end(kKnown), [&](const Known& k) { return name == QLatin1String(k.name); }))
      parts << name;
  }
  return parts.join(QStringLiteral(", "));
}

}  // namespace creavelt
