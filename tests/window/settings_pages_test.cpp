// The settings pages: edit-then-save of the settings record, the mapping grids, the bank
// filter and the source aliases with their passwords.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlTableModel>
#include <QTabWidget>

#include "app/sql.h"
#include "app/window/data_grid.h"
#include "tests/window/window_fixture.h"
#include "tests/dbsources/paradox_writer.h"

namespace creavelt::testing {
namespace {

// Helpers that drive the settings pages of a window opened through WindowTest::open; widgets are
// always found by object name through child, and cell values go straight into the grid's model.
class SettingsTest : public WindowTest {
 protected:
  // Clicking "SpeedButton1" is what these tests expect to show the settings page tabs that a
  // successful save hides again.
  TMain& openSettings() {
    TMain& w = open();
    QTest::mouseClick(child<QWidget>("SpeedButton1"), Qt::LeftButton);
    return w;
  }
  QTabWidget* tabs() { return child<QTabWidget>("PageControl1"); }
  // True when the named page's tab is visible in "PageControl1"; a page whose save succeeded hides
  // its own tab, which expectBackOnSelection checks.
  bool tabShown(const char* page) { return tabs()->isTabVisible(tabs()->indexOf(child<QWidget>(page))); }
  void goTo(const char* page) { tabs()->setCurrentWidget(child<QWidget>(page)); }
  // selectAll first, so the typed text replaces what the edit shows instead of being added to it;
  // the edit's own length limit still applies, as the "IN12" to "IN1" case shows.
  void type(const char* editName, const QString& text) {
    auto* edit = child<QLineEdit>(editName);
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }
  // The state after a successful save: the page's tab is hidden and the current page is
  // "TabSheet1", the selection page.
  void expectBackOnSelection(const char* page) {
    EXPECT_FALSE(tabShown(page));
    EXPECT_EQ(tabs()->currentWidget(), child<QWidget>("TabSheet1"));
  }
  // Runs a single-value query on the Brevanta database with values bound in order; with COUNT(*)
  // the result is the number of rows.
  int rows(const QString& sql, const QVariantList& values = {}) {
    return scalarSql(brevanta_->db(), sql, values).toInt();
  }
  // Writes through QSqlTableModel::setData by field name, without any cell editor; the value stays
  // in the model until the grid or its page stores it, so tests can count table rows before and
  // after the save. The ASSERT only leaves this helper, not the calling test.
  void setCell(DataGrid* grid, int row, const char* field, const QString& value) {
    QSqlTableModel* model = grid->tableModel();
    ASSERT_TRUE(model->setData(model->index(row, model->fieldIndex(QString::fromLatin1(field))), value));
  }
};

// Typed text and the checkbox change only the page; "Button4" stores them, with the flag written
// as the text "True".
TEST_F(SettingsTest, ConfigurazioneSavesTypedFieldsOnlyOnSalva) {
  openSettings();
  goTo("TabSheet3");
  type("DBEdit1", QStringLiteral("Rossi S.r.l."));
  type("DBEdit6", QStringLiteral("IN12"));  // three characters wide
  child<QCheckBox>("DBCheckBox1")->click();
  EXPECT_EQ(config().text(u"Utente"), QString());  // typing only changes the page
  EXPECT_FALSE(config().flag(u"Pagato"));

  QTest::mouseClick(child<QPushButton>("Button4"), Qt::LeftButton);
  EXPECT_EQ(config().text(u"Utente"), QStringLiteral("Rossi S.r.l."));
  EXPECT_EQ(config().text(u"CausaleIncasso"), QStringLiteral("IN1"));
  EXPECT_EQ(config().text(u"Pagato"), QStringLiteral("True"));
  expectBackOnSelection("TabSheet3");
  EXPECT_TRUE(tabShown("TabSheet2"));  // the other pages keep their tabs
  // The save raised no message through the hook.
  EXPECT_TRUE(shown_.empty());
}

// Every save button is clicked with no edit made; values written to the config after the window
// opened must survive all five, and every page tab but the bank page's is hidden afterward.
TEST_F(SettingsTest, SavingAnUnchangedPageWritesNothingAndReturnsToSelection) {
  openSettings();
  // Stored behind the window's back after it was opened: a save of the unchanged page must
  // not put the page's old values over it.
  config().set(u"Utente", QStringLiteral("Scritto da altri"));
  config().set(u"Mail", QStringLiteral("altri@example.com"));
  config().set(u"ContoIvaDefault", QStringLiteral("999"));
  // SCOPED_TRACE labels any failure raised during the click with the button's name.
  for (const char* button : {"Button4", "Button3", "Button5", "Button6", "ButtonArchivi"}) {
    SCOPED_TRACE(button);
    QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton);
  }
  EXPECT_EQ(config().text(u"Utente"), QStringLiteral("Scritto da altri"));
  EXPECT_EQ(config().text(u"Mail"), QStringLiteral("altri@example.com"));
  EXPECT_EQ(config().text(u"ContoIvaDefault"), QStringLiteral("999"));
  for (const char* page : {"TabSheet3", "TabSheet2", "TabSheet4", "TabSheet5", "TabSheetArchivi"}) {
    EXPECT_FALSE(tabShown(page)) << page;
  }
  EXPECT_TRUE(tabShown("TabSheet7"));  // the bank page has no save button
  EXPECT_EQ(tabs()->currentWidget(), child<QWidget>("TabSheet1"));
  // Saving the empty Raccordo and Attivita grids must not create rows.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM Raccordo"), 0);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM Attivita"), 0);
}

// The SMTP password first kept in the config shows masked; after the save the new one is read from
// the secrets store, and the raw database file must not hold its text.
TEST_F(SettingsTest, PostaKeepsThePasswordInTheSecretsStoreOnly) {
  config().set(u"Password", QStringLiteral("vecchia"));
  openSettings();
  goTo("TabSheet2");
  auto* password = child<QLineEdit>("DBEdit10");
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
  EXPECT_EQ(password->text(), QStringLiteral("vecchia"));
  type("DBEdit10", QStringLiteral("S3greta!x"));
  type("DBEdit12", QStringLiteral("587"));
  type("DBEditCertificatoCA", QStringLiteral("/etc/ssl/ufficio.pem"));
  child<QCheckBox>("DBCheckBox3")->click();
  QTest::mouseClick(child<QPushButton>("Button3"), Qt::LeftButton);

  EXPECT_EQ(brevanta_->secrets().read(QString::fromLatin1(Secrets::kSmtpPassword)), QStringLiteral("S3greta!x"));
  EXPECT_EQ(config().integer(u"Porta"), 587);
  EXPECT_EQ(config().text(u"CertificatoCA"), QStringLiteral("/etc/ssl/ufficio.pem"));
  EXPECT_TRUE(config().flag(u"SSL"));
  expectBackOnSelection("TabSheet2");
  // Reads the file's bytes instead of querying, so the check covers every table in the file, not
  // only the config record.
  QFile db(brevanta_->filePath());
  ASSERT_TRUE(db.open(QIODevice::ReadOnly));
  EXPECT_FALSE(db.readAll().contains("S3greta!x"));
}

// The type the selection list shows is the type whose controls show, the type stored and
// the type "&Procedi" runs, even when it was picked on " Configurazione" and never saved.
TEST_F(SettingsTest, DefaultExportTypePickedOnConfigurazioneIsTheTypeThatShowsAndRuns) {
  config().set(u"Modello", QStringLiteral("DANEA"));
  // Percorso points into this test's temporary folder, with a trailing separator.
  config().set(u"Percorso", dir_.path() + QStringLiteral("/"));
  openSettings();
  goTo("TabSheet3");
  EXPECT_TRUE(shown("EditSerieFatture"));
  pick("DBComboBox1", QStringLiteral("rxMSDE"));
  // Without "&Salva": back to "Selezione" by its tab, as the user does.
  QTest::mouseClick(tabs()->tabBar(), Qt::LeftButton, {}, tabs()->tabBar()->tabRect(0).center());
  EXPECT_EQ(tabs()->currentWidget(), child<QWidget>("TabSheet1"));
  // The selection list "DBComboBox2" shows the type picked on "DBComboBox1", with no save in
  // between.
  EXPECT_EQ(child<QComboBox>("DBComboBox2")->currentText(), QStringLiteral("rxMSDE"));
  EXPECT_TRUE(shown("GroupBox1"));
  EXPECT_FALSE(shown("GroupBox8"));
  EXPECT_TRUE(shown("RegistroMese"));
  EXPECT_FALSE(shown("EditSerieFatture"));
  EXPECT_FALSE(shown("LabelSerieNote"));
  // The label text follows the type; with rxMSDE it reads "Attività Registro 1".
  EXPECT_EQ(child<QLabel>("LabelAttivitaF")->text(), QStringLiteral("Attività Registro 1"));
  EXPECT_EQ(config().text(u"Modello"), QStringLiteral("rxMSDE"));  // what `creavelt-cli config get` reads

  // "Button1" starts the run; the type run must be the one shown, and the last message must not
  // name "DefXml".
  QTest::mouseClick(child<QPushButton>("Button1"), Qt::LeftButton);
  EXPECT_EQ(window_->lastRunType(), QStringLiteral("rxMSDE"));
  ASSERT_FALSE(shown_.empty());
  EXPECT_FALSE(shown_.back().text.contains(QStringLiteral("DefXml"))) << shown_.back().text.toStdString();
}

// The connection text is typed without any save; picking a type on "DBComboBox2" then stores both
// it and the type, so the type change writes the whole record, not only Modello.
TEST_F(SettingsTest, ChangingExportTypePostsTheWholeRecord) {
  openSettings();
  type("DBEdit7", QStringLiteral("Driver=FreeTDS;Server=127.0.0.1"));
  pick("DBComboBox2", QStringLiteral("rxMSDE"));
  EXPECT_EQ(config().text(u"Modello"), QStringLiteral("rxMSDE"));
  EXPECT_EQ(config().text(u"StringaSQL"), QStringLiteral("Driver=FreeTDS;Server=127.0.0.1"));
}

// The grid row and the three edits stay unstored until "Button5", which writes one matching
// Raccordo row and the three settings; the first three column titles are checked afterward.
TEST_F(SettingsTest, RaccordoSavePostsGridRowAndItsThreeSettings) {
  openSettings();
  goTo("TabSheet4");
  auto* grid = child<DataGrid>("DBGrid1");
  ASSERT_TRUE(grid->appendRow());
  setCell(grid, 0, "IVA", QStringLiteral("22"));
  setCell(grid, 0, "CONTABILE", QStringLiteral("22"));
  setCell(grid, 0, "PARTITA", QStringLiteral("58/1/1"));
  type("DBEdit13", QStringLiteral("5801001"));
  type("DBEdit14", QStringLiteral("2601003"));
  type("DBEdit15", QStringLiteral("N2"));
  // Nothing is stored before the page is saved.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM Raccordo"), 0);
  QTest::mouseClick(child<QPushButton>("Button5"), Qt::LeftButton);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM Raccordo WHERE IVA = '22' AND CONTABILE = '22' AND PARTITA = '58/1/1'"), 1);
  EXPECT_EQ(config().text(u"ContoIvaDefault"), QStringLiteral("5801001"));
  EXPECT_EQ(config().text(u"ContoRitenuta"), QStringLiteral("2601003"));
  EXPECT_EQ(config().text(u"CodiceIvaRitenuta"), QStringLiteral("N2"));
  expectBackOnSelection("TabSheet4");

  auto* model = grid->tableModel();
  EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Aliquota"));
  EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Codice"));
  EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Partita Contabile"));
}

// Appending a second row stores the filled first one, so the table holds one row before "Button6";
// the save then stores nothing for the blank second row and the count stays at one.
TEST_F(SettingsTest, AttivitaSavePostsTheGridAndDropsEmptyNewRows) {
  openSettings();
  goTo("TabSheet5");
  auto* grid = child<DataGrid>("DBGrid2");
  ASSERT_TRUE(grid->appendRow());
  setCell(grid, 0, "Codice", QStringLiteral("SEZ1"));
  setCell(grid, 0, "Attivita", QStringLiteral("2"));
  setCell(grid, 0, "Contabile", QStringLiteral("5"));
  ASSERT_TRUE(grid->appendRow());  // stores the first row, leaves the second blank
  EXPECT_EQ(rows("SELECT COUNT(*) FROM Attivita"), 1);
  QTest::mouseClick(child<QPushButton>("Button6"), Qt::LeftButton);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM Attivita"), 1);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM Attivita WHERE Codice = 'SEZ1' AND Attivita = '2' AND Contabile = '5'"), 1);
  expectBackOnSelection("TabSheet5");
  EXPECT_EQ(grid->tableModel()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Attività"));
}

