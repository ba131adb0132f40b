#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QDate>
#include <QString>

#include "base/money.h"

namespace creavelt {

// Reading back the fixed-width records this program writes, field by field, for a person
// who checks a file before importing it. The writers own the layouts; each reader describes
// the same layout as a table of fields, and the tests hold the two together.

// How the bytes of a field read.
enum class FieldKind {
  Text,      // Text(n): shown without its trailing blanks
  Literal,   // fixed text: must be one of the texts given
  Blank,     // blanks only
  Amount,    // "#########0.00" right-aligned in blanks: 12,50 / -0,01
  Amount15,  // "000000000000.00": twelve digits, the comma, two decimals
  Cents8,    // eight digits of cents
  Date,      // dd/mm/yyyy
  Date8,     // ddmmyyyy
  DocNo,     // a document number right-aligned in blanks
  Digits,    // digits only, as many as the field
};

struct FieldSpec {
  std::string name;  // as the user reads it, in Italian
  int length;
  FieldKind kind;
  // Literal: the texts the field may hold, separated by "|". Any other kind: the field may
  // also be all blank (an unused slot) when this is "blank".
  std::string accepts = {};
};

struct RecordLayout {
  const char* kind;  // "intestazione", "documento", ...
  std::vector<FieldSpec> fields;
  int length() const;
};

struct DecodedField {
  const FieldSpec* spec = nullptr;
  int position = 0;          // first byte, counted from 1 within the record
  std::string raw;           // the bytes as written
  QString written;           // the same as text
  QString value;             // the reading: an amount, a date, a code; empty when blank
  std::optional<Money> amount;
  QDate date;
  bool valid = true;
};

struct DecodedRecord {
  int number = 0;            // counted from 1
  std::int64_t offset = 0;   // of its first byte in the file, counted from 0
  int length = 0;            // its bytes, without a line end
  const RecordLayout* layout = nullptr;  // none when its kind is not known
  std::vector<DecodedField> fields;
  QString problem;           // what is wrong with it, empty when nothing is

  const DecodedField* field(std::string_view name) const;
};

// What is known of a file before its records are handed out one by one: complete before
// the first record reaches the caller.
struct FileHeading {
  QString format;            // "FT.DAT", "FATTCOGE.TXT" or "INPA"
  QString variant;           // the header variant of FT.DAT
  std::size_t records = 0;   // how many records will be handed out
};

// Receives each record, with all its problems, in file order; the reader keeps nothing, so a
// file of any length is read in the memory of one record.
using RecordFn = std::function<void(DecodedRecord&&)>;

struct DecodedFile {
  QString format;            // "FT.DAT", "FATTCOGE.TXT" or "INPA"
  QString variant;           // the header variant of FT.DAT
  std::vector<DecodedRecord> records;
  bool hasProblems() const;
};

// Everything a reader hands out, kept: for tests and small files.
DecodedFile collectRecords(const std::function<void(FileHeading&, const RecordFn&)>& read);

// Splits `layout`'s record `bytes` (exactly layout.length() of them) into its fields and
// reads each. A field that does not read as its kind is marked invalid, and the record's
// problem names the first one.
DecodedRecord decodeRecord(const RecordLayout& layout, std::string_view bytes);

// The records of a file whose records end with CR LF, without their line ends, and the
// offset of each. A last record without CR LF is returned as it is.
struct RawLine {
  std::string_view bytes;
  std::int64_t offset;
};
std::vector<RawLine> splitCrLf(std::string_view file);

// "record 3 (posizione 731)": how a problem names its record.
QString recordPlace(const DecodedRecord& r);

}  // namespace creavelt
