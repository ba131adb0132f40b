#pragma once

#include <functional>
#include <memory>

#include <QDate>
#include <QPersistentModelIndex>
#include <QSqlRecord>
#include <QWidget>

#include "app/dispatch/dispatcher.h"
#include "app/run_context.h"
#include "app/selection.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSqlTableModel;
class QTabWidget;
class QToolButton;

namespace creavelt {

class AliasModel;
class Brevanta;
class ConfigForm;
class DataGrid;
class WindowSink;

// The main window "Creazione File VELT": the choice of export type and period, progress,
// "&Procedi" / "&Esci", and the settings pages behind the settings button. Handlers keep
// the names users of the old program know from its documentation (InitForm, Button1Click...).
//
// Every child control carries its name as objectName, so tests find them as the user does.
class TMain : public QWidget {
  Q_OBJECT
 public:
  using MessageHook = std::function<void(MessageKind, const QString& text, const QString& detail)>;

  // `today` fixes the date the default period is computed from (tests); invalid = the clock.
  explicit TMain(Brevanta& brevanta, QDate today = {}, QWidget* parent = nullptr);
  ~TMain() override;

  // Replace the open-file dialog and the message boxes (tests).
  void setFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }
  void setMessageHook(MessageHook hook);

  // The selection page as a converter reads it.
  Selection selection();

  // Handlers.
  void FormShow();
  void InitForm();
  void DBComboBox2Change();
  void RadioButton1Click();
  void Edit1Exit();
  void Edit2Exit();
  void SpeedButton1Click();
  void Button1Click();  // "&Procedi"
  void Button2Click();  // "&Esci"
  // "&Mostra risultato": the files the last run wrote, read back in a dialog.
  void ButtonMostraClick();
  void Button3Click();  // "&Salva" of "Posta Elettronica"
  void Button4Click();  // "&Salva" of " Configurazione"
  void Button5Click();  // "&Salva" of "Raccordo Codici Iva"
  void Button6Click();  // "&Salva" of "Raccordo Attività"
  void ButtonArchiviClick();  // "&Salva" of "Archivi"
  // "Importa impostazioni...": takes an existing installation's settings tables from a folder
  // and shows what was taken; the pages show the new values at once.
  void importSettingsFrom(const QString& folder);
  void ComboBox7Click();

  bool running() const { return running_; }
  // The export type "&Procedi" last ran (empty before the first run).
  const QString& lastRunType() const { return lastRunType_; }
  // What "&Mostra risultato" shows: the files of the last run that ended well which read back
  // (FT.DAT, FATTCOGE.TXT, INPA); empty before such a run and after a run that stopped.
  const QStringList& resultFiles() const { return resultFiles_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  void BancheNewRecord(QSqlRecord& record);
  void buildFrame();
  void fitToContents();
  QWidget* buildSelezione();
  QWidget* buildConfigurazione();
  QWidget* buildPosta();
  QWidget* buildRaccordo();
  QWidget* buildAttivita();
  QWidget* buildBanche();
  QWidget* buildArchivi();
  QWidget* buildBottomPanel();
  DataGrid* makeGrid(QSqlTableModel* model, QWidget* parent);
  void showMessage(MessageKind kind, const QString& text, const QString& detail = {});
  void setRunning(bool running);
  // After the settings record was stored: a new export type gets its rules and the bank filter.
  void afterConfigPosted();
  bool postConfig();
  void closeSettingsPage(QWidget* page);
  void setRegisterEntries(const QStringList& entries);
  SelectionControls selectionControls();
  void showAliasPassword();
  void storeAliasPassword();
  QDate today() const;

  Brevanta& brevanta_;
  QDate today_;
  FileChooser chooser_;
  MessageHook messageHook_;
  std::unique_ptr<WindowSink> sink_;
  ConfigForm* form_ = nullptr;
  bool running_ = false;
  bool shownOnce_ = false;
  QString appliedModello_;
  QString lastRunType_;
  QStringList resultFiles_;

  // Frame.
  QTabWidget* PageControl1 = nullptr;
  QWidget* TabSheet1 = nullptr;
  QWidget* TabSheet2 = nullptr;
  QWidget* TabSheet3 = nullptr;
  QWidget* TabSheet4 = nullptr;
  QWidget* TabSheet5 = nullptr;
  QWidget* TabSheet7 = nullptr;
  QWidget* TabSheetArchivi = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
  QPushButton* ButtonMostra = nullptr;
  QLabel* StatusPanel0 = nullptr;
  QLabel* StatusPanel1 = nullptr;

  // Selection page.
  QComboBox* DBComboBox2 = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QGroupBox* GroupBox8 = nullptr;
  QRadioButton* RadioButton1 = nullptr;
  QRadioButton* RadioButton2 = nullptr;
  QRadioButton* RadioButton3 = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QComboBox* ComboBox2 = nullptr;
  QComboBox* ComboBox3 = nullptr;
  // The "Registro" lists of the three criterion rows.
  QComboBox* MonthRegister = nullptr;
  QComboBox* NumberRegister = nullptr;
  QComboBox* DateRegister = nullptr;
  QLabel* MonthRegisterLabel = nullptr;
  QLabel* NumberRegisterLabel = nullptr;
  QLabel* DateRegisterLabel = nullptr;
  QLabel* LabelDalNumero = nullptr;
  QLabel* LabelAlNumero = nullptr;
  QLabel* LabelAnno = nullptr;
  QLineEdit* Edit1 = nullptr;
  QLineEdit* Edit2 = nullptr;
  QLabel* LabelDalData = nullptr;
  QLabel* LabelAlData = nullptr;
  QLineEdit* MaskEdit1 = nullptr;
  QLineEdit* MaskEdit2 = nullptr;
  QLabel* LabelDallaData = nullptr;
  QLabel* LabelAllaData = nullptr;
  QCheckBox* CheckBoxOrdinaria = nullptr;
  QCheckBox* CheckBoxPolivalente = nullptr;
  QProgressBar* Gauge = nullptr;
  QLabel* WrittenLabel = nullptr;  // what the last run wrote
  QToolButton* SpeedButton1 = nullptr;

  // Settings pages.
  QLabel* LabelAttivitaF = nullptr;
  QLabel* LabelAttivitaN = nullptr;
  QLabel* LabelSerieFatture = nullptr;
  QLabel* LabelSerieNote = nullptr;
  QLineEdit* EditSerieFatture = nullptr;
  QLineEdit* EditSerieNote = nullptr;
  QComboBox* ComboBox7 = nullptr;
  QSqlTableModel* Raccordo = nullptr;
  QSqlTableModel* Attivita = nullptr;
  QSqlTableModel* Banche = nullptr;
  AliasModel* Alias = nullptr;
  DataGrid* GridRaccordo = nullptr;
  DataGrid* GridAttivita = nullptr;
  DataGrid* GridBanche = nullptr;
  DataGrid* GridAlias = nullptr;
  QLineEdit* EditAliasPassword = nullptr;
  QString bancheKey_;  // the bank whose rows the grid shows
  bool aliasPasswordEdited_ = false;
  QPersistentModelIndex aliasPasswordRow_;  // the alias the password edit shows
};

}  // namespace creavelt