// Four bank rows exist before the window opens; the filter list starts on "UNICREDIT XLS" and the
// grid shows only its two rows, with the Tracciato column hidden.
TEST_F(SettingsTest, BankFilterShowsOneBankAndNewRowsBelongToIt) {
  const auto addRow = [&](const char* bank, const char* causale) {
    execSql(brevanta_->db(), "INSERT INTO Banche (Tracciato, Causale) VALUES (?, ?)",
            {QString::fromLatin1(bank), QString::fromLatin1(causale)});
  };
  addRow("UNICREDIT XLS", "BONIFICO");
  addRow("UNICREDIT XLS", "COMMISSIONI");
  addRow("CREDEM CSV", "ADDEBITO");
  // A name with an apostrophe; this bank is never picked, but its row still counts toward the
  // total of five.
  addRow("O'BANK", "NON MIA");
  openSettings();
  goTo("TabSheet7");
  auto* grid = child<DataGrid>("DBGrid3");
  QSqlTableModel* banche = grid->tableModel();
  EXPECT_EQ(child<QComboBox>("ComboBox7")->currentText(), QStringLiteral("UNICREDIT XLS"));
  EXPECT_EQ(banche->rowCount(), 2);
  EXPECT_TRUE(grid->isColumnHidden(banche->fieldIndex(QStringLiteral("Tracciato"))));
  const QStringList titles = {"Causale", "C.to Dare", "C.to Avere", "C.to Comm.", "C.to Cassa", "Descrizione"};
  for (int i = 0; i < titles.size(); ++i) {
    // Titles are checked from column 1 on, skipping column 0.
    EXPECT_EQ(banche->headerData(i + 1, Qt::Horizontal).toString(), titles[i]);
  }

  pick("ComboBox7", QStringLiteral("CREDEM CSV"));
  // "CREDEM CSV" has one row (ADDEBITO), so the appended row is row 1.
  ASSERT_EQ(banche->rowCount(), 1);
  ASSERT_TRUE(grid->appendRow());
  setCell(grid, 1, "Causale", QStringLiteral("GIROCONTO"));
  setCell(grid, 1, "ContoDare", QStringLiteral("1801"));
  ASSERT_TRUE(grid->appendRow());  // the typed row is stored, a blank one follows
  // "UNIPOL XLS" has no rows, so the grid shows none.
  pick("ComboBox7", QStringLiteral("UNIPOL XLS"));  // the blank row is dropped, not stored
  EXPECT_EQ(banche->rowCount(), 0);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM Banche WHERE Tracciato = 'CREDEM CSV' AND Causale = 'GIROCONTO' "
                 "AND ContoDare = '1801'"),
            1);
  // Five rows: the four inserted first plus GIROCONTO; the blank row was not stored.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM Banche"), 5);

  // A change of export type applies the filter of the bank list again.
  pick("ComboBox7", QStringLiteral("CREDEM CSV"));
  // Inserted straight into the table after the filter was applied, so the model does not yet show
  // it.
  execSql(brevanta_->db(), "INSERT INTO Banche (Tracciato, Causale) VALUES ('CREDEM CSV', 'NUOVA')");
  pick("DBComboBox2", QStringLiteral("EXCEL"));
  EXPECT_EQ(child<QComboBox>("ComboBox7")->currentText(), QStringLiteral("CREDEM CSV"));
  // Three rows once the filter is applied again: ADDEBITO, GIROCONTO and NUOVA.
  EXPECT_EQ(banche->rowCount(), 3);
  EXPECT_TRUE(shown_.empty());
}

