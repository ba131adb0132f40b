#pragma once

#include <QStringList>

namespace creavelt {

extern const char* const kShowHelp;

// `creavelt-cli show FILE [--csv]`: the records of FT.DAT, FATTCOGE.TXT or INPA field by
// field. 0 when every record reads; 1 when one does not (after printing all of them) or
// the file cannot be read or is none of the three; 2 for a usage error.
int cmdShow(const QStringList& args);

}  // namespace creavelt
