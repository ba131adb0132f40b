/*
 * Implements the show command. It reads the whole file and lets readOutputFile identify its kind
 * and hand back decoded records one by one. Each record is either printed as a field listing or
 * collected into a CSV table that is printed at the end. Record problems are gathered and go to
 * stderr only after all other output.
 */
#include "cli/show_command.h"

#include <cstdio>

#include <QFile>
#include <QFileInfo>

#include "view/output_view.h"

namespace creavelt {

const char* const kShowHelp =
    "Uso: creavelt-cli show FILE [--csv]\n"
    "\n"
    "Mostra un FT.DAT, un FATTCOGE.TXT o un INPA record per record: ogni campo con\n"
    "posizione, testo scritto e valore letto. Il tipo del file si riconosce dal contenuto.\n"
    "\n"
    "  --csv   una riga per record, un'intestazione per tipo di record, valori separati\n"
    "          da \";\" (per un foglio di calcolo)\n"
    "\n"
    "Esce con 1 se un record ha lunghezza, tipo o campi non validi (dopo averli mostrati\n"
    "tutti) o se il file non si legge.\n";

namespace {
// Converts to the local 8-bit encoding and writes the raw bytes, with no newline added.
void print(std::FILE* to, const QString& text) {
  const QByteArray bytes = text.toLocal8Bit();
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), to);
}
}  // namespace

int cmdShow(const QStringList& args) {
  QString path;
  bool csv = false;
  for (const QString& a : args) {
    if (a == u"--csv") {
      csv = true;
    } else if (path.isEmpty() && !a.startsWith(u"--")) {
      path = a;
    } else {
      std::fputs(kShowHelp, stderr);
      return 2;
    }
  }
  if (path.isEmpty()) {
    std::fputs(kShowHelp, stderr);
    return 2;
  }
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    print(stderr, QStringLiteral("Impossibile leggere il file %1: %2\n").arg(path, f.errorString()));
    return 1;
  }
  const QByteArray bytes = f.readAll();
  f.close();
  // Printed as it is read, so a file of any length is shown in little memory.
  FileHeading heading;
  bool titled = false;
  CsvTable table;
  QStringList found;
  // Prints the listing title once, before the first record, and never in CSV mode.
  const auto title = [&] {
    if (titled || csv) return;
    print(stdout, listingTitle(heading) + u'\n');
    titled = true;
  };
  const bool known = readOutputFile(bytes, QFileInfo(path).fileName(), heading, [&](DecodedRecord&& r) {
    if (csv) {
      table.add(r);
    } else {
      title();
      print(stdout, u'\n' + listing(r).join(u'\n') + u'\n');
    }
    if (!r.problem.isEmpty()) found << problemLine(r);
  });
  if (!known) {
    print(stderr, QStringLiteral("Il file %1 non è un FT.DAT, un FATTCOGE.TXT o un INPA scritto da creavelt.\n").arg(path));
    return 1;
  }
  // Called again so that a file with no records still gets its title.
  title();
  if (csv) print(stdout, table.text());
  for (const QString& p : found) print(stderr, QStringLiteral("%1: %2\n").arg(path, p));
  return found.isEmpty() ? 0 : 1;
}

}  // namespace creavelt
