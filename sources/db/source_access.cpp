/*
 * Runs the source queries of the converters and turns their values into text, Money, whole numbers
 * and dates. A SourceQuery prepares and executes at construction, either straight on SQLite when
 * sqliteHandle yields a handle, or through a forward-only QSqlQuery. Field names resolve to column
 * indexes once and are cached. On SQLite, readAhead can hand the stepping to a thread that queues
 * batches of rows. While that thread runs, its connection is listed as busy, no new query may be
 * built on it, and only the fields found before it started can be read. The free functions read
 * the selection's number, date and month bounds and throw RunError on input they cannot use.
 */
#include "sources/db/source_access.h"

#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>

#include <sqlite3.h>

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>

#include "app/aliases.h"
#include "app/run_context.h"
#include "app/sql.h"
#include "base/dates.h"
#include "base/number.h"
#include "base/run_error.h"

namespace creavelt {

namespace {

Money moneyOfDouble(double d) {
  // Most stored amounts sit within a hair of a 1/10000 step: take the step at once and
  // leave the exact decimal rounding of Money::fromDouble to the rest.
  const double scaled = d * Money::kScale;
  // 9e15 keeps the scaled value below 2^53, where doubles still hold every integer and the cast to
  // int64 cannot overflow.
  if (std::isfinite(scaled) && std::fabs(scaled) < 9e15) {
    const double nearest = std::nearbyint(scaled);
    // The value is taken as an exact step when it lies within a thousandth of a step. For example,
    // 12.34 * 10000 gives 123399.99999999999, which is taken as 123400.
    if (std::fabs(scaled - nearest) < 1e-3) return Money::fromRaw(static_cast<std::int64_t>(nearest));
  }
  return Money::fromDouble(d);
}

std::optional<qint64> wholeOfDouble(double d) {
  // Accepts only finite, integral values up to 9e15 in size. For example, 12.0 gives 12, while
  // 12.5 and NaN give nullopt.
  if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9e15) return std::nullopt;
  return qint64(d);
}

// A parameter as the Qt driver binds it, so a query reads the same either way.
int bindParameter(sqlite3_stmt* stmt, int at, const QVariant& v) {
  // The length is in bytes, so it is two per UTF-16 unit. SQLITE_TRANSIENT makes SQLite copy the
  // text before the temporary QString goes away.
  const auto bindText = [&](const QString& text) {
    return sqlite3_bind_text16(stmt, at, text.utf16(), static_cast<int>(text.size() * 2), SQLITE_TRANSIENT);
  };
  // An invalid or null variant binds SQL NULL.
  if (!v.isValid() || v.isNull()) return sqlite3_bind_null(stmt, at);
  switch (v.typeId()) {
    case QMetaType::QString:
      // A null QString binds NULL, while an empty but non-null one binds the empty string.
      if (static_cast<const QString*>(v.constData())->isNull()) return sqlite3_bind_null(stmt, at);
      return bindText(*static_cast<const QString*>(v.constData()));
    case QMetaType::QByteArray: {
      const QByteArray& b = *static_cast<const QByteArray*>(v.constData());
      if (b.isNull()) return sqlite3_bind_null(stmt, at);
      return sqlite3_bind_blob(stmt, at, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Int:
    // A Bool binds as the integer 0 or 1.
    case QMetaType::Bool: return sqlite3_bind_int(stmt, at, v.toInt());
    case QMetaType::Double: return sqlite3_bind_double(stmt, at, v.toDouble());
    case QMetaType::UInt:
    // UInt goes to int64 so that values above INT_MAX keep their value.
    case QMetaType::LongLong: return sqlite3_bind_int64(stmt, at, v.toLongLong());
    case QMetaType::QDate:
      if (!v.toDate().isValid()) return sqlite3_bind_null(stmt, at);
      // A valid QDate binds as the text QVariant::toString gives it, which is yyyy-MM-dd.
      return bindText(v.toString());
    case QMetaType::QDateTime:
      if (!v.toDateTime().isValid()) return sqlite3_bind_null(stmt, at);
      return bindText(v.toDateTime().toString(Qt::ISODateWithMs));
    case QMetaType::QTime:
      if (!v.toTime().isValid()) return sqlite3_bind_null(stmt, at);
      return bindText(v.toTime().toString(QStringLiteral("hh:mm:ss.zzz")));
    default: return bindText(v.toString());
  }
}

// A column of the statement's current row as the Qt driver gives it.
QVariant sqliteColumn(sqlite3_stmt* stmt, int index) {
  // Chooses the QVariant type from the column's storage class in the current row, not from the
  // declared column type.
  switch (sqlite3_column_type(stmt, index)) {
    case SQLITE_INTEGER: return QVariant(static_cast<qlonglong>(sqlite3_column_int64(stmt, index)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(stmt, index));
    // NULL becomes a QString-typed variant with no value, so isNull() is true and textOf gives an
    // empty string.
    case SQLITE_NULL: return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB:
      return QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, index)), sqlite3_column_bytes(stmt, index));
    default: {
      // Stored as UTF-8: Qt's decoder is quicker than SQLite's conversion to UTF-16.
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
      // The byte count is passed explicitly, so the whole stored text is decoded, even past a NUL
      // byte.
      return QString::fromUtf8(text, sqlite3_column_bytes(stmt, index));
    }
  }
}

// SQLite's last error on the connection, as the run reports it.
[[noreturn]] void failOn(sqlite3* db, const char* what, const QString& sql) {
  // Always throws. The message joins the step that failed with SQLite's own message, and the SQL
  // travels with the error.
  throw RunError(QStringLiteral("Errore della base dati: %1: %2")
                     .arg(QString::fromLatin1(what), QString::fromUtf8(sqlite3_errmsg(db))),
                 sql);
}

// The connections a query is reading ahead on: no other query may use them meanwhile.
std::mutex busyMutex;
// Holds one entry per live ReadAhead and is guarded by busyMutex.
std::vector<sqlite3*> busyConnections;

bool connectionBusy(sqlite3* db) {
  const std::lock_guard lock(busyMutex);
  return std::find(busyConnections.begin(), busyConnections.end(), db) != busyConnections.end();
}

}  // namespace

