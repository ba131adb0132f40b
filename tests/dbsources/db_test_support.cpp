/*
 * Builds inputs and expected outputs for the converter tests. writeDbf and writeSqliteTable create
 * source tables on disk. DbWorkspace owns a temporary folder holding a settings store, an output
 * folder and a source folder, seeds the configuration and mapping tables, runs a converter as the
 * dispatcher does and reloads FT.DAT into ftDat. documentRecords reads ftDat, so it is meaningful
 * only after run(). The string builders assemble expected FT.DAT records field by field for
 * comparison with ftDat.
 */
#include "db_test_support.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

#include "app/config.h"
#include "app/sql.h"
#include "base/run_error.h"
#include "base/text.h"

namespace creavelt::test {

// Layout: a 32-byte file header, one 32-byte descriptor per field, a 0x0D terminator, fixed-size
// records each led by a deletion-flag byte, and a 0x1A end mark.
void writeDbf(const QString& path, const std::vector<DbfField>& fields, const std::vector<std::vector<QString>>& rows) {
  // Starts at 1 for the deletion flag, so fields of 6, 8 and 2 give a 17-byte record.
  int recordSize = 1;
  for (const auto& f : fields) recordSize += f.length;
  // 32 bytes of file header, 32 per descriptor and 1 for the terminator; two fields give 97.
  const int headerSize = 32 + 32 * static_cast<int>(fields.size()) + 1;
  std::string out(32, '\0');
  // Version byte 0x03, then the last-update stamp as years since 1900, month and day.
  out[0] = 0x03;
  out[1] = 115;  // 2015
  out[2] = 4;
  out[3] = 2;
  // Stores v little-endian, least significant byte first, at offset at.
  const auto put32 = [&](int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = char((v >> (8 * i)) & 0xFF);
  };
  // Record count at offset 4, then header and record sizes as little-endian 16-bit values at 8 and
  // 10.
  put32(4, static_cast<std::uint32_t>(rows.size()));
  out[8] = char(headerSize & 0xFF);
  out[9] = char(headerSize >> 8);
  out[10] = char(recordSize & 0xFF);
  out[11] = char(recordSize >> 8);
  out[29] = 0x57;  // Windows ANSI
  for (const auto& f : fields) {
    std::string d(32, '\0');
    // The name goes into a zero-filled descriptor, so a name shorter than 11 bytes stays
    // zero-terminated. Byte 11 holds the type letter, 16 the length and 17 the decimals.
    std::copy(f.name.begin(), f.name.end(), d.begin());
    d[11] = f.type;
    d[16] = char(f.length);
    d[17] = char(f.decimals);
    out += d;
  }
  out += '\x0D';
  for (const auto& row : rows) {
    // A row whose first value is *DELETED* gets the '*' flag and all its cells written blank. An
    // empty row is written live and blank.
    const bool deleted = !row.empty() && row[0] == u"*DELETED*";
    out += deleted ? '*' : ' ';
    for (std::size_t i = 0; i < fields.size(); ++i) {
      // Values missing at the end of a short row become empty strings, so their cells are
      // blank-padded.
      const QString v = deleted || i >= row.size() ? QString() : row[i];
      const std::string bytes = toCp1252(v);
      const int n = fields[i].length;
      // Values are encoded to Windows-1252 and cut to the field length in bytes. N fields are then
      // padded on the left and all others on the right, so "60.00" in an N field of 12 gets seven
      // leading blanks.
      std::string cell = bytes.substr(0, n);
      if (fields[i].type == 'N') {
        cell = std::string(n - cell.size(), ' ') + cell;
      } else {
        cell += std::string(n - cell.size(), ' ');
      }
      out += cell;
    }
  }
  out += '\x1A';
  QFile f(path);
  // Truncate replaces a file written earlier, which lets a test rewrite a table set up before. A
  // file that cannot be opened throws std::runtime_error.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write dbf");
  f.write(out.data(), static_cast<qint64>(out.size()));
}

// Creates the table with the column definitions as given, then inserts each row through one ?
// placeholder per column.
void writeSqliteTable(const QString& path, const QString& table, const QStringList& columns,
                      const std::vector<QVariantList>& rows) {
  // A fresh UUID as connection name keeps this connection apart from any other QSqlDatabase
  // connection.
  const QString name = QUuid::createUuid().toString();
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    if (!db.open()) throw std::runtime_error("cannot open sqlite");
    execSql(db, QStringLiteral("CREATE TABLE \"%1\" (%2)").arg(table, columns.join(u',')));
    const QString marks = QStringList(columns.size(), QStringLiteral("?")).join(u',');
    for (const auto& r : rows) execSql(db, QStringLiteral("INSERT INTO \"%1\" VALUES (%2)").arg(table, marks), r);
    db.close();
  }
  QSqlDatabase::removeDatabase(name);
}

