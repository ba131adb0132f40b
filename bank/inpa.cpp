/*
 * Builds the fixed-width INPA bank-entry records and appends them to a file staged in the run's
 * output batch. entryAccounts picks which accounts of the matched Banche row fill the two account
 * fields, by role and sign. bankEntryRecord lays out the 150 bytes, and InpaWriter joins the two,
 * counting the records it writes until close releases its handle.
 */
#include "bank/inpa.h"

#include "app/mappings.h"
#include "base/output_batch.h"
#include "base/number.h"
#include "base/record.h"
#include "base/text.h"
#include "base/run_error.h"

namespace creavelt {

EntryAccounts entryAccounts(const BancheRow& row, EntryRole role, bool credit) {
  switch (role) {
    case EntryRole::Main:
      return credit ? EntryAccounts{row.contoAvere, row.contoDare} : EntryAccounts{row.contoDare, row.contoAvere};
    case EntryRole::Commission:
      return credit ? EntryAccounts{row.contoAvere, row.contoSpese} : EntryAccounts{row.contoSpese, row.contoAvere};
    case EntryRole::CashCounter:
      return credit ? EntryAccounts{row.contropartita, row.contoAvere}
                    : EntryAccounts{row.contoAvere, row.contropartita};
  }
  // Reached only for a role value outside the three cases; both accounts are then empty.
  return {};
}

std::string bankEntryRecord(const QString& date, bool credit, const QString& description, Money amount,
                            const QString& firstAccount, const QString& secondAccount) {
  // Built in one reserved buffer: this runs for every record of a statement.
  std::string r;
  r.reserve(150);
  for (QChar c : date) {
    if (c != u'/') r += static_cast<char>(c.unicode() < 0x80 ? c.unicode() : '?');
  }
  // "05/03/2021" gives "05032021"; a date without a two-digit day and month, such as "5/3/2021",
  // gives six bytes and throws.
  if (r.size() != 8) throw FieldOverflow(QStringLiteral("data"), date, 8);
  r += credit ? "C    " : "F    ";
  const std::string text = fixedText(description, 30);
  r += text;
  r += text;
  const std::string digits = formatNumber(amount.abs(), "000000000000.00");
  if (digits.size() > 15) throw FieldOverflow(QStringLiteral("importo"), QString::fromLatin1(digits), 15);
  // The amount text is right-aligned in its 15 bytes, with blanks in front.
  r.append(15 - digits.size(), ' ');
  r += digits;
  r += "       B    ";
  r += fixedText(firstAccount, 9);
  r.append(11, ' ');
  r += fixedText(secondAccount, 9);
  r.append(21, ' ');
  return r;
}

InpaWriter::InpaWriter(OutputBatch& batch) {
  out_ = batch.open(QStringLiteral("INPA"), StagedRole::Journal);
}

InpaWriter::~InpaWriter() = default;

void InpaWriter::write(const BancheRow& row, EntryRole role, const QString& date, bool credit,
                       const QString& description, Money amount) {
  const EntryAccounts acc = entryAccounts(row, role, credit);
  const std::string bytes = bankEntryRecord(date, credit, description, amount, acc.first, acc.second);
  // Bytes reach the file only once the record is fully built, so a FieldOverflow leaves both the
  // file and the count unchanged.
  out_->write(bytes);
  ++records_;
}

// Afterwards out_ is empty, so write must not be called after close.
void InpaWriter::close() { out_.reset(); }

}  // namespace creavelt