// The rows of a query read on a thread of its own, in batches handed over under a lock: the
// statement is stepped there alone, each row's kept fields made into values, at most
// kBatches batches waiting.
class SourceQuery::ReadAhead {
 public:
  // On a row, the statement's current row is the first: kept before the reading starts.
  ReadAhead(sqlite3* db, sqlite3_stmt* stmt, std::vector<int> columns, const QString& sql, bool onRow)
      : db_(db), stmt_(stmt), columns_(std::move(columns)), sql_(sql) {
    // If the caller already stepped onto a row, that row is copied on this thread before the
    // producer steps past it.
    if (onRow) {
      for (int c : columns_) current_.values.push_back(sqliteColumn(stmt_, c));
      current_.rows = 1;
    }
    thread_ = std::thread([this] { produce(); });
    const std::lock_guard lock(busyMutex);
    // The connection is listed only after the thread started, so a failed std::thread leaves
    // nothing to remove.
    busyConnections.push_back(db_);
  }
  ~ReadAhead() {
    {
      const std::lock_guard lock(mutex_);
      // Setting stop_ under the lock, then notifying, wakes a producer waiting for room so it can
      // return.
      stop_ = true;
    }
    changed_.notify_all();
    // The thread is joined before the entry is removed and before the caller finalizes the
    // statement, so nothing steps a finalized statement.
    thread_.join();
    const std::lock_guard lock(busyMutex);
    busyConnections.erase(std::find(busyConnections.begin(), busyConnections.end(), db_));
  }
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  std::size_t width() const { return columns_.size(); }

