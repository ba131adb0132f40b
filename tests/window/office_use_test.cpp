// The window as a clerk uses it every month: every page reachable with the mouse, the toolkit's
// texts in Italian, feedback that belongs to the run on show, messages that wrap between
// folders, a grid that uses its page.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSqlTableModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include "app/sql.h"
#include "app/window/data_grid.h"
#include "app/window/window_sink.h"
#include "tests/window/window_fixture.h"

namespace creavelt::testing {
namespace {

const QString kUnknownDate = QStringLiteral("?\?/?\?/?\?\?\?");

class OfficeUseTest : public WindowTest {
 protected:
  QTabWidget* tabs() { return child<QTabWidget>("PageControl1"); }
  QTabBar* tabBar() { return tabs()->tabBar(); }
  QString status() { return child<QLabel>("StatusPanel0")->text(); }
  void procedi() { QTest::mouseClick(child<QPushButton>("Button1"), Qt::LeftButton); }

  // Every visible tab lies whole inside the strip, its caption fits it, and no scroll
  // arrow is needed to reach it.
  void expectEveryTabReachable() {
    for (QToolButton* arrow : tabBar()->findChildren<QToolButton*>()) EXPECT_FALSE(arrow->isVisible());
    int visible = 0;
    for (int i = 0; i < tabs()->count(); ++i) {
      if (!tabs()->isTabVisible(i)) continue;
      ++visible;
      const QRect r = tabBar()->tabRect(i);
      SCOPED_TRACE(tabs()->tabText(i).toStdString());
      EXPECT_TRUE(tabBar()->rect().contains(r)) << r.x() << "+" << r.width() << " in " << tabBar()->width();
      EXPECT_LT(tabBar()->fontMetrics().horizontalAdvance(tabs()->tabText(i)), r.width());
      EXPECT_FALSE(tabs()->tabToolTip(i).isEmpty());
      QTest::mouseClick(tabBar(), Qt::LeftButton, {}, r.center());
      EXPECT_EQ(tabs()->currentIndex(), i);
    }
    EXPECT_GT(visible, 0);
  }

  // Runs `inspect` on the modal box the next step opens, as soon as it is up (a real X server
  // takes a moment to show it); `inspect` closes it.
  void onNextModal(std::function<void(QWidget*)> inspect) {
    auto* poll = new QTimer(window_.get());
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, inspect] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || !modal->isVisible()) return;
      poll->stop();
      poll->deleteLater();
      inspect(modal);
    });
    poll->start();
  }

  void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
};

TEST_F(OfficeUseTest, EveryPageIsReachableWithTheMouseAlsoAfterASaveHidesItsTab) {
  open();
  QTest::mouseClick(child<QWidget>("SpeedButton1"), Qt::LeftButton);
  expectEveryTabReachable();
  // A page's "&Salva" hides its tab; the strip shows the rest from its left edge.
  tabs()->setCurrentWidget(child<QWidget>("TabSheet3"));
  QTest::mouseClick(child<QPushButton>("Button4"), Qt::LeftButton);
  EXPECT_FALSE(tabs()->isTabVisible(tabs()->indexOf(child<QWidget>("TabSheet3"))));
  EXPECT_EQ(tabBar()->tabRect(0).left(), 0);
  expectEveryTabReachable();
  tabs()->setCurrentWidget(child<QWidget>("TabSheet2"));
  QTest::mouseClick(child<QPushButton>("Button3"), Qt::LeftButton);
  EXPECT_EQ(tabBar()->tabRect(0).left(), 0);
  expectEveryTabReachable();
  // Every page's controls fit the window.
  for (int i = 0; i < tabs()->count(); ++i) {
    QWidget* page = tabs()->widget(i);
    EXPECT_LE(page->minimumSizeHint().width(), tabs()->width()) << tabs()->tabToolTip(i).toStdString();
    EXPECT_LE(page->minimumSizeHint().height(), tabs()->height()) << tabs()->tabToolTip(i).toStdString();
  }
}

