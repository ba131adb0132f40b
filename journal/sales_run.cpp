/*
 * Runs the sales pipeline that every FT.DAT converter shares. VatStaging sums one document's VAT
 * groups. ProblemReport gathers missing Raccordo mappings and rejected documents so they can all
 * be reported together. SalesRun connects these to the JournalWriter, to the Riepilogo sums it
 * keeps in memory and to the run's output batch. The constructor empties Riepilogo, removes stale
 * files and reads the settings; write() sets the collection and the counter record before passing
 * the document to the journal. finish() comes last: it raises any collected problems before the
 * journal is closed, Riepilogo is flushed, FT.PDF is printed and the batch is committed.
 */
#include "journal/sales_run.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include "app/brevanta.h"
#include "app/config.h"
#include "app/run_context.h"
#include "app/sql.h"
#include "base/dates.h"
#include "base/run_error.h"
#include "mail/invia_mail.h"
#include "riepilogo/riepilogo_report.h"

namespace creavelt {

// The linear search keeps groups in the order their codes first appeared, and a repeated code adds
// to its existing group instead of making a second one.
void VatStaging::add(const QString& code, Money taxable, Money tax) {
  for (VatGroup& g : groups_) {
    if (g.code == code) {
      g.taxable += taxable;
      g.tax += tax;
      return;
    }
  }
  groups_.push_back(VatGroup{code, taxable, tax});
}

// With no groups the difference has nowhere to go, so the totals stay as staged. Example: groups
// with taxable 10.00 and 20.01 and a total of 30.00 give a last group of 20.01 + (30.00 − 30.01) =
// 20.00.
void VatStaging::agreeTotals(Money taxableTotal, Money taxTotal) {
  if (groups_.empty()) return;
  groups_.back().taxable += taxableTotal - taxableSum();
  groups_.back().tax += taxTotal - taxSum();
}

Money VatStaging::taxableSum() const {
  Money sum;
  for (const VatGroup& g : groups_) sum += g.taxable;
  return sum;
}

Money VatStaging::taxSum() const {
  Money sum;
  for (const VatGroup& g : groups_) sum += g.tax;
  return sum;
}

namespace {

const QString kMissingMappings = QStringLiteral("Codici Iva senza corrispondenza nella tabella Raccordo:");
const QString kRejected = QStringLiteral("Documenti che non rientrano nel tracciato del file:");

// The first lines go into the message; the whole list is the detail the user can expand
// (a month with thousands of bad documents must still give a readable box).
constexpr int kLinesShown = 20;

}  // namespace

// An empty setting gives an empty digit.
QString activityDigit(const QString& setting) { return setting.left(1); }

// An unknown title appends a new section at the end, which is why declare() fixes a section's
// place simply by creating it early.
ProblemReport::Section& ProblemReport::section(const QString& title) {
  for (Section& s : sections_) {
    if (s.title == title) return s;
  }
  sections_.push_back(Section{title, {}, {}});
  return sections_.back();
}

void ProblemReport::declare(const QString& title) { (void)section(title); }

void ProblemReport::add(const QString& title, const QString& line) { section(title).lines << line; }

// A document is listed at most once under each key, and std::map keeps the keys sorted for the
// report.
void ProblemReport::addForKey(const QString& title, const QString& key, const QString& document) {
  QStringList& docs = section(title).byKey[key];
  if (!docs.contains(document)) docs << document;
}

// Declared sections that never received a line or key do not count as problems.
bool ProblemReport::empty() const {
  for (const Section& s : sections_) {
    if (!s.lines.isEmpty() || !s.byKey.empty()) return false;
  }
  return true;
}

// An unknown title returns a static empty map, so the returned reference always stays valid.
const std::map<QString, QStringList>& ProblemReport::keys(const QString& title) const {
  static const std::map<QString, QStringList> none;
  for (const Section& s : sections_) {
    if (s.title == title) return s.byKey;
  }
  return none;
}

// Within each section, keyed lines come before plain lines, and empty sections are skipped.
// Example: with 25 lines the message shows 20 plus "... e altri 5.", while the detail holds all
// 25.
void ProblemReport::raise() const {
  QStringList message;
  QStringList detail;
  for (const Section& s : sections_) {
    QStringList lines;
    for (const auto& [key, docs] : s.byKey) {
      lines << QStringLiteral("Codice \"%1\": %2").arg(key, docs.join(QStringLiteral(", ")));
    }
    lines << s.lines;
    if (lines.isEmpty()) continue;
    message << s.title;
    detail << s.title;
    for (int i = 0; i < lines.size(); ++i) {
      if (i < kLinesShown) message << lines[i];
      detail << lines[i];
    }
    if (lines.size() > kLinesShown) message << QStringLiteral("... e altri %1.").arg(lines.size() - kLinesShown);
  }
  message << QStringLiteral("Nessun file è stato scritto: correggere e ripetere l'elaborazione.");
  throw RunError(message.join(u'\n'), detail.join(u'\n'));
}

SalesRun::SalesRun(RunContext& ctx, const QString& firstStatus, const QString& journalFileName)
    : ctx_(ctx),
      raccordo_(RaccordoMap::load(ctx.brevanta())),
      attivita_(AttivitaTable::load(ctx.brevanta())) {
  ctx_.brevanta().emptyTable(QStringLiteral("Riepilogo"));
  // The files left by an earlier run must not pass for this run's.
  ctx_.output().removeStale(journalFileName);
  ctx_.output().removeStale(QStringLiteral("FT.PDF"));
  Config& config = ctx_.config();
  pagato_ = config.flag(u"Pagato");
  // Only the first three characters of CausaleIncasso are used.
  causaleIncasso_ = config.text(u"CausaleIncasso").left(3);
  attivitaF_ = activityDigit(config.text(u"Attivita_F"));
  attivitaN_ = activityDigit(config.text(u"Attivita_N"));
  // Declaring the two sections here puts missing mappings before rejected documents in the report,
  // ahead of any sections a converter adds.
  problems_.declare(kMissingMappings);
  problems_.declare(kRejected);
  ctx_.setStatus(firstStatus);
  ctx_.setGaugePosition(0);
}

// finished_ becomes true only after the batch commits, so any earlier stop flushes the sums
// gathered so far.
SalesRun::~SalesRun() {
  if (finished_) return;
  // A run that stopped keeps in Riepilogo the documents it processed.
  try {
    flushRiepilogo();
  } catch (...) {
    // The run is already failing with its own error; this one must not hide it.
  }
}

QString SalesRun::activityByRegister(const QString& registro) const {
  return registro == u"2" ? attivitaN_ : attivitaF_;
}

QString SalesRun::activityByCode(const QString& codice, const QString& fallback) const {
  const AttivitaRow* row = attivita_.findByCodice(codice);
  return row ? activityDigit(row->attivita) : fallback;
}

void SalesRun::openJournal(const HeaderOptions& header) { journal_.Open(ctx_, header); }

// A blank or whitespace-only CONTABILE counts as missing. Without the fallback, the key is still
// returned so the run can continue collecting problems.
QString SalesRun::vatCode(const QString& key, VatFallback fallback, const QString& documentRef) {
  const RaccordoRow* row = raccordo_.find(key);
  if (row && !row->contabile.trimmed().isEmpty()) return row->contabile;
  if (fallback == VatFallback::TwoDigitKey) return key;
  problems_.addForKey(kMissingMappings, key, documentRef);
  return key;
}

const std::map<QString, QStringList>& SalesRun::missingMappings() const { return problems_.keys(kMissingMappings); }

void SalesRun::reject(const QString& documentAndReason) { problems_.add(kRejected, documentAndReason); }

// The key is (code, first character of the flag), so "Split" and "S" share a row. A sign of −1
// subtracts credit notes.
void SalesRun::addToRiepilogo(const std::vector<VatGroup>& groups, int sign, const QString& flag) {
  const QString f = flag.left(1);
  for (const VatGroup& g : groups) {
    Sums& s = riepilogo_[{g.code, f}];
    s.taxable += g.taxable * sign;
    s.tax += g.tax * sign;
  }
}

// With Pagato on, a collection the converter already set is kept. With Pagato off, any collection
// is cleared. CollectionOnly drops the counter entries and writes the record only for the
// collection.
void SalesRun::write(JournalDocument& doc, CounterRecordRule rule) {
  if (pagato_) {
    if (!doc.collection) doc.collection = Collection{causaleIncasso_, doc.date};
  } else {
    doc.collection.reset();
  }
  switch (rule) {
    case CounterRecordRule::CollectionOnly:
      doc.counterEntries.clear();
      doc.writeCounterRecord = pagato_;
      break;
    case CounterRecordRule::Always:
      doc.writeCounterRecord = true;
      break;
    case CounterRecordRule::WhenNotEmpty:
      doc.writeCounterRecord = !doc.counterEntries.empty() || doc.collection.has_value();
      break;
    case CounterRecordRule::Never:
      doc.writeCounterRecord = false;
      break;
    case CounterRecordRule::OrdinaryOnly:
      doc.writeCounterRecord = ctx_.selection().contabilitaOrdinaria;
      break;
  }
  // Only DocumentRejected is caught and recorded; any other error ends the run.
  try {
    journal_.WriteDocument(doc);
  } catch (const DocumentRejected& e) {
    reject(e.message());
  }
}

// The DELETE and the inserts share one transaction, so the table matches the in-memory sums.
// Amounts are stored as their raw integer values.
void SalesRun::flushRiepilogo() {
  QSqlDatabase db = ctx_.brevanta().db();
  Transaction tx(db);
  execSql(db, QStringLiteral("DELETE FROM Riepilogo"));
  QSqlQuery insert(db);
  insert.prepare(QStringLiteral("INSERT INTO Riepilogo (Iva, Flag, Imponibile, Imposta) VALUES (?, ?, ?, ?)"));
  for (const auto& [key, sums] : riepilogo_) {
    insert.bindValue(0, key.first);
    insert.bindValue(1, key.second);
    insert.bindValue(2, static_cast<qlonglong>(sums.taxable.raw()));
    insert.bindValue(3, static_cast<qlonglong>(sums.tax.raw()));
    if (!insert.exec()) {
      throw RunError(QStringLiteral("Errore di scrittura della tabella Riepilogo: %1").arg(sqlErrorText(insert.lastError())));
    }
  }
  tx.commit();
}

void SalesRun::finish(const QString& finalStatus, bool mail, const QString& journalFileName) {
  // Nothing final is written while a mapping is missing or a document does not fit: the
  // user completes Raccordo or corrects the source and runs again.
  if (!problems_.empty()) problems_.raise();
  // Converters that write their own journal file never open the writer, so there is nothing to
  // close for them.
  if (journal_.isOpen()) journal_.Close();

  flushRiepilogo();
  // The error is rethrown unless the report is guarded. When guarded, FT.PDF is discarded, the
  // error is shown, and the journal is still committed.
  try {
    const std::filesystem::path pdf = ctx_.output().stage(QStringLiteral("FT.PDF"));
    exportRiepilogo(ctx_, pdf);
  } catch (const RunError& e) {
    if (!reportGuarded_) throw;
    ctx_.output().discard(QStringLiteral("FT.PDF"));
    ctx_.error(e.message(), e.detail());
  }

  OutputBatch& output = ctx_.output();
  // These final paths become the mail attachments, journal file first.
  const QString journalPath = QString::fromStdU16String(output.finalPath(journalFileName).u16string());
  const QString pdfPath = QString::fromStdU16String(output.finalPath(QStringLiteral("FT.PDF")).u16string());
  output.commit();
  // Set after commit, so if commit throws, the destructor still flushes Riepilogo.
  finished_ = true;

  // Mail is sent only when the caller asks for it and Invio is on.
  if (mail && ctx_.config().flag(u"Invio")) InviaMail(ctx_, {journalPath, pdfPath});
  ctx_.setStatus(finalStatus);
}

}  // namespace creavelt
