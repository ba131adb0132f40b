#pragma once

#include <memory>
#include <string>

#include <QString>

#include "base/money.h"

namespace creavelt {

class OutputBatch;
class OutputFile;
struct BancheRow;

// What a record stands for; it chooses which accounts of the Banche row go where.
enum class EntryRole { Main, Commission, CashCounter };

// "C" when the signed amount is above zero, else "F".
inline bool isCredit(Money signedAmount) { return signedAmount > Money(); }

struct EntryAccounts {
  QString first;
  QString second;
};

// The two accounts of a record of `role` with sign C (credit) or F, taken from the
// Banche row that matched the movement:
//   Main: C ContoAvere/ContoDare, F ContoDare/ContoAvere
//   Commission: C ContoAvere/ContoSpese, F ContoSpese/ContoAvere
//   CashCounter: C Contropartita/ContoAvere, F ContoAvere/Contropartita
EntryAccounts entryAccounts(const BancheRow& row, EntryRole role, bool credit);

// One INPA record, 150 bytes of CP1252, no line end:
//   0 date ddmmyyyy (the dd/mm/yyyy text without "/"), 8 "C    " or "F    ",
//   13 description (30), 43 description again (30), 73 |amount| as 000000000000,00,
//   88 7 blanks, 95 "B", 96 4 blanks, 100 first account (9), 109 11 blanks,
//   120 second account (9), 129 21 blanks.
// Throws FieldOverflow when the date does not give 8 bytes or |amount| >= 10^12.
std::string bankEntryRecord(const QString& date, bool credit, const QString& description, Money amount,
                            const QString& firstAccount, const QString& secondAccount);

// The INPA file of a run: staged in the run's output batch (so a run that stops leaves no
// INPA behind) and written through the batch's buffer, which the batch writes out when it
// commits.
class InpaWriter {
 public:
  explicit InpaWriter(OutputBatch& batch);
  ~InpaWriter();
  InpaWriter(const InpaWriter&) = delete;
  InpaWriter& operator=(const InpaWriter&) = delete;

  // Appends one record; throws FieldOverflow as bankEntryRecord does (nothing is written).
  void write(const BancheRow& row, EntryRole role, const QString& date, bool credit, const QString& description,
             Money amount);
  // Done with the file; the batch writes it out and closes it when it commits.
  void close();
  int records() const { return records_; }

 private:
  std::shared_ptr<OutputFile> out_;
  int records_ = 0;
};

}  // namespace creavelt
