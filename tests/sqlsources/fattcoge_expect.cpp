/*
 * Builds the records the SQL Server converter tests expect, and reads back what a run wrote.
 * addRaccordo inserts account mapping rows into the workspace's brevanta database, while
 * outputRecords and outputExists look inside the workspace output folder. counterRecord and
 * fattcogeRecord assemble fixed-width lines from the text, amount and spaces helpers, so a test
 * can compare a whole written line to one built from readable fields. uniqueName gives names that
 * are distinct within the process.
 */
#include "fattcoge_expect.h"

#include <atomic>

#include <QDir>
#include <QFile>

#include "app/sql.h"

namespace creavelt::test {

void addRaccordo(DbWorkspace& ws, const QString& iva, const QString& contabile, const QString& partita) {
  execSql(ws.brevanta->db(), QStringLiteral("INSERT INTO Raccordo (IVA, CONTABILE, PARTITA) VALUES (?, ?, ?)"),
          {iva, contabile, partita});
}

QStringList outputRecords(const DbWorkspace& ws, const QString& name) {
  QStringList records;
  QFile f(QDir(ws.out).filePath(name));
  // A missing or unreadable file yields an empty list rather than an error, so tests can check
  // absence through the record count.
  if (!f.open(QIODevice::ReadOnly)) return records;
  const QByteArray bytes = f.readAll();
  // Splitting on LF and then dropping one trailing CR accepts both CR LF and LF endings. Empty
  // pieces, such as the one after the final newline, are skipped.
  for (const QByteArray& r : bytes.split('\n')) {
    if (!r.isEmpty()) records << QString::fromLatin1(r.endsWith('\r') ? r.chopped(1) : r);
  }
  return records;
}

bool outputExists(const DbWorkspace& ws, const QString& name) { return QFile::exists(QDir(ws.out).filePath(name)); }

QString uniqueName(const char* stem) {
  // The counter is atomic so that concurrent callers never get the same number. It is
  // pre-incremented, so the first call with "_" returns "_1".
  static std::atomic<int> n{0};
  return QString::fromLatin1(stem) + QString::number(++n);
}

std::string counterRecord(const std::vector<Entry>& entries) {
  std::string accounts, codes, amounts;
  // Always ten slots. All accounts come first, then all codes, then all amounts, so the fields of
  // one entry are not adjacent. With two entries, the account block is two 9-wide fields followed
  // by 8×9 spaces.
  for (std::size_t k = 0; k < 10; ++k) {
    if (k < entries.size()) {
      accounts += text(QString::fromLatin1(entries[k].account), 9);
      codes += text(QString::fromLatin1(entries[k].code), 2);
      amounts += amount(entries[k].amount);
    } else {
      accounts += spaces(9);
      codes += spaces(2);
      amounts += spaces(13);
    }
  }
  return "BBBBBB" + accounts + codes + amounts + spaces(13) + spaces(20);
}

std::string fattcogeRecord(const FattRecord& r) {
  std::string s = "100000" + text(r.name, 32) + text(r.address, 30) + text(r.postcode, 5) + text(r.city, 20) +
                  text(r.province, 2) + r.natural + text(r.fiscal, 16) + text(r.vat, 11) + r.activity + r.number +
                  r.date;
  // Always five VAT groups. An unused group is written as zeros separated by single spaces, not as
  // blanks.
  for (std::size_t k = 0; k < 5; ++k) {
    if (k < r.groups.size()) {
      s += std::string(r.groups[k].taxable) + " " + text(QString::fromLatin1(r.groups[k].code), 3) + r.groups[k].tax + " ";
    } else {
      s += "00000000 00000000000 ";
    }
  }
  s += std::string(r.total) + " N";
  // Always five revenue entries, each an account padded to 7 followed by the amount as given and a
  // space.
  for (std::size_t k = 0; k < 5; ++k) {
    if (k < r.entries.size()) {
      s += text(QString::fromLatin1(r.entries[k].account), 7) + r.entries[k].amount + " ";
    } else {
      s += "000000000000000 ";
    }
  }
  return s;
}

}  // namespace creavelt::test
