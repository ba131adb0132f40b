/*
 * Decodes fixed-width records back into checked fields. decodeRecord walks a RecordLayout's
 * FieldSpecs in order, slices each field's bytes at a running offset, converts them to text and
 * passes the DecodedField to read. read validates the field by its FieldKind and fills in its
 * value, amount or date. The first invalid field's name, byte range and text become the record's
 * problem. splitCrLf cuts a whole file into lines with their offsets, collectRecords keeps
 * everything a streaming reader hands out, and recordPlace names a record in messages.
 */
#include "base/fixed_layout.h"

#include "base/number.h"
#include "base/text.h"

namespace creavelt {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// True for an empty view as well, so an empty field counts as all blanks.
bool allOf(std::string_view s, char c) { return s.find_first_not_of(c) == std::string_view::npos; }

bool allDigits(std::string_view s) {
  for (char c : s) {
    if (!isDigit(c)) return false;
  }
  // The loop accepts an empty string, so this line is what rejects it.
  return !s.empty();
}

// Callers pass only text already checked as digits: "0125" accumulates to 125.
int number(std::string_view digits) {
  int n = 0;
  for (char c : digits) n = n * 10 + (c - '0');
  return n;
}

QDate dateOf(std::string_view day, std::string_view month, std::string_view year) {
  // Non-digit parts give a null QDate, and an impossible day or month gives an invalid one; read
  // treats both as invalid.
  if (!allDigits(day) || !allDigits(month) || !allDigits(year)) return {};
  return QDate(number(year), number(month), number(day));
}

// "-1234,50" with blanks only before it.
std::optional<Money> commaAmount(std::string_view raw) {
  const std::size_t start = raw.find_first_not_of(' ');
  // A field of blanks only gives no amount.
  if (start == std::string_view::npos) return std::nullopt;
  std::string_view t = raw.substr(start);
  std::string_view digits = t.front() == '-' ? t.substr(1) : t;
  const std::size_t comma = digits.find(',');
  // Needs at least one digit before the comma and exactly two after it: "12,50" passes, while
  // ",50" and "12,5" fail. At most one leading minus is allowed.
  if (comma == std::string_view::npos || comma == 0 || digits.size() - comma != 3) return std::nullopt;
  if (!allDigits(digits.substr(0, comma)) || !allDigits(digits.substr(comma + 1))) return std::nullopt;
  // The sign is kept in t, so the Italian parse returns a negative amount for "-0,01".
  return parseNumber(QString::fromLatin1(t.data(), static_cast<qsizetype>(t.size())), DecimalStyle::Italian);
}

// A missing amount marks the field invalid. A present one is shown with thousands dots and two
// decimals, so 1234,5 becomes "1.234,50".
void readAmount(DecodedField& f, std::optional<Money> amount) {
  f.amount = amount;
  f.valid = amount.has_value();
  if (amount) f.value = QString::fromLatin1(formatNumber(*amount, "###,###,##0.00"));
}

void read(DecodedField& f) {
  const std::string_view raw = f.raw;
  const FieldSpec& spec = *f.spec;
  // For value kinds, accepts == "blank" lets an all-blank slot pass with valid left true and value
  // left empty. Literal is excluded because its accepts lists texts, and Text and Blank have no
  // value to skip.
  if (spec.kind != FieldKind::Literal && spec.kind != FieldKind::Blank && spec.kind != FieldKind::Text &&
      spec.accepts == "blank" && allOf(raw, ' ')) {
    return;  // an unused slot
  }
  switch (spec.kind) {
    case FieldKind::Text: {
      // Text never fails. Only trailing blanks are dropped, and leading ones stay.
      QString t = f.written;
      while (t.endsWith(u' ')) t.chop(1);
      f.value = t;
      return;
    }
    case FieldKind::Literal: {
      // Compares the raw bytes exactly, without trimming, with each "|"-separated option: "A|B"
      // accepts "A" or "B". The value shows the written text either way.
      std::string_view options = spec.accepts;
      f.valid = false;
      while (true) {
        const std::size_t bar = options.find('|');
        if (options.substr(0, bar) == raw) f.valid = true;
        if (bar == std::string_view::npos) break;
        options.remove_prefix(bar + 1);
      }
      f.value = f.written;
      return;
    }
    case FieldKind::Blank:
      f.valid = allOf(raw, ' ');
      if (!f.valid) f.value = f.written;
      return;
    case FieldKind::Amount:
      readAmount(f, commaAmount(raw));
      return;
    case FieldKind::Amount15:
      // Fifteen bytes with the comma at index 12, so twelve integer positions, the comma and two
      // decimals.
      readAmount(f, raw.size() == 15 && raw[12] == ',' ? commaAmount(raw) : std::nullopt);
      // commaAmount skips leading blanks, so this rejects blank padding. Every integer position
      // must then be a digit or the minus.
      if (f.valid && raw.front() == ' ') f.valid = false;
      return;
    case FieldKind::Cents8:
      // Eight digits count cents: "00001250" reads as 12,50.
      readAmount(f, allDigits(raw) ? std::optional<Money>(Money::fromCents(number(raw))) : std::nullopt);
      return;
    case FieldKind::Date:
      // Only the dd/mm/yyyy shape is parsed. Any other shape leaves date null, so the field is
      // invalid.
      if (raw.size() == 10 && raw[2] == '/' && raw[5] == '/') f.date = dateOf(raw.substr(0, 2), raw.substr(3, 2), raw.substr(6));
      f.valid = f.date.isValid();
      if (f.valid) f.value = f.written;
      return;
    case FieldKind::Date8:
      if (raw.size() == 8) f.date = dateOf(raw.substr(0, 2), raw.substr(2, 2), raw.substr(4));
      f.valid = f.date.isValid();
      // The value is rewritten with slashes, unlike Date, which shows the written text.
      if (f.valid) f.value = f.date.toString(QStringLiteral("dd/MM/yyyy"));
      return;
    case FieldKind::DocNo: {
      const std::size_t start = raw.find_first_not_of(' ');
      // A number must be right-aligned: it needs a non-blank and must end without a blank. The
      // value drops the leading blanks.
      f.valid = start != std::string_view::npos && raw.back() != ' ';
      if (f.valid) f.value = f.written.mid(static_cast<qsizetype>(start));
      return;
    }
    case FieldKind::Digits:
      f.valid = allDigits(raw);
      if (f.valid) f.value = f.written;
      return;
  }
}

}  // namespace

