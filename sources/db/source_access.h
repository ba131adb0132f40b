#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "base/money.h"

struct sqlite3;
struct sqlite3_stmt;

namespace creavelt {

class RunContext;

// Reading the source databases of the engine converters, the same way whatever the kind of
// alias (folder of Paradox/dBase tables, SQLite file, ODBC).

// Named parameters of a source query (":Inizio" ...). Values are always bound: nothing
// typed by the user or read from a source is pasted into the SQL text.
using SourceParams = std::vector<std::pair<QString, QVariant>>;

// A field's values added up over rows as SQL's sum() adds them: nulls skipped, whole
// numbers exactly, and once a value is not whole (a float column) the lot in floating point
// in the order read, read back as an amount the way a stored float is. Decimal values that
// a driver gives as text add exactly.
class FieldSum {
 public:
  bool empty() const { return !any_; }
  Money value() const;

 private:
  friend class SourceQuery;
  qint64 whole_ = 0;
  double floating_ = 0;  // every value, whole ones too
  Money exact_;          // decimal text
  bool inexact_ = false;
  bool any_ = false;
};

// A query over a source: the SQL lines joined (with table references written with a file
// extension mapped to the bare table name), prepared, bound and run. Fields are read by
// name; a field the source lacks stops the run naming it.
//
// Over SQLite (folder and SQLite aliases) the statement runs on the connection's own handle
// and a row's values are made only for the fields read, as the same types the Qt driver
// gives: whole numbers as qlonglong, reals as double, text as QString, NULL as a null
// QString. Other drivers go through QSqlQuery.
class SourceQuery {
 public:
  SourceQuery(const QSqlDatabase& db, const QStringList& lines, const SourceParams& params = {});
  ~SourceQuery();
  SourceQuery(const SourceQuery&) = delete;
  SourceQuery& operator=(const SourceQuery&) = delete;
  // Runs the query again with new values of the same parameters.
  void rerun(const SourceParams& params);
  bool next();
  // From the row it is on (or the first), reads the rows on a thread of its own, a few
  // dozen ahead, while the caller works on those already read: for a loop whose work per
  // row weighs as much as the reading. Only the fields found so far (field(), or a reading
  // by name) are kept, so they are found first; a field found later stops the run. Only
  // over SQLite (elsewhere it does nothing). Until the query ends, nothing else may use its
  // connection: a query made on it meanwhile throws std::logic_error.
  void readAhead();
  QVariant value(const QString& field);
  // textOf, moneyOf and wholeOf of the field's value, read without making the value where
  // the source is SQLite (the converters' hot loops).
  QString text(const QString& field);
  Money money(const QString& field);
  std::optional<qint64> whole(const QString& field);

  // A field found once, for a loop that reads it from every row without looking its name up
  // each time. Throws RunError naming the field when the query has none of that name.
  struct Field {
    int index = -1;
  };
  Field field(const QString& name);
  QVariant value(Field field);
  QString text(Field field);
  Money money(Field field);
  std::optional<qint64> whole(Field field);
  void addTo(Field field, FieldSum& sum);

  // The record count of a documents query: the same lines without the last (its ORDER BY).
  static int count(const QSqlDatabase& db, const QStringList& linesWithoutOrder, const SourceParams& params);

 private:
  void exec(const SourceParams& params);
  int columnOf(const QString& field);
  int indexOf(const QString& field);  // the column, found once per field name
  QVariant column(int index);
  const QVariant& aheadColumn(int index) const;  // the current row's, when reading ahead
  [[noreturn]] void fail(const char* what);
  class ReadAhead;
  sqlite3* lite_ = nullptr;        // the SQLite connection, when the database is one
  sqlite3_stmt* stmt_ = nullptr;
  QSqlQuery query_;
  QString sql_;
  std::vector<std::pair<QString, int>> fields_;  // name -> column, filled on first use
  bool ended_ = false;  // the last row was read
  std::unique_ptr<ReadAhead> ahead_;
  const QVariant* aheadRow_ = nullptr;  // the current row's values read ahead
  std::vector<int> aheadSlots_;         // by column: its place in a row read ahead, or -1
};

// Typed reads of source values, which arrive as numbers, text or dates depending on the
// kind of alias and the source's column types.
QString textOf(const QVariant& v);                 // numbers without a trailing ".0"; null -> ""
Money moneyOf(const QVariant& v);                  // numbers and "1234.56" text; null -> 0
std::optional<qint64> wholeOf(const QVariant& v);  // a whole number, or nothing
std::optional<QDate> dateOf(const QVariant& v);    // a date, ISO text or dd/mm/yyyy text
// The document's date, or RunError naming the document and the value.
QDate requireDate(const QVariant& v, const QString& field, const QString& documentRef);

// A document whose lines query found no line. A sales document without lines has no VAT
// group, so it cannot be right (the lines usually exist but do not match the document, as
// lines dated otherwise than their document): the run stops naming it. `lines` says which
// rows of `table` are the document's.
[[noreturn]] void stopWithoutLines(const QString& documentRef, const QString& table, const QString& lines);

// Number-mode limits: the "from"/"to" fields read as whole numbers (0 when empty).
qint64 numberFrom(RunContext& ctx);
qint64 numberTo(RunContext& ctx);
// Date-mode limits: the two date fields as typed, or RunError when one is not a date.
std::pair<QDate, QDate> dateRange(RunContext& ctx);
// The month of the month mode as its first and last day.
std::pair<QDate, QDate> monthRange(RunContext& ctx);

}  // namespace creavelt
