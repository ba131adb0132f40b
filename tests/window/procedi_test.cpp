// "&Procedi" through the window: the dialog, what is stored in StringaSQL, the run's
// messages and status, and the window's state during and after a run.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

#include "app/window/window_sink.h"
#include "tests/window/window_fixture.h"

namespace creavelt::testing {
namespace {

const QString kNotAvailable = QStringLiteral("Tipo esportazione non ancora disponibile: ");

class ProcediTest : public WindowTest {
 protected:
  void procedi() { QTest::mouseClick(child<QPushButton>("Button1"), Qt::LeftButton); }
  QString status() { return child<QLabel>("StatusPanel0")->text(); }
  // A run that cannot produce output (no source, or a converter still to come) ends with
  // an error shown once, the run's own final status, and the window usable again.
  void expectFailedRun(const QString& key) {
    ASSERT_FALSE(shown_.empty());
    EXPECT_EQ(shown_.back().kind, MessageKind::Error);
    if (shown_.back().text.startsWith(kNotAvailable)) {
      EXPECT_EQ(shown_.back().text, kNotAvailable + key);
    }
    EXPECT_NE(status(), QStringLiteral("Pronto"));
    EXPECT_TRUE(child<QPushButton>("Button1")->isEnabled());
    EXPECT_TRUE(child<QWidget>("PageControl1")->isEnabled());
    EXPECT_FALSE(window_->running());
  }
};

TEST_F(ProcediTest, CancelledDialogLeavesStringaSqlAndStartsNothing) {
  config().set(u"Modello", QStringLiteral("EXCEL"));
  config().set(u"StringaSQL", QStringLiteral("Provider=SQLOLEDB;Data Source=srv"));
  open();
  chosen_.reset();
  procedi();
  EXPECT_EQ(chooserRows_, QStringList{"EXCEL"});
  EXPECT_EQ(chooserFilters_, QStringList{"Foglio Excel (*.xls*)"});
  EXPECT_EQ(config().text(u"StringaSQL"), QStringLiteral("Provider=SQLOLEDB;Data Source=srv"));
  EXPECT_TRUE(shown_.empty());
  EXPECT_EQ(status(), QStringLiteral("Pronto"));
  EXPECT_TRUE(child<QPushButton>("Button1")->isEnabled());
}

TEST_F(ProcediTest, DialogRowsStoreTheChosenPathThenRun) {
  const std::pair<const char*, const char*> rows[] = {
      {"Excel 2.0", "Foglio Excel (*.xls*)"},   {"Windent XML", "File Dati XML (*.xml)"},
      {"DARVET", "Foglio Excel (*.xls*)"},      {"BUFFETTI XLS", "Foglio Excel (*.xls*)"},
  };
  open();
  const QString path = QDir::toNativeSeparators(dir_.filePath(QStringLiteral("vendite.xlsx")));
  for (const auto& [key, filter] : rows) {
    SCOPED_TRACE(key);
    pick("DBComboBox2", QString::fromLatin1(key));
    shown_.clear();
    chooserFilters_.clear();
    chosen_ = path;
    procedi();
    EXPECT_EQ(chooserFilters_, QStringList{QString::fromLatin1(filter)});
    EXPECT_EQ(config().text(u"StringaSQL"), path);
    // The settings page shows what the run stored.
    EXPECT_EQ(child<QLineEdit>("DBEdit7")->text(), path);
    expectFailedRun(QString::fromLatin1(key));
  }
}

TEST_F(ProcediTest, BankRowsPassThePathWithoutStoringIt) {
  config().set(u"StringaSQL", QStringLiteral("invariata"));
  const std::pair<const char*, const char*> rows[] = {
      {"UNICREDIT XLS", "Foglio Excel (*.xls*)"}, {"CREDEM CSV", "Foglio Dati (*.csv)"},
      {"SAN CATALDO TXT", "Export Cbi (*.txt)"},  {"PAYPAL CSV", "Foglio Dati (*.csv)"},
  };
  open();
  chosen_ = dir_.filePath(QStringLiteral("non-esiste.dat"));
  for (const auto& [key, filter] : rows) {
    SCOPED_TRACE(key);
    pick("DBComboBox2", QString::fromLatin1(key));
    shown_.clear();
    chooserFilters_.clear();
    procedi();
    EXPECT_EQ(chooserFilters_, QStringList{QString::fromLatin1(filter)});
    expectFailedRun(QString::fromLatin1(key));
  }
  EXPECT_EQ(config().text(u"StringaSQL"), QStringLiteral("invariata"));
}

TEST_F(ProcediTest, FattureSdiStoresTheFolderOfTheChosenFile) {
  const QString folder = dir_.filePath(QStringLiteral("Fatture"));
  ASSERT_TRUE(QDir().mkpath(folder));
  QFile invoice(folder + QStringLiteral("/IT001.xml"));
  ASSERT_TRUE(invoice.open(QIODevice::WriteOnly));
  invoice.close();
  open();
  pick("DBComboBox2", QStringLiteral("FATTURE SDI"));
  chosen_ = QDir::toNativeSeparators(invoice.fileName());
  procedi();
  EXPECT_EQ(chooserFilters_, QStringList{"Fatture Elettroniche (*.xml* *.zip)"});
  EXPECT_EQ(config().text(u"StringaSQL"), QDir::toNativeSeparators(folder + QStringLiteral("/")));
  expectFailedRun(QStringLiteral("FATTURE SDI"));
}

TEST_F(ProcediTest, WindowTakesNoInputDuringARunAndIsUsableAfter) {
  // "MAESTRO PRO" without its source alias cannot run: the error comes from inside the run.
  config().set(u"Modello", QStringLiteral("MAESTRO PRO"));
  open();
  bool procediDuring = true;
  bool pagesDuring = true;
  bool escDuring = true;
  duringMessage_ = [&] {
    procediDuring = child<QPushButton>("Button1")->isEnabled();
    pagesDuring = child<QWidget>("PageControl1")->isEnabled();
    escDuring = child<QPushButton>("Button2")->isEnabled();
    window_->close();  // ignored while the run lasts
  };
  procedi();
  EXPECT_TRUE(chooserRows_.isEmpty());
  EXPECT_FALSE(procediDuring);
  EXPECT_FALSE(pagesDuring);
  EXPECT_FALSE(escDuring);
  EXPECT_TRUE(window_->isVisible());
  expectFailedRun(QStringLiteral("MAESTRO PRO"));

  // A second run needs no restart.
  duringMessage_ = nullptr;
  shown_.clear();
  procedi();
  expectFailedRun(QStringLiteral("MAESTRO PRO"));
}

TEST_F(ProcediTest, UnknownExportTypeOnlyShowsTheFirstPage) {
  config().set(u"Modello", QStringLiteral("Excel 2"));
  open();
  QTest::mouseClick(child<QWidget>("SpeedButton1"), Qt::LeftButton);
  auto* tabs = child<QTabWidget>("PageControl1");
  tabs->setCurrentWidget(child<QWidget>("TabSheet3"));
  procedi();
  EXPECT_EQ(tabs->currentWidget(), child<QWidget>("TabSheet1"));
  EXPECT_TRUE(chooserRows_.isEmpty());
  EXPECT_TRUE(shown_.empty());
  EXPECT_EQ(status(), QStringLiteral("Pronto"));
}

TEST_F(ProcediTest, EnterOnTheSelectionPageRunsAndEscapeCloses) {
  config().set(u"Modello", QStringLiteral("EXCEL"));
  open();
  chosen_.reset();
  QTest::keyClick(window_.get(), Qt::Key_Return);
  // The default button is clicked through its animation, after the key event returns.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !chooserRows_.isEmpty(); }));
  EXPECT_EQ(chooserRows_, QStringList{"EXCEL"});
  QTest::keyClick(window_.get(), Qt::Key_Escape);
  EXPECT_FALSE(window_->isVisible());
}

TEST(WindowSinkTest, ShowsProgressAndLabelsInTheWindow) {
  QLabel status;
  QProgressBar gauge;
  QLabel from;
  QLabel to;
  QLabel written;
  std::vector<std::pair<MessageKind, QString>> messages;
  std::vector<bool> enabled;
  WindowSink sink(
      &status, &gauge, &from, &to, &written,
      [&](MessageKind kind, const QString& text, const QString&) { messages.push_back({kind, text}); },
      [&](bool on) { enabled.push_back(on); });
  sink.status(QStringLiteral("Elaborazione documento 3"));
  sink.gaugeMaximum(40);
  sink.gaugePosition(10);
  sink.gaugePosition(99);  // never past the maximum
  sink.periodLabels(QStringLiteral("01/03/2025"), QStringLiteral("31/03/2025"));
  sink.gaugeState(GaugeState::Checking);
  sink.message(MessageKind::Warning, QStringLiteral("Attenzione"), {});
  sink.procediEnabled(false);
  EXPECT_EQ(status.text(), QStringLiteral("Elaborazione documento 3"));
  EXPECT_EQ(gauge.maximum(), 40);
  EXPECT_EQ(gauge.value(), 40);
  EXPECT_EQ(from.text(), QStringLiteral("01/03/2025"));
  EXPECT_EQ(to.text(), QStringLiteral("31/03/2025"));
  EXPECT_TRUE(gauge.styleSheet().contains(QStringLiteral("#800000")));  // maroon while checking
  sink.written(QStringLiteral("INPA: 3 movimenti"));
  EXPECT_EQ(written.text(), QStringLiteral("INPA: 3 movimenti"));
  // A new run clears what the last one left.
  sink.gaugeState(GaugeState::Stopped);
  sink.runStarting();
  EXPECT_EQ(status.text(), QString());
  EXPECT_EQ(gauge.value(), 0);
  EXPECT_TRUE(gauge.styleSheet().contains(QStringLiteral("#000080")));
  EXPECT_EQ(from.text(), QStringLiteral("??/??/????"));
  EXPECT_EQ(to.text(), QStringLiteral("??/??/????"));
  EXPECT_EQ(written.text(), QString());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].first, MessageKind::Warning);
  EXPECT_EQ(enabled, std::vector<bool>{false});
}

}  // namespace
}  // namespace creavelt::testing
