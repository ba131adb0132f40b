#include "app/filetables/folder_alias.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include "app/filetables/file_table.h"
#include "app/filetables/table_files.h"
#include "app/sql.h"
#include "base/run_error.h"

namespace creavelt {

namespace {

QString quoted(const QString& identifier) {
  QString q = identifier;
  q.replace(u'"', QStringLiteral("\"\""));
  return u'"' + q + u'"';
}

const char* declaredType(ColumnType t) {
  switch (t) {
    case ColumnType::Integer: return "INTEGER";
    case ColumnType::Real:
    case ColumnType::Money: return "REAL";
    case ColumnType::Logical: return "BOOLEAN";
    case ColumnType::Bytes: return "BLOB";
    default: return "TEXT";
  }
}

QVariant sqliteValue(ColumnType t, const QVariant& v) {
  if (!v.isValid()) return v;
  switch (t) {
    case ColumnType::Money: return double(v.toLongLong()) / 10000.0;
    case ColumnType::Date: return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case ColumnType::Time: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case ColumnType::DateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case ColumnType::Logical: return v.toBool() ? 1 : 0;
    default: return v;
  }
}

void run(QSqlDatabase& db, const QString& sql) {
  QSqlQuery q(db);
  if (!q.exec(sql)) throw RunError(QStringLiteral("Errore della base dati: %1").arg(sqlErrorText(q.lastError())), sql);
}

}  // namespace

void copyIntoSqlite(QSqlDatabase db, FileTable& table, const QString& tableName) {
  const auto& cols = table.columns();
  const int n = static_cast<int>(cols.size());
  QStringList defs;
  for (const auto& c : cols) defs << quoted(c.name) + u' ' + QLatin1String(declaredType(c.type));
  run(db, QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(tableName), defs.join(u',')));

  // Many rows per INSERT: the per-statement cost of the driver is paid once per batch.
  const int batch = std::max(1, std::min(256, 900 / std::max(1, n)));
  const QString one = u'(' + QStringList(n, QStringLiteral("?")).join(u',') + u')';
  auto insertSql = [&](int rows) {
    return QStringLiteral("INSERT INTO %1 VALUES %2").arg(quoted(tableName), QStringList(rows, one).join(u','));
  };
  QSqlQuery full(db);
  if (!full.prepare(insertSql(batch))) {
    throw RunError(QStringLiteral("Errore della base dati: %1").arg(sqlErrorText(full.lastError())));
  }
  Transaction tx(db);
  Row row;
  std::vector<Row> pending;
  pending.reserve(batch);
  auto flush = [&](QSqlQuery& q) {
    int pos = 0;
    for (const Row& r : pending) {
      for (int i = 0; i < n; ++i) q.bindValue(pos++, sqliteValue(cols[i].type, r[i]));
    }
    if (!q.exec()) {
      throw RunError(QStringLiteral("Errore della base dati nel caricare %1: %2").arg(tableName, sqlErrorText(q.lastError())));
    }
    pending.clear();
  };
  while (table.next(row)) {
    pending.push_back(row);
    if (static_cast<int>(pending.size()) == batch) flush(full);
  }
  if (!pending.empty()) {
    QSqlQuery rest(db);
    if (!rest.prepare(insertSql(static_cast<int>(pending.size())))) {
      throw RunError(QStringLiteral("Errore della base dati: %1").arg(sqlErrorText(rest.lastError())));
    }
    flush(rest);
  }
  tx.commit();
}

QSqlDatabase loadFolderAlias(const QString& connectionName, const QString& aliasName, const QString& folder,
                             const std::vector<SourceTable>& tables) {
  if (!QFileInfo(folder).isDir()) {
    throw RunError(QStringLiteral("Archivio \"%1\": la cartella %2 non esiste.").arg(aliasName, folder));
  }
  std::vector<SourceTable> wanted = tables;
  if (wanted.empty()) {
    const QStringList files =
        QDir(folder).entryList({QStringLiteral("*.db"), QStringLiteral("*.dbf"), QStringLiteral("*.DB"),
                                QStringLiteral("*.DBF")},
                               QDir::Files, QDir::Name);
    for (const QString& f : files) {
      const QString name = QFileInfo(f).completeBaseName();
      bool seen = false;
      for (const auto& t : wanted) seen = seen || t.name.compare(name, Qt::CaseInsensitive) == 0;
      if (!seen) wanted.push_back({name});
    }
  }

  QSqlDatabase db = QSqlDatabase::database(connectionName, false);
  if (!db.isValid()) db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
  db.close();
  db.setConnectOptions();
  db.setDatabaseName(QStringLiteral(":memory:"));
  if (!db.open()) {
    throw RunError(QStringLiteral("Archivio \"%1\": %2").arg(aliasName, sqlErrorText(db.lastError())));
  }
  for (const auto& t : wanted) {
    const QString path = findTableFile(folder, t.name);
    if (path.isEmpty()) {
      throw RunError(QStringLiteral("Archivio \"%1\": la tabella %2 non c'è nella cartella %3.").arg(aliasName, t.name, folder));
    }
    auto table = openFileTable(path);
    copyIntoSqlite(db, *table, table->name());
    int k = 0;
    for (const QString& index : t.indexes) {
      QStringList cols;
      for (const QString& c : index.split(u',', Qt::SkipEmptyParts)) cols << quoted(c.trimmed());
      run(db, QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                  .arg(quoted(QStringLiteral("%1_idx%2").arg(table->name()).arg(++k)), quoted(table->name()),
                       cols.join(u',')));
    }
  }
  return db;
}

QString mapTableReferences(const QString& sql) {
  static const QRegularExpression ref(QStringLiteral(R"re(("?)\b([A-Za-z_][A-Za-z0-9_]*)\.(dbf|db)\b\1)re"),
                                      QRegularExpression::CaseInsensitiveOption);
  QString out = sql;
  out.replace(ref, QStringLiteral("\\2"));
  return out;
}

}  // namespace creavelt
