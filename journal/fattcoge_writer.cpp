/*
 * Builds the fixed-width FATTCOGE.TXT record for one JournalDocument and appends it, with CR LF,
 * to a file staged in the run's output. record assembles the fields in layout order through Record
 * and throws FieldOverflow for counts, numbers and amounts that do not fit. WriteDocument turns
 * that into a RunError naming the document, and because the record is built before anything is
 * written, no byte of a refused document reaches the file. Open must come before WriteDocument;
 * Close and the destructor drop the staged file.
 */
#include "journal/fattcoge_writer.h"

#include "app/run_context.h"
#include "base/output_batch.h"
#include "base/dates.h"
#include "base/number.h"
#include "base/record.h"
#include "base/run_error.h"
#include "base/text.h"

namespace creavelt {
namespace {

// These are the layout's fixed slot counts for VAT groups and counter entries; unused slots are
// written as zeros of the same width.
constexpr int kGroups = 5;
constexpr int kEntries = 5;

// Cents8: the amount in cents with eight digits; a negative amount or one of a million or
// more does not fit and is refused instead of shifting the record.
std::string cents8(Money amount, const char* field) {
  // A negative amount is reported as its text with two decimals and a comma as the decimal
  // separator.
  if (amount < Money()) {
    throw FieldOverflow::negative(QString::fromUtf8(field), QString::fromLatin1(formatNumber(amount, "0.00")).replace(u'.', u','), 8);
  }
  // The amount is scaled to cents and padded to eight digits: 12.34 gives "00001234", while
  // 1,000,000.00 gives nine digits and is refused. The largest amount that fits is 999,999.99.
  const std::string digits = formatNumber(amount.mulDiv(100, 1), "00000000");
  if (digits.size() != 8) throw FieldOverflow(QString::fromUtf8(field), QString::fromLatin1(digits), 8);
  return digits;
}

std::string wholeNumber(const QString& text, const char* pattern, int width, const char* field) {
  // Text that is not a whole number, or is negative, is refused. Otherwise it is padded by the
  // pattern: "7" with "00" gives "07", while "123" gives three digits, which the width check
  // refuses.
  const auto n = parseWholeNumber(text);
  if (!n || *n < 0) throw FieldOverflow(QString::fromUtf8(field), text, width);
  const std::string digits = formatNumber(*n, pattern);
  if (static_cast<int>(digits.size()) != width) throw FieldOverflow(QString::fromUtf8(field), text, width);
  return digits;
}

// Every text field of this record goes through here: surrounding blanks are trimmed, then the text
// is upper-cased.
QString upper(const QString& text) { return text.trimmed().toUpper(); }

}  // namespace

FattcogeWriter::~FattcogeWriter() { Close(); }

void FattcogeWriter::Open(RunContext& ctx) {
  out_ = ctx.output().open(QString::fromLatin1(kFileName), StagedRole::Journal);
}

std::string FattcogeWriter::record(const JournalDocument& doc) {
  // Both counts are checked before any field is built.
  if (doc.vatGroups.size() > kGroups) {
    throw FieldOverflow::tooMany(QStringLiteral("gruppi Iva"), static_cast<int>(doc.vatGroups.size()), kGroups);
  }
  if (doc.counterEntries.size() > kEntries) {
    throw FieldOverflow::tooMany(QStringLiteral("contropartite"), static_cast<int>(doc.counterEntries.size()), kEntries);
  }
  const CustomerData& c = doc.customer;
  Record r;
  r.lit("100000")
      .text(upper(c.name), 32)
      .text(upper(c.address), 30)
      .text(upper(c.postcode), 5)
      .text(upper(c.city), 20)
      .text(upper(c.province), 2)
      .lit(c.naturalPerson == u'S' ? "SI" : "NO")
      .text(upper(c.fiscalCode), 16)
      .text(upper(c.vatNumber), 11)
      .exact(wholeNumber(doc.activity, "00", 2, "attività"), 2, "attività")
      .exact(wholeNumber(doc.number, "000000", 6, "numero documento"), 6, "numero documento")
      .exact(formatDateDigits(doc.date).toStdString(), 8, "data documento");
  // Each filled group takes 21 characters: the taxable amount, a blank, the 3-character code, the
  // tax and a blank. An empty slot writes the same width in zeros.
  for (int k = 0; k < kGroups; ++k) {
    if (k < static_cast<int>(doc.vatGroups.size())) {
      const VatGroup& g = doc.vatGroups[static_cast<std::size_t>(k)];
      r.lit(cents8(g.taxable, "imponibile")).lit(" ").text(g.code, 3).lit(cents8(g.tax, "imposta")).lit(" ");
    } else {
      r.lit("00000000 00000000000 ");
    }
  }
  r.lit(cents8(doc.documentTotal, "totale documento")).lit(" N");
  // Each entry takes 16 characters: 7 of account, 8 of amount and a blank. Empty slots are zeros;
  // with the fields above this gives 140 + 105 + 10 + 80 = 335 characters.
  for (int k = 0; k < kEntries; ++k) {
    if (k < static_cast<int>(doc.counterEntries.size())) {
      const CounterEntry& e = doc.counterEntries[static_cast<std::size_t>(k)];
      r.text(e.account, 7).lit(cents8(e.amount, "importo contropartita")).lit(" ");
    } else {
      r.lit("000000000000000 ");
    }
  }
  return r.bytes();
}

void FattcogeWriter::WriteDocument(const JournalDocument& doc) {
  std::string bytes;
  try {
    bytes = record(doc);
  } catch (const FieldOverflow& e) {
    throw RunError(documentLabel(doc) + QStringLiteral(": %1; il documento non entra nel tracciato di %2.")
                                            .arg(e.describe(), QString::fromLatin1(kFileName)));
  }
  bytes += "\r\n";
  out_->write(bytes);
}

void FattcogeWriter::Close() {
  // Dropping the shared pointer leaves the file to the batch; calling Close again is harmless.
  out_.reset();
}

}  // namespace creavelt
