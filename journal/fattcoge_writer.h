#pragma once

#include <memory>
#include <string>

#include "journal/journal_document.h"

namespace creavelt {

class OutputFile;
class RunContext;

// Writes FATTCOGE.TXT, the one-record-per-document journal layout: 335 characters and CR LF
// per document, no header. It takes the same JournalDocument as FT.DAT:
//  - activity: Attivita_F, written as a two-digit whole number;
//  - number: a whole number, written with six digits;
//  - vatGroups: up to 5, code in 3 characters, amounts in cents with 8 digits;
//  - counterEntries: the revenue entries, up to 5 (account in 7 characters, the amount);
//  - customer.naturalPerson: 'S' writes "SI", anything else "NO".
// Text fields are trimmed and upper-cased. A document that does not fit (a negative or too
// large amount, more than five groups or entries, a number or activity that is not a whole
// number of the right width) is a RunError naming the document.
class FattcogeWriter {
 public:
  static constexpr const char* kFileName = "FATTCOGE.TXT";

  FattcogeWriter() = default;
  ~FattcogeWriter();

  // Stages Percorso/FATTCOGE.TXT in the run's output.
  void Open(RunContext& ctx);
  void WriteDocument(const JournalDocument& doc);
  void Close();
  bool isOpen() const { return out_ != nullptr; }

  // The record without CR LF.
  static std::string record(const JournalDocument& doc);

 private:
  std::shared_ptr<OutputFile> out_;  // staged; the batch writes it out when it commits
};

}  // namespace creavelt
