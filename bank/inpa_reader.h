#pragma once

#include <string_view>

#include "base/fixed_layout.h"

namespace creavelt {

// INPA read back as bankEntryRecord writes it: a stream of 150-byte records without line
// ends, each split into its named fields.
const RecordLayout& inpaLayout();

// Whether the bytes begin with a whole INPA record: a date of digits, the sign, the fixed
// letter "B" in its place, and no line end.
bool looksLikeInpa(std::string_view file);

// Record by record (see RecordFn), or the whole file at once.
void readInpa(std::string_view file, FileHeading& heading, const RecordFn& each);
DecodedFile decodeInpa(std::string_view file);

}  // namespace creavelt
