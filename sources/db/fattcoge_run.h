#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include "journal/fattcoge_writer.h"

namespace creavelt {

class SalesRun;
struct JournalDocument;

// What the two FATTCOGE.TXT converters ("SISORDAW_TS", "ProMEK_TS") add to the sales
// pipeline: the file instead of FT.DAT and the revenue entries of each record. Documents
// that do not fit the record are the run's problems: reported at the end, nothing written.
class FattcogeRun {
 public:
  // Stages FATTCOGE.TXT (created even when the period has no documents).
  explicit FattcogeRun(SalesRun& run);

  // The activity of the record: the whole Attivita_F text, trimmed, which the record writes
  // as a two-digit number (FT.DAT's one-character field takes activityDigit instead).
  QString activityNumber() const;

  // Fills the revenue entries (one per VAT group: the PARTITA of the Raccordo row whose
  // CONTABILE is the group's code, the group's taxable) and writes the record.
  void write(JournalDocument& doc);

  // Closes the file and ends the run: FT.PDF, the files committed, the mail with
  // FATTCOGE.TXT, "Procedura Terminata.". Problems (documents that did not fit, missing
  // mappings) stop the run instead.
  void finish();

 private:
  SalesRun& run_;
  FattcogeWriter writer_;
  QHash<QString, QString> partitaByCode_;  // CONTABILE -> PARTITA of its first Raccordo row
  bool anyRejected_ = false;
};

}  // namespace creavelt
