#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "app/mappings.h"
#include "journal/journal_document.h"
#include "journal/journal_writer.h"

namespace creavelt {

class RunContext;

// The per-document VAT staging: sums of taxable and tax by VAT code, in the order the codes
// first appeared (that order is the order of the document's VAT groups, and the last group
// absorbs the totals difference).
class VatStaging {
 public:
  void clear() { groups_.clear(); }
  void add(const QString& code, Money taxable, Money tax);
  // Totals agreement: moves the difference between each total and the staged sum onto the
  // last group.
  void agreeTotals(Money taxableTotal, Money taxTotal);
  bool empty() const { return groups_.empty(); }
  const std::vector<VatGroup>& groups() const { return groups_; }
  Money taxableSum() const;
  Money taxSum() const;

 private:
  std::vector<VatGroup> groups_;
};

// The problems a run finds while it goes on, reported all at once when it ends, so the user
// corrects everything in one go. Each section has a title and lines; a keyed section lists
// each key once (in key order) with the documents it was found in. The message shows the
// first twenty lines of each section; the detail holds them all.
class ProblemReport {
 public:
  // Fixes the place of a section among the others (sections not declared come after, in
  // the order of their first problem).
  void declare(const QString& title);
  void add(const QString& title, const QString& line);
  void addForKey(const QString& title, const QString& key, const QString& document);
  bool empty() const;
  // The keys of a keyed section, each with its documents.
  const std::map<QString, QStringList>& keys(const QString& title) const;
  // Throws RunError with every section and the closing line that nothing was written.
  [[noreturn]] void raise() const;

 private:
  struct Section {
    QString title;
    QStringList lines;
    std::map<QString, QStringList> byKey;
  };
  Section& section(const QString& title);
  std::vector<Section> sections_;
};

// The activity digit of a setting (Attivita_F, Attivita_N): its first character, which is
// what the one-character activity field of FT.DAT takes.
QString activityDigit(const QString& setting);

// Whether a converter writes the two-digit key itself when Raccordo has no usable code.
enum class VatFallback { None, TwoDigitKey };

// The sales pipeline every FT.DAT converter runs around its own source reading:
//
//   SalesRun run(ctx, "Attendere raccolta dati......");   // Riepilogo emptied, status shown
//   run.openJournal({HeaderVariant::Plain});               // FT.DAT staged, header written
//   ctx.setGaugeMaximum(n);
//   for each document:
//     run.staging().clear();  for each line: run.staging().add(run.vatCode(key, ...), ...)
//     run.staging().agreeTotals(...)                       // where the source has totals
//     doc.vatGroups = run.staging().groups();
//     run.addToRiepilogo(doc.vatGroups, sign, flag);
//     run.write(doc, CounterRecordRule::...);              // collection by Pagato, rule applied
//     ctx.stepGauge();
//   run.finish();  // FT.DAT closed, FT.PDF printed, files committed, mail, "Procedura Terminata."
//
// Keys without a usable mapping (converters without fallback) and documents that do not
// fit the layout are collected; finish() then fails naming every one, and nothing is
// written. The constructor removes an FT.PDF left by an earlier run; a SalesRun that ends
// without finish() (the run failed) still leaves in Riepilogo the documents added so far.
// Riepilogo is kept in memory and written in one transaction, not once per document.
// A converter that writes its own journal file (FATTCOGE.TXT) stages and writes it itself,
// never opens the JournalWriter, and passes the file's name to finish().
class SalesRun {
 public:
  // Removes the journal file (FT.DAT, or the converter's own: FATTCOGE.TXT) and FT.PDF of an
  // earlier run, so a run that stops early never leaves them looking new.
  SalesRun(RunContext& ctx, const QString& firstStatus, const QString& journalFileName = QStringLiteral("FT.DAT"));
  ~SalesRun();

  RunContext& ctx() { return ctx_; }

