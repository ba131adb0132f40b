#pragma once

#include <vector>

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "app/selection.h"
#include "base/money.h"
#include "sources/db/source_access.h"

namespace creavelt {

// Pieces shared by the converters that read invoicing programs on SQL Server ("rxMSDE",
// "NORVANE", "MMB WIL") and by the two FATTCOGE.TXT converters.

// The period filter lines, in SQL Server's dialect (day/month/year date text, YEAR()).
// Every value pasted into them is one we formatted from the checked selection: a date
// that parsed, or a whole number; anything else is a RunError. Values read from a source
// are always bound instead.
QString rxMSDEFilter(const Selection& sel);
QString norvaneFilter(const Selection& sel);
QString wil2Filter(const Selection& sel);

// The connection string of Norvane's customers: StringaSQL with its first "VprFatt",
// exactly so written, changed to "MCTC" (the customers' catalog).
QString norvaneCustomerConnectionString(QString stringaSql);

// Sisor's filter and its two text parameters Inizio and Fine (year/month/day).
struct SisorPeriod {
  QString filter;
  QString inizio;
  QString fine;
};
SisorPeriod sisorPeriod(const Selection& sel);

// One row of a source query, kept after the query has moved on. A SQL Server connection
// serves one open result at a time, so the documents are read to the end before the
// per-document queries run.
class SourceRow {
 public:
  QVariant value(const QString& field) const;
  QHash<QString, QVariant> values;  // by field name in lower case
};

// Reads every row of `q` with the named fields (a field the source lacks stops the run).
std::vector<SourceRow> readRows(SourceQuery& q, const QStringList& fields);
// The first row of a per-document query, or RunError naming what is missing.
SourceRow firstRow(SourceQuery& q, const QStringList& fields, const QString& missingMessage);

// A rate or key formatted with at least two digits ("00"): 4 gives "04".
QString twoDigitKey(const QVariant& rate);

}  // namespace creavelt
