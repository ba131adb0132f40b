#pragma once

#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "base/fixed_layout.h"

namespace creavelt {

// What `creavelt-cli show` and the window's "Mostra risultato" show of a file this program
// wrote: FT.DAT, FATTCOGE.TXT or INPA, recognised by their content.

// The file read record by record, or nothing when it is none of the three. An empty file
// is an empty INPA when its name says so (a statement without mapped movements writes one).
std::optional<DecodedFile> decodeOutputFile(const QByteArray& bytes, const QString& fileName);

// The fields shown of a record: those that carry something, and any blank stretch that
// does not hold blanks.
bool isShown(const DecodedField& f);

// Every record with its fields, their positions, the text as written and its reading.
QStringList listing(const DecodedFile& file);

// One row per record, a header row per record kind (the records of a kind together, each
// with its number and position), ";" between values as Italian spreadsheets read them.
QString csvTable(const DecodedFile& file);

// "Record 3 alla posizione 731: ..." for each record with a problem.
QStringList problems(const DecodedFile& file);

}  // namespace creavelt