  // The next row's values, in the order of the kept columns, or nullptr after the last; the
  // reading's error where it came, once.
  const QVariant* next() {
    for (;;) {
      if (row_ < current_.rows) {
        // The row's values start at row times width. With width 3, row 2 starts at index 6.
        const std::size_t at = row_++ * width();
        // With no kept columns the batch holds no values, so a row still yields the non-null
        // &empty_.
        return at < current_.values.size() ? &current_.values[at] : &empty_;
      }
      if (current_.last) {
        // The producer's error is thrown once, at the point where its rows end. std::exchange
        // clears it so a later call returns nullptr.
        if (current_.error) std::rethrow_exception(std::exchange(current_.error, nullptr));
        return nullptr;
      }
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !ready_.empty(); });
        current_ = std::move(ready_.front());
        ready_.pop_front();
      }
      changed_.notify_all();
      row_ = 0;
    }
  }

 private:
  static constexpr std::size_t kRows = 64;
  // At most 4 batches of 64 rows, 256 rows in all, wait in the queue, besides the batch being
  // filled and the consumer's current one.
  static constexpr std::size_t kBatches = 4;
  struct Batch {
    std::vector<QVariant> values;
    std::size_t rows = 0;
    bool last = false;
    std::exception_ptr error;
  };

  // Runs on the reading thread and fills batches until the rows end. With 130 rows the batches
  // hold 64, 64 and 2, and the last is marked last. With 128 rows a third, empty batch carries the
  // end.
  void produce() {
    bool last = false;
    while (!last) {
      Batch batch;
      batch.values.reserve(kRows * width());
      try {
        while (batch.rows < kRows) {
          const int rc = sqlite3_step(stmt_);
          if (rc == SQLITE_DONE) break;
          if (rc != SQLITE_ROW) failOn(db_, "Unable to fetch row", sql_);
          for (int c : columns_) batch.values.push_back(sqliteColumn(stmt_, c));
          ++batch.rows;
        }
        batch.last = batch.rows < kRows;
      } catch (...) {
        // Any failure, including failOn's RunError, is stored in the batch and marked as last, so
        // next() rethrows it on the consumer's thread.
        batch.error = std::current_exception();
        batch.last = true;
      }
      last = batch.last;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return stop_ || ready_.size() < kBatches; });
        // On stop, a batch already read is dropped and the thread ends.
        if (stop_) return;
        ready_.push_back(std::move(batch));
      }
      changed_.notify_all();
    }
  }

  sqlite3* db_;
  sqlite3_stmt* stmt_;
  std::vector<int> columns_;
  QString sql_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Batch> ready_;
  bool stop_ = false;
  // Used only by the thread calling next(), so it needs no lock.
  Batch current_;      // the consumer's
  std::size_t row_ = 0;
  QVariant empty_;
};

SourceQuery::SourceQuery(const QSqlDatabase& db, const QStringList& lines, const SourceParams& params)
    : lite_(sqliteHandle(db)), sql_(mapTableReferences(lines.join(u'\n'))) {
  // Refuses any connection with a query reading ahead, whose statement is being stepped on another
  // thread.
  if (lite_ && connectionBusy(lite_)) {
    throw std::logic_error("a query is reading ahead on this connection: no other query may use it meanwhile");
  }
  if (lite_) {
    const void* tail = nullptr;
    // The length counts the terminator, (size + 1) * 2 bytes. tail then points just past the first
    // statement.
    if (sqlite3_prepare16_v2(lite_, sql_.utf16(), static_cast<int>((sql_.size() + 1) * 2), &stmt_, &tail) != SQLITE_OK) {
      fail("Unable to execute statement");
    }
    // Any non-blank text after the first statement is refused, so exactly one statement runs.
    if (tail && !QString(static_cast<const QChar*>(tail)).trimmed().isEmpty()) {
      throw RunError(QStringLiteral("Errore della base dati: Unable to execute multiple statements at a time"), sql_);
    }
  } else {
    query_ = QSqlQuery(db);
    query_.setForwardOnly(true);
    if (!query_.prepare(sql_)) {
      throw RunError(QStringLiteral("Errore della base dati: %1").arg(sqlErrorText(query_.lastError())), sql_);
    }
  }
  // Construction also executes, so a SourceQuery stands before its first row once built.
  exec(params);
}

SourceQuery::~SourceQuery() {
  ahead_.reset();  // the reading stops before its statement goes
  if (stmt_) sqlite3_finalize(stmt_);
}

void SourceQuery::readAhead() {
  // Does nothing without a SQLite statement, when already reading ahead, or once ended.
  if (!stmt_ || ahead_ || ended_) return;  // stepped again, an ended statement would start over
  std::vector<int> columns;
  // aheadSlots_ maps a statement column to its place in a kept row, with -1 for columns not kept.
  // Only fields already found are kept. With Num at column 2 and Data at column 0, columns becomes
  // [2, 0], aheadSlots_[2] is 0 and aheadSlots_[0] is 1.
  aheadSlots_.assign(static_cast<std::size_t>(sqlite3_column_count(stmt_)), -1);
  for (const auto& [name, column] : fields_) {
    if (aheadSlots_[static_cast<std::size_t>(column)] >= 0) continue;
    aheadSlots_[static_cast<std::size_t>(column)] = static_cast<int>(columns.size());
    columns.push_back(column);
  }
  // A non-zero data count means next() already stands on a row, which the reader must keep.
  const bool onRow = sqlite3_data_count(stmt_) > 0;
  try {
    ahead_ = std::make_unique<ReadAhead>(lite_, stmt_, std::move(columns), sql_, onRow);
  } catch (const std::system_error&) {
    return;  // no thread to be had: the rows are read here, as without this
  }
  // Repoints the current row to the kept copy made in the constructor.
  if (onRow) aheadRow_ = ahead_->next();  // still on the same row
}

