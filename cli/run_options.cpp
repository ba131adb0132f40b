/*
 * Turns the arguments after `run` into a RunRequest: the first names the export type, and the rest
 * set the same selection controls the window holds, starting from their defaults for today.
 * Options are read in one pass, then checked together for conflicting periods and missing years.
 * The --file value is checked against the type last, so option errors are reported before file
 * errors. Every failure throws UsageError with its Italian message.
 */
#include "cli/run_options.h"

#include <QFileInfo>

#include "app/export_types.h"
#include "base/dates.h"
#include "base/number.h"

namespace creavelt {

namespace {

// Takes the value after an option, or fails with a usage error.
QString takeValue(const QStringList& args, int& i) {
  // Also advances i past the value, so the caller's loop resumes at the next option; for args
  // {"X", "--year"} with i at 1 there is no value and it throws.
  if (i + 1 >= args.size()) throw UsageError{QStringLiteral("Manca il valore di %1.").arg(args[i])};
  return args[++i];
}

// Bounds are inclusive, and the cast back to int cannot overflow because the value already lies
// between lo and hi.
int parseIntOption(const QString& option, const QString& value, int lo, int hi) {
  const auto n = parseWholeNumber(value);
  if (!n || *n < lo || *n > hi) {
    throw UsageError{QStringLiteral("Valore non valido per %1: %2").arg(option, value)};
  }
  return static_cast<int>(*n);
}

// The file the window's dialog would ask for: required where the type asks, refused elsewhere.
std::optional<QString> checkedFile(const ExportType& row, const std::optional<QString>& file) {
  if (row.dialog == DialogFilter::None) {
    if (file) throw UsageError{QStringLiteral("Il tipo %1 non legge un file scelto: --file non serve.").arg(row.key)};
    return std::nullopt;
  }
  if (!file) throw UsageError{QStringLiteral("Il tipo %1 richiede --file.").arg(row.key)};
  const QFileInfo info(*file);
  // A directory passes only for types handed a stored folder; anything else must be an existing
  // regular file.
  const bool folderOk = row.handOver == HandOver::StoredFolder && info.isDir();
  if (!info.isFile() && !folderOk) throw UsageError{QStringLiteral("Il file %1 non esiste.").arg(*file)};
  return info.absoluteFilePath();
}

}  // namespace

RunRequest parseRunArguments(const QStringList& args, const QDate& today) {
  if (args.isEmpty()) throw UsageError{};
  RunRequest request;
  request.type = findExportType(args[0]);
  if (!request.type) {
    throw UsageError{QStringLiteral("Tipo di esportazione sconosciuto: %1 (vedi creavelt-cli types)").arg(args[0])};
  }
  SelectionControls& c = request.controls;
  // Options only overwrite what the defaults set, so any control no option names keeps its default
  // value.
  c = SelectionControls::defaults(today);
  std::optional<QString> file;
  std::optional<int> year;
  std::optional<QString> registro;
  bool month = false, numbers = false, dates = false;
  for (int i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == u"--month") {
      // The control is zero-based: --month 3 gives monthIndex 2.
      c.monthIndex = parseIntOption(a, takeValue(args, i), 1, 12) - 1;
      month = true;
    } else if (a == u"--year") {
      year = parseIntOption(a, takeValue(args, i), 1, 9999);
    } else if (a == u"--numbers") {
      c.numberFrom = takeValue(args, i);
      c.numberTo = takeValue(args, i);
      numbers = true;
    } else if (a == u"--dates") {
      c.dateFrom = takeValue(args, i);
      c.dateTo = takeValue(args, i);
      for (const QString& d : {c.dateFrom, c.dateTo}) {
        // The length check requires the two-digit day and month form, so 01/02/2024 passes and
        // 1/2/2024 fails, whatever parseDate makes of it.
        if (!parseDate(d) || d.size() != 10) throw UsageError{QStringLiteral("Data non valida (GG/MM/AAAA): %1").arg(d)};
      }
      dates = true;
    } else if (a == u"--register") {
      registro = takeValue(args, i);
    } else if (a == u"--file") {
      file = takeValue(args, i);
    } else if (a == u"--ordinaria") {
      c.ordinariaTicked = true;
    } else if (a == u"--polivalente") {
      c.polivalenteTicked = true;
    } else if (a == u"--serie-fatture") {
      c.serieFatture = takeValue(args, i);
    } else if (a == u"--serie-note") {
      c.serieNote = takeValue(args, i);
    } else {
      throw UsageError{QStringLiteral("Opzione sconosciuta: %1").arg(a)};
    }
  }
  if (int(month) + int(numbers) + int(dates) > 1) {
    throw UsageError{QStringLiteral("Scegliere un solo periodo: --month, --numbers o --dates.")};
  }
  if (numbers && !year) throw UsageError{QStringLiteral("--numbers richiede --year.")};
  if (month && !year) throw UsageError{QStringLiteral("--month richiede --year.")};
  // With no period option the month criterion stays, using the month and year the defaults hold.
  c.criterion = numbers ? Criterion::Number : dates ? Criterion::Date : Criterion::Month;
  if (year) {
    c.monthYear = QString::number(*year);
    c.numberYear = QString::number(*year);
  }
  // Without --register every register is read, as an empty register list entry does.
  const QString reg = registro.value_or(QString());
  c.monthRegister = c.numberRegister = c.dateRegister = reg;
  request.file = checkedFile(*request.type, file);
  return request;
}

}  // namespace creavelt
