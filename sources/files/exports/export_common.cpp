/*
 * Helpers shared by the export converters. They find the source file from the settings Percorso
 * and StringaSQL, and stop the run with a RunError when a source holds no record of the expected
 * kind. They format document numbers, postcodes and the labels used in messages, and they move the
 * VAT groups staged in a SalesRun into a document. A converter must stage a document's VAT lines
 * before calling takeStagedGroups, which reads whatever the staging holds at that moment.
 */
#include "sources/files/exports/export_common.h"

#include <QDir>

#include "app/config.h"
#include "app/run_context.h"
#include "base/dates.h"
#include "base/number.h"
#include "base/run_error.h"
#include "journal/sales_run.h"
#include "sources/files/exports/text_input.h"

namespace creavelt {

void requireRecordsOfKind(const TextSource& source, bool found, const QString& exportType, const QString& records) {
  if (found) return;
  // The emptiness test runs only when nothing was found, so an empty or blank-only file gets its
  // own message instead of "not an export"; whitespace-only lines count as blank.
  if (!source.anyLine([](const QString& line) { return !line.trimmed().isEmpty(); })) {
    throw RunError(QStringLiteral("Il file %1 è vuoto: non contiene documenti da convertire (%2).")
                       .arg(source.fileName(), exportType),
                   QDir::toNativeSeparators(source.path()));
  }
  throw RunError(QStringLiteral("Il file %1 non è un export %2: non contiene %3.").arg(source.fileName(), exportType, records),
                 QDir::toNativeSeparators(source.path()));
}

QString fileInOutputFolder(RunContext& ctx, const QString& name) {
  const QString folder = ctx.config().text(u"Percorso").trimmed();
  // With Percorso blank, the bare name is returned and is resolved against the working directory
  // when opened.
  if (folder.isEmpty()) return name;
  // Backslashes typed in the setting are turned into "/" before the join, so either form works.
  return QDir(QDir::fromNativeSeparators(folder)).filePath(name);
}

QString sourcePathSetting(RunContext& ctx) {
  const QString path = ctx.config().text(u"StringaSQL").trimmed();
  if (path.isEmpty()) {
    throw RunError(QStringLiteral("Il percorso del file da convertire (StringaSQL) non è impostato."));
  }
  return QDir::fromNativeSeparators(path);
}

HeaderOptions headerOf(HeaderVariant variant) {
  HeaderOptions header;
  header.variant = variant;
  return header;
}


QString documentNumberText(Money number) { return formatNumberQ(number, "#####0"); }

QString numericPostcode(const QString& text) {
  // Text that is not a whole number becomes 0, written "00000".
  return QString::fromLatin1(formatNumber(parseWholeNumber(text).value_or(0), "00000"));
}

QString documentLabel(const QString& number, const QDate& date) {
  return QStringLiteral("n. %1 del %2").arg(number.trimmed(), formatDate(date));
}

QString documentRef(const JournalDocument& doc, const QString& file, int line) {
  return documentLabel(doc.number, doc.date) + QStringLiteral(" (%1, riga %2)").arg(file).arg(line);
}

void takeStagedGroups(SalesRun& run, JournalDocument& doc, const QString& ref) {
  // The staging is not cleared here; the caller clears it before staging the next document.
  for (const VatGroup& staged : run.staging().groups()) {
    const QString code = run.vatCode(staged.code, VatFallback::None, ref);
    doc.vatGroups.push_back({code, staged.taxable, staged.tax});
    const RaccordoRow* row = run.raccordo(staged.code);
    // A key without a Raccordo row still gets a counter entry, with a null PARTITA.
    doc.counterEntries.push_back({row ? row->partita : QString(), code, staged.taxable});
  }
}

}  // namespace creavelt