// Creates Brevanta on a data folder inside the temporary folder and makes the out and source
// folders. It then seeds config: output path, protocol 1, activity A for invoices and B for credit
// notes, collection causal INC, and Pagato and Invio off.
DbWorkspace::DbWorkspace() {
  brevanta = std::make_unique<Brevanta>(dir.filePath(QStringLiteral("data")));
  out = dir.filePath(QStringLiteral("out"));
  source = dir.filePath(QStringLiteral("source"));
  QDir().mkpath(out);
  QDir().mkpath(source);
  Config& c = brevanta->config();
  c.set(u"Percorso", out);
  c.set(u"Protocollo", QStringLiteral("1"));
  c.set(u"Attivita_F", QStringLiteral("A"));
  c.set(u"Attivita_N", QStringLiteral("B"));
  c.set(u"CausaleIncasso", QStringLiteral("INC"));
  c.setFlag(u"Pagato", false);
  c.setFlag(u"Invio", false);
}

void DbWorkspace::addAlias(const QString& name, const QString& tipo, const QString& percorso) {
  execSql(brevanta->db(), QStringLiteral("INSERT INTO Alias (Nome, Tipo, Percorso, Utente) VALUES (?, ?, ?, '')"),
          {name, tipo, percorso});
}

void DbWorkspace::addRaccordo(const QString& iva, const QString& contabile) {
  execSql(brevanta->db(), QStringLiteral("INSERT INTO Raccordo (IVA, CONTABILE, PARTITA) VALUES (?, ?, '')"),
          {iva, contabile});
}

void DbWorkspace::addAttivita(const QString& codice, const QString& attivita, const QString& contabile) {
  execSql(brevanta->db(), QStringLiteral("INSERT INTO Attivita (Codice, Attivita, Contabile) VALUES (?, ?, ?)"),
          {codice, attivita, contabile});
}

std::optional<QString> DbWorkspace::run(const std::function<void(RunContext&)>& converter, const Selection& selection) {
  // The run always sees the same fixed current date, the one plainHeader writes.
  RunContext ctx(*brevanta, selection, sink, QDate(2015, 4, 2));
  std::optional<QString> error;
  // Output is committed only when the converter returns. A RunError discards everything written
  // and its message becomes the result, while any other exception propagates from here.
  try {
    converter(ctx);
    ctx.output().commit();
  } catch (const RunError& e) {
    ctx.output().discardAll();
    error = e.message();
  }
  // ftDat is rebuilt after every run, success or error. The file is split on LF, a trailing CR is
  // dropped and empty pieces are skipped. Latin-1 maps each byte to one character, and with no
  // FT.DAT ftDat stays empty.
  ftDat.clear();
  QFile f(QDir(out).filePath(QStringLiteral("FT.DAT")));
  if (f.open(QIODevice::ReadOnly)) {
    const QByteArray bytes = f.readAll();
    for (const QByteArray& r : bytes.split('\n')) {
      if (!r.isEmpty()) ftDat << QString::fromLatin1(r.endsWith('\r') ? r.chopped(1) : r);
    }
  }
  return error;
}

// Rows are ordered by Flag then Iva, and the raw Money amounts are turned into plain decimals by
// debugText, giving for example "22||90|19.8".
QStringList DbWorkspace::riepilogo() const {
  QStringList rows;
  QSqlQuery q = execSql(brevanta->db(), QStringLiteral("SELECT Iva, Flag, Imponibile, Imposta FROM Riepilogo ORDER BY Flag, Iva"));
  while (q.next()) {
    rows << QStringLiteral("%1|%2|%3|%4")
                .arg(q.value(0).toString(), q.value(1).toString(),
                     QString::fromStdString(Money::fromRaw(q.value(2).toLongLong()).debugText()),
                     QString::fromStdString(Money::fromRaw(q.value(3).toLongLong()).debugText()));
  }
  return rows;
}

