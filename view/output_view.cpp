#include "view/output_view.h"

#include <map>
#include <string_view>
#include <vector>

#include "bank/inpa_reader.h"
#include "journal/journal_reader.h"

namespace creavelt {
namespace {

std::string_view view(const QByteArray& bytes) {
  return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The kinds whose reading is not the text as written.
bool hasReading(FieldKind k) {
  return k == FieldKind::Amount || k == FieldKind::Amount15 || k == FieldKind::Cents8 || k == FieldKind::Date8;
}

QString csvValue(const QString& v) {
  if (!v.contains(u';') && !v.contains(u'"') && !v.contains(u'\n') && !v.contains(u'\r')) return v;
  QString q = v;
  q.replace(u'"', QStringLiteral("\"\""));
  return u'"' + q + u'"';
}

QString shownValue(const DecodedField& f) {
  if (!f.valid) return f.written;
  if (f.spec->kind == FieldKind::Literal) return f.value.trimmed();
  return f.value;
}

}  // namespace

std::optional<DecodedFile> decodeOutputFile(const QByteArray& bytes, const QString& fileName) {
  const std::string_view file = view(bytes);
  if (looksLikeJournal(file)) return decodeJournal(file);
  if (looksLikeFattcoge(file)) return decodeFattcoge(file);
  if (looksLikeInpa(file)) return decodeInpa(file);
  if (file.empty() && fileName.compare(QStringLiteral("INPA"), Qt::CaseInsensitive) == 0) return decodeInpa(file);
  return std::nullopt;
}

bool isShown(const DecodedField& f) { return f.spec->kind != FieldKind::Blank || !f.valid; }

QStringList listing(const DecodedFile& file) {
  QStringList out;
  QString title = file.format;
  if (!file.variant.isEmpty()) title += QStringLiteral(", intestazione ") + file.variant;
  out << QStringLiteral("%1: %2 record").arg(title).arg(file.records.size());
  for (const DecodedRecord& r : file.records) {
    out << QString();
    out << QStringLiteral("Record %1, posizione %2: %3").arg(r.number).arg(r.offset).arg(QString::fromUtf8(r.layout ? r.layout->kind : "?"));
    for (const DecodedField& f : r.fields) {
      if (!isShown(f)) continue;
      const QString name = f.spec->name.empty() ? QStringLiteral("(spazi)") : QString::fromStdString(f.spec->name);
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
  }
  return out;
}

QString csvTable(const DecodedFile& file) {
  // The kinds in the order they first appear, each with its records.
  std::vector<const RecordLayout*> kinds;
  std::map<const RecordLayout*, std::vector<const DecodedRecord*>> byKind;
  for (const DecodedRecord& r : file.records) {
    if (!byKind.count(r.layout)) kinds.push_back(r.layout);
    byKind[r.layout].push_back(&r);
  }
  QString out;
  for (const RecordLayout* layout : kinds) {
    if (!out.isEmpty()) out += QStringLiteral("\r\n");
    QStringList header{QStringLiteral("Record"), QStringLiteral("Posizione"), QStringLiteral("Tipo")};
    std::vector<std::size_t> columns;
    if (layout) {
      for (std::size_t i = 0; i < layout->fields.size(); ++i) {
        const FieldSpec& spec = layout->fields[i];
        if (spec.kind == FieldKind::Blank) continue;
        columns.push_back(i);
        header << csvValue(QString::fromStdString(spec.name));
      }
    }
    header << QStringLiteral("Errore");
    out += header.join(u';') + QStringLiteral("\r\n");
    for (const DecodedRecord* r : byKind[layout]) {
      QStringList row{QString::number(r->number), QString::number(r->offset),
                      QString::fromUtf8(layout ? layout->kind : "?")};
      for (std::size_t i : columns) row << (i < r->fields.size() ? csvValue(shownValue(r->fields[i])) : QString());
      row << csvValue(r->problem);
      out += row.join(u';') + QStringLiteral("\r\n");
    }
  }
  return out;
}

QStringList problems(const DecodedFile& file) {
  QStringList out;
  for (const DecodedRecord& r : file.records) {
    if (!r.problem.isEmpty()) out << QStringLiteral("Record %1 alla posizione %2: %3").arg(r.number).arg(r.offset).arg(r.problem);
  }
  return out;
}

}  // namespace creavelt
