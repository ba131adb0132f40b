#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

struct sqlite3;

namespace creavelt {

// Thin helpers over QtSql that turn every failure into a RunError carrying the engine's own
// message. Values are always bound, never pasted into the SQL text.

// Prepares and runs `sql` with positional values (bound in order to "?" or ":name" markers).
QSqlQuery execSql(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});

// The first column of the first row, or an invalid QVariant when there is no row.
QVariant scalarSql(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});

// A transaction on one connection: committed by commit(), rolled back when destroyed
// without it.
class Transaction {
 public:
  explicit Transaction(QSqlDatabase db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit();

 private:
  QSqlDatabase db_;
  bool open_ = false;
};

// The SQLite connection under a connection of Qt's SQLite driver, or none for any other
// driver (for code that talks to SQLite itself on the same connection).
sqlite3* sqliteHandle(const QSqlDatabase& db);

// Called once at the start of main, before any database opens: SQLite keeps no memory
// statistics, which take a process-wide lock on every allocation of every query (a source
// loads and runs 10-15% faster). Nothing here reads them.
void setUpSqlite();

// "connessione X: <driver message>" style text of a database error.
QString sqlErrorText(const QSqlError& error);

}  // namespace creavelt
