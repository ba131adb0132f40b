/*
 * Helpers for journal tests. Workspace gives each test a temporary folder holding a Brevanta data
 * store, plus an output folder that the "Percorso" setting points at. summaryRows reads the
 * Riepilogo table back ordered by Flag, then Iva. runLikeDispatcher runs a converter and then
 * either commits or discards the context's output. records splits written bytes at CR LF.
 */
#include "journal_test_support.h"

#include <fstream>

#include <QSqlQuery>

#include "app/sql.h"
#include "base/run_error.h"

namespace creavelt::test {

Workspace::Workspace() {
  // To look at the files a test wrote (FT.PDF rendered, FT.DAT in an editor).
  if (qEnvironmentVariableIsSet("CREAVELT_KEEP_TEST_DIRS")) dir.setAutoRemove(false);
  // The Brevanta has to exist before config() is called, because config() dereferences it;
  // "Percorso" is set last so runs write into the folder just made.
  brevanta = std::make_unique<Brevanta>(dir.filePath(QStringLiteral("data")));
  out = dir.filePath(QStringLiteral("out"));
  QDir().mkpath(out);
  config().set(u"Percorso", out);
}

void Workspace::addRaccordo(const QString& iva, const QString& contabile, const QString& partita) {
  execSql(brevanta->db(), QStringLiteral("INSERT INTO Raccordo (IVA, CONTABILE, PARTITA) VALUES (?, ?, ?)"),
          {iva, contabile, partita});
}

std::string Workspace::read(const QString& name) const {
  std::ifstream in(outPath(name).toStdString(), std::ios::binary);
  // If the file is missing, the stream fails to open and this returns an empty string rather than
  // throwing.
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<SummaryRow> summaryRows(Brevanta& brevanta) {
  std::vector<SummaryRow> rows;
  QSqlQuery q = execSql(brevanta.db(), QStringLiteral("SELECT Iva, Flag, Imponibile, Imposta FROM Riepilogo "
                                                      "ORDER BY Flag, Iva"));
  while (q.next()) {
    // Amounts come back as raw integers and are rebuilt with Money::fromRaw, so no rounding is
    // applied.
    rows.push_back({q.value(0).toString(), q.value(1).toString(), Money::fromRaw(q.value(2).toLongLong()),
                    Money::fromRaw(q.value(3).toLongLong())});
  }
  return rows;
}

std::optional<QString> runLikeDispatcher(RunContext& ctx, const std::function<void(RunContext&)>& converter) {
  try {
    converter(ctx);
    ctx.output().commit();
    return std::nullopt;
  } catch (const RunError& e) {
    // Only RunError is caught; any other exception escapes with the output neither committed nor
    // discarded.
    ctx.output().discardAll();
    return e.message();
  }
}

std::vector<std::string> records(const std::string& bytes) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < bytes.size()) {
    // For example, "A\r\nB\r\n" gives "A" and "B", and start then equals the size, so no empty
    // piece is added; "A\r\nB" gives the same through the npos branch.
    const std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      out.push_back(bytes.substr(start));
      break;
    }
    out.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return out;
}

}  // namespace creavelt::test