TEST_F(OfficeUseTest, StandardDialogsAndButtonsSpeakItalian) {
  open();
  // The question of the grids, with the toolkit's own Yes and No.
  QTest::mouseClick(child<QWidget>("SpeedButton1"), Qt::LeftButton);
  tabs()->setCurrentWidget(child<QWidget>("TabSheet5"));
  auto* grid = child<DataGrid>("DBGrid2");
  execSql(brevanta_->db(), "INSERT INTO Attivita (Codice, Attivita, Contabile) VALUES ('01', '1', '')");
  grid->tableModel()->select();
  grid->setFocus();
  grid->setCurrentIndex(grid->model()->index(0, 0));
  QStringList buttons;
  QString question;
  onNextModal([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    question = box->text();
    for (QAbstractButton* b : box->buttons()) buttons << b->text().remove(u'&');
    box->button(QMessageBox::No)->click();
  });
  QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(question, QStringLiteral("Eliminare la riga selezionata?"));
  buttons.sort();
  EXPECT_EQ(buttons, QStringList({"No", "Sì"}));
  EXPECT_EQ(grid->model()->rowCount(), 1);

  // The open-file dialog "Documenti" as the window builds it.
  QFileDialog dialog(window_.get(), QStringLiteral("Documenti"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  QStringList texts;
  for (QPushButton* b : dialog.findChildren<QPushButton*>()) texts << b->text().remove(u'&');
  for (QLabel* l : dialog.findChildren<QLabel*>()) texts << l->text().remove(u'&');
  EXPECT_TRUE(texts.contains(QStringLiteral("Apri"))) << texts.join(u'|').toStdString();
  EXPECT_TRUE(texts.contains(QStringLiteral("Annulla"))) << texts.join(u'|').toStdString();
  EXPECT_TRUE(texts.contains(QStringLiteral("Cerca in:"))) << texts.join(u'|').toStdString();
  for (const char* english : {"Open", "Cancel", "Look in:", "File name:", "Choose"}) {
    EXPECT_FALSE(texts.contains(QString::fromLatin1(english))) << english;
  }
}

TEST_F(OfficeUseTest, ArchiviShowsTheKindsInItalianAndStoresTheirValues) {
  execSql(brevanta_->db(), "INSERT INTO Alias (Nome, Tipo, Percorso) VALUES ('Velt', 'folder', '/dati/velt')");
  execSql(brevanta_->db(), "INSERT INTO Alias (Nome, Tipo, Percorso) VALUES ('Wil', 'odbc', 'DSN=wil')");
  open();
  QTest::mouseClick(child<QWidget>("SpeedButton1"), Qt::LeftButton);
  tabs()->setCurrentWidget(child<QWidget>("TabSheetArchivi"));
  auto* grid = child<DataGrid>("DBGridAlias");
  QSqlTableModel* model = grid->tableModel();
  const int tipo = model->fieldIndex(QStringLiteral("Tipo"));
  EXPECT_EQ(grid->model()->index(0, tipo).data().toString(), QStringLiteral("Cartella tabelle"));
  EXPECT_EQ(grid->model()->index(1, tipo).data().toString(), QStringLiteral("ODBC"));
  // Choosing "File SQLite" in the cell's list stores "sqlite".
  const QModelIndex cell = grid->model()->index(0, tipo);
  grid->setCurrentIndex(cell);
  grid->edit(cell);
  auto* editor = grid->findChild<QComboBox*>();
  ASSERT_NE(editor, nullptr);
  QStringList offered;
  for (int i = 0; i < editor->count(); ++i) offered << editor->itemText(i);
  EXPECT_EQ(offered, QStringList({"Cartella tabelle", "File SQLite", "ODBC"}));
  EXPECT_EQ(editor->currentText(), QStringLiteral("Cartella tabelle"));
  editor->setCurrentIndex(editor->findText(QStringLiteral("File SQLite")));
  QTest::keyClick(editor, Qt::Key_Return);
  QTest::mouseClick(child<QPushButton>("ButtonArchivi"), Qt::LeftButton);
  EXPECT_EQ(scalarSql(brevanta_->db(), "SELECT Tipo FROM Alias WHERE Nome = 'Velt'").toString(), QStringLiteral("sqlite"));
}

// Each run starts from a clean display: status, gauge and period labels of the previous run
// are gone before the new run says anything; a successful run says what it wrote.
TEST_F(OfficeUseTest, FeedbackBelongsToTheRunOnShow) {
  config().set(u"Percorso", dir_.path() + QStringLiteral("/"));
  const QString bad = dir_.filePath(QStringLiteral("estratto-errato.csv"));
  writeFile(bad, "Data;Valuta;Descrizione;Causale;Importo;Importo\r\n31/13/2024;31/13/2024;BONIFICO;48;;100,00\r\n");
  open();
  pick("DBComboBox2", QStringLiteral("CREDEM CSV"));
  chosen_ = bad;
  procedi();
  EXPECT_EQ(status(), QStringLiteral("Procedura interrotta alla riga 2"));
  child<QLabel>("LabelDallaData")->setText(QStringLiteral("0"));  // what an earlier run left

  // The next run fails at once: what shows while its error is on screen is its own.
  pick("DBComboBox2", QStringLiteral("UNICREDIT XLS"));
  chosen_ = dir_.filePath(QStringLiteral("manca.xls"));
  QString statusDuring;
  QString fromDuring;
  int gaugeDuring = -1;
  duringMessage_ = [&] {
    statusDuring = status();
    fromDuring = child<QLabel>("LabelDallaData")->text();
    gaugeDuring = child<QProgressBar>("ProgressBar1")->value();
  };
  shown_.clear();
  procedi();
  ASSERT_FALSE(shown_.empty());
  EXPECT_NE(statusDuring, QStringLiteral("Procedura interrotta alla riga 2"));
  EXPECT_EQ(fromDuring, kUnknownDate);
  EXPECT_EQ(gaugeDuring, 0);
  EXPECT_TRUE(child<QLabel>("LabelScritti")->text().isEmpty());

  // A run that ends well names what it wrote, beside its final status.
  duringMessage_ = nullptr;
  const QString empty = dir_.filePath(QStringLiteral("estratto-vuoto.csv"));
  writeFile(empty, "Data;Valuta;Descrizione;Causale;Importo;Importo\r\n");
  pick("DBComboBox2", QStringLiteral("CREDEM CSV"));
  chosen_ = empty;
  procedi();
  EXPECT_EQ(status(), QStringLiteral("Procedura Terminata."));
  EXPECT_EQ(child<QLabel>("LabelScritti")->text(), QStringLiteral("INPA: 0 movimenti"));
  EXPECT_TRUE(child<QLabel>("LabelScritti")->isVisible());
}

TEST_F(OfficeUseTest, LayoutUsesThePageAndShowsTheSettingsButton) {
  open();
  auto* settings = child<QToolButton>("SpeedButton1");
  EXPECT_TRUE(settings->isVisible());
  EXPECT_FALSE(settings->icon().isNull());
  // Drawn without the mouse over it: some pixel differs from the page's background.
  const QImage look = settings->grab().toImage();
  const QColor background = look.pixelColor(0, 0);
  bool drawn = false;
  for (int y = 0; y < look.height() && !drawn; ++y)
    for (int x = 0; x < look.width() && !drawn; ++x) drawn = look.pixelColor(x, y) != background;
  EXPECT_TRUE(drawn);

  QTest::mouseClick(settings, Qt::LeftButton);
  tabs()->setCurrentWidget(child<QWidget>("TabSheet5"));
  QWidget* page = child<QWidget>("TabSheet5");
  EXPECT_GT(child<QWidget>("DBGrid2")->height(), page->height() * 2 / 3);
}

TEST_F(OfficeUseTest, LongPathsInMessagesWrapBetweenFolders) {
  const QString deep = dir_.filePath(QStringLiteral("Contabilita_Clienti_Anno_Corrente/Studio_Associato_Rossi_Bianchi/"
                                                    "Esportazioni_Mensili_Verso_VELT/Cartella_Che_Non_Esiste/"));
  config().set(u"Percorso", deep);
  config().set(u"Modello", QStringLiteral("CREDEM CSV"));
  open();
  window_->setMessageHook({});  // the real message box
  chosen_ = dir_.filePath(QStringLiteral("estratto.csv"));
  writeFile(*chosen_, "Data;Valuta;Descrizione;Causale;Importo;Importo\r\n");
  QString text;
  int boxWidth = 0;
  int screenWidth = 0;
  onNextModal([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    text = box->text();
    boxWidth = box->width();
    screenWidth = box->screen()->availableGeometry().width();
    box->button(QMessageBox::Ok)->click();
  });
  procedi();
  EXPECT_TRUE(text.contains(QStringLiteral("Cartella_Che_Non_Esiste"))) << text.toStdString();
  // A break opportunity after every separator, none inside a name.
  EXPECT_TRUE(text.contains(QStringLiteral("Studio_Associato_Rossi_Bianchi/") + QChar(0x200B)));
  EXPECT_FALSE(text.contains(QStringLiteral("Studio_Associato") + QChar(0x200B)));
  EXPECT_LT(boxWidth, screenWidth);
  EXPECT_LT(boxWidth, 700);
}

}  // namespace
}  // namespace creavelt::testing

