/*
 * Wraps QtSql calls so that failures become RunError exceptions carrying the engine's own text. It
 * also reaches the raw SQLite handle under a Qt connection. Transaction ties a database
 * transaction to a scope and rolls back on destruction unless commit succeeded.
 */
#include "app/sql.h"

#include <sqlite3.h>

#include <QSqlDriver>
#include <QSqlError>

#include "base/run_error.h"

namespace creavelt {

sqlite3* sqliteHandle(const QSqlDatabase& db) {
  const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
  // The driver's handle is a QVariant. Only a value whose type name is exactly "sqlite3*" is
  // unpacked; anything else gives nullptr.
  if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return nullptr;
  return *static_cast<sqlite3* const*>(handle.constData());
}

void setUpSqlite() {
  // Refused (SQLITE_MISUSE) once SQLite is in use: then it simply keeps its statistics.
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
}

QString sqlErrorText(const QSqlError& error) {
  QString text = error.databaseText().trimmed();
  const QString driver = error.driverText().trimmed();
  if (text.isEmpty()) return driver;
  // The driver text is prefixed only when the database text does not already contain it, so the
  // message does not repeat itself.
  if (!driver.isEmpty() && !text.contains(driver)) text = driver + ": " + text;
  return text;
}

QSqlQuery execSql(const QSqlDatabase& db, const QString& sql, const QVariantList& values) {
  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (!q.prepare(sql)) {
    throw RunError(QStringLiteral("Errore della base dati: %1").arg(sqlErrorText(q.lastError())), sql);
  }
  // Values bind by position, with index 0 going to the first marker.
  for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
  if (!q.exec()) {
    throw RunError(QStringLiteral("Errore della base dati: %1").arg(sqlErrorText(q.lastError())), sql);
  }
  return q;
}

QVariant scalarSql(const QSqlDatabase& db, const QString& sql, const QVariantList& values) {
  QSqlQuery q = execSql(db, sql, values);
  if (!q.next()) return {};
  return q.value(0);
}

Transaction::Transaction(QSqlDatabase db) : db_(std::move(db)) {
  if (!db_.transaction()) {
    throw RunError(QStringLiteral("Errore della base dati: %1").arg(sqlErrorText(db_.lastError())));
  }
  open_ = true;
}

Transaction::~Transaction() {
  if (open_) db_.rollback();
}

void Transaction::commit() {
  if (!open_) return;
  if (!db_.commit()) {
    const QString err = sqlErrorText(db_.lastError());
    // A failed commit is rolled back here and marked closed, so the destructor does not roll back
    // a second time.
    db_.rollback();
    open_ = false;
    throw RunError(QStringLiteral("Errore della base dati: %1").arg(err));
  }
  open_ = false;
}

}  // namespace creavelt