// decodeRecord expects records of exactly this many bytes.
int RecordLayout::length() const {
  int n = 0;
  for (const FieldSpec& f : fields) n += f.length;
  return n;
}

// Linear search by display name. Returns the first match, or null when there is none.
const DecodedField* DecodedRecord::field(std::string_view name) const {
  for (const DecodedField& f : fields) {
    if (name == f.spec->name) return &f;
  }
  return nullptr;
}

bool DecodedFile::hasProblems() const {
  for (const DecodedRecord& r : records) {
    if (!r.problem.isEmpty()) return true;
  }
  return false;
}

DecodedFile collectRecords(const std::function<void(FileHeading&, const RecordFn&)>& read) {
  DecodedFile out;
  FileHeading heading;
  read(heading, [&](DecodedRecord&& r) {
    // The first record reserves heading.records, which the reader has completed by then.
    if (out.records.empty()) out.records.reserve(heading.records);
    out.records.push_back(std::move(r));
  });
  out.format = heading.format;
  out.variant = heading.variant;
  return out;
}

// number and offset stay 0 for the caller to set.
DecodedRecord decodeRecord(const RecordLayout& layout, std::string_view bytes) {
  DecodedRecord r;
  r.layout = &layout;
  r.length = static_cast<int>(bytes.size());
  std::size_t at = 0;
  for (const FieldSpec& spec : layout.fields) {
    DecodedField f;
    f.spec = &spec;
    // Counted from 1: with widths 3 then 5, the second field starts at 4.
    f.position = static_cast<int>(at) + 1;
    // substr clamps at the end of a short record, and it throws once at is past the end.
    f.raw = std::string(bytes.substr(at, static_cast<std::size_t>(spec.length)));
    f.written = fromCp1252(f.raw);
    at += static_cast<std::size_t>(spec.length);
    read(f);
    // Every invalid field is marked, but only the first is named. A field at 11 of length 5 is
    // reported as "posizioni 11-15".
    if (!f.valid && r.problem.isEmpty()) {
      r.problem = QStringLiteral("il campo \"%1\" (posizioni %2-%3) non è valido: \"%4\"")
                      .arg(QString::fromStdString(spec.name))
                      .arg(f.position)
                      .arg(f.position + spec.length - 1)
                      .arg(f.written);
    }
    r.fields.push_back(std::move(f));
  }
  return r;
}

std::vector<RawLine> splitCrLf(std::string_view file) {
  std::vector<RawLine> lines;
  std::size_t start = 0;
  // A file ending in CR LF gives no empty last line, an empty file gives no lines, and a lone LF
  // stays inside its line.
  while (start < file.size()) {
    const std::size_t end = file.find("\r\n", start);
    if (end == std::string_view::npos) {
      lines.push_back({file.substr(start), static_cast<std::int64_t>(start)});
      break;
    }
    lines.push_back({file.substr(start, end - start), static_cast<std::int64_t>(start)});
    start = end + 2;
  }
  return lines;
}

QString recordPlace(const DecodedRecord& r) {
  return QStringLiteral("record %1 (posizione %2)").arg(r.number).arg(r.offset);
}

}  // namespace creavelt