// The same row entry done with keys: Insert opens a new row, text goes to whichever editor has
// focus, and the row reaches the table only when the cursor leaves it.
TEST_F(SettingsTest, KeyboardRowEntryStoresTheRowWhenTheUserMovesOn) {
  openSettings();
  goTo("TabSheet7");
  // "SELLA XLS" has no rows, and in this test Banche starts empty, so the new row is row 0.
  pick("ComboBox7", QStringLiteral("SELLA XLS"));
  auto* grid = child<DataGrid>("DBGrid3");
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_Insert);
  ASSERT_EQ(grid->tableModel()->rowCount(), 1);
  // Typed into the focused widget, the editor that Insert opened.
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("PRELIEVO"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // to "C.to Dare"
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2001"));
  EXPECT_EQ(rows("SELECT COUNT(*) FROM Banche"), 0);  // not stored while the row is being typed
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QCoreApplication::processEvents();  // the editor hands its text over after the key
  QTest::keyClick(grid, Qt::Key_Down);  // past the last row: a new row, the typed one stored
  EXPECT_EQ(rows("SELECT COUNT(*) FROM Banche WHERE Tracciato = 'SELLA XLS' AND Causale = 'PRELIEVO' "
                 "AND ContoDare = '2001'"),
            1);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);  // leaves the new row's editor
  QTest::keyClick(grid, Qt::Key_Up);  // the blank new row is dropped
  // One row left: the stored PRELIEVO row.
  EXPECT_EQ(grid->tableModel()->rowCount(), 1);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM Banche"), 1);
  // The Escape press went to the cell editor, so the window stays open.
  EXPECT_TRUE(window_->isVisible());
  EXPECT_TRUE(shown_.empty());
}

