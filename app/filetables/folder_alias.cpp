/*
 * Copies Paradox and dBase tables of one folder into an in-memory SQLite database reached through
 * a QtSql connection, and strips file extensions from table names in SQL text. loadFolderAlias
 * resolves every table file first, then reopens the connection on a fresh ":memory:" database. It
 * hands each opened FileTable to SqliteWriter, which creates the table, streams its rows through
 * one prepared INSERT and adds the requested indexes, all in the transaction its constructor
 * opens. The commit must come before the switch to query_only, and any failure closes the
 * connection.
 */
#include "app/filetables/folder_alias.h"


#include <sqlite3.h>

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

// Doubles inner quotes so any field or table name from a file is a valid identifier: my"tab
// becomes "my""tab".
QString quoted(const QString& identifier) {
  QString q = identifier;
  q.replace(u'"', QStringLiteral("\"\""));
  return u'"' + q + u'"';
}

// Money shares REAL with Real, and Date, Time and DateTime fall to TEXT, matching how bind stores
// each kind.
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

// Tables being written into an open SQLite connection: statements prepared once, values
// bound by type, all in one transaction.
class SqliteWriter {
 public:
  // The transaction stays open until commit; when an error comes first, the caller closes the
  // connection instead.
  SqliteWriter(sqlite3* db, const QString& alias) : alias_(alias), db_(db) {
    // A copy of the files that lives as long as the connection: no journal is needed.
    exec(QStringLiteral("PRAGMA journal_mode=OFF; BEGIN"));
  }
  ~SqliteWriter() {
    if (insert_) sqlite3_finalize(insert_);
  }
  SqliteWriter(const SqliteWriter&) = delete;
  SqliteWriter& operator=(const SqliteWriter&) = delete;

  // The SQLite message is freed before throwing, and the RunError carries the failing SQL text as
  // well as the alias.
  void exec(const QString& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
      const QString text = QString::fromUtf8(message ? message : "");
      sqlite3_free(message);
      throw RunError(QStringLiteral("Archivio \"%1\": %2").arg(alias_, text), sql);
    }
  }

  // Columns are created in file order, so positional parameters line up with the row. The previous
  // table's statement is finalized before the next is prepared, so only one is ever live.
  void copy(FileTable& table) {
    const auto& cols = table.columns();
    QStringList defs, marks;
    for (const auto& c : cols) {
      defs << quoted(c.name) + u' ' + QLatin1String(declaredType(c.type));
      marks << QStringLiteral("?");
    }
    exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(table.name()), defs.join(u',')));
    const QByteArray sql =
        QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(quoted(table.name()), marks.join(u',')).toUtf8();
    if (insert_) sqlite3_finalize(insert_);
    insert_ = nullptr;
    if (sqlite3_prepare_v2(db_, sql.constData(), -1, &insert_, nullptr) != SQLITE_OK) fail(table.name());
    Row row;
    while (table.next(row)) {
      // SQLite parameters count from 1, hence i + 1. Every column is rebound on each row, so
      // bindings kept across reset never carry a value into the next row.
      for (int i = 0; i < static_cast<int>(cols.size()); ++i) bind(i + 1, cols[i].type, row[i]);
      if (sqlite3_step(insert_) != SQLITE_DONE) fail(table.name());
      sqlite3_reset(insert_);
    }
  }

  void commit() { exec(QStringLiteral("COMMIT")); }

 private:
  // As UTF-8, the database's own encoding: Qt's encoder is quicker than SQLite converting
  // UTF-16 on every insert. SQLite keeps its own copy.
  void bindText(int at, const QString& s) {
    const QByteArray utf8 = s.toUtf8();
    sqlite3_bind_text(insert_, at, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
  }
  void bind(int at, ColumnType type, const QVariant& v) {
    // An invalid QVariant is the readers' blank and becomes NULL whatever the column type.
    if (!v.isValid()) {
      sqlite3_bind_null(insert_, at);
      return;
    }
    switch (type) {
      case ColumnType::Integer: sqlite3_bind_int64(insert_, at, v.toLongLong()); break;
      case ColumnType::Real: sqlite3_bind_double(insert_, at, v.toDouble()); break;
      // Money arrives as an integer count of ten-thousandths: raw 125000 is stored as 12.5.
      case ColumnType::Money: sqlite3_bind_double(insert_, at, double(v.toLongLong()) / 10000.0); break;
      case ColumnType::Logical: sqlite3_bind_int(insert_, at, v.toBool() ? 1 : 0); break;
      case ColumnType::Date: bindText(at, v.toDate().toString(Qt::ISODate)); break;
      case ColumnType::Time: bindText(at, v.toTime().toString(QStringLiteral("HH:mm:ss"))); break;
      case ColumnType::DateTime: bindText(at, v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))); break;
      case ColumnType::Bytes: {
        const QByteArray b = v.toByteArray();
        sqlite3_bind_blob(insert_, at, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        break;
      }
      default: {
        // Text values arrive as QString: bound without converting them to a QString first.
        if (v.typeId() == QMetaType::QString) {
          bindText(at, *static_cast<const QString*>(v.constData()));
        } else {
          bindText(at, v.toString());
        }
      }
    }
  }
  [[noreturn]] void fail(const QString& what) {
    throw RunError(QStringLiteral("Archivio \"%1\": %2: %3").arg(alias_, what, QString::fromUtf8(sqlite3_errmsg(db_))));
  }

  QString alias_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
};

}  // namespace

