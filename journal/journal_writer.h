#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <QDate>
#include <QString>

#include "base/run_error.h"
#include "journal/journal_document.h"

namespace creavelt {

class OutputFile;
class RunContext;

// The five header records of FT.DAT.
enum class HeaderVariant { Plain, PlainBlank, Range, Withholding, Short };

struct HeaderOptions {
  HeaderVariant variant = HeaderVariant::Plain;
  // Withholding variant only (Open(ctx, ...) takes the settings when left empty):
  QString withholdingAccount{};  // ContoRitenuta
  QString withholdingCode{};     // CodiceIvaRitenuta
  QString headerCode = QStringLiteral("000000");  // "000000" or "054055"
};

// A document that does not fit the layout. The message names it ("Documento 12 del
// 05/03/2015: ..."); the run can go on checking the others and then report them all.
class DocumentRejected : public RunError {
 public:
  using RunError::RunError;
};

// Writes FT.DAT: one header record, then per document its document record, customer record
// and counter-entry record (when asked). CP1252, CR LF after each record. The file is
// staged in the run's output batch, written through the batch's buffer, and gets its final
// name only when the run succeeds.
class JournalWriter {
 public:
  JournalWriter() = default;
  ~JournalWriter();

  // Stages Percorso/FT.DAT and writes the header (today's date, Protocollo from Config).
  void Open(RunContext& ctx, const HeaderOptions& header);
  // The same on a path the caller chose (tools, benchmarks): no staging, no Config.
  // `withholdingCode` is the code of the withholding group of documents that carry one.
  void Open(const std::filesystem::path& file, const HeaderOptions& header, const QDate& today,
            const QString& protocollo, const QString& withholdingCode);
  bool isOpen() const { return out_ != nullptr; }
  // Writes the document's records. A document that does not fit the layout (more than 5
  // VAT groups with the withholding group, more than 10 counter entries, a field wider
  // than its place) throws DocumentRejected naming the document; nothing of it is written.
  void WriteDocument(const JournalDocument& doc);
  // Done with the file: a staged one is written out and closed when the batch commits, one
  // on a path of the caller's is written out and closed now.
  void Close();

  int documentsWritten() const { return documents_; }

  // The records as bytes without CR LF, for the writer's own use and for tests.
  static std::string headerRecord(const HeaderOptions& header, const QDate& today, const QString& protocollo);
  static std::string documentRecord(const JournalDocument& doc, const QString& withholdingCode);
  static std::string customerRecord(const CustomerData& customer);
  static std::string counterRecord(const JournalDocument& doc);

 private:
  void start(std::shared_ptr<OutputFile> file, bool owned, const HeaderOptions& header, const QDate& today,
             const QString& protocollo, const QString& withholdingCode);
  void write(const std::string& record);
  std::shared_ptr<OutputFile> out_;
  bool ownsFile_ = false;
  QString withholdingCode_;
  int documents_ = 0;
};

}  // namespace creavelt