// Alias fields go to the Alias table and the password goes to the secrets store under aliasKey of
// the alias name; renaming moves the secret to the new name's key, and deleting removes it.
TEST_F(SettingsTest, ArchiviStoresAliasesAndTheirPasswordsApart) {
  openSettings();
  goTo("TabSheetArchivi");
  auto* grid = child<DataGrid>("DBGridAlias");
  ASSERT_TRUE(grid->appendRow());
  setCell(grid, 0, "Nome", QStringLiteral("Pelk"));
  setCell(grid, 0, "Tipo", QStringLiteral("odbc"));
  setCell(grid, 0, "Percorso", QStringLiteral("DSN=fbclient"));
  setCell(grid, 0, "Utente", QStringLiteral("SYSDBA"));
  auto* password = child<QLineEdit>("EditAliasPassword");
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
  // The password edit is enabled with the new alias row current.
  ASSERT_TRUE(password->isEnabled());
  QTest::keyClicks(password, QStringLiteral("chiave-pelk"));
  QTest::mouseClick(child<QPushButton>("ButtonArchivi"), Qt::LeftButton);

  EXPECT_EQ(rows("SELECT COUNT(*) FROM Alias WHERE Nome = 'Pelk' AND Tipo = 'odbc' AND Percorso = 'DSN=fbclient' "
                 "AND Utente = 'SYSDBA'"),
            1);
  EXPECT_EQ(brevanta_->secrets().read(Secrets::aliasKey(QStringLiteral("Pelk"))), QStringLiteral("chiave-pelk"));
  expectBackOnSelection("TabSheetArchivi");
  QFile db(brevanta_->filePath());
  ASSERT_TRUE(db.open(QIODevice::ReadOnly));
  EXPECT_FALSE(db.readAll().contains("chiave-pelk"));

  // A renamed alias keeps its password; a deleted one takes it away.
  setCell(grid, 0, "Nome", QStringLiteral("Firebird"));
  // submit stores the renamed row; the secret must then be found under "Firebird" and no longer
  // under "Pelk".
  ASSERT_TRUE(grid->submit());
  EXPECT_EQ(brevanta_->secrets().read(Secrets::aliasKey(QStringLiteral("Firebird"))), QStringLiteral("chiave-pelk"));
  EXPECT_FALSE(brevanta_->secrets().has(Secrets::aliasKey(QStringLiteral("Pelk"))));
  // The hook answers the delete question with yes, so no dialog blocks the test.
  grid->setConfirmHook([](const QString&) { return true; });
  grid->setCurrentIndex(grid->tableModel()->index(0, 0));
  ASSERT_TRUE(grid->deleteCurrentRow());
  EXPECT_EQ(rows("SELECT COUNT(*) FROM Alias"), 0);
  EXPECT_FALSE(brevanta_->secrets().has(Secrets::aliasKey(QStringLiteral("Firebird"))));
}

