/*
 * Imports the settings of an earlier installation from its Paradox tables into Brevanta. load
 * reads each table fully into memory before the transaction opens. Config's first record is then
 * applied field by field through brevanta.config().set, collecting refusals instead of stopping.
 * Each mapping table is emptied and refilled from the source rows. The SMTP password is held aside
 * and written to the secrets store only after the commit, and the report lines are built along the
 * way.
 */
#include "app/filetables/import_settings.h"

#include <cmath>
#include <optional>

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "app/brevanta.h"
#include "app/filetables/file_table.h"
#include "app/filetables/table_files.h"
#include "app/schema.h"
#include "app/sql.h"
#include "base/dates.h"
#include "base/run_error.h"

namespace creavelt {

namespace {

// Every row of one table, kept with the file's own name for the report lines.
struct LoadedTable {
  QString file;
  std::vector<Column> columns;
  std::vector<Row> rows;
};

// A file that is not found gives nullopt, so the caller can tell a missing table from one with no
// records.
std::optional<LoadedTable> load(const QString& folder, const QString& name) {
  const QString path = findTableFile(folder, name);
  if (path.isEmpty()) return std::nullopt;
  auto table = openFileTable(path);
  LoadedTable out{QFileInfo(path).fileName(), table->columns(), {}};
  Row row;
  while (table->next(row)) out.rows.push_back(row);
  return out;
}

// A stored value as the settings hold text: whole numbers without decimals, dates as the
// window writes them, logicals True/False.
QString settingText(const Column& c, const QVariant& v) {
  if (!v.isValid()) return {};
  switch (c.type) {
    case ColumnType::Logical: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case ColumnType::Money: {
      // Money holds ten-thousandths. Raw 125000 prints as 12.5000, and the regex strips trailing
      // zeros and the dot, giving 12.5; raw 30000 gives 3.
      const double d = double(v.toLongLong()) / 10000.0;
      return QString::number(d, 'f', 4).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
    }
    case ColumnType::Real: {
      const double d = v.toDouble();
      // Whole values under 1e15 print as integers, so 4.0 gives 4; any other value keeps 15
      // significant digits.
      if (d == std::floor(d) && std::fabs(d) < 1e15) return QString::number(qint64(d));
      return QString::number(d, 'g', 15);
    }
    case ColumnType::Date: return formatDate(v.toDate());
    default: return v.toString();
  }
}

QString joinNames(const QStringList& names) { return names.join(QStringLiteral(", ")); }

}  // namespace

QStringList importSettings(Brevanta& brevanta, const QString& folder) {
  if (!QFileInfo(folder).isDir()) throw RunError(QStringLiteral("La cartella %1 non esiste.").arg(folder));
  const auto config = load(folder, QStringLiteral("Config"));
  const QStringList mappingNames = {QStringLiteral("Raccordo"), QStringLiteral("Attivita"), QStringLiteral("Banche")};
  std::vector<std::optional<LoadedTable>> mappings;
  for (const QString& n : mappingNames) mappings.push_back(load(folder, n));
  bool any = config.has_value();
  for (const auto& m : mappings) any = any || m.has_value();
  if (!any) {
    throw RunError(QStringLiteral("Nella cartella %1 non ci sono le tabelle Config.DB, Raccordo.db, Attivita.db o "
                                  "Banche.db.").arg(folder));
  }

  QStringList report;
  QSqlDatabase db = brevanta.db();
  Transaction tx(db);
  std::optional<QString> password;
  if (config && config->rows.empty()) report << QStringLiteral("%1: nessun record, impostazioni non cambiate.").arg(config->file);
  if (config && !config->rows.empty()) {
    QStringList taken, ignored, refused;
    const Row& row = config->rows.front();
    for (std::size_t i = 0; i < config->columns.size(); ++i) {
      const Column& c = config->columns[i];
      const QString value = settingText(c, row[i]);
      // A secret field never reaches Config, and only a non-empty value replaces the held
      // password.
      if (Config::isSecret(c.name)) {
        if (!value.isEmpty()) password = value;
        continue;
      }
      if (!Config::field(c.name)) {
        ignored << c.name;
        continue;
      }
      // A value Config refuses is reported, and the next field is still tried.
      try {
        brevanta.config().set(c.name, value);
        taken << c.name;
      } catch (const RunError& e) {
        refused << QStringLiteral("%1 (%2)").arg(c.name, e.message());
      }
    }
    report << QStringLiteral("%1: %2 campi importati (%3).").arg(config->file).arg(taken.size()).arg(joinNames(taken));
    if (password) report << QStringLiteral("%1: password SMTP salvata nell'archivio delle password.").arg(config->file);
    if (!ignored.isEmpty()) report << QStringLiteral("%1: campi non usati: %2.").arg(config->file, joinNames(ignored));
    for (const QString& r : refused) report << QStringLiteral("%1: valore non importato: %2").arg(config->file, r);
  }

  for (std::size_t t = 0; t < mappings.size(); ++t) {
    if (!mappings[t]) continue;
    const LoadedTable& src = *mappings[t];
    const TableDef* def = brevantaTable(mappingNames[t]);
    // Source column of each Brevanta field, by name.
    std::vector<int> sourceOf;
    QStringList missing, ignored;
    // Each Brevanta field gets the index of the source column with the same name ignoring case, or
    // -1; when two columns match, the later one wins because the loop does not stop.
    for (const FieldDef& f : def->fields) {
      int found = -1;
      for (std::size_t i = 0; i < src.columns.size(); ++i) {
        if (src.columns[i].name.compare(f.name, Qt::CaseInsensitive) == 0) found = static_cast<int>(i);
      }
      if (found < 0) missing << f.name;
      sourceOf.push_back(found);
    }
    for (const Column& c : src.columns) {
      if (!def->field(c.name)) ignored << c.name;
    }
    // Emptied before the inserts, so the table ends up holding exactly the source rows.
    brevanta.emptyTable(def->name);
    const QStringList names = def->fieldNames();
    QStringList quotedNames;
    for (const QString& n : names) quotedNames << u'"' + n + u'"';
    const QString insert = QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                               .arg(def->name, quotedNames.join(u','), QStringList(names.size(), QStringLiteral("?")).join(u','));
    for (const Row& row : src.rows) {
      QVariantList values;
      // Values follow Brevanta's field order. A field with no source column gets an empty QString,
      // and every other value is passed as setting text.
      for (int s : sourceOf) values << (s < 0 ? QString() : settingText(src.columns[s], row[s]));
      execSql(db, insert, values);
    }
    report << QStringLiteral("%1: %2 righe importate in %3.").arg(src.file).arg(src.rows.size()).arg(def->name);
    if (!missing.isEmpty()) report << QStringLiteral("%1: campi assenti, lasciati vuoti: %2.").arg(src.file, joinNames(missing));
    if (!ignored.isEmpty()) report << QStringLiteral("%1: campi non usati: %2.").arg(src.file, joinNames(ignored));
  }
  tx.commit();
  // Written only after the commit has returned, so a failed import leaves the stored password as
  // it was.
  if (password) brevanta.secrets().write(QString::fromLatin1(Secrets::kSmtpPassword), *password);
  return report;
}

}  // namespace creavelt
