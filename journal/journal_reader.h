#pragma once

#include <string_view>

#include "base/fixed_layout.h"

namespace creavelt {

// FT.DAT and FATTCOGE.TXT read back record by record, as JournalWriter and FattcogeWriter
// write them: every record split into its named fields, each field read as its kind, and
// every record of the wrong length or kind, or out of its place, named.

// The record layouts of FT.DAT.
const RecordLayout& journalHeaderLayout();       // 283 characters
const RecordLayout& journalShortHeaderLayout();  // 281, the short variant
const RecordLayout& journalDocumentLayout();     // 444
const RecordLayout& journalCustomerLayout();     // 149
const RecordLayout& journalCounterLayout();      // 279
// FATTCOGE.TXT's one record, 335 characters.
const RecordLayout& fattcogeLayout();

// Whether the bytes begin like the file (FT.DAT: the header marker; FATTCOGE.TXT: the
// record code of a whole first record).
bool looksLikeJournal(std::string_view file);
bool looksLikeFattcoge(std::string_view file);

// Record by record (see RecordFn): the heading is filled before the first record is handed out.
void readJournal(std::string_view file, FileHeading& heading, const RecordFn& each);
void readFattcoge(std::string_view file, FileHeading& heading, const RecordFn& each);

// The whole file at once.
DecodedFile decodeJournal(std::string_view file);
DecodedFile decodeFattcoge(std::string_view file);

}  // namespace creavelt
