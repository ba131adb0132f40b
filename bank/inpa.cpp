#include "bank/inpa.h"

#include "app/mappings.h"
#include "base/output_batch.h"
#include "base/record.h"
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
  return {};
}

std::string bankEntryRecord(const QString& date, bool credit, const QString& description, Money amount,
                            const QString& firstAccount, const QString& secondAccount) {
  QString digits = date;
  digits.remove(u'/');
  Record r;
  r.exact(digits.toStdString(), 8, "data");
  r.lit(credit ? "C    " : "F    ");
  r.text(description, 30);
  r.text(description, 30);
  r.number(amount.abs(), "000000000000.00", 15, "importo");
  r.fill(' ', 7).lit("B").fill(' ', 4);
  r.text(firstAccount, 9).fill(' ', 11);
  r.text(secondAccount, 9).fill(' ', 21);
  return r.bytes();
}

InpaWriter::InpaWriter(OutputBatch& batch) {
  const std::filesystem::path path = batch.stage(QStringLiteral("INPA"));
  path_ = QString::fromStdString(path.string());
  out_.open(path, std::ios::binary | std::ios::trunc);
  if (!out_) throw RunError(QStringLiteral("Impossibile creare il file INPA in %1").arg(path_));
}

InpaWriter::~InpaWriter() = default;

void InpaWriter::write(const BancheRow& row, EntryRole role, const QString& date, bool credit,
                       const QString& description, Money amount) {
  const EntryAccounts acc = entryAccounts(row, role, credit);
  const std::string bytes = bankEntryRecord(date, credit, description, amount, acc.first, acc.second);
  out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ++records_;
}

void InpaWriter::close() {
  out_.flush();
  const bool ok = static_cast<bool>(out_);
  out_.close();
  if (!ok) throw RunError(QStringLiteral("Errore di scrittura del file INPA (%1)").arg(path_));
}

}  // namespace creavelt
