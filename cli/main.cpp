// creavelt-cli: the headless face of creavelt. Every command works on the same settings
// database as the window and runs converters through the same dispatcher.

#include <cstdio>
#include <optional>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "app/brevanta.h"
#include "app/dispatch/dispatcher.h"
#include "app/dispatch/export_types.h"
#include "app/filetables/import_settings.h"
#include "app/table_csv.h"
#include "base/dates.h"
#include "base/number.h"
#include "app/sql.h"
#include "base/platform.h"
#include "base/run_error.h"
#include "cli/cli_sink.h"
#include "cli/raw_path.h"
#include "cli/run_options.h"
#include "cli/show_command.h"

using namespace creavelt;

namespace {

// Exit codes: 0 for success, 1 for a RunError or an unsuccessful run, and 2 for a usage error,
// unknown command or unknown option.
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// Command results (config values, type keys, CSV, import lines) go to stdout, while err sends
// diagnostics to stderr, so results can be piped.
void out(const QString& text) {
  std::fputs(text.toLocal8Bit().constData(), stdout);
  std::fputc('\n', stdout);
}
void err(const QString& text) {
  std::fputs(text.toLocal8Bit().constData(), stderr);
  std::fputc('\n', stderr);
}

// The help texts are printed to stdout when asked for with --help and to stderr after a usage
// error. The per-command texts also serve as UsageError messages.
const char* kMainHelp =
    "Uso: creavelt-cli [--data CARTELLA] COMANDO ...\n"
    "\n"
    "Comandi:\n"
    "  config get NOME               stampa il valore di un campo di Config\n"
    "  config set NOME VALORE        salva un campo di Config (logici: True/False)\n"
    "  table export TABELLA [FILE]   scrive Raccordo, Attivita, Banche o Alias in CSV\n"
    "  table import TABELLA FILE [--append]\n"
    "                                sostituisce (o aggiunge) le righe della tabella\n"
    "  types                         elenca i tipi di esportazione\n"
    "  run TIPO [opzioni]            esegue una conversione come \"Procedi\"\n"
    "  import-settings CARTELLA      importa Config, Raccordo, Attivita e Banche di una\n"
    "                                installazione esistente (tabelle Paradox)\n"
    "  show FILE [--csv]             mostra FT.DAT, FATTCOGE.TXT o INPA campo per campo\n"
    "\n"
    "  --data CARTELLA   cartella dei dati (predefinita: la cartella dati dell'utente)\n"
    "  --help            questo aiuto; COMANDO --help per l'aiuto di un comando\n"
    "  --version         stampa la versione\n";

const char* kConfigHelp =
    "Uso: creavelt-cli [--data CARTELLA] config get NOME\n"
    "     creavelt-cli [--data CARTELLA] config set NOME VALORE\n"
    "\n"
    "Legge o salva un campo del record Config. I campi logici accettano True o False.\n"
    "Password salva la password SMTP nell'archivio delle password; config get Password\n"
    "dice solo se ne è salvata una.\n";

const char* kTableHelp =
    "Uso: creavelt-cli [--data CARTELLA] table export TABELLA [FILE]\n"
    "     creavelt-cli [--data CARTELLA] table import TABELLA FILE [--append]\n"
    "\n"
    "TABELLA è Raccordo, Attivita, Banche o Alias. Il CSV è UTF-8 (RFC 4180) con la riga\n"
    "dei nomi dei campi. import sostituisce le righe della tabella, --append le aggiunge;\n"
    "un file non valido non cambia nulla.\n";

const char* kTypesHelp =
    "Uso: creavelt-cli [--data CARTELLA] types\n"
    "\n"
    "Elenca i 37 tipi di esportazione, uno per riga, nell'ordine del dispatcher.\n";

const char* kImportSettingsHelp =
    "Uso: creavelt-cli [--data CARTELLA] import-settings CARTELLA\n"
    "\n"
    "Legge le tabelle Config.DB, Raccordo.db, Attivita.db e Banche.db di un'installazione\n"
    "esistente dalla CARTELLA e le riporta nelle impostazioni, campo per campo. Le righe di\n"
    "Raccordo, Attivita e Banche sostituiscono quelle presenti; una password trovata in\n"
    "Config.DB va nell'archivio delle password. Stampa cosa è stato importato. Una tabella\n"
    "danneggiata non cambia nulla.\n";

const char* kRunHelp =
    "Uso: creavelt-cli [--data CARTELLA] run TIPO [periodo] [opzioni]\n"
    "\n"
    "Salva TIPO come esportazione scelta ed esegue la conversione come \"Procedi\".\n"
    "\n"
    "Periodo (senza: il mese precedente):\n"
    "  --month M --year A             mese M (1-12) dell'anno A\n"
    "  --numbers DA A --year A        documenti numerati da DA ad A nell'anno A\n"
    "  --dates GG/MM/AAAA GG/MM/AAAA  documenti datati dal ... al ...\n"
    "Opzioni:\n"
    "  --register R                   registro (rxMSDE: 1 o 2; TESMORA: A o B)\n"
    "  --file PERCORSO                il file che la finestra chiederebbe (per FATTURE SDI\n"
    "                                 anche una cartella)\n"
    "  --ordinaria                    \"Contabilità Ordinaria\" selezionata\n"
    "  --polivalente                  \"Modello Comunicazione Polivalente Q_FE \" selezionata\n"
    "  --serie-fatture C --serie-note C   serie DANEA\n"
    "\n"
    "Esce con 0 quando la conversione ha prodotto i suoi file, 1 quando si è fermata,\n"
    "2 per un errore d'uso o un tipo sconosciuto. L'ultima riga è lo stato finale.\n";

bool wantsHelp(const QStringList& args) { return args.contains(u"--help") || args.contains(u"-h"); }

// Accepts only the shapes "get NAME" and "set NAME VALUE"; anything else throws UsageError with
// the config help, giving exit 2. A secret name is never read back: get only says whether an SMTP
// password is stored. set passes secret names to Config::set like any other field.
int cmdConfig(Brevanta& b, const QStringList& args) {
  if (args.size() == 2 && args[0] == u"get") {
    if (Config::isSecret(args[1])) {
      out(b.secrets().has(Secrets::kSmtpPassword) ? QStringLiteral("(password salvata)")
                                                  : QStringLiteral("(nessuna password salvata)"));
      return kOk;
    }
    // Config::field serves here only as a test of whether the name is known.
    if (!Config::field(args[1])) throw UsageError{QStringLiteral("Campo di configurazione sconosciuto: %1").arg(args[1])};
    out(b.config().text(args[1]));
    return kOk;
  }
  if (args.size() == 3 && args[0] == u"set") {
    if (!Config::isSecret(args[1]) && !Config::field(args[1])) {
      throw UsageError{QStringLiteral("Campo di configurazione sconosciuto: %1").arg(args[1])};
    }
    b.config().set(args[1], args[2]);
    return kOk;
  }
  throw UsageError{QString::fromUtf8(kConfigHelp)};
}

int cmdTable(Brevanta& b, QStringList args) {
  // --append is removed wherever it appears, so the positions below are counted without it. For
  // example, "import --append Raccordo f.csv" leaves [import, Raccordo, f.csv]. export with
  // --append falls through to the usage error.
  const bool append = args.removeAll(QStringLiteral("--append")) > 0;
  if (args.size() >= 2 && args.size() <= 3 && args[0] == u"export" && !append) {
    const QByteArray csv = exportTable(b, args[1]);
    if (args.size() == 3) {
      QFile f(args[2]);
      // A short write fails the same way as a failed open, reported with the file's error text.
      if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(csv) != csv.size()) {
        throw RunError(QStringLiteral("Impossibile scrivere %1: %2").arg(args[2], f.errorString()));
      }
    } else {
      // Without FILE the CSV bytes go to stdout as they are, with no newline added.
      std::fwrite(csv.constData(), 1, static_cast<std::size_t>(csv.size()), stdout);
    }
    return kOk;
  }
  if (args.size() == 3 && args[0] == u"import") {
    QFile f(args[2]);
    if (!f.open(QIODevice::ReadOnly)) {
      throw RunError(QStringLiteral("Impossibile leggere %1: %2").arg(args[2], f.errorString()));
    }
    // The row count is reported on stderr, e.g. "Raccordo: 3 righe aggiunte.".
    const int n = importTable(b, args[1], f.readAll(), append);
    err(QStringLiteral("%1: %2 righe %3.").arg(args[1]).arg(n).arg(append ? "aggiunte" : "importate"));
    return kOk;
  }
  throw UsageError{QString::fromUtf8(kTableHelp)};
}

