#include "sources/db/sqlserver_connection.h"

#include <optional>
#include <utility>
#include <vector>

#include <QRegularExpression>

#include "app/aliases.h"
#include "base/run_error.h"

namespace creavelt {

namespace {

using Pairs = std::vector<std::pair<QString, QString>>;

// "User ID", "user  id" and "USER ID" are one key.
QString keyName(const QString& key) {
  return key.simplified().toLower();
}

// Splits "k=v;k=v" as both OLE DB and ODBC write it: a value may be quoted with "..." or
// '...' (OLE DB, a doubled quote stands for itself) or enclosed in {...} (ODBC, "}}" stands
// for "}"), so a password may hold ";" or "=".
Pairs splitPairs(const QString& text) {
  Pairs pairs;
  int i = 0;
  const int n = static_cast<int>(text.size());
  while (i < n) {
    const int eq = static_cast<int>(text.indexOf(u'=', i));
    const int semi = static_cast<int>(text.indexOf(u';', i));
    if (eq < 0 || (semi >= 0 && semi < eq)) {
      // A stretch without "=": a stray separator or a bare word, which neither syntax uses.
      if (semi < 0) break;
      i = semi + 1;
      continue;
    }
    const QString key = text.mid(i, eq - i).trimmed();
    int j = eq + 1;
    while (j < n && text[j].isSpace()) ++j;
    QString value;
    if (j < n && (text[j] == u'"' || text[j] == u'\'' || text[j] == u'{')) {
      const QChar open = text[j];
      const QChar close = open == u'{' ? QChar(u'}') : open;
      ++j;
      while (j < n) {
        if (text[j] == close) {
          if (j + 1 < n && text[j + 1] == close) {
            value += close;
            j += 2;
            continue;
          }
          ++j;
          break;
        }
        value += text[j++];
      }
      const int next = static_cast<int>(text.indexOf(u';', j));
      i = next < 0 ? n : next + 1;
    } else {
      const int next = static_cast<int>(text.indexOf(u';', j));
      value = text.mid(j, next < 0 ? -1 : next - j).trimmed();
      i = next < 0 ? n : next + 1;
    }
    if (!key.isEmpty()) pairs.emplace_back(key, value);
  }
  return pairs;
}

std::optional<QString> valueOf(const Pairs& pairs, std::initializer_list<const char*> names) {
  // The last occurrence wins, as with both providers.
  std::optional<QString> found;
  for (const auto& [key, value] : pairs) {
    const QString k = keyName(key);
    for (const char* name : names) {
      if (k == QLatin1String(name)) found = value;
    }
  }
  return found;
}

// An ODBC attribute value, braced when it holds a character the syntax gives a meaning to.
QString odbcValue(const QString& value) {
  static const QRegularExpression special(QStringLiteral("[;{}=\\[\\]()\\,?*!@]|^\\s|\\s$"));
  if (!value.contains(special)) return value;
  QString escaped = value;
  escaped.replace(u'}', QStringLiteral("}}"));
  return u'{' + escaped + u'}';
}

bool isTrue(const QString& value) {
  const QString v = value.trimmed().toLower();
  return v == u"sspi" || v == u"true" || v == u"yes";
}

QString translateOleDb(const Pairs& pairs) {
  QString server = valueOf(pairs, {"data source", "server", "address", "addr", "network address"}).value_or(QString());
  server = server.trimmed();
  // Protocol prefixes of the Microsoft client: TCP is what FreeTDS speaks; shared memory
  // ("lpc:") means this machine.
  if (server.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive)) server = server.mid(4);
  bool local = false;
  if (server.startsWith(QLatin1String("lpc:"), Qt::CaseInsensitive)) {
    server = server.mid(4);
    local = true;
  }
  QString port;
  if (const int comma = static_cast<int>(server.indexOf(u',')); comma >= 0) {
    port = server.mid(comma + 1).trimmed();
    server = server.left(comma).trimmed();
  }
  QString host = server;
  QString instance;
  if (const int slash = static_cast<int>(server.indexOf(u'\\')); slash >= 0) {
    host = server.left(slash);
    instance = server.mid(slash + 1);
  }
  if (local || host == u"." || host.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0 ||
      host.compare(QLatin1String("(localdb)"), Qt::CaseInsensitive) == 0) {
    host = QStringLiteral("localhost");
  }
  if (host.isEmpty()) {
    throw RunError(QStringLiteral("Stringa di connessione Sql: manca il server (Data Source)."));
  }