// Keeps records starting with none of the markers ******, AAAAAA or BBBBBB.
QStringList DbWorkspace::documentRecords() const {
  QStringList docs;
  for (const QString& r : ftDat) {
    if (!r.startsWith(u"******") && !r.startsWith(u"AAAAAA") && !r.startsWith(u"BBBBBB")) docs << r;
  }
  return docs;
}

// Only the fields of the chosen criterion are set, and years are stored as text.
Selection monthSelection(int month, int year) {
  Selection s;
  s.criterion = Criterion::Month;
  s.month = month;
  s.monthYear = QString::number(year);
  return s;
}

Selection numberSelection(int from, int to, int year) {
  Selection s;
  s.criterion = Criterion::Number;
  s.numberFrom = QString::number(from);
  s.numberTo = QString::number(to);
  s.numberYear = QString::number(year);
  return s;
}

// The dates are passed through as the dd/MM/yyyy text given.
Selection dateSelection(const QString& from, const QString& to) {
  Selection s;
  s.criterion = Criterion::Date;
  s.dateFrom = from;
  s.dateTo = to;
  return s;
}

// Right-aligns in 13 characters, so "22,00" gets eight leading blanks.
std::string amount(const char* t) {
  const std::string s(t);
  return std::string(13 - s.size(), ' ') + s;
}

// Converts to Latin-1, cuts to n bytes and pads with blanks, so text("700100", 9) is "700100" plus
// three blanks.
std::string text(const QString& s, int n) {
  std::string b = s.toLatin1().toStdString().substr(0, n);
  return b + std::string(n - b.size(), ' ');
}

std::string spaces(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// Parts in order: the marker, the run's date in 10, blanks, two counters right-aligned in six, "N
// 1N", "00", protocol type "1", 122 blanks, 18 zeros, then "000000" and "00". That is 283
// characters in all.
std::string plainHeader() {
  return "******" "02/04/2015" + spaces(63) + spaces(9) + spaces(28) + "     0" "     0" "N 1N" "00" "1" +
         spaces(122) + std::string(18, '0') + "000000" "00";
}

// Always five VAT slots: a missing code becomes "00" and a missing amount "0,00". Credit notes put
// "C  " after the seven blanks that follow the date. The activity is cut to one character. With a
// 10-character date and a 3-character section the record is 444 characters long.
std::string documentRecord(const DocFields& d) {
  std::string codes, taxes, taxables;
  for (std::size_t k = 0; k < 5; ++k) {
    codes += k < d.codes.size() ? d.codes[k] : "00";
    taxes += amount(k < d.taxes.size() ? d.taxes[k] : "0,00");
    taxables += amount(k < d.taxables.size() ? d.taxables[k] : "0,00");
  }
  std::string zeros;
  for (int k = 0; k < 5; ++k) zeros += amount("0,00");
  return std::string(6 - d.number.size(), ' ') + d.number + d.date + spaces(7) + (d.credit ? "C  " : "   ") + codes +
         taxes + taxables + amount(d.taxableTotal) + amount(d.taxTotal) + spaces(26) + zeros + amount(d.documentTotal) +
         amount("0,00") + spaces(7) + text(QString::fromStdString(d.activity), 1) + d.section + spaces(12) + "N" +
         spaces(7) + amount("0,00") + spaces(91);
}

// Marker, name 30, VAT number 11, fiscal code 16, address 30, city 25, postcode 5, province 2, the
// one-letter natural-person flag and 23 blanks: 149 characters.
std::string customerRecord(const CustomerFields& c) {
  return "AAAAAA" + text(c.name, 30) + text(c.vat, 11) + text(c.fiscal, 16) + text(c.address, 30) + text(c.city, 25) +
         text(c.postcode, 5) + text(c.province, 2) + std::string(1, c.natural) + spaces(23);
}

}  // namespace creavelt::test
