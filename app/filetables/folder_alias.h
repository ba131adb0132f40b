#pragma once

#include <vector>

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace creavelt {

// A table a converter reads from a folder alias, with the indexes its parameterised queries
// need ("numreg", "pnnumrer,pndatcom": columns of one index, comma-separated).
struct SourceTable {
  QString name;
  QStringList indexes = {};
};

// Loads tables of a folder of Paradox/dBase files into a fresh SQLite database and opens
// it on the connection `connectionName` (an earlier database of that connection is dropped,
// so every run sees the files as they are now), and returns it.
//
// The database lives in memory, on the connection itself, and is written through SQLite's own
// interface on the connection's handle (binding each value through QtSql costs several times
// the whole read, and 100,000 rows must load well under a second); once loaded it takes
// queries only.
//
// Each table keeps the name its file gives it (vendite.db -> vendite) and its field names.
// Values: text as TEXT (trailing blanks of dBase fields removed, empty kept as ''), whole
// numbers as INTEGER, other numbers as REAL, currency as REAL in currency units (already
// rounded to 1/10000 by the reader, so Money::fromDouble gives the stored value back
// exactly, as it does for a SQLite or ODBC copy of the same table), dates as ISO text
// 'yyyy-mm-dd', times 'hh:mm:ss', timestamps 'yyyy-mm-dd hh:mm:ss', logicals 0/1, bytes as
// BLOB. With `tables` empty, every .db and .dbf of the folder is loaded.
// Throws RunError naming the alias for a missing folder or table, and the reader's error
// for a damaged file.
QSqlDatabase loadFolderAlias(const QString& connectionName, const QString& aliasName, const QString& folder,
                             const std::vector<SourceTable>& tables);

// The converters' SQL texts name some tables with their file extension ("mov_vend.dbf",
// "tmpfat.db"); every kind of alias knows them without it. This maps such references to
// the bare name and changes nothing else.
QString mapTableReferences(const QString& sql);

}  // namespace creavelt