// Today's date is read once and used both to parse the period and to run, so the two agree even
// across midnight. The file callback ignores which type asks and always returns the --file value.
// The exit code follows outcome.succeeded.
int cmdRun(Brevanta& b, const QStringList& args) {
  if (args.isEmpty()) throw UsageError{QString::fromUtf8(kRunHelp)};
  const QDate today = QDate::currentDate();
  const RunRequest request = parseRunArguments(args, today);
  const QString& key = request.type->key;

  // Choosing the type stores it, as the window's list does.
  b.config().set(u"Modello", key);
  const Selection selection = selectionToRun(key, request.controls);
  CliSink sink;
  const DispatchOutcome outcome =
      dispatchRun(b, selection, sink, [&](const ExportType&) { return request.file; }, today);
  sink.finish(outcome.finalStatus);
  return outcome.succeeded ? kOk : kFailed;
}

}  // namespace

// stderr carries the run's status lines and messages, and its last line is the final
// status: the toolkit's own notes (a missing XDG_RUNTIME_DIR, font fallbacks) stay out.
static void quietToolkit(QtMsgType type, const QMessageLogContext&, const QString& text) {
  // Only critical and fatal messages reach stderr; debug, info and warning messages are dropped.
  if (type == QtCriticalMsg || type == QtFatalMsg) err(text);
}