  // Stages FT.DAT and writes its header.
  void openJournal(const HeaderOptions& header);
  JournalWriter& journal() { return journal_; }

  // The accounting VAT code of a source key through Raccordo (CONTABILE). With the
  // fallback, a missing or blank mapping gives the key itself; without it, the key is
  // recorded as missing for `documentRef` and returned, and finish() will fail.
  QString vatCode(const QString& key, VatFallback fallback, const QString& documentRef);
  // The Raccordo row of a key (for PARTITA), or nullptr.
  const RaccordoRow* raccordo(const QString& key) const { return raccordo_.find(key); }
  const AttivitaTable& attivita() const { return attivita_; }

  VatStaging& staging() { return staging_; }

  // Problems the converter finds on its own (an account missing for a code ...): finish()
  // reports them with the run's, and writes nothing.
  ProblemReport& problems() { return problems_; }
  // Records a document that does not fit the layout of the converter's own journal file.
  void reject(const QString& documentAndReason);

  // The activity choices of the converters (activityDigit of each setting):
  // Attivita_F for invoices and Attivita_N for credit notes;
  QString activityByKind(bool isCreditNote) const { return isCreditNote ? attivitaN_ : attivitaF_; }
  // Attivita_F for every document;
  QString invoiceActivity() const { return attivitaF_; }
  // by register: "2" gives Attivita_N, any other register Attivita_F;
  QString activityByRegister(const QString& registro) const;
  // the Attivita row whose Codice is the source's code, else the converter's default.
  QString activityByCode(const QString& codice, const QString& fallback) const;

  // +1 for an invoice, -1 for a credit note: the sign of a document in Riepilogo.
  static int documentSign(bool isCreditNote) { return isCreditNote ? -1 : 1; }

  // Adds sign x each group to Riepilogo, keyed by code (and by flag when the converter fills
  // one: "S" split payment, "D" deferred, anything else immediate).
  void addToRiepilogo(const std::vector<VatGroup>& groups, int sign, const QString& flag = {});
  // The keys recorded as missing so far, each with its documents.
  const std::map<QString, QStringList>& missingMappings() const;

  // Sets the collection (Pagato on: CausaleIncasso and the document date unless the
  // converter set one) and writeCounterRecord by the rule, then writes the document. A
  // document that does not fit the layout is recorded, not written, and the run goes on,
  // so that finish() reports every such document at once and writes nothing.
  void write(JournalDocument& doc, CounterRecordRule rule);

  // Ends the run. With missing mappings, rejected documents or the converter's own problems
  // it throws RunError listing them all, before anything gets its final name. Otherwise it closes FT.DAT (or the converter's own file), prints FT.PDF,
  // commits the output files, mails them when Invio is on (attachments: the journal file,
  // then FT.PDF), and shows the final status.
  void finish(const QString& finalStatus = QStringLiteral("Procedura Terminata."), bool mail = true,
              const QString& journalFileName = QStringLiteral("FT.DAT"));

  // A converter whose summary report is printed under a guard: an error while producing
  // FT.PDF is shown as an error message and the run goes on, delivering the journal
  // without the report.
  void setReportGuarded(bool guarded) { reportGuarded_ = guarded; }

 private:
  // Writes the accumulated summary to the table Riepilogo in one transaction (the table
  // then holds exactly the documents added so far).
  void flushRiepilogo();
  RunContext& ctx_;
  JournalWriter journal_;
  RaccordoMap raccordo_;
  AttivitaTable attivita_;
  VatStaging staging_;
  struct Sums {
    Money taxable;
    Money tax;
  };
  std::map<std::pair<QString, QString>, Sums> riepilogo_;
  ProblemReport problems_;
  bool pagato_ = false;
  QString attivitaF_;
  QString attivitaN_;
  QString causaleIncasso_;
  bool finished_ = false;
  bool reportGuarded_ = false;
};

}  // namespace creavelt