void SourceQuery::fail(const char* what) { failOn(lite_, what, sql_); }

void SourceQuery::rerun(const SourceParams& params) {
  // Re-executing would reset a statement that the reading thread is stepping.
  if (ahead_) throw std::logic_error("a query reading ahead cannot run again");
  exec(params);
}

// Clears ended_ so readAhead may start again after the reset.
void SourceQuery::exec(const SourceParams& params) {
  ended_ = false;
  if (stmt_) {
    sqlite3_reset(stmt_);
    // Clearing leaves every parameter not passed here as NULL.
    sqlite3_clear_bindings(stmt_);
    for (const auto& [name, value] : params) {
      const int at = sqlite3_bind_parameter_index(stmt_, (u':' + name).toUtf8().constData());
      // A name absent from the SQL gets index 0 and is skipped, so extra parameters are harmless.
      if (at > 0 && bindParameter(stmt_, at, value) != SQLITE_OK) fail("Unable to bind parameters");
    }
    // SQLite executes lazily: the first sqlite3_step in next() runs the statement.
    return;
  }
  for (const auto& [name, value] : params) query_.bindValue(u':' + name, value);
  if (!query_.exec()) {
    throw RunError(QStringLiteral("Errore della base dati: %1").arg(sqlErrorText(query_.lastError())), sql_);
  }
}

bool SourceQuery::next() {
  if (ahead_) {
    aheadRow_ = ahead_->next();
    return aheadRow_ != nullptr;
  }
  if (!stmt_) return query_.next();
  switch (sqlite3_step(stmt_)) {
    case SQLITE_ROW: return true;
    case SQLITE_DONE:
      // Marks the end so readAhead will not restart a finished statement.
      ended_ = true;
      return false;
    // fail throws, so no value is needed after it.
    default: fail("Unable to fetch row");
  }
}

int SourceQuery::columnOf(const QString& field) {
  if (!stmt_) return query_.record().indexOf(field);
  // As the Qt driver names the columns (without double quotes) and QSqlRecord finds them:
  // by name in any case.
  const int count = sqlite3_column_count(stmt_);
  for (int i = 0; i < count; ++i) {
    // Double quotes are stripped and the match ignores case, so "Num" finds a column named NUM.
    // The first match wins.
    const QString name = QString::fromUtf8(sqlite3_column_name(stmt_, i)).remove(u'"');
    if (field.compare(name, Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}

QVariant SourceQuery::column(int index) {
  if (ahead_) return aheadColumn(index);
  if (!stmt_) return query_.value(index);
  return sqliteColumn(stmt_, index);
}

const QVariant& SourceQuery::aheadColumn(int index) const {
  // A column that was never kept maps to slot -1.
  const int slot = index >= 0 && static_cast<std::size_t>(index) < aheadSlots_.size() ? aheadSlots_[static_cast<std::size_t>(index)] : -1;
  // Throws before the first next(), after the last row, or for a field not found before the
  // reading started.
  if (!aheadRow_ || slot < 0) {
    throw std::logic_error("a field of a query reading ahead was read without a row, or not found before it started");
  }
  return aheadRow_[slot];
}

QVariant SourceQuery::value(const QString& field) { return column(indexOf(field)); }
QVariant SourceQuery::value(Field field) { return column(field.index); }
SourceQuery::Field SourceQuery::field(const QString& name) { return Field{indexOf(name)}; }

int SourceQuery::indexOf(const QString& field) {
  // A first pass compares string data pointers, so the same literal passed on each row matches
  // without comparing characters.
  for (const auto& [name, column] : fields_) {
    if (name.constData() == field.constData() && name.size() == field.size()) return column;
  }
  for (const auto& [name, column] : fields_) {
    if (name == field) return column;
  }
  // Field lookups are refused after the reading started, because the kept columns are already
  // fixed.
  if (ahead_) throw std::logic_error("a field of a query reading ahead must be found before it starts");
  const int index = columnOf(field);
  // An unknown field throws a RunError naming it, with the SQL attached.
  if (index < 0) throw RunError(QStringLiteral("Campo \"%1\" non trovato nella base dati di origine.").arg(field), sql_);
  // Caches the index so later reads of this name skip columnOf.
  fields_.emplace_back(field, index);
  return index;
}

// The readings straight from SQLite's own types where they are plain, the same as through
// the value otherwise.
QString SourceQuery::text(const QString& field) { return text(Field{indexOf(field)}); }
Money SourceQuery::money(const QString& field) { return money(Field{indexOf(field)}); }
std::optional<qint64> SourceQuery::whole(const QString& field) { return whole(Field{indexOf(field)}); }

QString SourceQuery::text(Field field) {
  const int i = field.index;
  // The direct readings apply only when this thread steps the statement itself. Otherwise the kept
  // value goes through textOf.
  if (stmt_ && !ahead_) {
    switch (sqlite3_column_type(stmt_, i)) {
      case SQLITE_NULL: return {};
      case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i)), sqlite3_column_bytes(stmt_, i));
      default: break;
    }
  }
  return textOf(column(i));
}

