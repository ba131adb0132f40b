/*
 * Reads the bytes of a written output file back into records and renders them as text.
 * readOutputFile sniffs the content to choose the journal, FATTCOGE or INPA reader, and
 * decodeOutputFile gathers that reader's records through collectRecords. listing writes a
 * field-by-field dump and CsvTable writes one semicolon table per record layout. problems keeps
 * only the records that carry an error.
 */
#include "view/output_view.h"

#include <map>
#include <string_view>
#include <vector>

#include "bank/inpa_reader.h"
#include "journal/journal_reader.h"

namespace creavelt {
namespace {

// Views the QByteArray's bytes without copying, so the view is valid only while bytes stays alive
// and unchanged.
std::string_view view(const QByteArray& bytes) {
  return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The kinds whose reading is not the text as written.
bool hasReading(FieldKind k) {
  // In the listing only these kinds add "= value" after the text as written.
  return k == FieldKind::Amount || k == FieldKind::Amount15 || k == FieldKind::Cents8 || k == FieldKind::Date8;
}

QString csvValue(const QString& v) {
  // A value is quoted only when it holds ";", a quote or a line break, and its quotes are doubled,
  // so a"b becomes "a""b".
  if (!v.contains(u';') && !v.contains(u'"') && !v.contains(u'\n') && !v.contains(u'\r')) return v;
  QString q = v;
  q.replace(u'"', QStringLiteral("\"\""));
  return u'"' + q + u'"';
}

QString shownValue(const DecodedField& f) {
  // An invalid field shows its raw text. A Literal is trimmed, and other kinds show their decoded
  // value.
  if (!f.valid) return f.written;
  if (f.spec->kind == FieldKind::Literal) return f.value.trimmed();
  return f.value;
}

}  // namespace

bool readOutputFile(const QByteArray& bytes, const QString& fileName, FileHeading& heading, const RecordFn& each) {
  const std::string_view file = view(bytes);
  // The first matching format wins, in this order. An empty file named INPA in any letter case is
  // still read as INPA. Anything else returns false without calling each.
  if (looksLikeJournal(file)) {
    readJournal(file, heading, each);
  } else if (looksLikeFattcoge(file)) {
    readFattcoge(file, heading, each);
  } else if (looksLikeInpa(file) || (file.empty() && fileName.compare(QStringLiteral("INPA"), Qt::CaseInsensitive) == 0)) {
    readInpa(file, heading, each);
  } else {
    return false;
  }
  return true;
}

std::optional<DecodedFile> decodeOutputFile(const QByteArray& bytes, const QString& fileName) {
  bool known = false;
  DecodedFile file = collectRecords(
      [&](FileHeading& heading, const RecordFn& each) { known = readOutputFile(bytes, fileName, heading, each); });
  if (!known) return std::nullopt;
  return file;
}

bool isReadBack(const QString& fileName) {
  for (const char* name : {"FT.DAT", "FATTCOGE.TXT", "INPA"})
    if (fileName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return true;
  return false;
}

// Blank fields stay hidden unless they failed to decode.
bool isShown(const DecodedField& f) { return f.spec->kind != FieldKind::Blank || !f.valid; }

QString listingTitle(const FileHeading& heading) {
  QString title = heading.format;
  if (!heading.variant.isEmpty()) title += QStringLiteral(", intestazione ") + heading.variant;
  return QStringLiteral("%1: %2 record").arg(title).arg(heading.records);
}

QStringList listing(const DecodedRecord& r) {
  QStringList out;
  out << QStringLiteral("Record %1, posizione %2: %3").arg(r.number).arg(r.offset).arg(QString::fromUtf8(r.layout ? r.layout->kind : "?"));
  for (const DecodedField& f : r.fields) {
    if (!isShown(f)) continue;
    const QString name = f.spec->name.empty() ? QStringLiteral("(spazi)") : QString::fromStdString(f.spec->name);
    // The start is right-aligned and the end left-aligned, both three wide, so position 5 with
    // length 8 gives "    5-12 ".
    QString line = QStringLiteral("  %1-%2").arg(f.position, 3).arg(f.position + f.spec->length - 1, -3);
    line += QStringLiteral("  %1 \"%2\"").arg(name + u':', -24).arg(f.written);
    if (!f.valid) {
      line += QStringLiteral("  NON VALIDO");
    } else if (hasReading(f.spec->kind) && !f.value.isEmpty()) {
      line += QStringLiteral("  = %1").arg(f.value);
    }
    out << line;
  }
  if (!r.problem.isEmpty()) out << QStringLiteral("  ERRORE: %1").arg(r.problem);
  return out;
}

QStringList listing(const DecodedFile& file) {
  QStringList out{listingTitle({file.format, file.variant, file.records.size()})};
  for (const DecodedRecord& r : file.records) {
    out << QString();
    out << listing(r);
  }
  return out;
}

void CsvTable::add(const DecodedRecord& r) {
  // Keyed by layout pointer, so all records with no layout share one section. The first record of
  // a kind fixes its header and columns, and order_ keeps the order in which kinds first appear.
  auto [at, added] = kinds_.try_emplace(r.layout);
  Kind& kind = at->second;
  if (added) {
    order_.push_back(r.layout);
    QStringList header{QStringLiteral("Record"), QStringLiteral("Posizione"), QStringLiteral("Tipo")};
    if (r.layout) {
      for (std::size_t i = 0; i < r.layout->fields.size(); ++i) {
        const FieldSpec& spec = r.layout->fields[i];
        if (spec.kind == FieldKind::Blank) continue;
        // Stores field indices and skips Blank fields, so header and rows keep the same columns.
        kind.columns.push_back(i);
        header << csvValue(QString::fromStdString(spec.name));
      }
    }
    header << QStringLiteral("Errore");
    kind.header = header.join(u';') + QStringLiteral("\r\n");
  }
  QStringList row{QString::number(r.number), QString::number(r.offset), QString::fromUtf8(r.layout ? r.layout->kind : "?")};
  // A record with fewer fields than its layout gets empty cells for the rest.
  for (std::size_t i : kind.columns) row << (i < r.fields.size() ? csvValue(shownValue(r.fields[i])) : QString());
  row << csvValue(r.problem);
  kind.rows += row.join(u';') + QStringLiteral("\r\n");
}

QString CsvTable::text() const {
  QString out;
  for (const RecordLayout* layout : order_) {
    if (!out.isEmpty()) out += QStringLiteral("\r\n");
    // at() never throws here, because add inserts every layout into order_ and kinds_ together.
    const Kind& kind = kinds_.at(layout);
    out += kind.header + kind.rows;
  }
  return out;
}

QString csvTable(const DecodedFile& file) {
  CsvTable table;
  for (const DecodedRecord& r : file.records) table.add(r);
  return table.text();
}

QString problemLine(const DecodedRecord& r) {
  if (r.problem.isEmpty()) return {};
  return QStringLiteral("Record %1 alla posizione %2: %3").arg(r.number).arg(r.offset).arg(r.problem);
}

QStringList problems(const DecodedFile& file) {
  QStringList out;
  for (const DecodedRecord& r : file.records) {
    if (!r.problem.isEmpty()) out << problemLine(r);
  }
  return out;
}

}  // namespace creavelt
