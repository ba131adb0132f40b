/*
 * Runs a private PostgreSQL server for the ODBC tests, created lazily as one process-wide instance
 * and kept until stopInstance. The constructor picks the newest installed server binaries,
 * initialises a cluster in a temporary folder and starts it on a free loopback port. running() and
 * failure() report how that went, and tests are expected to check them first. exec opens a QODBC
 * connection through odbcString and runs statements in order. createDatabase creates a catalog and
 * adds a year() function before running the caller's statements.
 */
#include "pg_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace creavelt::test {

namespace {

// Owned through this raw pointer. It is created by instance() and freed only by stopInstance(),
// which also stops the server through the destructor.
PgServer* g_instance = nullptr;

QString postgresBin() {
  const QDir root(QStringLiteral("/usr/lib/postgresql"));
  QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  // Sorting by numeric value puts version 16 before 9, which plain name order would not. A
  // directory name that is not a number counts as 0 and is tried last.
  std::sort(versions.begin(), versions.end(), [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
  for (const QString& v : versions) {
    const QString bin = root.filePath(v + QStringLiteral("/bin"));
    if (QFile::exists(bin + QStringLiteral("/postgres"))) return bin;
  }
  return {};
}

}  // namespace

int freeLoopbackPort() {
  // Binding to port 0 lets the kernel choose a free port, which getsockname then reads back. The
  // socket is closed before returning, so the port is only known to be free at that moment. start
  // therefore tries up to three ports.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("socket");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    throw std::runtime_error("bind");
  }
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

PgServer& PgServer::instance() {
  if (!g_instance) g_instance = new PgServer();
  return *g_instance;
}

void PgServer::stopInstance() {
  delete g_instance;
  g_instance = nullptr;
}

// The server is started during construction, and the result is kept in running_. A failure leaves
// the reason in failure_ instead of throwing.
PgServer::PgServer() : dir_(QDir::tempPath() + QStringLiteral("/creavelt-pg-XXXXXX")) {
  running_ = start();
}

PgServer::~PgServer() { stop(); }

QString PgServer::runAsPostgres(const QStringList& command, int* exitCode) {
  QProcess p;
  // stderr is merged into the returned text so that initdb and pg_ctl messages end up in failure_.
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.setWorkingDirectory(dir_.path());
  // The server refuses to run as root: as root we become the postgres user.
  if (::geteuid() == 0) {
    p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--")} + command);
  } else {
    p.start(command.front(), command.mid(1));
  }
  p.waitForFinished(120000);
  *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return QString::fromLocal8Bit(p.readAll());
}

bool PgServer::start() {
  bin_ = postgresBin();
  if (bin_.isEmpty()) {
    failure_ = QStringLiteral("PostgreSQL server binaries not found under /usr/lib/postgresql");
    return false;
  }
  if (!dir_.isValid()) {
    failure_ = QStringLiteral("cannot create the server folder");
    return false;
  }
  if (::geteuid() == 0) {
    // As root the folder must belong to the postgres user, because the commands then run as that
    // user and write inside it.
    QProcess::execute(QStringLiteral("chown"), {QStringLiteral("postgres:postgres"), dir_.path()});
  }
  data_ = dir_.filePath(QStringLiteral("data"));
  int rc = 0;
  // Trust authentication is what lets odbcString connect with an empty password. A UTF8 cluster
  // with the C locale gives the same collation on every machine, and --no-sync only makes setup
  // faster.
  QString out = runAsPostgres({bin_ + QStringLiteral("/initdb"), QStringLiteral("-D"), data_, QStringLiteral("-A"),
                               QStringLiteral("trust"), QStringLiteral("-U"), QStringLiteral("postgres"),
                               QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C"),
                               QStringLiteral("--no-sync")},
                              &rc);
  if (rc != 0) {
    failure_ = QStringLiteral("initdb failed: ") + out;
    return false;
  }
  for (int attempt = 0; attempt < 3; ++attempt) {
    port_ = freeLoopbackPort();
    const QString options = QStringLiteral(
                                "-c listen_addresses=127.0.0.1 -p %1 -k %2 -c fsync=off -c full_page_writes=off "
                                "-c synchronous_commit=off -c \"DateStyle=ISO, DMY\"")
                                .arg(port_)
                                .arg(dir_.path());
    out = runAsPostgres({bin_ + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), data_, QStringLiteral("-l"),
                         dir_.filePath(QStringLiteral("server.log")), QStringLiteral("-o"), options,
                         QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("start")},
                        &rc);
    if (rc == 0) return true;
  }
  // The server log is appended to pg_ctl's own output, because pg_ctl alone rarely says why the
  // start failed.
  QFile log(dir_.filePath(QStringLiteral("server.log")));
  log.open(QIODevice::ReadOnly);
  failure_ = QStringLiteral("the server did not start: ") + out + QString::fromLocal8Bit(log.readAll());
  return false;
}

void PgServer::stop() {
  // Does nothing if the server never started, so the destructor is harmless after a failed start.
  if (!running_) return;
  int rc = 0;
  runAsPostgres({bin_ + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), data_, QStringLiteral("-m"),
                 QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")},
                &rc);
  running_ = false;
}

// The empty PWD works only because the cluster uses trust authentication.
QString PgServer::odbcString(const QString& database) const {
  return QStringLiteral("DRIVER={PostgreSQL Unicode};SERVER=127.0.0.1;PORT=%1;DATABASE=%2;UID=postgres;PWD=")
      .arg(port_)
      .arg(database);
}

void PgServer::exec(const QString& database, const QStringList& statements) {
  // A fresh connection name per call keeps calls from reusing or clashing with another QODBC
  // connection.
  const QString name = QUuid::createUuid().toString();
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
    db.setDatabaseName(odbcString(database));
    if (!db.open()) throw std::runtime_error(("cannot connect: " + db.lastError().text()).toStdString());
    for (const QString& s : statements) {
      QSqlQuery q(db);
      if (!q.exec(s)) {
        throw std::runtime_error((s + QStringLiteral(": ") + q.lastError().text()).toStdString());
      }
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(name);
}

void PgServer::createDatabase(const QString& name, const QStringList& statements) {
  // Quoting the name keeps its case, since PostgreSQL folds unquoted identifiers to lowercase and
  // the ODBC string must name the catalog exactly.
  exec(QStringLiteral("postgres"), {QStringLiteral("CREATE DATABASE \"%1\"").arg(name)});
  // The converters' filters call YEAR(DataDoc). PostgreSQL folds that unquoted name to year, so
  // every catalog gets this function before the test's own tables.
  QStringList all = {
      QStringLiteral("CREATE FUNCTION year(d date) RETURNS integer LANGUAGE sql IMMUTABLE "
                     "AS 'SELECT extract(year FROM d)::integer'")};
  all += statements;
  exec(name, all);
}

}  // namespace creavelt::test