Money SourceQuery::money(Field field) {
  const int i = field.index;
  if (stmt_ && !ahead_) {
    switch (sqlite3_column_type(stmt_, i)) {
      case SQLITE_NULL: return {};
      // An integer column is read as whole units through Money::fromUnits.
      case SQLITE_INTEGER: return Money::fromUnits(sqlite3_column_int64(stmt_, i));
      case SQLITE_FLOAT: return moneyOfDouble(sqlite3_column_double(stmt_, i));
      default: break;
    }
  }
  return moneyOf(column(i));
}

std::optional<qint64> SourceQuery::whole(Field field) {
  const int i = field.index;
  if (stmt_ && !ahead_) {
    switch (sqlite3_column_type(stmt_, i)) {
      case SQLITE_NULL: return std::nullopt;
      case SQLITE_INTEGER: return sqlite3_column_int64(stmt_, i);
      case SQLITE_FLOAT: return wholeOfDouble(sqlite3_column_double(stmt_, i));
      default: break;
    }
  }
  return wholeOf(column(i));
}

// FieldSum keeps an exact integer sum, an exact Money sum and a double sum. For example, 2 and 3
// leave whole_ at 5, and adding 0.1 marks the sum inexact, so value() rounds the double 5.1.
void SourceQuery::addTo(Field field, FieldSum& sum) {
  const int i = field.index;
  const auto addWhole = [&](qint64 v) {
    sum.whole_ += v;
    sum.floating_ += static_cast<double>(v);
  };
  const auto addFloating = [&](double v) {
    sum.floating_ += v;
    sum.inexact_ = true;
  };
  if (stmt_ && !ahead_) {
    switch (sqlite3_column_type(stmt_, i)) {
      case SQLITE_NULL: return;
      case SQLITE_INTEGER: addWhole(sqlite3_column_int64(stmt_, i)); break;
      // Any non-integer, non-null storage class is read through sqlite3_column_double.
      default: addFloating(sqlite3_column_double(stmt_, i)); break;  // text as its number, as sum() reads it
    }
  } else {
    const QVariant v = column(i);
    if (!v.isValid() || v.isNull()) return;
    switch (v.typeId()) {
      case QMetaType::Int:
      case QMetaType::UInt:
      case QMetaType::LongLong:
      case QMetaType::ULongLong: addWhole(v.toLongLong()); break;
      case QMetaType::Double:
      case QMetaType::Float: addFloating(v.toDouble()); break;
      default: {
        // Decimal text and other types are parsed into exact Money, without marking the sum
        // inexact.
        const Money m = moneyOf(v);
        sum.exact_ += m;
        sum.floating_ += m.toDouble();
      }
    }
  }
  // Set only for non-null values, which both early returns above skip.
  sum.any_ = true;
}

Money FieldSum::value() const {
  // Once any floating value was added, the double sum alone gives the result, through the same
  // step rounding as a single amount.
  if (inexact_) return moneyOfDouble(floating_);
  return Money::fromUnits(whole_) + exact_;
}

int SourceQuery::count(const QSqlDatabase& db, const QStringList& linesWithoutOrder, const SourceParams& params) {
  QStringList lines = linesWithoutOrder;
  // The caller's query is wrapped as a subquery named n, so it must carry no ORDER BY.
  lines.prepend(QStringLiteral("SELECT COUNT(*) FROM ("));
  lines.append(QStringLiteral(") n"));
  SourceQuery q(db, lines, params);
  // A query with no row gives 0.
  return q.next() ? q.column(0).toInt() : 0;
}

