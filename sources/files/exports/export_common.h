#pragma once

#include <QDate>
#include <QString>

#include "base/money.h"
#include "journal/journal_writer.h"

namespace creavelt {

class RunContext;
class SalesRun;
struct JournalDocument;

// What the export-file converters share besides the journal pipeline.

class TextSource;

// A source in which no record of its kind was found (`found` false) stops the run naming the
// file: an empty file, random bytes or another program's export would otherwise end as a run
// without documents, with an empty FT.DAT and "Procedura Terminata.". `records` says what the
// export type looks for ("record FI o NC").
void requireRecordsOfKind(const TextSource& source, bool found, const QString& exportType, const QString& records);

// A source file named by the converter, in the folder Percorso (joined as a path).
QString fileInOutputFolder(RunContext& ctx, const QString& name);
// The source path typed in StringaSQL; a RunError when it is empty.
QString sourcePathSetting(RunContext& ctx);

// The header options of a variant without withholding.
HeaderOptions headerOf(HeaderVariant variant);

// A document number read as a number, written "#####0".
QString documentNumberText(Money number);
// A postcode in the numeric form: the text read as a whole number (0 when it is not one),
// five digits with leading zeros.
QString numericPostcode(const QString& text);

// How a document is named in messages: "n. 12 del 05/03/2015".
QString documentLabel(const QString& number, const QDate& date);

// How a document is named in the list of unmapped VAT keys: "n. 12 del 05/03/2015 (dati.txt, riga 7)".
QString documentRef(const JournalDocument& doc, const QString& file, int line);

// The document's VAT groups and counter entries from the staging, whose records are keyed
// by the source's VAT key: the group's code is CONTABILE of the key's Raccordo row (a key
// without one fails the run when it ends, naming its documents); the counter entry takes
// PARTITA and CONTABILE of that row and the group's taxable.
void takeStagedGroups(SalesRun& run, JournalDocument& doc, const QString& ref);

// The first and the last of a run of dates, for the period labels.
struct DateSpan {
  QString first;
  QString last;
  void see(const QString& date) {
    if (first.isNull()) first = date;
    last = date;
  }
};

}  // namespace creavelt