int main(int argc, char** argv) {
  creavelt::returnLargeBlocksWhenFreed();
  creavelt::setUpSqlite();
  qInstallMessageHandler(quietToolkit);
  // A sales run paints FT.PDF with QPainter, which needs a GUI application; without a
  // display the command line uses the offscreen platform unless told otherwise.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("creavelt"));
  QStringList args = app.arguments().mid(1);
  // Must come after args is built from app.arguments(), since it patches the decoded --file value
  // in args from the raw argv bytes.
  reachRawFileArgument(args, argc, argv);

  QString dataDir;
  // Only options before the command are global: the loop stops at the first argument not starting
  // with "--". A --data with no value after it is reported as an unknown option.
  while (!args.isEmpty() && args.front().startsWith(u"--")) {
    if (args.front() == u"--data" && args.size() >= 2) {
      dataDir = args[1];
      args = args.mid(2);
    } else if (args.front() == u"--help" || args.front() == u"-h") {
      std::fputs(kMainHelp, stdout);
      return kOk;
    } else if (args.front() == u"--version") {
      out(QStringLiteral("creavelt-cli " CREAVELT_VERSION));
      return kOk;
    } else {
      err(QStringLiteral("Opzione sconosciuta: %1").arg(args.front()));
      std::fputs(kMainHelp, stderr);
      return kUsage;
    }
  }
  if (args.isEmpty()) {
    std::fputs(kMainHelp, stderr);
    return kUsage;
  }
  const QString command = args.takeFirst();
  // The help lookup doubles as the list of known commands. A command with no help text exits 2
  // before any settings are opened.
  const char* help = command == u"config" ? kConfigHelp
                     : command == u"table" ? kTableHelp
                     : command == u"types" ? kTypesHelp
                     : command == u"run"   ? kRunHelp
                     : command == u"import-settings" ? kImportSettingsHelp
                     : command == u"show" ? kShowHelp
                                           : nullptr;
  if (!help) {
    err(QStringLiteral("Comando sconosciuto: %1").arg(command));
    std::fputs(kMainHelp, stderr);
    return kUsage;
  }
  // --help or -h anywhere among the command's arguments wins, e.g. "run TIPO --help" prints the
  // run help and runs nothing.
  if (wantsHelp(args)) {
    std::fputs(help, stdout);
    return kOk;
  }
  if (command == u"show") return cmdShow(args);  // reads a file; no settings needed
  // types takes no arguments and needs no settings. It prints each type's key on its own line, in
  // the order exportTypes returns them.
  if (command == u"types") {
    if (!args.isEmpty()) {
      std::fputs(kTypesHelp, stderr);
      return kUsage;
    }
    for (const auto& row : exportTypes()) out(row.key);
    return kOk;
  }
  // The settings object lives only inside the try. The catch clauses turn UsageError into exit 2
  // and RunError into exit 1; any other exception is not caught here.
  try {
    Brevanta brevanta(dataDir.isEmpty() ? Brevanta::defaultDataDir() : dataDir);
    if (command == u"config") return cmdConfig(brevanta, args);
    if (command == u"table") return cmdTable(brevanta, args);
    if (command == u"import-settings") {
      if (args.size() != 1) throw UsageError{QString::fromUtf8(kImportSettingsHelp)};
      for (const QString& line : importSettings(brevanta, args[0])) out(line);
      return kOk;
    }
    // Any command reaching this line is run, because show, types, config, table and
    // import-settings have already returned.
    return cmdRun(brevanta, args);
  } catch (const UsageError& e) {
    // trimmed drops the trailing newline that the help texts end with, since err adds its own.
    err(e.text.trimmed());
    return kUsage;
  } catch (const RunError& e) {
    err(e.message());
    return kFailed;
  }
}