QString textOf(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return {};
  switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
      const double d = v.toDouble();
      // Whole doubles below 1e15 print without decimals, so 12.0 gives "12".
      if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return QString::number(qint64(d));
      // Other doubles print with four decimals, and trailing zeros and a bare point are stripped.
      // For example, 12.5 becomes "12.5000" and then "12.5".
      return QString::number(d, 'f', 4).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
    }
    case QMetaType::QDate: return formatDate(v.toDate());
    case QMetaType::QDateTime: return formatDate(v.toDateTime().date());
    default: return v.toString();
  }
}


Money moneyOf(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return {};
  switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: return moneyOfDouble(v.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return Money::fromUnits(v.toLongLong());
    default: {
      // Decimal text as ODBC drivers give NUMERIC columns: "1234.5600".
      const auto m = parseNumber(v.toString().trimmed(), DecimalStyle::Dot);
      // Text that does not parse becomes zero Money rather than an error.
      return m ? *m : Money();
    }
  }
}

std::optional<qint64> wholeOf(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return std::nullopt;
  switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: return wholeOfDouble(v.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return v.toLongLong();
    default: {
      const QString t = v.toString().trimmed();
      // Plain digits parse directly. For example, "12" gives 12.
      if (auto n = parseWholeNumber(t)) return *n;
      // Numeric text with a zero fraction ("12.00") still names a whole number.
      if (const auto m = parseNumber(t, DecimalStyle::Dot); m && m->raw() % Money::kScale == 0) {
        return m->raw() / Money::kScale;
      }
      return std::nullopt;
    }
  }
}

std::optional<QDate> dateOf(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return std::nullopt;
  // An invalid QDate gives nullopt.
  if (v.typeId() == QMetaType::QDate) return v.toDate().isValid() ? std::optional(v.toDate()) : std::nullopt;
  if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
  const QString t = v.toString().trimmed();
  // Text starting with yyyy-MM-dd, such as "yyyy-MM-dd hh:mm:ss", is read from its first 10
  // characters. Anything else goes to parseDate.
  if (t.size() >= 10 && t[4] == u'-' && t[7] == u'-') {
    const QDate d = QDate::fromString(t.left(10), Qt::ISODate);
    if (d.isValid()) return d;
  }
  return parseDate(t);
}

QDate requireDate(const QVariant& v, const QString& field, const QString& documentRef) {
  if (auto d = dateOf(v)) return *d;
  // The message shows the field's text as textOf renders it, next to the document label.
  throw RunError(QStringLiteral("%1: il campo %2 (\"%3\") non è una data valida.").arg(documentRef, field, textOf(v)));
}

void stopWithoutLines(const QString& documentRef, const QString& table, const QString& lines) {
  // Always throws, so a caller's code after it runs only for documents that have lines.
  throw RunError(QStringLiteral("%1: nessuna riga del documento nella tabella %2 (%3). Un documento senza righe "
                                "non può essere registrato: correggere le righe e ripetere l'elaborazione.")
                     .arg(documentRef, table, lines));
}

// Empty or unreadable text gives 0.
qint64 numberFrom(RunContext& ctx) { return parseWholeNumber(ctx.selection().numberFrom).value_or(0); }
qint64 numberTo(RunContext& ctx) { return parseWholeNumber(ctx.selection().numberTo).value_or(0); }

// Each bound must parse, otherwise a RunError quotes the bad text. The order of the two dates is
// not checked.
std::pair<QDate, QDate> dateRange(RunContext& ctx) {
  const auto from = parseDate(ctx.selection().dateFrom);
  const auto to = parseDate(ctx.selection().dateTo);
  if (!from) throw RunError(QStringLiteral("La data iniziale \"%1\" non è valida.").arg(ctx.selection().dateFrom));
  if (!to) throw RunError(QStringLiteral("La data finale \"%1\" non è valida.").arg(ctx.selection().dateTo));
  return {*from, *to};
}

std::pair<QDate, QDate> monthRange(RunContext& ctx) {
  const int year = ctx.selection().year();
  const int month = ctx.selection().month;
  // A year below 1 or a month outside 1..12 throws a RunError asking for month and year.
  if (year < 1 || month < 1 || month > 12) throw RunError(QStringLiteral("Scegliere il mese e l'anno da elaborare."));
  return {firstOfMonth(year, month), lastOfMonth(year, month)};
}

}  // namespace creavelt
