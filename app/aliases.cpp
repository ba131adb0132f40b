/*
 * Resolves a named source alias from the Alias table into an open Qt SQL connection. findAlias
 * reads the row without regard to case and normalises its kind. connectAlias then chooses a path
 * by that kind: a folder is reloaded into its own database on each call, a SQLite file is opened
 * read-only, and an ODBC string goes through connectOdbc with the password read from the secrets
 * store. Every connection is registered as "alias:" plus the alias name, so a later call can reuse
 * or reconfigure it, and one left with another driver is removed first.
 */
#include "app/aliases.h"

#include <QFileInfo>
#include <QSqlError>

#include "app/brevanta.h"
#include "app/sql.h"
#include "base/run_error.h"

namespace creavelt {

Alias findAlias(Brevanta& brevanta, const QString& name) {
  QSqlQuery q = execSql(brevanta.db(),
                        QStringLiteral("SELECT Nome, Tipo, Percorso, Utente FROM Alias WHERE lower(Nome) = lower(?)"),
                        {name});
  // Only the first row returned is read; no row at all becomes a RunError that tells the user
  // where to add the alias.
  if (!q.next()) {
    throw RunError(QStringLiteral("Archivio \"%1\" non configurato: aggiungerlo nella pagina Archivi.").arg(name));
  }
  // The kind is trimmed and lowercased, so a row typed " ODBC " still matches the comparisons in
  // connectAlias; the other columns come back as stored, in the SELECT's order.
  return {q.value(0).toString(), q.value(1).toString().trimmed().toLower(), q.value(2).toString(),
          q.value(3).toString()};
}

QSqlDatabase connectOdbc(const QString& connectionName, const QString& connectionString, const QString& user,
                         const QString& password, const QString& source) {
  // The false argument looks the connection up without opening it; an unknown name gives an
  // invalid handle, and then a new QODBC connection is registered under that name.
  QSqlDatabase db = QSqlDatabase::database(connectionName, false);
  if (!db.isValid()) db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connectionName);
  // An open connection is closed before its settings change, so the new string, user and password
  // apply on the next open.
  if (db.isOpen()) db.close();
  db.setDatabaseName(connectionString);
  db.setUserName(user);
  db.setPassword(password);
  if (!db.open()) {
    const QString driver = sqlErrorText(db.lastError());
    // Without a source label the message carries only the driver text; with one, it first names
    // where the string came from.
    if (source.isEmpty()) throw RunError(QStringLiteral("Connessione alla base dati non riuscita: %1").arg(driver));
    throw RunError(QStringLiteral("Connessione alla base dati non riuscita: la stringa di connessione è %1.\n"
                                  "Messaggio del driver: %2")
                       .arg(source, driver));
  }
  return db;
}

QSqlDatabase connectAlias(Brevanta& brevanta, const QString& name) { return connectAlias(brevanta, name, {}); }

namespace {
// A connection left by the alias when it was of another kind is dropped, so that the old
// driver does not serve the new kind.
void dropIfOtherDriver(const QString& connection, const QString& driver) {
  bool other = false;
  {
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    other = db.isValid() && db.driverName() != driver;
    if (other) db.close();
  }
  // removeDatabase runs only after the block above has destroyed its local handle, because Qt
  // keeps a connection in use while a QSqlDatabase copy still refers to it.
  if (other) QSqlDatabase::removeDatabase(connection);
}
}  // namespace

QSqlDatabase connectAlias(Brevanta& brevanta, const QString& name, const std::vector<SourceTable>& tables) {
  const Alias alias = findAlias(brevanta, name);
  const QString connection = QStringLiteral("alias:") + alias.nome;
  // Any kind other than odbc, including an unknown one, is checked against the SQLite driver.
  dropIfOtherDriver(connection, alias.tipo == u"odbc" ? QStringLiteral("QODBC") : QStringLiteral("QSQLITE"));
  // A folder is read afresh at every connection: the files may have changed since the last run.
  if (alias.tipo == u"folder") return loadFolderAlias(connection, alias.nome, alias.percorso, tables);
  QSqlDatabase existing = QSqlDatabase::database(connection, false);
  // Reused only while it still points where the alias does (the row may have changed).
  if (existing.isValid() && existing.isOpen() && existing.databaseName() == alias.percorso) return existing;
  const QString password = brevanta.secrets().read(Secrets::aliasKey(alias.nome));
  if (alias.tipo == u"sqlite") {
    if (!QFileInfo::exists(alias.percorso)) {
      throw RunError(QStringLiteral("Archivio \"%1\": il file %2 non esiste.").arg(alias.nome, alias.percorso));
    }
    // A same-driver connection that is closed or points elsewhere is reconfigured in place rather
    // than registered again.
    QSqlDatabase db = existing.isValid() ? existing : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(alias.percorso);
    // Read-only, so the alias's file cannot be changed through this connection.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open()) {
      throw RunError(QStringLiteral("Archivio \"%1\": %2").arg(alias.nome, sqlErrorText(db.lastError())));
    }
    return db;
  }
  if (alias.tipo == u"odbc") {
    return connectOdbc(connection, alias.percorso, alias.utente, password,
                       QStringLiteral("il Percorso dell'archivio \"%1\" (pagina Archivi, tipo ODBC)").arg(alias.nome));
  }
  // Reached by any kind other than folder, sqlite and odbc.
  throw RunError(QStringLiteral("Archivio \"%1\": tipo \"%2\" sconosciuto (folder, sqlite o odbc).")
                     .arg(alias.nome, alias.tipo));
}

}  // namespace creavelt
