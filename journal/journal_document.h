#pragma once

#include <optional>
#include <vector>

#include <QDate>
#include <QString>

#include "base/money.h"

namespace creavelt {

// One VAT code of a document: the 2-character accounting code and its amounts.
struct VatGroup {
  QString code;
  Money taxable;
  Money tax;
};

struct CustomerData {
  QString name;
  QString vatNumber;
  QString fiscalCode;
  QString address;
  QString city;
  QString postcode;       // written as given (Text(5)); converters that want "00000" format it first
  QString province;
  QChar naturalPerson = u'N';  // 'S', 'N', or ' ' where the source has no such information
};

// One revenue account of the counter-entry record.
struct CounterEntry {
  QString account;
  QString code;
  Money amount;
};

// When a document gets its counter-entry record ("BBBBBB").
enum class CounterRecordRule {
  CollectionOnly,  // only when Pagato is on: blank accounts, collection fields filled
  Always,          // always, revenue accounts filled; collection fields when Pagato is on
  WhenNotEmpty,    // as Always, but only when it holds an entry or a collection
  Never,
  OrdinaryOnly,    // as Always, but only when "Contabilità Ordinaria" is checked
};

// The collection (payment) of a document marked paid.
struct Collection {
  QString causale;  // CausaleIncasso
  QDate date;
};

// One sales document as a converter hands it over. Writers own every byte of the layout;
// converters only fill values.
struct JournalDocument {
  QString number;             // document number text (DocNo: blanks trimmed, right-aligned in 6)
  QDate date;
  bool isCreditNote = false;
  std::vector<VatGroup> vatGroups;          // at most 5 (with the withholding group)
  Money taxableTotal;
  Money taxTotal;
  Money documentTotal;
  QString activity;           // 1 character
  QString section;            // 3 digits or empty
  QChar liability = u'N';     // N, J, K, S, C
  Money withholding;          // 0 when none; written as one more VAT group by the writer
  CustomerData customer;
  std::vector<CounterEntry> counterEntries;  // at most 10
  bool writeCounterRecord = false;
  std::optional<Collection> collection;
};

// The natural-person tests of the customer record: 'S' for a customer identified by a
// personal fiscal code, 'N' otherwise.
//  - standard: the code is not empty, does not start with "0" and is not a whole number
//    (after leading blanks and an optional sign, only digits) other than 0;
//  - without the "0" rule (electronic invoices, some workbooks);
//  - the "0" rule alone (the dati.dbf export): an empty code gives 'S'.
QChar naturalPersonStandard(const QString& fiscalCode);
QChar naturalPersonNoLeadingZeroRule(const QString& fiscalCode);
QChar naturalPersonLeadingZeroRuleOnly(const QString& fiscalCode);

// How every message names a document: "Documento 12 del 03/04/2015". The source's own texts
// of number and date (as it wrote them, so the user finds the row), or a written document's
// number (trimmed) and date (dd/mm/yyyy).
QString documentLabel(const QString& number, const QString& date);
QString documentLabel(const JournalDocument& doc);

}  // namespace creavelt
