/*
 * Reads and writes CSV text and moves the user-editable Brevanta tables in and out of it. parseCsv
 * and writeCsv handle quoted fields, doubled quotes and CRLF record ends. exportTable writes a
 * header of schema field names followed by the rows. importTable checks the whole file before
 * touching the database, then replaces or appends rows inside one transaction.
 */
#include "app/table_csv.h"

#include "app/brevanta.h"
#include "app/schema.h"
#include "app/sql.h"
#include "base/run_error.h"

namespace creavelt {

CsvRows parseCsv(const QString& text) {
  CsvRows rows;
  QStringList row;
  QString field;
  bool inQuotes = false;
  bool afterQuote = false;   // a closing quote was just read
  bool fieldStarted = false;
  int line = 1;
  // The line on which the current record began, reported when a quote is never closed. The line
  // counter itself also counts newlines inside quoted fields.
  int recordLine = 1;
  auto endField = [&] {
    row << field;
    field.clear();
    afterQuote = false;
    fieldStarted = false;
  };
  auto endRecord = [&] {
    endField();
    // A blank line yields one empty field and is skipped, so blank lines between records produce
    // no rows; a written row of one empty cell is dropped the same way when read back.
    if (!(row.size() == 1 && row.front().isEmpty())) rows.push_back(row);
    row.clear();
  };
  qsizetype i = 0;
  // A leading byte order mark is skipped.
  if (text.startsWith(QChar(0xFEFF))) i = 1;
  for (; i < text.size(); ++i) {
    const QChar c = text[i];
    if (inQuotes) {
      if (c == u'"') {
        if (i + 1 < text.size() && text[i + 1] == u'"') {
          field += u'"';
          ++i;
        } else {
          inQuotes = false;
          afterQuote = true;
        }
      } else {
        if (c == u'\n') ++line;
        field += c;
      }
      continue;
    }
    if (c == u',') {
      endField();
    } else if (c == u'\r' || c == u'\n') {
      // CRLF counts as a single record end; a lone CR or a lone LF also ends a record.
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      endRecord();
      ++line;
      recordLine = line;
    } else if (c == u'"' && !fieldStarted) {
      inQuotes = true;
      fieldStarted = true;
    } else if (afterQuote) {
      throw RunError(QStringLiteral("CSV non valido alla riga %1: testo dopo le virgolette di chiusura.").arg(line));
    } else {
      field += c;
      fieldStarted = true;
    }
  }
  if (inQuotes) {
    throw RunError(QStringLiteral("CSV non valido alla riga %1: virgolette non chiuse.").arg(recordLine));
  }
  // Flushes a last record that has no line end: text ending in "a," gives a row holding a and an
  // empty field.
  if (fieldStarted || !row.isEmpty() || !field.isEmpty()) endRecord();
  return rows;
}

QString writeCsv(const CsvRows& rows) {
  QString out;
  for (const QStringList& row : rows) {
    QStringList cells;
    for (QString cell : row) {
      if (cell.contains(u',') || cell.contains(u'"') || cell.contains(u'\n') || cell.contains(u'\r')) {
        cell.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        cell = u'"' + cell + u'"';
      }
      cells << cell;
    }
    out += cells.join(u',') + QStringLiteral("\r\n");
  }
  return out;
}

namespace {
const TableDef& editableTable(const QString& name) {
  const TableDef* t = brevantaTable(name);
  if (!t || !t->userEditable) {
    throw RunError(QStringLiteral("Tabella sconosciuta: %1 (Raccordo, Attivita, Banche o Alias).").arg(name));
  }
  return *t;
}
}  // namespace

QByteArray exportTable(Brevanta& brevanta, const QString& table) {
  const TableDef& t = editableTable(table);
  CsvRows rows;
  rows.push_back(t.fieldNames());
  QStringList quoted;
  for (const auto& n : t.fieldNames()) quoted << u'"' + n + u'"';
  QSqlQuery q = execSql(brevanta.db(), QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY rowid").arg(quoted.join(", "), t.name));
  while (q.next()) {
    QStringList r;
    for (int i = 0; i < static_cast<int>(t.fields.size()); ++i) r << q.value(i).toString();
    rows.push_back(r);
  }
  return writeCsv(rows).toUtf8();
}

int importTable(Brevanta& brevanta, const QString& table, const QByteArray& csvUtf8, bool append) {
  const TableDef& t = editableTable(table);
  const CsvRows rows = parseCsv(QString::fromUtf8(csvUtf8));
  if (rows.empty()) throw RunError(QStringLiteral("Il file CSV è vuoto: manca la riga dei nomi dei campi."));
  std::vector<int> columnOf;  // for each table field, its column in the file or -1
  const QStringList& header = rows.front();
  for (const QString& h : header) {
    if (!t.field(h.trimmed())) {
      throw RunError(QStringLiteral("Il campo \"%1\" non esiste nella tabella %2 (campi: %3).")
                         .arg(h, t.name, t.fieldNames().join(", ")));
    }
  }
  for (const FieldDef& f : t.fields) {
    int col = -1;
    for (int i = 0; i < header.size(); ++i) {
      // There is no break, so when a field name appears twice in the header, the later column is
      // used.
      if (header[i].trimmed().compare(f.name, Qt::CaseInsensitive) == 0) col = i;
    }
    columnOf.push_back(col);
  }
  // Every record must have as many fields as the header. The message counts the header as record
  // 1.
  for (std::size_t r = 1; r < rows.size(); ++r) {
    if (rows[r].size() != header.size()) {
      throw RunError(QStringLiteral("CSV non valido: il record %1 ha %2 campi invece di %3.")
                         .arg(r + 1).arg(rows[r].size()).arg(header.size()));
    }
  }
  QSqlDatabase db = brevanta.db();
  // Any exception after this point, from the DELETE or an INSERT, leaves the transaction
  // uncommitted. Its destructor then rolls everything back, including the clearing of the table.
  Transaction tx(db);
  if (!append) execSql(db, QStringLiteral("DELETE FROM \"%1\"").arg(t.name));
  QStringList quoted;
  QStringList marks;
  for (const auto& n : t.fieldNames()) {
    quoted << u'"' + n + u'"';
    marks << QStringLiteral("?");
  }
  const QString sql = QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)").arg(t.name, quoted.join(", "), marks.join(", "));
  for (std::size_t r = 1; r < rows.size(); ++r) {
    QVariantList values;
    // A table field with no column in the file gets a default-constructed QString.
    for (int col : columnOf) values << (col < 0 ? QString() : rows[r][col]);
    execSql(db, sql, values);
  }
  tx.commit();
  // The header row is not counted: a header plus three records returns 3.
  return static_cast<int>(rows.size()) - 1;
}

}  // namespace creavelt
