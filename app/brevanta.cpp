/*
 * Opens or creates the program's own SQLite file in the data folder and keeps it registered as a
 * uniquely named Qt connection for the object's lifetime. The constructor checks that the folder
 * and file can be written, opens the connection, confirms the file is SQLite, switches to WAL
 * journaling and runs migrate, and only then builds Config on the same connection. On any failure
 * it unregisters the connection and deletes the file if it had just created it. migrate brings the
 * schema up to kSchemaVersion inside one transaction; the destructor releases Config before
 * closing and removing the connection.
 */
#include "app/brevanta.h"

#include <atomic>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QStandardPaths>

#include "app/schema.h"
#include "app/sql.h"
#include "base/run_error.h"

namespace creavelt {

namespace {
// Shared by every instance, so each Brevanta gets its own connection name (Brevanta-0, Brevanta-1,
// ...) and two open databases never collide.
std::atomic<int> connectionCounter{0};

// Logical and Money fields are stored as integers; every other type becomes TEXT.
QString columnType(FieldType t) {
  switch (t) {
    case FieldType::Integer:
    case FieldType::Logical:
    case FieldType::Money: return QStringLiteral("INTEGER");
    default: return QStringLiteral("TEXT");
  }
}
}  // namespace

QString Brevanta::defaultDataDir() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/creavelt");
}

QString Brevanta::defaultOutputFolder() {
  QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // Falls back to the home folder when the platform reports no documents location.
  if (docs.isEmpty()) docs = QDir::homePath();
  return QDir::toNativeSeparators(docs + QStringLiteral("/creavelt/"));
}

Brevanta::Brevanta(const QString& dataDir)
    : dataDir_(QDir(dataDir).absolutePath()),
      connection_(QStringLiteral("Brevanta-%1").arg(connectionCounter++)),
      secrets_(dataDir_) {
  // Settings, aliases and mail addresses are the user's own: the folder and the database
  // are made readable by their owner only. Existing ones are left as the user set them.
  const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
  // The parent path is made with default permissions and only the data folder itself gets
  // owner-only ones; an existing folder skips both steps.
  const bool folderMade = QDir(dataDir_).exists() ||
                          (QDir().mkpath(QFileInfo(dataDir_).absolutePath()) &&
                           QDir().mkdir(dataDir_, ownerOnly | QFileDevice::ExeOwner));
  if (!folderMade) {
    throw RunError(QStringLiteral("Impossibile creare la cartella dei dati %1.").arg(dataDir_));
  }
  const QString file = filePath();
  const bool isNew = !QFileInfo::exists(file);
  if (isNew) {
    // The new file is created empty here with owner-only permissions, so SQLite opens a file that
    // already has them; failing to create it is reported as an unwritable folder.
    QFile probe(file);
    if (!probe.open(QIODevice::WriteOnly, ownerOnly)) {
      throw RunError(QStringLiteral("Impossibile scrivere nella cartella dei dati %1: %2")
                         .arg(dataDir_, probe.errorString()));
    }
    probe.close();
  } else if (!QFileInfo(file).isWritable()) {
    throw RunError(QStringLiteral("Il database %1 non è scrivibile.").arg(file));
  }
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
  db.setDatabaseName(file);
  db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
  if (!db.open()) {
    const QString err = sqlErrorText(db.lastError());
    // The local handle is cleared before removeDatabase so that no copy keeps the connection in
    // use.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(connection_);
    throw RunError(QStringLiteral("Impossibile aprire il database %1: %2").arg(file, err));
  }
  try {
    // A file that is not SQLite fails on its first read: say so and leave it untouched.
    scalarSql(db, QStringLiteral("PRAGMA schema_version"));
    execSql(db, QStringLiteral("PRAGMA journal_mode=WAL"));
    migrate();
  } catch (const RunError& e) {
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(connection_);
    // Only a file this constructor created is deleted; an existing file stays as it was.
    if (isNew) QFile::remove(file);
    throw RunError(QStringLiteral("Il database %1 è danneggiato o non è un database di creavelt (%2).")
                       .arg(file, e.message()));
  }
  config_ = std::make_unique<Config>(db, secrets_);
}

Brevanta::~Brevanta() {
  // Config holds a copy of the connection, so it is released first; the inner block then drops its
  // own handle before removeDatabase.
  config_.reset();
  {
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    if (db.isOpen()) db.close();
  }
  QSqlDatabase::removeDatabase(connection_);
}

QString Brevanta::filePath() const { return QDir(dataDir_).filePath(QStringLiteral("brevanta.sqlite")); }

void Brevanta::emptyTable(const QString& table) {
  // The name is placed into the statement text, so only names that brevantaTable accepts reach the
  // DELETE.
  if (!brevantaTable(table)) throw RunError(QStringLiteral("Tabella sconosciuta: %1").arg(table));
  execSql(db(), QStringLiteral("DELETE FROM \"%1\"").arg(table));
}

void Brevanta::migrate() {
  QSqlDatabase d = db();
  // A new file reads user_version 0, so every step guarded by version < 1 runs.
  const int version = scalarSql(d, QStringLiteral("PRAGMA user_version")).toInt();
  if (version > kSchemaVersion) {
    throw RunError(QStringLiteral("versione %1 più recente di questo programma (%2)").arg(version).arg(kSchemaVersion));
  }
  if (version == kSchemaVersion) return;
  // A step that throws skips both the version update and the commit, so the stored version does
  // not advance.
  Transaction tx(d);
  if (version < 1) {
    Config::create(d, defaultOutputFolder());
    for (const TableDef& t : brevantaTables()) {
      QStringList cols;
      for (const FieldDef& f : t.fields) cols << QStringLiteral("\"%1\" %2").arg(f.name, columnType(f.type));
      execSql(d, QStringLiteral("CREATE TABLE IF NOT EXISTS \"%1\" (%2)").arg(t.name, cols.join(", ")));
    }
    execSql(d, QStringLiteral("CREATE INDEX IF NOT EXISTS Raccordo_IVA ON Raccordo (IVA)"));
    execSql(d, QStringLiteral("CREATE INDEX IF NOT EXISTS Banche_Tracciato ON Banche (Tracciato, Causale)"));
    execSql(d, QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS Alias_Nome ON Alias (Nome)"));
  }
  // Later versions add their steps here: if (version < 2) { ... }
  execSql(d, QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion));
  tx.commit();
  // During construction config_ is still null, so the default output folder is the one created;
  // mkpath's result is ignored.
  QDir().mkpath(config_ ? config_->text(u"Percorso") : defaultOutputFolder());
}

}  // namespace creavelt
