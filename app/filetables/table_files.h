#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace creavelt {

// The whole file, or RunError naming it when it cannot be read.
QByteArray readTableFile(const QString& path);

// The file beside `path` with the same base name and one of `extensions` (any case), or
// an empty string. Tables copied from Windows come with any mix of cases: X.DB, x.mb.
QString findCompanion(const QString& path, const QStringList& extensions);

// The table file named `table` (without extension) in `folder`: table.db or table.dbf,
// any case. Empty when there is none.
QString findTableFile(const QString& folder, const QString& table);

}  // namespace creavelt