  QStringList out;
  out << QStringLiteral("DRIVER={FreeTDS}");
  out << QStringLiteral("SERVER=") + odbcValue(instance.isEmpty() ? host : host + u'\\' + instance);
  if (!port.isEmpty()) out << QStringLiteral("PORT=") + odbcValue(port);
  if (const auto db = valueOf(pairs, {"initial catalog", "database"}); db && !db->isEmpty()) {
    out << QStringLiteral("DATABASE=") + odbcValue(*db);
  }
  const auto integrated = valueOf(pairs, {"integrated security", "trusted_connection"});
  if (integrated && isTrue(*integrated)) {
    out << QStringLiteral("Trusted_Connection=Yes");
  } else {
    if (const auto uid = valueOf(pairs, {"user id", "uid", "user"})) out << QStringLiteral("UID=") + odbcValue(*uid);
    if (const auto pwd = valueOf(pairs, {"password", "pwd"})) out << QStringLiteral("PWD=") + odbcValue(*pwd);
  }
  if (const auto app = valueOf(pairs, {"application name", "app"}); app && !app->isEmpty()) {
    out << QStringLiteral("APP=") + odbcValue(*app);
  }
  if (const auto wsid = valueOf(pairs, {"workstation id", "wsid"}); wsid && !wsid->isEmpty()) {
    out << QStringLiteral("WSID=") + odbcValue(*wsid);
  }
  return out.join(u';');
}

}  // namespace

QString odbcConnectionString(const QString& stringaSql) {
  const QString text = stringaSql.trimmed();
  if (text.isEmpty()) {
    throw RunError(QStringLiteral("Stringa di connessione Sql vuota: indicarla nelle impostazioni."));
  }
  if (!text.contains(u'=')) {
    // Typically the workbook or XML file of an earlier EXCEL, Excel 2.0, Windent XML, DARVET or
    // BUFFETTI XLS run, which the dispatcher keeps in the same setting.
    throw RunError(QStringLiteral("L'impostazione StringaSQL (pagina Configurazione, \"Stringa connessione Sql\") "
                                  "contiene \"%1\", che non è una stringa di connessione: indicarvi la stringa di "
                                  "connessione al server SQL, per esempio Provider=SQLOLEDB;Data Source=server;"
                                  "Initial Catalog=archivio. La stessa impostazione conserva il file scelto per "
                                  "EXCEL, Excel 2.0, Windent XML, DARVET e BUFFETTI XLS.")
                       .arg(text));
  }
  const Pairs pairs = splitPairs(text);
  const auto provider = valueOf(pairs, {"provider"});
  // Without a Provider the string is ODBC's (ADO itself would hand it to the ODBC bridge).
  if (!provider) return text;
  const QString p = provider->trimmed().toLower();
  if (p.startsWith(u"msdasql")) {
    // The ODBC bridge: what follows the Provider is already an ODBC string.
    QStringList rest;
    for (const auto& [key, value] : pairs) {
      if (keyName(key) != u"provider") rest << key + u'=' + odbcValue(value);
    }
    return rest.join(u';');
  }
  if (p.startsWith(u"sqloledb") || p.startsWith(u"sqlncli") || p.startsWith(u"msoledbsql")) {
    return translateOleDb(pairs);
  }
  throw RunError(QStringLiteral("Stringa di connessione Sql: il provider \"%1\" non è un provider di SQL Server.")
                     .arg(provider->trimmed()));
}

QSqlDatabase connectSqlServer(const QString& connectionName, const QString& stringaSql) {
  const QString odbc = odbcConnectionString(stringaSql);
  QSqlDatabase db = QSqlDatabase::database(connectionName, false);
  if (!db.isValid()) db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connectionName);
  // A server that does not answer must not hold the run for the driver's default wait.
  db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=15"));
  return connectOdbc(connectionName, odbc, {}, {},
                     QStringLiteral("l'impostazione StringaSQL (pagina Configurazione, \"Stringa connessione Sql\")"));
}

}  // namespace creavelt
