#pragma once

#include <QString>
#include <QStringList>

namespace creavelt {

class Brevanta;

// Takes the settings of an existing installation: its Paradox tables Config.DB,
// Raccordo.db, Attivita.db and Banche.db in `folder` (any of them may be missing) go into
// Brevanta field by field, matched by name without regard to case. Config takes the first
// record's fields; the mapping tables are replaced row for row. A password found in
// Config.DB goes to the secrets store, never into Config.
//
// Every file is read before anything is written, and the writes are one transaction, so a
// damaged table changes nothing. Returns what was taken, one Italian line per table (and
// per value that could not be taken). Throws RunError when the folder holds none of the
// four tables or a table cannot be read.
QStringList importSettings(Brevanta& brevanta, const QString& folder);

}  // namespace creavelt
