#pragma once

#include <memory>
#include <optional>
#include <unordered_map>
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

// The rows a per-document query gives (a document's lines, its customer) by the values it
// is asked with, each set of values asked once (a customer of many documents is read
// once). Over a server every query is a round trip, so the rows of all the run's documents
// can be read beforehand in a few queries, each row with the values it was found for as
// the server matched them. Values such a reading did not give (a document without lines;
// a value the server matched only as equal, as text differing in case; a reading the
// server refused) are then asked on their own: every document gets the rows its own
// query gives.
class RowsByKey {
 public:
  // `sql` selects `fields` where fields equal the parameters `parameters`.
  RowsByKey(const QSqlDatabase& db, QStringList sql, QStringList parameters, QStringList fields);
  ~RowsByKey();
  // With one parameter: rows of many values in one query, the value in a column "Chiave"
  // (a query that joins the documents' table).
  void prefill(const QStringList& sql, const SourceParams& params = {});
  // Rows of the given sets of values (one value each for one parameter), a few hundred at
  // a time: each set's own query, joined into one (for a table in another catalog, which
  // a query cannot join; and only for a query without ORDER BY, which a joined part
  // cannot keep).
  void prefillValues(const std::vector<QVariantList>& values);
  const std::vector<SourceRow>& rows(const QVariantList& values);
  // The first row for the values, or RunError with `missingMessage`.
  const SourceRow& first(const QVariantList& values, const QString& missingMessage);

 private:
  static QString keyOf(const QVariantList& values);
  // The rows of a reading beforehand, with its "Chiave"; none when the server refused it.
  std::optional<std::vector<SourceRow>> readBeforehand(const QStringList& sql, const SourceParams& params);
  QSqlDatabase db_;
  QStringList sql_;
  QStringList parameters_;
  QStringList fields_;
  std::unique_ptr<SourceQuery> query_;  // prepared once, run again for each set of values
  std::unordered_map<QString, std::vector<SourceRow>> known_;  // its rows stay where they are
};

// A rate or key formatted with at least two digits ("00"): 4 gives "04".
QString twoDigitKey(const QVariant& rate);

}  // namespace creavelt
