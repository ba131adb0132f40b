#pragma once

#include <QSqlDatabase>
#include <QString>

#include "app/filetables/folder_alias.h"

namespace creavelt {

class Brevanta;

// A source alias (Velt, Promek, Wil, Pelk, Tesmora, AdHoc): a row of the table Alias.
struct Alias {
  QString nome;
  QString tipo;      // "folder" (Paradox/dBase tables), "sqlite" (a file), "odbc" (a connection string)
  QString percorso;  // the folder, the file or the connection string
  QString utente;
};

// Reads the alias row `name` (case-insensitive). Throws RunError when there is none.
Alias findAlias(Brevanta& brevanta, const QString& name);

// Opens a connection to a named source database and returns it. The connection's name is
// "alias:" + the alias name; an open one is reused. Passwords come from the secrets store.
// Throws RunError with the driver's own message when the connection fails.
QSqlDatabase connectAlias(Brevanta& brevanta, const QString& name);
// The same, naming the tables a converter reads: a folder alias loads only these (with
// their indexes) into its in-memory database; the other kinds ignore the list.
QSqlDatabase connectAlias(Brevanta& brevanta, const QString& name, const std::vector<SourceTable>& tables);

// Opens an ODBC connection from a connection string; `connectionName` names it for reuse.
// `source` says in Italian which setting or alias holds the string ("l'impostazione StringaSQL
// della pagina Configurazione"); a failure names it before the driver's own text.
QSqlDatabase connectOdbc(const QString& connectionName, const QString& connectionString,
                         const QString& user = {}, const QString& password = {}, const QString& source = {});

}  // namespace creavelt
