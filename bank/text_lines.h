#pragma once

#include <QString>
#include <QStringList>

namespace creavelt {

// The lines of a text statement (CR LF or LF), decoded as UTF-8 (a BOM dropped) or, when
// the bytes are not UTF-8, as Windows-1252. Throws RunError naming the file when it cannot
// be read.
QStringList readTextLines(const QString& path);

}  // namespace creavelt
