/*
 * Tests the export-type table, the summary line of written files, and dispatchRun. dispatchRun
 * takes a Brevanta, a Selection, a RunSink that receives progress, and a chooser callback that
 * returns a file path or nothing. RecordingSink keeps statuses, error messages, Procedi toggles,
 * gauge states and written lines, so each test can check them after the run. The table tests
 * cross-check each row's fields against each other and against its converter. The dispatcher tests
 * drive real runs against a temporary folder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include "app/brevanta.h"
#include "app/dispatch/dispatcher.h"
#include "app/dispatch/export_types.h"
#include "app/dispatch/run_summary.h"
#include "bank/converters.h"

using namespace creavelt;

namespace {

// Gauge maximum and position and the period labels are ignored. Of the messages, only the Error
// kind is kept.
struct RecordingSink : RunSink {
  QStringList statuses;
  QStringList errors;
  QList<bool> procedi;
  void status(const QString& t) override { statuses << t; }
  void gaugeMaximum(int) override {}
  void gaugePosition(int) override {}
  QList<GaugeState> gauge;
  QStringList writtenLines;
  bool started = false;
  void gaugeState(GaugeState g) override { gauge << g; }
  void runStarting() override { started = true; }
  void written(const QString& w) override { writtenLines << w; }
  void periodLabels(const QString&, const QString&) override {}
  void message(MessageKind k, const QString& t, const QString&) override {
    if (k == MessageKind::Error) errors << t;
  }
  void procediEnabled(bool e) override { procedi << e; }
};

}  // namespace

// Each of the 37 rows needs a unique key and a unique listPlace in 0..36, so the places are a
// permutation of the list positions. Looking the key up must return that same row.
TEST(ExportTypes, EveryRowIsOneWholeType) {
  const auto& rows = exportTypes();
  ASSERT_EQ(rows.size(), 37u);
  QSet<QString> keys;
  QSet<int> places;
  for (const ExportType& row : rows) {
    SCOPED_TRACE(row.key.toStdString());
    EXPECT_FALSE(keys.contains(row.key)) << "a key appears once";
    keys.insert(row.key);
    EXPECT_TRUE(row.listPlace >= 0 && row.listPlace < 37);
    EXPECT_FALSE(places.contains(row.listPlace)) << "one place in the list per type";
    places.insert(row.listPlace);
    EXPECT_EQ(findExportType(row.key), &row);

    // A type that asks for a file has a filter and says how the file reaches its converter.
    const bool asks = row.dialog != DialogFilter::None;
    EXPECT_EQ(asks, row.handOver != HandOver::None);
    EXPECT_EQ(asks, !dialogFilterText(row.dialog).isEmpty());
    // Bank members take the file as argument and read it through a layout: a row of the
    // workbook table, or a reader of their own.
    const bool bank = row.bank != BankReader::None;
    EXPECT_EQ(bank, row.handOver == HandOver::Argument);
    EXPECT_EQ(row.bank == BankReader::LayoutRow, hasWorkbookLayout(row.key));
    if (bank) EXPECT_TRUE(row.view.periodoEstrazione);
    const Converter& converter = converterOf(row);
    // Exactly one of the converter's two entry points is set: runFile for bank rows, run for all
    // others.
    EXPECT_EQ(converter.runFile != nullptr, bank);
    EXPECT_EQ(converter.run != nullptr, !bank);
  }
  EXPECT_EQ(findExportType("excel"), nullptr);  // keys are case-sensitive
  EXPECT_FALSE(hasWorkbookLayout("NESSUNA BANCA"));
}

// Filter text is a description and glob patterns joined by '|'. A type with no dialog yields an
// empty string.
TEST(ExportTypes, DialogFilters) {
  const std::pair<const char*, const char*> cases[] = {
      {"EXCEL", "Foglio Excel|*.xls*"},          {"CREDEM CSV", "Foglio Dati|*.csv"},
      {"SAN CATALDO TXT", "Export Cbi|*.txt"},   {"Windent XML", "File Dati XML|*.xml"},
      {"FATTURE SDI", "Fatture Elettroniche|*.xml* *.zip"}, {"MAESTRO PRO", ""},
  };
  for (const auto& [key, filter] : cases) {
    EXPECT_EQ(dialogFilterText(findExportType(key)->dialog), filter) << key;
  }
  // dialogFilterQt writes the same filter in the "description (patterns)" form.
  EXPECT_EQ(dialogFilterQt(DialogFilter::Workbook), "Foglio Excel (*.xls*)");
}

// The line a successful run shows: the files, with the documents or movements counted from
// the finished files.
TEST(RunSummary, NamesTheFilesAndCountsWhatTheyHold) {
  QTemporaryDir dir;
  const auto write = [&](const char* name, const QByteArray& bytes) {
    QFile f(QDir(dir.path()).filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  };
  // FT.DAT gets six lines, two of them the document line, and the summary reports 2. FATTCOGE.TXT
  // has one line. INPA is 450 bytes with no line breaks and reports 3 movimenti.
  const QByteArray header = "******" + QByteArray(277, ' ') + "\r\n";
  const QByteArray document = "     1" + QByteArray(438, ' ') + "\r\n";
  const QByteArray customer = "AAAAAA" + QByteArray(143, ' ') + "\r\n";
  const QByteArray counter = "BBBBBB" + QByteArray(273, ' ') + "\r\n";
  write("FT.DAT", header + document + customer + counter + document + customer);
  write("FATTCOGE.TXT", "100000" + QByteArray(10, ' ') + "\r\n");
  write("INPA", QByteArray(3 * 150, ' '));
  const std::filesystem::path folder = dir.path().toStdString();
  // The counted file comes first with its count, whatever order the names are given in, and
  // uncounted names follow after a comma. One document takes the singular form. ERRORI.TXT, never
  // written, is listed bare, and an empty list gives an empty string.
  EXPECT_EQ(writtenSummary(folder, {"FT.PDF", "FT.DAT"}), "FT.DAT: 2 documenti, FT.PDF");
  EXPECT_EQ(writtenSummary(folder, {"FATTCOGE.TXT", "FT.PDF"}), "FATTCOGE.TXT: 1 documento, FT.PDF");
  EXPECT_EQ(writtenSummary(folder, {"INPA"}), "INPA: 3 movimenti");
  EXPECT_EQ(writtenSummary(folder, {"ERRORI.TXT"}), "ERRORI.TXT");
  EXPECT_EQ(writtenSummary(folder, {}), "");
}

// Members initialise in declaration order, so dir exists before b opens it. sel is built from a
// fixed day, so runs do not depend on the current date.
class DispatcherTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  Brevanta b{dir.path()};
  RecordingSink sink;
  const Selection sel = Selection::defaults(QDate(2015, 4, 10));
};

// An empty Modello matches no type, so nothing starts and the chooser is never called. With Excel
// 2.0 the chooser is asked once, and its nullopt acts as a cancel. Nothing starts, StringaSQL
// keeps its connection string and Procedi is never toggled.
TEST_F(DispatcherTest, UnknownKeyAndCancelledDialogStartNothing) {
  b.config().set(u"Modello", QString());
  int asked = 0;
  auto chooser = [&](const ExportType&) -> std::optional<QString> {
    ++asked;
    return std::nullopt;
  };
  EXPECT_FALSE(dispatchRun(b, sel, sink, chooser).started);
  EXPECT_EQ(asked, 0);

  b.config().set(u"StringaSQL", QStringLiteral("Provider=SQLOLEDB;Data Source=srv"));
  b.config().set(u"Modello", QStringLiteral("Excel 2.0"));
  EXPECT_FALSE(dispatchRun(b, sel, sink, chooser).started);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(b.config().text(u"StringaSQL"), "Provider=SQLOLEDB;Data Source=srv");
  EXPECT_TRUE(sink.procedi.isEmpty()) << "a cancelled dialog leaves Procedi alone";
}

// The chosen workbook path is stored in StringaSQL exactly as given. For FATTURE SDI the stored
// value is the chosen file's folder, with native separators and a trailing separator.
TEST_F(DispatcherTest, ChosenPathsAreStoredBeforeTheConverterRuns) {
  const QString workbook = QDir(dir.path()).filePath("vendite.xlsx");
  b.config().set(u"Modello", QStringLiteral("Excel 2.0"));
  const auto outcome = dispatchRun(b, sel, sink, [&](const ExportType& row) -> std::optional<QString> {
    EXPECT_EQ(row.dialog, DialogFilter::Workbook);
    return workbook;
  });
  EXPECT_TRUE(outcome.started);
  EXPECT_EQ(b.config().text(u"StringaSQL"), workbook);

  b.config().set(u"Modello", QStringLiteral("FATTURE SDI"));
  const QString invoice = QDir(dir.path()).filePath("Fatture/IT001.xml");
  dispatchRun(b, sel, sink, [&](const ExportType&) { return std::optional<QString>(invoice); });
  EXPECT_EQ(b.config().text(u"StringaSQL"), QDir::toNativeSeparators(QDir(dir.path()).filePath("Fatture")) + QDir::separator());
}

// Whatever a converter does, a run that cannot write its output fails cleanly: an error
// message, a final status that is not success, no file left behind, Procedi enabled again.
TEST_F(DispatcherTest, EveryTypeFailsCleanlyWhenItsOutputFolderIsMissing) {
  const QString missing = QDir(dir.path()).filePath("non-esiste/");
  b.config().set(u"Percorso", missing);
  const QString noFile = QDir(dir.path()).filePath("manca.xls");
  for (const ExportType& row : exportTypes()) {
    SCOPED_TRACE(row.key.toStdString());
    b.config().set(u"Modello", row.key);
    // The sink is reset for each type, so each run's record starts empty.
    sink = RecordingSink();
    const auto outcome = dispatchRun(b, sel, sink, [&](const ExportType&) { return std::optional<QString>(noFile); });
    EXPECT_TRUE(outcome.started);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_NE(outcome.finalStatus, "Procedura Terminata.");
    EXPECT_EQ(outcome.finalStatus, sink.statuses.value(sink.statuses.size() - 1));
    EXPECT_FALSE(sink.errors.isEmpty());
    EXPECT_EQ(sink.procedi, (QList<bool>{false, true}));
    EXPECT_TRUE(sink.started);
    EXPECT_EQ(sink.gauge.value(sink.gauge.size() - 1), GaugeState::Stopped);
    EXPECT_TRUE(sink.writtenLines.isEmpty());
    EXPECT_TRUE(outcome.written.isEmpty());
  }
  EXPECT_FALSE(QDir(missing).exists());
  // filter("tmp") matches any name containing "tmp", hidden files included. A leftover temporary
  // file next to the missing folder would fail here.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter("tmp").size(), 0);
}

// A statement with only its header line converts to zero movements. The summary reaches written()
// once and matches outcome.written. The gauge ends Done, and the final status is the success text.
TEST_F(DispatcherTest, ASuccessfulRunSaysWhatItWroteBeforeItsFinalStatus) {
  b.config().set(u"Percorso", dir.path() + "/");
  b.config().set(u"Modello", QStringLiteral("CREDEM CSV"));
  const QString statement = QDir(dir.path()).filePath("estratto.csv");
  QFile f(statement);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("Data;Valuta;Descrizione;Causale;Dare;Avere\r\n");
  f.close();
  const auto outcome = dispatchRun(b, sel, sink, [&](const ExportType&) { return std::optional<QString>(statement); });
  ASSERT_TRUE(outcome.succeeded) << sink.errors.join('\n').toStdString();
  EXPECT_EQ(outcome.written, "INPA: 0 movimenti");
  EXPECT_EQ(sink.writtenLines, QStringList{"INPA: 0 movimenti"});
  EXPECT_EQ(sink.gauge.value(sink.gauge.size() - 1), GaugeState::Done);
  EXPECT_EQ(outcome.finalStatus, "Procedura Terminata.");
}
