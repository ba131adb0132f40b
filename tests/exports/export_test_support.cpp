/*
 * Helpers shared by the export tests. Office builds a settings database in a temporary folder,
 * with an output folder as Percorso, and lets a test add Raccordo rows, settings and source files.
 * It then runs an export type through dispatchRun into a Recorder and reads back FT.DAT, the
 * Riepilogo table and the output folder. runCli instead starts the built creavelt-cli as a
 * separate process.
 */
#include "export_test_support.h"

#include <algorithm>
#include <fstream>
#include <ostream>

#include <QFile>
#include <QProcess>
#include <QSqlQuery>

#include "app/config.h"
#include "app/sql.h"

namespace creavelt::exports_test {

// dir is declared before brevanta, so the temporary folder exists before the database opens in it
// and is removed only after brevanta is destroyed.
Office::Office() {
  brevanta = std::make_unique<Brevanta>(dir.filePath(QStringLiteral("data")));
  out = dir.filePath(QStringLiteral("out"));
  QDir().mkpath(out);
  config().set(u"Percorso", out);
  config().set(u"Attivita_F", QStringLiteral("A"));
  config().set(u"Protocollo", QStringLiteral("1"));
  config().setFlag(u"Pagato", false);
  config().setFlag(u"Invio", false);
  // A fixed today makes the dates the runs write, such as the header's 15/01/2026, the same on
  // every run.
  selection = Selection::defaults(kToday);
}

void Office::raccordo(const QString& iva, const QString& contabile, const QString& partita) {
  execSql(brevanta->db(), QStringLiteral("INSERT INTO Raccordo (IVA, CONTABILE, PARTITA) VALUES (?, ?, ?)"),
          {iva, contabile, partita});
}

QString Office::writeSource(const QString& name, const QByteArray& bytes, bool inOutputFolder) {
  const QString path = inOutputFolder ? QDir(out).filePath(name) : dir.filePath(name);
  QFile f(path);
  // Returns an empty path when the file cannot be opened or not all of its bytes are written.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) return {};
  return path;
}

DispatchOutcome Office::run(const QString& exportType, const QString& file) {
  config().set(u"Modello", exportType);
  // The lambda answers any file request with file, which is empty by default; it captures by
  // reference, and that reference lives only during this call.
  return dispatchRun(
      *brevanta, selection, sink, [&](const ExportType&) { return std::optional<QString>(file); }, kToday);
}

QStringList Office::outputFiles() const {
  QStringList files = QDir(out).entryList(QDir::Files);
  // std::sort compares code units, so upper case sorts first: FT.DAT, FT.PDF, dati.txt.
  std::sort(files.begin(), files.end());
  return files;
}

std::string Office::ftDatBytes() const {
  // When FT.DAT is not there the stream fails and the result is empty; binary mode keeps CR LF as
  // written.
  std::ifstream in(QDir(out).filePath(QStringLiteral("FT.DAT")).toStdString(), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> Office::ftDat() const {
  const std::string bytes = ftDatBytes();
  std::vector<std::string> records;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      // A last record without CR LF gets this mark, so a missing terminator makes comparisons fail
      // visibly.
      records.push_back(bytes.substr(start) + "<no CR LF>");
      break;
    }
    records.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return records;
}

std::vector<Office::SummaryRow> Office::summary() const {
  std::vector<SummaryRow> rows;
  // ORDER BY Iva fixes the row order; the amounts are stored as raw integers and shown through
  // Money::debugText.
  QSqlQuery q = execSql(brevanta->db(), QStringLiteral("SELECT Iva, Imponibile, Imposta FROM Riepilogo ORDER BY Iva"));
  while (q.next()) {
    rows.push_back({q.value(0).toString(), Money::fromRaw(q.value(1).toLongLong()).debugText(),
                    Money::fromRaw(q.value(2).toLongLong()).debugText()});
  }
  return rows;
}

void PrintTo(const Office::SummaryRow& row, std::ostream* os) {
  *os << "{" << row.iva.toStdString() << ", " << row.taxable << ", " << row.tax << "}";
}

CliResult runCli(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral(CREAVELT_CLI), args);
  // Waits at most 120 seconds for the process to finish.
  p.waitForFinished(120000);
  return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
          QString::fromLocal8Bit(p.readAllStandardError())};
}

}  // namespace creavelt::exports_test