// Adding an alias whose name already exists makes the store fail; the page must show one error,
// keep its tab, keep the unsaved change in the model and leave only the first row in the table.
TEST_F(SettingsTest, AStoreErrorKeepsThePageOpenWithItsChanges) {
  execSql(brevanta_->db(), "INSERT INTO Alias (Nome, Tipo) VALUES ('Velt', 'folder')");
  openSettings();
  goTo("TabSheetArchivi");
  auto* grid = child<DataGrid>("DBGridAlias");
  ASSERT_TRUE(grid->appendRow());
  // The existing "Velt" row is row 0, so the appended row is row 1.
  setCell(grid, 1, "Nome", QStringLiteral("Velt"));  // the name is unique
  QTest::mouseClick(child<QPushButton>("ButtonArchivi"), Qt::LeftButton);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].kind, MessageKind::Error);
  EXPECT_TRUE(tabShown("TabSheetArchivi"));
  EXPECT_TRUE(grid->tableModel()->isDirty());
  EXPECT_EQ(rows("SELECT COUNT(*) FROM Alias"), 1);
}

}  // namespace
}  // namespace creavelt::testing

namespace creavelt::testing {

// Settings imported from Paradox files appear at once in the open window's edit and grid model;
// the information message's detail must not contain the imported password, and a failed import
// from a folder that does not exist shows an error and leaves the stored user unchanged.
TEST_F(WindowTest, ImportedSettingsShowOnThePagesAtOnce) {
  TMain& w = open();
  const QString folder = dir_.filePath(QStringLiteral("vecchia"));
  QDir().mkpath(folder);
  test::writeParadox(QDir(folder).filePath("Config.DB"), {{"Utente", 'A', 30}, {"Password", 'A', 20}},
                     {{"Studio Bianchi", "riservata"}});
  test::writeParadox(QDir(folder).filePath("Raccordo.db"), {{"IVA", 'A', 2}, {"CONTABILE", 'A', 2}, {"PARTITA", 'A', 9}},
                     {{"22", "22", "580100"}, {"10", "10", "580200"}});
  w.importSettingsFrom(folder);
  ASSERT_FALSE(shown_.empty());
  EXPECT_EQ(shown_.back().kind, MessageKind::Information);
  EXPECT_FALSE(shown_.back().detail.contains("riservata"));
  EXPECT_EQ(child<QLineEdit>("DBEdit1")->text(), "Studio Bianchi");
  // The Raccordo model, found by object name, holds both imported rows.
  EXPECT_EQ(child<QSqlTableModel>("Raccordo")->rowCount(), 2);

  w.importSettingsFrom(dir_.filePath(QStringLiteral("nessuna")));
  EXPECT_EQ(shown_.back().kind, MessageKind::Error);
  EXPECT_EQ(config().text(u"Utente"), "Studio Bianchi");
}

}  // namespace creavelt::testing
