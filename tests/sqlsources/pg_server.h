#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace creavelt::test {

// A PostgreSQL server of its own for the tests: a cluster initialised in a temporary
// folder, listening on 127.0.0.1 at a free port, with DateStyle "ISO, DMY" (so day/month/
// year date text reads as the SQL Server sources write it), reached through the
// PostgreSQL Unicode ODBC driver. Started once for the test binary, stopped at its end.
class PgServer {
 public:
  // The running server (started on first use). A server that cannot start fails the test
  // that asked for it.
  static PgServer& instance();
  static void stopInstance();

  bool running() const { return running_; }
  const QString& failure() const { return failure_; }
  int port() const { return port_; }

  // A DSN-less ODBC connection string for a database of this server.
  QString odbcString(const QString& database) const;
  // Creates a database (its name kept as written) with the function YEAR(date) of SQL
  // Server's dialect, and runs the statements in it.
  void createDatabase(const QString& name, const QStringList& statements);
  // Runs statements in an existing database.
  void exec(const QString& database, const QStringList& statements);

 private:
  PgServer();
  ~PgServer();
  bool start();
  void stop();
  QString runAsPostgres(const QStringList& command, int* exitCode);
  QTemporaryDir dir_;
  QString bin_;
  QString data_;
  int port_ = 0;
  bool running_ = false;
  QString failure_;
};

// A free TCP port on 127.0.0.1 (nothing listens there right after this returns).
int freeLoopbackPort();

}  // namespace creavelt::test