namespace creavelt::testing {
namespace {

// A run over thousands of invoices sets thousands of statuses and gauge positions: the
// first status after a pause is painted at once (a long wait may follow it), the stream
// after it only as often as the window is pumped, else painting the label and the bar would
// take longer than the run. The run's end shows its last status and position.
TEST(WindowSinkTest, AStreamOfStatusesAndPositionsIsNotPaintedOneByOne) {
  QWidget window;
  auto* label = new QLabel(&window);
  label->setGeometry(0, 0, 300, 20);
  auto* gauge = new QProgressBar(&window);
  gauge->setGeometry(0, 30, 300, 20);
  window.resize(300, 60);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  struct Counter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++paints;
      return false;
    }
  } labelPaints, gaugePaints;
  label->installEventFilter(&labelPaints);
  gauge->installEventFilter(&gaugePaints);
  WindowSink sink(label, gauge, nullptr, nullptr, nullptr, [](MessageKind, const QString&, const QString&) {},
                  [](bool) {});
  sink.gaugeMaximum(2000);
  QTest::qWait(60);
  labelPaints.paints = 0;
  gaugePaints.paints = 0;
  sink.status(QStringLiteral("Attendere connessione server sql......"));
  EXPECT_EQ(labelPaints.paints, 1);  // at once
  EXPECT_EQ(label->text(), QStringLiteral("Attendere connessione server sql......"));
  QElapsedTimer clock;
  clock.start();
  for (int k = 0; k < 2000; ++k) {
    sink.status(QStringLiteral("Documento %1 del 27/01/2017").arg(k));
    sink.gaugePosition(k + 1);
  }
  const qint64 took = clock.elapsed();
  // At most one paint per pump interval of 40 ms, plus the first.
  const int most = 2 + 2 * static_cast<int>(took / 40);
  EXPECT_LE(labelPaints.paints, most) << labelPaints.paints << " paints in " << took << " ms";
  EXPECT_LE(gaugePaints.paints, most) << gaugePaints.paints << " paints in " << took << " ms";
  sink.procediEnabled(true);  // the run ends
  EXPECT_EQ(label->text(), QStringLiteral("Documento 1999 del 27/01/2017"));
  EXPECT_EQ(gauge->value(), 2000);
}

}  // namespace
}  // namespace creavelt::testing