QSqlDatabase loadFolderAlias(const QString& connectionName, const QString& aliasName, const QString& folder,
                             const std::vector<SourceTable>& tables) {
  if (!QFileInfo(folder).isDir()) {
    throw RunError(QStringLiteral("Archivio \"%1\": la cartella %2 non esiste.").arg(aliasName, folder));
  }
  // With no tables given, the folder's .db and .dbf files are taken in name order, and names equal
  // but for case are taken once: vendite.db and VENDITE.DBF give the single table vendite.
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
  // Every table is found before anything is read.
  std::vector<QString> paths;
  for (const auto& t : wanted) {
    // Resolving every path before the connection is touched means a missing table throws while the
    // previous load is still open and intact.
    paths.push_back(findTableFile(folder, t.name));
    if (paths.back().isEmpty()) {
      throw RunError(QStringLiteral("Archivio \"%1\": la tabella %2 non c'è nella cartella %3.").arg(aliasName, t.name, folder));
    }
  }

  QSqlDatabase db = QSqlDatabase::database(connectionName, false);
  if (!db.isValid()) db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
  // The cleared connect options keep options set on an earlier use of this connection out of the
  // new open.
  db.close();  // the previous load's tables go with it
  db.setConnectOptions(QString());
  db.setDatabaseName(QStringLiteral(":memory:"));
  if (!db.open()) {
    throw RunError(QStringLiteral("Archivio \"%1\": %2").arg(aliasName, sqlErrorText(db.lastError())));
  }
  sqlite3* handle = sqliteHandle(db);
  if (!handle) throw RunError(QStringLiteral("Archivio \"%1\": il driver SQLite non dà accesso al database.").arg(aliasName));
  try {
    SqliteWriter writer(handle, aliasName);
    for (std::size_t i = 0; i < wanted.size(); ++i) {
      auto table = openFileTable(paths[i]);
      writer.copy(*table);
      int k = 0;
      // Each index string gives one CREATE INDEX named after the table and a per-table counter:
      // "pnnumrer, pndatcom" on table mov becomes mov_idx1 over both columns, trimmed and quoted,
      // with empty parts skipped.
      for (const QString& index : wanted[i].indexes) {
        QStringList cols;
        for (const QString& c : index.split(u',', Qt::SkipEmptyParts)) cols << quoted(c.trimmed());
        writer.exec(QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                        .arg(quoted(QStringLiteral("%1_idx%2").arg(table->name()).arg(++k)), quoted(table->name()),
                             cols.join(u',')));
      }
    }
    writer.commit();
    // The converters only read: the tables stay as the files gave them.
    writer.exec(QStringLiteral("PRAGMA query_only=1"));
  } catch (...) {
    // The writer and its prepared statement are already destroyed on leaving the try block, so
    // closing here drops the whole half-built database before the exception goes on unchanged.
    db.close();  // nothing half-loaded stays open
    throw;
  }
  return db;
}

QString mapTableReferences(const QString& sql) {
  // The optional quote before the name must recur after it, so "mov_vend.dbf" with its quotes and
  // bare TMPFAT.DB both become the bare name, while \b leaves longer words such as x.dbfile alone.
  static const QRegularExpression ref(QStringLiteral(R"re(("?)\b([A-Za-z_][A-Za-z0-9_]*)\.(dbf|db)\b\1)re"),
                                      QRegularExpression::CaseInsensitiveOption);
  QString out = sql;
  out.replace(ref, QStringLiteral("\\2"));
  return out;
}

}  // namespace creavelt
