#pragma once

#include <QSqlDatabase>
#include <QString>

namespace creavelt {

// The connection string of the SQL Server sources (the setting StringaSQL) as an ODBC
// connection string. An ODBC string (DRIVER=, DSN=, FILEDSN=) is used as it is. An OLE DB
// string copied from an existing installation (Provider=SQLOLEDB / SQLNCLI / MSOLEDBSQL,
// Data Source, Initial Catalog, User ID, Password, Integrated Security) becomes the
// FreeTDS driver's equivalent, so the same server is reached from here. A string of the
// ODBC bridge provider (Provider=MSDASQL) loses only its Provider. Any other provider is a
// RunError.
QString odbcConnectionString(const QString& stringaSql);

// Opens the named connection on StringaSQL. An empty string, a provider we cannot speak,
// a wrong string or a server that does not answer stop the run with the driver's message;
// the connection string itself (it may hold a password) is never shown.
QSqlDatabase connectSqlServer(const QString& connectionName, const QString& stringaSql);

}  // namespace creavelt
