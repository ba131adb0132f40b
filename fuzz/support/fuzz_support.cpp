/*
 * Supports the fuzz targets with a scratch folder that lasts for the process, the splitting of one
 * input into a table and its companion files, and one shared Office whose settings database lets
 * converters reach their writers. Inputs are written under fixed names, so each replaces the last,
 * and readWholeTable removes the companions an input lacks. Office::run sets the export model,
 * runs the converter on a fresh context, then commits or discards its output. startQt must run
 * first.
 */
#include "fuzz/support/fuzz_support.h"

#include <cstdio>
#include <cstdlib>

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include "app/config.h"
#include "app/filetables/file_table.h"
#include "app/run_context.h"
#include "app/selection.h"
#include "app/sql.h"
#include "base/run_error.h"

namespace creavelt::fuzz {

// Cuts at most maxParts - 1 markers, so the last part keeps the rest, further markers included:
// "a=PART=b=PART=c" with maxParts 2 gives "a" and "b=PART=c". At least one part is always
// returned.
std::vector<QByteArray> splitParts(const QByteArray& input, std::size_t maxParts) {
  std::vector<QByteArray> parts;
  const QByteArrayView marker(kPartMarker);
  qsizetype from = 0;
  while (parts.size() + 1 < maxParts) {
    const qsizetype at = input.indexOf(marker, from);
    if (at < 0) break;
    parts.push_back(input.mid(from, at - from));
    from = at + marker.size();
  }
  parts.push_back(input.mid(from));
  return parts;
}

// Made on first use and kept; if it cannot be made the process aborts, since no target can run
// without it.
const QTemporaryDir& scratchDir() {
  static const QTemporaryDir dir;
  if (!dir.isValid()) {
    std::fprintf(stderr, "no scratch folder: %s\n", qPrintable(dir.errorString()));
    std::abort();
  }
  return dir;
}

QString writeScratch(const QString& name, const QByteArray& bytes) {
  const QString path = scratchDir().filePath(name);
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    std::abort();
  }
  return path;
}

void removeScratch(const QString& name) { QFile::remove(scratchDir().filePath(name)); }

// The first part is written even when empty, so the main file always exists; only RunError is
// caught, and any other exception escapes to the fuzzer.
void readWholeTable(const QByteArray& input, const std::vector<QString>& files) {
  const std::vector<QByteArray> parts = splitParts(input, files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (i < parts.size() && (i == 0 || !parts[i].isEmpty())) {
      writeScratch(files[i], parts[i]);
    } else {
      removeScratch(files[i]);
    }
  }
  try {
    auto table = openFileTable(scratchDir().filePath(files[0]));
    Row row;
    while (table->next(row)) {
    }
  } catch (const RunError&) {
    // a damaged table is refused naming the file: the expected end
  }
}

Office& Office::instance() {
  static Office office;
  return office;
}

Office::Office() {
  const QDir dir(scratchDir().path());
  brevanta_ = std::make_unique<Brevanta>(dir.filePath(QStringLiteral("data")));
  out_ = dir.filePath(QStringLiteral("out"));
  QDir().mkpath(out_);
  Config& config = brevanta_->config();
  config.set(u"Percorso", out_);
  config.set(u"Attivita_F", QStringLiteral("A"));
  config.set(u"Protocollo", QStringLiteral("1"));
  config.setFlag(u"Pagato", false);
  config.setFlag(u"Invio", false);
  // The VAT keys of the seeds; others end the run naming the document, which is fine too.
  for (const char* key : {"0", "00", "01", "04", "10", "22", "41", "N4"}) {
    execSql(brevanta_->db(), QStringLiteral("INSERT INTO Raccordo (IVA, CONTABILE, PARTITA) VALUES (?, ?, ?)"),
            {QString::fromLatin1(key), QString::fromLatin1(key), QStringLiteral("400001")});
  }
  for (const char* causal : {"26", "48"}) {
    execSql(brevanta_->db(),
            QStringLiteral("INSERT INTO Banche (Tracciato, Causale, ContoDare, ContoAvere) VALUES (?, ?, ?, ?)"),
            {QStringLiteral("SAN CATALDO TXT"), QString::fromLatin1(causal), QStringLiteral("D1"), QStringLiteral("A1")});
  }
}

void Office::run(const QString& exportType, const std::function<void(RunContext&)>& converter) {
  brevanta_->config().set(u"Modello", exportType);
  // A fixed day keeps the selection the same on every run, and a RunError discards the output so
  // nothing half written stays for the next input.
  static const QDate today(2026, 1, 15);
  NullSink sink;
  RunContext ctx(*brevanta_, Selection::defaults(today), sink, today);
  try {
    converter(ctx);
    ctx.output().commit();
  } catch (const RunError&) {
    ctx.output().discardAll();
  }
}

void Office::runExport(const QString& exportType, void (*converter)(RunContext&), Source source, const QString& fileName,
                       const QByteArray& input) {
  if (source == Source::StringaSQL) {
    brevanta_->config().set(u"StringaSQL", writeScratch(fileName, input));
  } else {
    QFile f(QDir(out_).filePath(fileName));
    // A short write aborts, since the converter would then read other bytes than the input.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(input) != input.size()) std::abort();
  }
  run(exportType, converter);
}

void Office::runBank(const QString& exportType, void (*converter)(RunContext&, const QString&), const QString& fileName,
                     const QByteArray& input) {
  const QString path = writeScratch(fileName, input);
  // Capturing path by reference holds because run calls the converter before it returns.
  run(exportType, [&](RunContext& ctx) { converter(ctx, path); });
}

void startQt(int* argc, char*** argv) {
  // A platform already set in the environment is kept; the static application is built on the
  // first call only.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication app(*argc, *argv);
}

}  // namespace creavelt::fuzz
