#pragma once

#include <memory>

#include <QSqlDatabase>
#include <QString>

#include "app/config.h"
#include "app/secrets.h"

namespace creavelt {

// The program's own database: the settings record, the mapping tables, the source aliases
// and the run's staging tables, in one SQLite file (brevanta.sqlite) in the data folder.
// Created and seeded on first use; an existing file is upgraded in place, never recreated.
class Brevanta {
 public:
  // Opens or creates the database in `dataDir`. Throws RunError with a clear message when
  // the folder cannot be created or written, or the file is not a usable database.
  explicit Brevanta(const QString& dataDir);
  ~Brevanta();
  Brevanta(const Brevanta&) = delete;
  Brevanta& operator=(const Brevanta&) = delete;

  // The per-user application data folder.
  static QString defaultDataDir();
  // The default output folder of a new installation (under the user's documents).
  static QString defaultOutputFolder();

  const QString& dataDir() const { return dataDir_; }
  QString filePath() const;
  QSqlDatabase db() const { return QSqlDatabase::database(connection_); }
  const QString& connectionName() const { return connection_; }
  Config& config() { return *config_; }
  Secrets& secrets() { return secrets_; }

  // Removes every row of a table (the table keeps its structure).
  void emptyTable(const QString& table);

 private:
  void migrate();
  QString dataDir_;
  QString connection_;
  Secrets secrets_;
  std::unique_ptr<Config> config_;
};

}  // namespace creavelt
