/*
 * Builds and drives the program's main window: a tab widget whose first page picks the export type
 * and the extraction range, and a bottom panel with the buttons and the status bar. The
 * constructor builds every page, sizes the window while all tabs are still visible, and creates a
 * WindowSink that gets the status label, the gauge, the two period labels and the written-records
 * label, plus two callbacks: one for messages and one that locks or unlocks the window. FormCreate
 * then hides every tab but the first and loads the defaults and the stored configuration. On the
 * first show, InitForm applies the rules of the chosen export type. Button1Click turns the
 * controls into a Selection and hands it to dispatchRun, and keeps the written files that
 * OutputDialog can read back.
 */
#include "app/window/tmain.h"
#include "einvoice/pkcs7.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QGroupBox>
#include <QIcon>
#include <QTabBar>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlTableModel>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/brevanta.h"
#include "app/dispatch/export_types.h"
#include "app/window/alias_model.h"
#include "app/window/config_form.h"
#include "app/window/data_grid.h"
#include "app/window/logo.h"
#include "app/window/output_dialog.h"
#include "app/window/window_sink.h"
#include "base/run_error.h"
#include "view/output_view.h"

namespace creavelt {

namespace {
const QString kCaption = QStringLiteral("Creazione File VELT");
const QString kUnknownDate = QStringLiteral("?\?/?\?/?\?\?\?");
// The register lists' entries before any export type with registers was shown.
const QStringList kRegisters = {QString(), QStringLiteral("1"), QStringLiteral("2")};

// A message box wraps its text only where a line may break: a long path gets a break
// opportunity (an invisible zero-width space) after each separator, so it wraps between
// folders and never inside a name.
QString wrappableAtSeparators(const QString& text) {
  QString out;
  // Reserves room for about one separator in eight characters; a path with more of them just grows
  // the string.
  out.reserve(text.size() + text.size() / 8);
  for (const QChar c : text) {
    out += c;
    if (c == u'/' || c == u'\\') out += QChar(0x200B);
  }
  return out;
}

// Sets the Qt objectName and hands back the same pointer, so a widget is created, named and stored
// in one expression.
template <typename W>
W* named(W* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// A read-only combo box filled with `entries`; adding items to an empty QComboBox makes the first
// one current.
QComboBox* dropDownList(const char* name, const QStringList& entries, QWidget* parent) {
  auto* list = named(new QComboBox(parent), name);
  list->setEditable(false);
  list->addItems(entries);
  return list;
}
}  // namespace

// The flags give a title bar with system menu, minimize and close but no maximize button, which
// suits the fixed size set below.
TMain::TMain(Brevanta& brevanta, QDate today, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      brevanta_(brevanta),
      today_(today) {
  setObjectName(QStringLiteral("Main"));
  setWindowTitle(kCaption);
  setFont(QFont(QStringLiteral("Segoe UI"), 9));
  setFixedSize(596, 413);
  // Created before buildFrame, because buildSelezione binds DBComboBox2 to it.
  form_ = new ConfigForm(brevanta_, this);
  // File picker that dispatchRun calls when an export type needs a document; it returns nullopt
  // when the dialog is cancelled or returns no file, otherwise the first chosen path with native
  // separators.
  chooser_ = [this](const ExportType& row) -> std::optional<QString> {
    QFileDialog dialog(this, QStringLiteral("Documenti"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(dialogFilterQt(row.dialog));
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
  };
  // fitToContents must come before FormCreate, which hides every tab but the first; with the tabs
  // hidden the tab bar's hint would no longer cover all captions.
  buildFrame();
  fitToContents();
  // The sink reports "enabled" for the controls; the window inverts it, so enabled == false means
  // a run is in progress and the window locks.
  sink_ = std::make_unique<WindowSink>(
      StatusPanel0, Gauge, LabelDallaData, LabelAllaData, WrittenLabel,
      [this](MessageKind kind, const QString& text, const QString& detail) { showMessage(kind, text, detail); },
      [this](bool enabled) { setRunning(!enabled); });
  FormCreate();
}

TMain::~TMain() = default;

// A valid date given to the constructor fixes "today" for the defaults, the year lists and the
// runs; an invalid QDate falls back to the system clock.
QDate TMain::today() const { return today_.isValid() ? today_ : QDate::currentDate(); }

void TMain::setMessageHook(MessageHook hook) {
  // Once set, every message goes to the hook and no message box is opened.
  messageHook_ = std::move(hook);  // the grids report through showMessage too
}

void TMain::showMessage(MessageKind kind, const QString& text, const QString& detail) {
  if (messageHook_) {
    messageHook_(kind, text, detail);
    return;
  }
  QMessageBox box(this);
  // Any kind other than Error or Warning is shown as information.
  box.setWindowTitle(kind == MessageKind::Error     ? QStringLiteral("Errore")
                     : kind == MessageKind::Warning ? QStringLiteral("Attenzione")
                                                    : QStringLiteral("Informazione"));
  box.setIcon(kind == MessageKind::Error     ? QMessageBox::Critical
              : kind == MessageKind::Warning ? QMessageBox::Warning
                                             : QMessageBox::Information);
  box.setText(wrappableAtSeparators(text));
  // With an empty detail the box gets no details section.
  if (!detail.isEmpty()) box.setDetailedText(detail);
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
}

// ---- frame ----------------------------------------------------------------------------

void TMain::buildFrame() {
  // Zero margins and spacing, so the tab widget and the bottom panel fill the window edge to edge.
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  // The pages are built in a fixed order, but the `pages` table below sets the tab order, so
  // Configurazione comes before Posta.
  PageControl1 = named(new QTabWidget(this), "PageControl1");
  TabSheet1 = named(buildSelezione(), "TabSheet1");
  TabSheet3 = named(buildConfigurazione(), "TabSheet3");
  TabSheet2 = named(buildPosta(), "TabSheet2");
  TabSheet4 = named(buildRaccordo(), "TabSheet4");
  TabSheet5 = named(buildAttivita(), "TabSheet5");
  TabSheet7 = named(buildBanche(), "TabSheet7");
  TabSheetArchivi = named(buildArchivi(), "TabSheetArchivi");
  // Short captions, so every tab shows at once and is reached with the mouse; the page's full
  // name is the tab's tooltip.
  const std::tuple<QWidget*, const char*, const char*> pages[] = {
      {TabSheet1, "Selezione", "Selezione"},
      {TabSheet3, "Configurazione", " Configurazione"},
      {TabSheet2, "Posta", "Posta Elettronica"},
      {TabSheet4, "Codici Iva", "Raccordo Codici Iva"},
      {TabSheet5, "Attività", "Raccordo Attività"},
      {TabSheet7, "Banche", "Raccordo Banche/Contabilità"},
      {TabSheetArchivi, "Archivi", "Archivi delle origini dati"},
  };
  for (const auto& [page, caption, full] : pages) {
    const int index = PageControl1->addTab(page, QString::fromUtf8(caption));
    // Trimmed because one full name carries a leading space.
    PageControl1->setTabToolTip(index, QString::fromUtf8(full).trimmed());
  }
  // Captions are never shortened; fitToContents widens the window instead.
  PageControl1->setElideMode(Qt::ElideNone);
  root->addWidget(PageControl1, 1);
  root->addWidget(buildBottomPanel());
}

void TMain::fitToContents() {
  // The window keeps its classic size unless its captions and pages need more (larger fonts,
  // a higher DPI): then it grows to show every tab and control whole.
  QSize needed = minimumSizeHint();
  for (int i = 0; i < PageControl1->count(); ++i) {
    // Each page's minimum hint plus 8 pixels of width; the window must fit the widest and tallest
    // page.
    needed = needed.expandedTo(PageControl1->widget(i)->minimumSizeHint() + QSize(8, 0));
  }
  // Called while every tab is still visible: the strip's hint is all the captions side by side.
  needed.setWidth(std::max(needed.width(), PageControl1->tabBar()->sizeHint().width() + 16));
  // Never smaller than 596x413: for example a need of 640x380 gives 640x413.
  setFixedSize(QSize(596, 413).expandedTo(needed));
}

QWidget* TMain::buildBottomPanel() {
  auto* panel = named(new QWidget(this), "Panel1");
  // Fixed height for the button row and the status bar together.
  panel->setFixedHeight(62);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* row = new QHBoxLayout;
  row->setContentsMargins(8, 6, 8, 4);
  auto* logo = named(new QLabel(panel), "Image1");
  logo->setFixedSize(145, 30);
  // The logo is drawn at the label's own 145x30 size.
  logo->setPixmap(drawLogo(145, 30));
  logo->setScaledContents(true);
  row->addWidget(logo, 0, Qt::AlignLeft | Qt::AlignTop);
  row->addStretch(1);
  ButtonMostra = named(new QPushButton(QStringLiteral("&Mostra risultato"), panel), "ButtonMostra");
  ButtonMostra->setToolTip(QStringLiteral("I file scritti dall'ultima conversione, campo per campo"));
  // At least 110 pixels wide, wider if the caption needs it.
  ButtonMostra->setFixedSize(std::max(110, ButtonMostra->sizeHint().width()), 25);
  // Stays disabled until a run has written at least one file that can be read back.
  ButtonMostra->setEnabled(false);
  row->addWidget(ButtonMostra, 0, Qt::AlignRight | Qt::AlignBottom);
  Button1 = named(new QPushButton(QStringLiteral("&Procedi"), panel), "Button1");
  Button1->setDefault(true);
  Button1->setFixedSize(80, 25);
  Button2 = named(new QPushButton(QStringLiteral("&Esci"), panel), "Button2");
  Button2->setFixedSize(80, 25);
  row->addWidget(Button1, 0, Qt::AlignRight | Qt::AlignBottom);
  row->addWidget(Button2, 0, Qt::AlignRight | Qt::AlignBottom);
  column->addLayout(row, 1);

  auto* bar = named(new QStatusBar(panel), "StatusBar1");
  bar->setSizeGripEnabled(false);
  StatusPanel0 = named(new QLabel(QStringLiteral("Pronto"), bar), "StatusPanel0");
  // The status message panel keeps a fixed width; the release panel stretches over the rest of the
  // bar.
  StatusPanel0->setFixedWidth(430);
  // CREAVELT_VERSION must expand to a string literal, since it is joined to the text at compile
  // time.
  StatusPanel1 = named(new QLabel(QStringLiteral("  Release " CREAVELT_VERSION), bar), "StatusPanel1");
  StatusPanel1->setMinimumWidth(20);
  for (QLabel* panel : {StatusPanel0, StatusPanel1}) panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  bar->addWidget(StatusPanel0);
  bar->addWidget(StatusPanel1, 1);
  column->addWidget(bar);

  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(ButtonMostra, &QPushButton::clicked, this, [this] { ButtonMostraClick(); });
  return panel;
}

QWidget* TMain::buildSelezione() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(8, 6, 8, 4);
  layout->setSpacing(4);

  // " Tipo Esportazione "
  auto* tipo = named(new QGroupBox(QStringLiteral(" Tipo Esportazione "), page), "GroupBox2");
  auto* tipoRow = new QHBoxLayout(tipo);
  // The export types come from selectionListKeys; the choice is stored as the "Modello" setting.
  DBComboBox2 = dropDownList("DBComboBox2", selectionListKeys(), tipo);
  DBComboBox2->setMaxVisibleItems(20);
  DBComboBox2->setFixedWidth(230);
  tipoRow->addWidget(DBComboBox2);
  tipoRow->addStretch(1);
  form_->bind(QStringLiteral("Modello"), DBComboBox2);
  // `activated` fires only on a user choice, not on setCurrentIndex, so loading the configuration
  // does not run DBComboBox2Change.
  connect(DBComboBox2, &QComboBox::activated, this, [this] { DBComboBox2Change(); });
  layout->addWidget(tipo);

  // " Criterio Estrazione " and " Periodo Estrazione " share one place; one is shown.
  auto* place = new QWidget(page);
  // Both group boxes go into cell 0,0 of this grid; InitForm shows exactly one of them.
  auto* placeLayout = new QGridLayout(place);
  placeLayout->setContentsMargins(0, 0, 0, 0);

  GroupBox1 = named(new QGroupBox(QStringLiteral(" Criterio Estrazione "), place), "GroupBox1");
  auto* criteria = new QGridLayout(GroupBox1);
  criteria->setColumnMinimumWidth(0, 80);
  criteria->setVerticalSpacing(6);
  RadioButton1 = named(new QRadioButton(QStringLiteral("Mese"), GroupBox1), "RadioButton1");
  RadioButton2 = named(new QRadioButton(QStringLiteral("Numero"), GroupBox1), "RadioButton2");
  RadioButton3 = named(new QRadioButton(QStringLiteral("Data"), GroupBox1), "RadioButton3");
  RadioButton1->setChecked(true);
  // One year list feeds both the month row and the number row.
  const QStringList years = yearList(today());

  auto* monthRow = new QHBoxLayout;
  ComboBox1 = dropDownList("ComboBox1", monthNames(), GroupBox1);
  ComboBox1->setFixedWidth(110);
  ComboBox2 = dropDownList("ComboBox2", years, GroupBox1);
  ComboBox2->setFixedWidth(70);
  MonthRegisterLabel = named(new QLabel(QStringLiteral("Registro"), GroupBox1), "LabelRegistroMese");
  // Each register list starts with kRegisters; setRegisterEntries swaps in the export type's own
  // entries.
  MonthRegister = dropDownList("RegistroMese", kRegisters, GroupBox1);
  MonthRegister->setFixedWidth(50);
  for (QWidget* w : {static_cast<QWidget*>(ComboBox1), static_cast<QWidget*>(ComboBox2),
                     static_cast<QWidget*>(MonthRegisterLabel), static_cast<QWidget*>(MonthRegister)})
    monthRow->addWidget(w);
  monthRow->addStretch(1);

  auto* numberRow = new QHBoxLayout;
  LabelDalNumero = named(new QLabel(QStringLiteral("Dal "), GroupBox1), "LabelDalNumero");
  Edit1 = named(new QLineEdit(GroupBox1), "Edit1");
  Edit1->setFixedWidth(49);
  LabelAlNumero = named(new QLabel(QStringLiteral("Al "), GroupBox1), "LabelAlNumero");
  Edit2 = named(new QLineEdit(GroupBox1), "Edit2");
  Edit2->setFixedWidth(49);
  LabelAnno = named(new QLabel(QStringLiteral("Anno"), GroupBox1), "LabelAnno");
  ComboBox3 = dropDownList("ComboBox3", years, GroupBox1);
  ComboBox3->setFixedWidth(70);
  NumberRegisterLabel = named(new QLabel(QStringLiteral("Registro"), GroupBox1), "LabelRegistroNumero");
  NumberRegister = dropDownList("RegistroNumero", kRegisters, GroupBox1);
  NumberRegister->setFixedWidth(50);
  for (QWidget* w : {static_cast<QWidget*>(LabelDalNumero), static_cast<QWidget*>(Edit1),
                     static_cast<QWidget*>(LabelAlNumero), static_cast<QWidget*>(Edit2),
                     static_cast<QWidget*>(LabelAnno), static_cast<QWidget*>(ComboBox3),
                     static_cast<QWidget*>(NumberRegisterLabel), static_cast<QWidget*>(NumberRegister)})
    numberRow->addWidget(w);
  numberRow->addStretch(1);

  auto* dateRow = new QHBoxLayout;
  LabelDalData = named(new QLabel(QStringLiteral("Dal"), GroupBox1), "LabelDalData");
  // Day and month digits may stay blank, the year's are required (as the mask was always
  // read); whether the text is a real date is for the converter to judge.
  MaskEdit1 = named(new QLineEdit(GroupBox1), "MaskEdit1");
  MaskEdit1->setInputMask(QStringLiteral("00/00/9999;_"));
  MaskEdit1->setFixedWidth(80);
  LabelAlData = named(new QLabel(QStringLiteral("Al"), GroupBox1), "LabelAlData");
  MaskEdit2 = named(new QLineEdit(GroupBox1), "MaskEdit2");
  MaskEdit2->setInputMask(QStringLiteral("00/00/9999;_"));
  MaskEdit2->setFixedWidth(80);
  DateRegisterLabel = named(new QLabel(QStringLiteral("Registro"), GroupBox1), "LabelRegistroData");
  DateRegister = dropDownList("RegistroData", kRegisters, GroupBox1);
  DateRegister->setFixedWidth(50);
  for (QWidget* w : {static_cast<QWidget*>(LabelDalData), static_cast<QWidget*>(MaskEdit1),
                     static_cast<QWidget*>(LabelAlData), static_cast<QWidget*>(MaskEdit2),
                     static_cast<QWidget*>(DateRegisterLabel), static_cast<QWidget*>(DateRegister)})
    dateRow->addWidget(w);
  dateRow->addStretch(1);

  criteria->addWidget(RadioButton1, 0, 0);
  criteria->addLayout(monthRow, 0, 1);
  criteria->addWidget(RadioButton2, 1, 0);
  criteria->addLayout(numberRow, 1, 1);
  criteria->addWidget(RadioButton3, 2, 0);
  criteria->addLayout(dateRow, 2, 1);
  // Rows keep their height when RadioButton1Click hides their fields, so the box does not
  // collapse.
  for (int r = 0; r < 3; ++r) criteria->setRowMinimumHeight(r, 24);
  for (QRadioButton* radio : {RadioButton1, RadioButton2, RadioButton3}) {
    // All three radio buttons share one handler, which reads which of them is checked.
    connect(radio, &QRadioButton::clicked, this, [this] { RadioButton1Click(); });
  }
  // The window filters these two fields to normalise their numbers on focus-out (see eventFilter).
  Edit1->installEventFilter(this);
  Edit2->installEventFilter(this);

  GroupBox8 = named(new QGroupBox(QStringLiteral(" Periodo Estrazione "), place), "GroupBox8");
  auto* periodo = new QGridLayout(GroupBox8);
  QFont big = font();
  big.setPointSize(14);
  // Captures `big` by reference; it is only called in the next two lines, while `big` is alive.
  const auto dateLabel = [&](const char* name) {
    auto* label = named(new QLabel(kUnknownDate, GroupBox8), name);
    label->setFont(big);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: navy;"));
    label->setMinimumWidth(130);
    return label;
  };
  LabelDallaData = dateLabel("LabelDallaData");
  LabelAllaData = dateLabel("LabelAllaData");
  periodo->addWidget(new QLabel(QStringLiteral("Dalla Data"), GroupBox8), 0, 0);
  periodo->addWidget(LabelDallaData, 0, 1);
  periodo->addWidget(new QLabel(QStringLiteral("Alla Data"), GroupBox8), 1, 0);
  periodo->addWidget(LabelAllaData, 1, 1);
  CheckBoxOrdinaria = named(new QCheckBox(QStringLiteral("Contabilità Ordinaria"), GroupBox8), "CheckBoxOrdinaria");
  CheckBoxPolivalente = named(new QCheckBox(QStringLiteral("Modello Comunicazione Polivalente Q_FE "), GroupBox8),
                              "CheckBoxPolivalente");
  periodo->addWidget(CheckBoxOrdinaria, 0, 2);
  periodo->addWidget(CheckBoxPolivalente, 1, 2);
  periodo->setColumnStretch(2, 1);
  periodo->setColumnMinimumWidth(1, 150);

  placeLayout->addWidget(GroupBox1, 0, 0);
  placeLayout->addWidget(GroupBox8, 0, 0);
  layout->addWidget(place);

  // " Avanzamento "
  auto* avanzamento = named(new QGroupBox(QStringLiteral(" Avanzamento "), page), "GroupBox3");
  auto* avanzamentoRow = new QVBoxLayout(avanzamento);
  Gauge = named(new QProgressBar(avanzamento), "ProgressBar1");
  // A 0 to 100 range with no text; WindowSink sets its value and its style during a run.
  Gauge->setRange(0, 100);
  Gauge->setValue(0);
  Gauge->setTextVisible(false);
  Gauge->setFixedHeight(18);
  Gauge->setStyleSheet(WindowSink::gaugeStyle(GaugeState::Working));
  avanzamentoRow->addWidget(Gauge);
  // Starts empty; the sink writes the count of written records here.
  WrittenLabel = named(new QLabel(avanzamento), "LabelScritti");
  avanzamentoRow->addWidget(WrittenLabel);
  layout->addWidget(avanzamento);
  layout->addStretch(1);

  auto* lastRow = new QHBoxLayout;
  lastRow->addStretch(1);
  SpeedButton1 = named(new QToolButton(page), "SpeedButton1");
  // Flat, but drawn: a button that shows only under the mouse is never found.
  SpeedButton1->setAutoRaise(true);
  SpeedButton1->setIcon(QIcon(drawSettingsIcon(14)));
  SpeedButton1->setIconSize(QSize(14, 14));
  SpeedButton1->setFixedSize(18, 18);
  // Never takes keyboard focus away from a field, so Enter in that field still reaches
  // keyPressEvent.
  SpeedButton1->setFocusPolicy(Qt::NoFocus);
  SpeedButton1->setToolTip(QStringLiteral("Impostazioni"));
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  lastRow->addWidget(SpeedButton1);
  layout->addLayout(lastRow);
  return page;
}

// ---- start ----------------------------------------------------------------------------

void TMain::FormCreate() {
  // Tab 0 is Selezione; every other page stays hidden here.
  for (int i = 1; i < PageControl1->count(); ++i) PageControl1->setTabVisible(i, false);

  const Selection defaults = Selection::defaults(today());
  MaskEdit1->setText(defaults.dateFrom);
  MaskEdit2->setText(defaults.dateTo);
  // Months are 1 to 12 in Selection and 0 to 11 in the combo.
  ComboBox1->setCurrentIndex(defaults.month - 1);
  // A year outside the lists (only before 2010) leaves them without a selection.
  ComboBox2->setCurrentIndex(ComboBox2->findText(defaults.monthYear));
  ComboBox3->setCurrentIndex(ComboBox3->findText(defaults.numberYear));
  // Entry 0 of kRegisters is the empty register.
  MonthRegister->setCurrentIndex(0);
  NumberRegister->setCurrentIndex(0);
  DateRegister->setCurrentIndex(0);

  form_->load();
  Raccordo->select();
  Attivita->select();
  Alias->select();
  // setCurrentIndex does not run the click handler, so it is called directly to apply the first
  // entry.
  ComboBox7->setCurrentIndex(0);
  ComboBox7Click();
}

void TMain::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // FormShow runs on the first show only, not each time the window is shown again, such as after
  // being minimized.
  if (!shownOnce_) {
    shownOnce_ = true;
    FormShow();
  }
}

void TMain::FormShow() {
  initCryptoLibrary();  // signed invoices: algorithms and error texts ready before a run
  // The window always opens on the Selezione page.
  PageControl1->setCurrentWidget(TabSheet1);
  InitForm();
}

// ---- export-type rules ----------------------------------------------------------------

void TMain::InitForm() {
  const QString modello = form_->value(QStringLiteral("Modello"));
  // Records the Modello that the visible layout now reflects.
  appliedModello_ = modello;
  const ExportTypeView view = exportTypeView(modello);
  for (QWidget* w : {static_cast<QWidget*>(LabelSerieFatture), static_cast<QWidget*>(EditSerieFatture),
                     static_cast<QWidget*>(LabelSerieNote), static_cast<QWidget*>(EditSerieNote)})
    w->setVisible(view.serie);

  // The period box and the criteria box are mutually exclusive.
  GroupBox8->setVisible(view.periodoEstrazione);
  GroupBox1->setVisible(!view.periodoEstrazione);
  CheckBoxOrdinaria->setVisible(view.contabilitaOrdinaria);
  CheckBoxPolivalente->setVisible(view.polivalente);

  // The captions follow the export type both ways, so they never name registers of a source
  // that has none.
  LabelAttivitaF->setText(view.attivitaFattureCaption);
  LabelAttivitaN->setText(view.attivitaNoteCaption);
  // Only the criteria box has rows that depend on the radio buttons; with the period box shown,
  // the register lists are not touched here.
  if (!view.periodoEstrazione) {
    ComboBox1->setFocus();
    RadioButton1Click();
  }
}

// Rebuilds a list only when its entries differ from `entries`, and then selects entry 0; for
// example, switching between two types that both list "", "1", "2" keeps a chosen "2".
void TMain::setRegisterEntries(const QStringList& entries) {
  for (QComboBox* list : {MonthRegister, NumberRegister, DateRegister}) {
    QStringList now;
    for (int i = 0; i < list->count(); ++i) now << list->itemText(i);
    if (now == entries) continue;  // keep the user's choice
    list->clear();
    list->addItems(entries);
    list->setCurrentIndex(0);
  }
}

void TMain::RadioButton1Click() {
  const ExportTypeView view = exportTypeView(form_->value(QStringLiteral("Modello")));
  const bool month = RadioButton1->isChecked();
  const bool number = RadioButton2->isChecked();
  const bool date = RadioButton3->isChecked();
  // True when the export type has its own registers; only then are the register label and list
  // shown in the active row.
  const bool r = !view.registers.isEmpty();

  ComboBox1->setVisible(month);
  ComboBox2->setVisible(month);
  MonthRegisterLabel->setVisible(month && r);
  MonthRegister->setVisible(month && r);

  for (QWidget* w : {static_cast<QWidget*>(Edit1), static_cast<QWidget*>(Edit2),
                     static_cast<QWidget*>(LabelDalNumero), static_cast<QWidget*>(LabelAlNumero),
                     static_cast<QWidget*>(LabelAnno), static_cast<QWidget*>(ComboBox3)})
    w->setVisible(number);
  NumberRegisterLabel->setVisible(number && r);
  NumberRegister->setVisible(number && r);

  for (QWidget* w : {static_cast<QWidget*>(MaskEdit1), static_cast<QWidget*>(MaskEdit2),
                     static_cast<QWidget*>(LabelDalData), static_cast<QWidget*>(LabelAlData)})
    w->setVisible(date);
  DateRegisterLabel->setVisible(date && r);
  DateRegister->setVisible(date && r);

  // Types without registers put back kRegisters; those lists are hidden then anyway.
  setRegisterEntries(r ? view.registers : kRegisters);

  // Focus goes to the first field of the one row that is shown.
  if (month) ComboBox1->setFocus();
  if (number) Edit1->setFocus();
  if (date) MaskEdit1->setFocus();
}

void TMain::DBComboBox2Change() {
  // The chosen text is stored before postConfig; when postConfig returns false, the layout and
  // ComboBox7 are left as they were.
  form_->setValue(QStringLiteral("Modello"), DBComboBox2->currentText());
  if (!postConfig()) return;
  InitForm();
  ComboBox7Click();
}

// ---- period fields --------------------------------------------------------------------

void TMain::Edit1Exit() { Edit1->setText(normaliseNumber(Edit1->text())); }
// Like Edit1Exit: the text is replaced by what normaliseNumber makes of it when the field loses
// focus.
void TMain::Edit2Exit() { Edit2->setText(normaliseNumber(Edit2->text())); }

bool TMain::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    if (watched == Edit1) Edit1Exit();
    if (watched == Edit2) Edit2Exit();
  }
  // The base result is returned, so the focus-out still reaches the line edits.
  return QWidget::eventFilter(watched, event);
}

SelectionControls TMain::selectionControls() {
  // Enter starts a run without leaving the field, so the numbers are normalised here too.
  Edit1Exit();
  Edit2Exit();
  SelectionControls c;
  // Month is the fallback when neither Number nor Date is checked.
  c.criterion = RadioButton2->isChecked()   ? Criterion::Number
                : RadioButton3->isChecked() ? Criterion::Date
                                            : Criterion::Month;
  c.monthIndex = ComboBox1->currentIndex();
  // An empty text when the year list has no selection (a year outside the list, see FormCreate).
  c.monthYear = ComboBox2->currentText();
  c.numberFrom = Edit1->text();
  c.numberTo = Edit2->text();
  c.numberYear = ComboBox3->currentText();
  c.dateFrom = MaskEdit1->text();
  c.dateTo = MaskEdit2->text();
  c.monthRegister = MonthRegister->currentText();
  c.numberRegister = NumberRegister->currentText();
  c.dateRegister = DateRegister->currentText();
  c.ordinariaTicked = CheckBoxOrdinaria->isChecked();
  c.polivalenteTicked = CheckBoxPolivalente->isChecked();
  c.serieFatture = EditSerieFatture->text();
  c.serieNote = EditSerieNote->text();
  // The period labels' current text, which is kUnknownDate until a run sets the dates.
  c.periodFromLabel = LabelDallaData->text();
  c.periodToLabel = LabelAllaData->text();
  return c;
}

Selection TMain::selection() {
  // Reads the export type from the form, not from brevanta_.config().
  return selectionToRun(form_->value(QStringLiteral("Modello")), selectionControls());
}

// ---- run ------------------------------------------------------------------------------

void TMain::Button1Click() {
  // No second run while one is in progress; the Enter key can also reach this handler.
  if (running_) return;
  // The Selezione page holds the gauge and the status, so the run is shown there.
  PageControl1->setCurrentWidget(TabSheet1);
  try {
    const Selection sel = selection();
    // Read before the run; lastRunType_ gets it only if the run started.
    const QString type = brevanta_.config().text(u"Modello");
    const DispatchOutcome outcome = dispatchRun(brevanta_, sel, *sink_, chooser_, today());
    if (outcome.started) {
      lastRunType_ = type;
      for (const QString& path : outcome.writtenFiles)
        if (isReadBack(QFileInfo(path).fileName())) resultFiles_ << path;
      ButtonMostra->setEnabled(!resultFiles_.isEmpty());
    }
  } catch (const RunError& e) {
    // Only the table layer can fail before a run starts (reading Modello, storing StringaSQL).
    setRunning(false);
    showMessage(MessageKind::Error, e.message(), e.detail());
  }
  try {
    // Runs after both success and failure, in its own try so its error gets its own message.
    form_->refresh();  // the run may have stored StringaSQL or Utente
  } catch (const RunError& e) {
    showMessage(MessageKind::Error, e.message(), e.detail());
  }
}

void TMain::setRunning(bool running) {
  // Repeated calls do nothing, which keeps each setOverrideCursor matched by exactly one
  // restoreOverrideCursor.
  if (running == running_) return;
  if (running) {
    running_ = true;
    Button1->setEnabled(false);
    Button2->setEnabled(false);
    // What the previous run wrote is being replaced.
    resultFiles_.clear();
    ButtonMostra->setEnabled(false);
    // The whole tab widget is disabled, so no setting or criterion changes during a run.
    PageControl1->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    return;
  }
  // Clicks and keys that waited during the run reach the still disabled controls and are
  // dropped, so nothing the user pressed meanwhile starts a second run.
  QCoreApplication::processEvents();
  QApplication::restoreOverrideCursor();
  PageControl1->setEnabled(true);
  Button2->setEnabled(true);
  Button1->setEnabled(true);
  // Cleared last: events handled by processEvents above still see a run in progress, so a close is
  // ignored and Button1Click returns at once.
  running_ = false;
}

// Goes through closeEvent, which refuses while a run is in progress.
void TMain::Button2Click() { close(); }

void TMain::ButtonMostraClick() {
  // Does nothing during a run, because setRunning(true) has just cleared the list, or when no file
  // was kept.
  if (running_ || resultFiles_.isEmpty()) return;
  auto* dialog = new OutputDialog(resultFiles_, this);
  // open() returns at once; the dialog deletes itself when closed.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

void TMain::closeEvent(QCloseEvent* event) {
  if (running_) {
    // While a run is in progress the window cannot be closed, neither by its close button nor by
    // Esc or Esci.
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

void TMain::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // Enter or keypad Enter without modifiers starts a run only from the Selezione page and only
  // when Procedi is enabled; animateClick shows the press and then emits clicked, which leads to
  // Button1Click.
  if (enter && event->modifiers() == Qt::NoModifier && PageControl1->currentWidget() == TabSheet1 &&
      Button1->isEnabled()) {
    Button1->animateClick();
    return;
  }
  // Esc closes the window just as Esci would, but only while Esci is enabled, that is when no run
  // is in progress.
  if (event->key() == Qt::Key_Escape && Button2->isEnabled()) {
    Button2Click();
    return;
  }
  // Any other key gets the default QWidget handling.
  QWidget::keyPressEvent(event);
}

}  // namespace creavelt
