#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "app/brevanta.h"
#include "app/dispatch/dispatcher.h"
#include "app/dispatch/export_types.h"

using namespace creavelt;

namespace {

struct RecordingSink : RunSink {
  QStringList statuses;
  QStringList errors;
  QList<bool> procedi;
  void status(const QString& t) override { statuses << t; }
  void gaugeMaximum(int) override {}
  void gaugePosition(int) override {}
  void gaugeColor(const QColor&) override {}
  void periodLabels(const QString&, const QString&) override {}
  void message(MessageKind k, const QString& t, const QString&) override {
    if (k == MessageKind::Error) errors << t;
  }
  void procediEnabled(bool e) override { procedi << e; }
};

}  // namespace

TEST(ExportTypes, TheThirtySevenRowsInDispatchOrder) {
  struct Row {
    const char* key;
    const char* filter;  // "" when no dialog
    HandOver handOver;
  };
  using H = HandOver;
  const Row expected[] = {
      {"MAESTRO PRO", "", H::None},
      {"rxMSDE", "", H::None},
      {"DIMER", "", H::None},
      {"MMB WIL", "", H::None},
      {"ProMEK", "", H::None},
      {"DANEA", "", H::None},
      {"WREV OM", "", H::None},
      {"TS GAMMA", "", H::None},
      {"WINCAR", "", H::None},
      {"NORVANE", "", H::None},
      {"SISORDAW_TS", "", H::None},
      {"ProMEK_TS", "", H::None},
      {"TESMORA", "", H::None},
      {"ADHOC", "", H::None},
      {"EXCEL", "Foglio Excel|*.xls*", H::StoredPath},
      {"Excel 2.0", "Foglio Excel|*.xls*", H::StoredPath},
      {"UNICREDIT XLS", "Foglio Excel|*.xls*", H::Argument},
      {"UNIPOL XLS", "Foglio Excel|*.xls*", H::Argument},
      {"CREDEM CSV", "Foglio Dati|*.csv", H::Argument},
      {"DON RIZZO CSV", "Foglio Dati|*.csv", H::Argument},
      {"SETEFI XLS", "Foglio Excel|*.xls*", H::Argument},
      {"CREVAL CSV", "Foglio Dati|*.csv", H::Argument},
      {"MPS EXPORT CSV", "Foglio Dati|*.csv", H::Argument},
      {"HBG XLS", "Foglio Excel|*.xls*", H::Argument},
      {"HBG TICKET XLS", "Foglio Excel|*.xls*", H::Argument},
      {"SELLA XLS", "Foglio Excel|*.xls*", H::Argument},
      {"SAN CATALDO TXT", "Export Cbi|*.txt", H::Argument},
      {"TALENTO XLS", "Foglio Excel|*.xls*", H::Argument},
      {"MYPOS XLS", "Foglio Excel|*.xls*", H::Argument},
      {"INTESA XLS", "Foglio Excel|*.xls*", H::Argument},
      {"BANCOPOSTA CSV", "Foglio Dati|*.csv", H::Argument},
      {"Windent XML", "File Dati XML|*.xml", H::StoredPath},
      {"DARVET", "Foglio Excel|*.xls*", H::StoredPath},
      {"BUFFETTI XLS", "Foglio Excel|*.xls*", H::StoredPath},
      {"MPS XLS", "Foglio Excel|*.xls*", H::Argument},
      {"PAYPAL CSV", "Foglio Dati|*.csv", H::Argument},
      {"FATTURE SDI", "Fatture Elettroniche|*.xml*", H::StoredFolder},
  };
  const auto& rows = exportTypes();
  ASSERT_EQ(rows.size(), std::size(expected));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].key, expected[i].key) << i;
    EXPECT_EQ(dialogFilterText(rows[i].dialog), expected[i].filter) << expected[i].key;
    EXPECT_EQ(rows[i].handOver, expected[i].handOver) << expected[i].key;
    // Bank converters take the chosen file as argument; the others read what they need.
    EXPECT_EQ(rows[i].runFile != nullptr, expected[i].handOver == H::Argument) << expected[i].key;
    EXPECT_EQ(rows[i].run != nullptr, expected[i].handOver != H::Argument) << expected[i].key;
  }
  EXPECT_EQ(findExportType("excel"), nullptr);  // keys are case-sensitive
}

class DispatcherTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  Brevanta b{dir.path()};
  RecordingSink sink;
  const Selection sel = Selection::defaults(QDate(2015, 4, 10));
};

TEST_F(DispatcherTest, UnknownKeyAndCancelledDialogStartNothing) {
  b.config().set(u"Modello", QString());
  int asked = 0;
  auto chooser = [&](const ExportType&) -> std::optional<QString> {
    ++asked;
    return std::nullopt;
  };
  EXPECT_FALSE(Button1Click(b, sel, sink, chooser).started);
  EXPECT_EQ(asked, 0);

  b.config().set(u"StringaSQL", QStringLiteral("Provider=SQLOLEDB;Data Source=srv"));
  b.config().set(u"Modello", QStringLiteral("Excel 2.0"));
  EXPECT_FALSE(Button1Click(b, sel, sink, chooser).started);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(b.config().text(u"StringaSQL"), "Provider=SQLOLEDB;Data Source=srv");
  EXPECT_TRUE(sink.procedi.isEmpty()) << "a cancelled dialog leaves Procedi alone";
}

TEST_F(DispatcherTest, ChosenPathsAreStoredBeforeTheConverterRuns) {
  const QString workbook = QDir(dir.path()).filePath("vendite.xlsx");
  b.config().set(u"Modello", QStringLiteral("Excel 2.0"));
  const auto outcome = Button1Click(b, sel, sink, [&](const ExportType& row) -> std::optional<QString> {
    EXPECT_EQ(row.dialog, DialogFilter::Workbook);
    return workbook;
  });
  EXPECT_TRUE(outcome.started);
  EXPECT_EQ(b.config().text(u"StringaSQL"), workbook);

  b.config().set(u"Modello", QStringLiteral("FATTURE SDI"));
  const QString invoice = QDir(dir.path()).filePath("Fatture/IT001.xml");
  Button1Click(b, sel, sink, [&](const ExportType&) { return std::optional<QString>(invoice); });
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
    sink = RecordingSink();
    const auto outcome = Button1Click(b, sel, sink, [&](const ExportType&) { return std::optional<QString>(noFile); });
    EXPECT_TRUE(outcome.started);
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_NE(outcome.finalStatus, "Procedura Terminata.");
    EXPECT_EQ(outcome.finalStatus, sink.statuses.value(sink.statuses.size() - 1));
    EXPECT_FALSE(sink.errors.isEmpty());
    EXPECT_EQ(sink.procedi, (QList<bool>{false, true}));
  }
  EXPECT_FALSE(QDir(missing).exists());
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter("tmp").size(), 0);
}
