// The settings pages of the main window: the settings record's pages, the mapping grids,
// the bank filter and the source aliases.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>

#include <QFileDialog>

#include "app/brevanta.h"
#include "app/filetables/import_settings.h"
#include "app/window/alias_model.h"
#include "app/window/config_form.h"
#include "app/window/data_grid.h"
#include "app/window/tmain.h"
#include "base/run_error.h"

namespace creavelt {

namespace {

// Sets the object name and returns the same pointer with its own type, so a widget can be built,
// named and stored in one expression; the name is read as Latin-1.
template <typename W>
W* named(W* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// The "Tipo" column of the aliases offers the three kinds only.
class KindDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Each item shows the caption as its text and keeps the kind itself as item data, so the model
  // receives the kind key and not the caption.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
    auto* list = new QComboBox(parent);
    for (const QString& kind : AliasModel::kinds()) list->addItem(AliasModel::kindCaption(kind), kind);
    return list;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    auto* list = static_cast<QComboBox*>(editor);
    // findData gives -1 when the stored value is none of the kinds, for instance on a new row with
    // an empty Tipo; std::max turns that into 0, so the first kind is preselected rather than no
    // choice at all.
    list->setCurrentIndex(std::max(0, list->findData(index.data(Qt::EditRole).toString())));
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    // Writes back currentData, the kind key, through setData's default EditRole.
    model->setData(index, static_cast<QComboBox*>(editor)->currentData());
  }
};

// A page's "&Salva" at its lower right.
QPushButton* saveButton(const char* name, QWidget* page, QGridLayout* layout, int row, int columns) {
  // The stretch put on `row` takes up the spare height, so the button, placed on the next row and
  // spanning all `columns`, ends up at the bottom right; buildConfigurazione passes the row after
  // its last field and 4 columns.
  auto* button = named(new QPushButton(QStringLiteral("&Salva"), page), name);
  button->setFixedSize(80, 25);
  layout->setRowStretch(row, 1);
  layout->addWidget(button, row + 1, 0, 1, columns, Qt::AlignRight | Qt::AlignBottom);
  return button;
}

// A maxLength or width of 0 leaves Qt's default: no length limit set and a width the layout
// decides.
QLineEdit* fieldEdit(const char* name, QWidget* parent, int maxLength = 0, int width = 0) {
  auto* edit = named(new QLineEdit(parent), name);
  if (maxLength > 0) edit->setMaxLength(maxLength);
  if (width > 0) edit->setFixedWidth(width);
  return edit;
}

}  // namespace

// Every grid reports its errors through showMessage, the same path the window's own errors take,
// so a replaced message hook sees them too.
DataGrid* TMain::makeGrid(QSqlTableModel* model, QWidget* parent) {
  auto* grid = new DataGrid(model, parent);
  grid->setErrorHook([this](const QString& text) { showMessage(MessageKind::Error, text); });
  return grid;
}

// form_ must already exist when this runs, because every stored control is bound to its settings
// field here; `row` is the next free grid row and is advanced by the lambda and by each explicit
// row++.
QWidget* TMain::buildConfigurazione() {
  auto* page = new QWidget;
  auto* g = new QGridLayout(page);
  g->setContentsMargins(12, 10, 12, 8);
  g->setVerticalSpacing(5);
  int row = 0;
  // Label in column 0, edit spanning columns 1 to 3, bound to `field`; it captures page, g and row
  // by reference, so each call lands on the next row.
  const auto wide = [&](const char* name, const QString& caption, const QString& field) {
    auto* edit = fieldEdit(name, page);
    g->addWidget(new QLabel(caption, page), row, 0);
    g->addWidget(edit, row++, 1, 1, 3);
    form_->bind(field, edit);
    return edit;
  };
  wide("DBEdit1", QStringLiteral("Utente"), QStringLiteral("Utente"));

  // A stored key this list does not offer shows an empty choice here and stays stored until
  // another is picked.
  auto* predefinita = named(new QComboBox(page), "DBComboBox1");
  // Only defaultListKeys() are offered; the list is not editable.
  predefinita->addItems(defaultListKeys());
  predefinita->setMaxVisibleItems(20);
  predefinita->setFixedWidth(230);
  g->addWidget(new QLabel(QStringLiteral("Esportazione Predefinita"), page), row, 0);
  g->addWidget(predefinita, row++, 1, 1, 3, Qt::AlignLeft);
  form_->bind(QStringLiteral("Modello"), predefinita);
  // The same setting as the selection page's list, and applied the same way: at once, so the
  // type the list shows is always the type whose controls show and that "&Procedi" runs.
  connect(predefinita, &QComboBox::activated, this, [this] { DBComboBox2Change(); });

  wide("DBEdit2", QStringLiteral("Percorso Salvataggio"), QStringLiteral("Percorso"));

  LabelAttivitaF = named(new QLabel(QStringLiteral("Attività Fatture"), page), "LabelAttivitaF");
  LabelAttivitaN = named(new QLabel(QStringLiteral("Attività Note di Credito"), page), "LabelAttivitaN");
  // Both activity codes are one character long, at a fixed width of 28 that matches the other
  // one-character edits.
  auto* attivitaF = fieldEdit("DBEdit3", page, 1, 28);
  auto* attivitaN = fieldEdit("DBEdit4", page, 1, 28);
  g->addWidget(LabelAttivitaF, row, 0);
  g->addWidget(attivitaF, row, 1, Qt::AlignLeft);
  g->addWidget(LabelAttivitaN, row, 2);
  g->addWidget(attivitaN, row++, 3, Qt::AlignLeft);
  form_->bind(QStringLiteral("Attivita_F"), attivitaF);
  form_->bind(QStringLiteral("Attivita_N"), attivitaN);

  auto* protocollo = fieldEdit("DBEdit5", page, 1, 28);
  // Tipo Protocollo takes one character, Causale Incasso up to three at width 44.
  auto* causale = fieldEdit("DBEdit6", page, 3, 44);
  g->addWidget(new QLabel(QStringLiteral("Tipo Protocollo"), page), row, 0);
  g->addWidget(protocollo, row, 1, Qt::AlignLeft);
  g->addWidget(new QLabel(QStringLiteral("Causale Incasso"), page), row, 2);
  g->addWidget(causale, row++, 3, Qt::AlignLeft);
  form_->bind(QStringLiteral("Protocollo"), protocollo);
  form_->bind(QStringLiteral("CausaleIncasso"), causale);

  wide("DBEdit7", QStringLiteral("Stringa connessione Sql"), QStringLiteral("StringaSQL"));

  auto* pagato = named(
      new QCheckBox(QStringLiteral("Inserisci flag pagato per tutti i documenti rilevati nel periodo"), page),
      "DBCheckBox1");
  // The check box spans all four columns of its row.
  g->addWidget(pagato, row++, 0, 1, 4);
  form_->bind(QStringLiteral("Pagato"), pagato);

  // The DANEA series: not stored, one upper-case character each.
  LabelSerieFatture = named(new QLabel(QStringLiteral("Serie Fatture"), page), "LabelSerieFatture");
  LabelSerieNote = named(new QLabel(QStringLiteral("Serie Note di Credito"), page), "LabelSerieNote");
  // Kept as members instead of being bound to form_, so posting the settings record never touches
  // them.
  EditSerieFatture = fieldEdit("EditSerieFatture", page, 1, 28);
  EditSerieNote = fieldEdit("EditSerieNote", page, 1, 28);
  for (QLineEdit* serie : {EditSerieFatture, EditSerieNote}) {
    // textEdited fires only on the user's typing, not on setText, so the setText inside does not
    // run this lambda again; the comparison skips setText when the text is already upper-case.
    connect(serie, &QLineEdit::textEdited, serie, [serie](const QString& text) {
      if (text != text.toUpper()) serie->setText(text.toUpper());
    });
  }
  g->addWidget(LabelSerieFatture, row, 0);
  g->addWidget(EditSerieFatture, row, 1, Qt::AlignLeft);
  g->addWidget(LabelSerieNote, row, 2);
  g->addWidget(EditSerieNote, row++, 3, Qt::AlignLeft);

  // Columns 1 and 3 share the extra width equally, so both halves of the paired rows grow
  // together.
  g->setColumnStretch(1, 1);
  g->setColumnStretch(3, 1);
  // By now `row` is the row after the series edits, so the stretch and the button go below every
  // field.
  auto* salva = saveButton("Button4", page, g, row, 4);
  connect(salva, &QPushButton::clicked, this, [this] { Button4Click(); });
  return page;
}

QWidget* TMain::buildPosta() {
  auto* page = new QWidget;
  auto* g = new QGridLayout(page);
  g->setContentsMargins(12, 10, 12, 8);
  g->setVerticalSpacing(5);
  int row = 0;
  // With a width the edit is fixed and aligned left; with width 0 the default alignment lets it
  // fill column 1.
  const auto edit = [&](const char* name, const QString& caption, const QString& field, int width = 0) {
    auto* e = fieldEdit(name, page, 0, width);
    g->addWidget(new QLabel(caption, page), row, 0);
    g->addWidget(e, row++, 1, width ? Qt::AlignLeft : Qt::Alignment());
    form_->bind(field, e);
    return e;
  };
  edit("DBEdit8", QStringLiteral("Mail Destinatario"), QStringLiteral("Mail"));
  edit("DBEdit9", QStringLiteral("Nome Utente"), QStringLiteral("User"));
  auto* password = edit("DBEdit10", QStringLiteral("Password"), QStringLiteral("Password"), 180);
  password->setEchoMode(QLineEdit::Password);
  edit("DBEdit11", QStringLiteral("Server Posta in Uscita"), QStringLiteral("Server"));
  auto* porta = edit("DBEdit12", QStringLiteral("Porta"), QStringLiteral("Porta"), 60);
  // The validator is parented to the edit and is deleted with it; it accepts only whole numbers
  // from 0 to 65535.
  porta->setValidator(new QIntValidator(0, 65535, porta));
  edit("DBEditCertificatoCA", QStringLiteral("Certificato CA (facoltativo)"), QStringLiteral("CertificatoCA"));
  const auto check = [&](const char* name, const QString& caption, const QString& field) {
    auto* box = named(new QCheckBox(caption, page), name);
    // Each check box spans both columns on a row of its own, below the edits.
    g->addWidget(box, row++, 0, 1, 2);
    form_->bind(field, box);
  };
  check("DBCheckBox2", QStringLiteral("Autenticazione del Server necessaria"), QStringLiteral("Autenticazione"));
  check("DBCheckBox3", QStringLiteral("Usa connessione crittografata SSL"), QStringLiteral("SSL"));
  check("DBCheckBox4", QStringLiteral("Invia automaticamente messaggio di posta "), QStringLiteral("Invio"));
  g->setColumnStretch(1, 1);
  // Two columns here: labels and edits.
  auto* salva = saveButton("Button3", page, g, row, 2);
  connect(salva, &QPushButton::clicked, this, [this] { Button3Click(); });
  return page;
}

QWidget* TMain::buildRaccordo() {
  auto* page = new QWidget;
  auto* g = new QGridLayout(page);
  g->setContentsMargins(8, 6, 8, 8);

  // The model is parented to the window and uses brevanta_'s database; setTable must come before
  // fieldIndex, which looks the names up in the table's record and otherwise gives -1.
  Raccordo = new QSqlTableModel(this, brevanta_.db());
  Raccordo->setObjectName(QStringLiteral("Raccordo"));
  Raccordo->setTable(QStringLiteral("Raccordo"));
  Raccordo->setSort(Raccordo->fieldIndex(QStringLiteral("IVA")), Qt::AscendingOrder);
  Raccordo->setHeaderData(Raccordo->fieldIndex(QStringLiteral("IVA")), Qt::Horizontal, QStringLiteral("Aliquota"));
  Raccordo->setHeaderData(Raccordo->fieldIndex(QStringLiteral("CONTABILE")), Qt::Horizontal, QStringLiteral("Codice"));
  Raccordo->setHeaderData(Raccordo->fieldIndex(QStringLiteral("PARTITA")), Qt::Horizontal,
                          QStringLiteral("Partita Contabile"));
  auto* box = named(new QGroupBox(QStringLiteral("Aliquote Iva e Sottoconti"), page), "GroupBoxRaccordo");
  auto* boxLayout = new QVBoxLayout(box);
  GridRaccordo = named(makeGrid(Raccordo, box), "DBGrid1");
  boxLayout->addWidget(GridRaccordo);
  // The group box spans rows 0 to 7 of column 0; the three edits and the button stack down column
  // 1 beside it.
  g->addWidget(box, 0, 0, 8, 1);

  int row = 0;
  // Each tuple is object name, caption, settings field; label and edit take two rows each, so the
  // three pairs fill rows 0 to 5 of column 1.
  for (auto [name, caption, field] : {std::tuple{"DBEdit13", "Codice Contabile Default", "ContoIvaDefault"},
                                      std::tuple{"DBEdit14", "Codice Contabile Ritenute", "ContoRitenuta"},
                                      std::tuple{"DBEdit15", "Codice Iva Ritenute", "CodiceIvaRitenuta"}}) {
    auto* edit = fieldEdit(name, page, 0, 120);
    // Captions are decoded as UTF-8, field names as Latin-1.
    g->addWidget(new QLabel(QString::fromUtf8(caption), page), row++, 1);
    g->addWidget(edit, row++, 1);
    form_->bind(QString::fromLatin1(field), edit);
  }
  g->setColumnStretch(0, 1);
  // After the loop `row` is 6; its stretch pushes the button on row 7 down to the bottom, level
  // with the end of the group box.
  g->setRowStretch(row, 1);
  auto* salva = named(new QPushButton(QStringLiteral("&Salva"), page), "Button5");
  salva->setFixedSize(80, 25);
  g->addWidget(salva, 7, 1, Qt::AlignRight | Qt::AlignBottom);
  connect(salva, &QPushButton::clicked, this, [this] { Button5Click(); });
  return page;
}

QWidget* TMain::buildAttivita() {
  auto* page = new QWidget;
  auto* g = new QGridLayout(page);
  g->setContentsMargins(8, 6, 8, 8);
  // Built like Raccordo: parented to the window, on brevanta_'s database, table set before any
  // fieldIndex lookup, sorted by Codice.
  Attivita = new QSqlTableModel(this, brevanta_.db());
  Attivita->setObjectName(QStringLiteral("Attivita"));
  Attivita->setTable(QStringLiteral("Attivita"));
  Attivita->setSort(Attivita->fieldIndex(QStringLiteral("Codice")), Qt::AscendingOrder);
  Attivita->setHeaderData(Attivita->fieldIndex(QStringLiteral("Codice")), Qt::Horizontal, QStringLiteral("Codice"));
  Attivita->setHeaderData(Attivita->fieldIndex(QStringLiteral("Attivita")), Qt::Horizontal, QStringLiteral("Attività"));
  Attivita->setHeaderData(Attivita->fieldIndex(QStringLiteral("Contabile")), Qt::Horizontal,
                          QStringLiteral("Contabile"));
  auto* box = named(new QGroupBox(QStringLiteral("Codici e Attività"), page), "GroupBoxAttivita");
  auto* boxLayout = new QVBoxLayout(box);
  GridAttivita = named(makeGrid(Attivita, box), "DBGrid2");
  boxLayout->addWidget(GridAttivita);
  g->addWidget(box, 0, 0);
  g->setRowStretch(0, 1);
  // saveButton puts a stretch on row 1 and the button on row 2; the next line takes that stretch
  // away again.
  auto* salva = saveButton("Button6", page, g, 1, 1);
  g->setRowStretch(1, 0);  // the grid takes the page's height, the button only its own
  connect(salva, &QPushButton::clicked, this, [this] { Button6Click(); });
  return page;
}

QWidget* TMain::buildBanche() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(8, 6, 8, 8);
  // The list holds bankKeys(); a user's choice reapplies the grid's filter through ComboBox7Click.
  ComboBox7 = named(new QComboBox(page), "ComboBox7");
  ComboBox7->addItems(bankKeys());
  ComboBox7->setMaxVisibleItems(17);
  ComboBox7->setFixedWidth(200);
  layout->addWidget(ComboBox7);
  // activated fires only on a user's choice, so the setCurrentIndex in ComboBox7Click that
  // restores the previous bank does not call the handler again.
  connect(ComboBox7, &QComboBox::activated, this, [this] { ComboBox7Click(); });

  Banche = new QSqlTableModel(this, brevanta_.db());
  Banche->setObjectName(QStringLiteral("Banche"));
  Banche->setTable(QStringLiteral("Banche"));
  Banche->setSort(Banche->fieldIndex(QStringLiteral("Causale")), Qt::AscendingOrder);
  // Each pair is a field of Banche and the title its column shows.
  const std::pair<const char*, const char*> titles[] = {
      {"Causale", "Causale"},       {"ContoDare", "C.to Dare"},         {"ContoAvere", "C.to Avere"},
      {"ContoSpese", "C.to Comm."}, {"Contropartita", "C.to Cassa"},    {"Descrizione", "Descrizione"}};
  for (const auto& [field, title] : titles) {
    Banche->setHeaderData(Banche->fieldIndex(QString::fromLatin1(field)), Qt::Horizontal, QString::fromLatin1(title));
  }
  // A row added in the grid gets the current bank as its Tracciato, so it matches the filter and
  // stays visible after it is stored.
  connect(Banche, &QSqlTableModel::primeInsert, this, [this](int, QSqlRecord& record) { BancheNewRecord(record); });
  GridBanche = named(makeGrid(Banche, page), "DBGrid3");
  // Tracciato is hidden: the filter already fixes it to the chosen bank, and new rows get it from
  // BancheNewRecord.
  GridBanche->setColumnHidden(Banche->fieldIndex(QStringLiteral("Tracciato")), true);
  for (const char* narrow : {"ContoDare", "ContoAvere", "ContoSpese", "Contropartita"}) {
    GridBanche->setColumnWidth(Banche->fieldIndex(QString::fromLatin1(narrow)), 75);
  }
  layout->addWidget(GridBanche, 1);
  return page;
}

QWidget* TMain::buildArchivi() {
  auto* page = new QWidget;
  auto* g = new QGridLayout(page);
  g->setContentsMargins(8, 6, 8, 8);
  // The alias model gets the secrets store along with the database; makeGrid takes it as a
  // QSqlTableModel.
  Alias = new AliasModel(brevanta_.db(), brevanta_.secrets(), this);
  Alias->setObjectName(QStringLiteral("Alias"));
  GridAlias = named(makeGrid(Alias, page), "DBGridAlias");
  // The delegate is parented to the grid and lives as long as it does.
  GridAlias->setItemDelegateForColumn(Alias->fieldIndex(QStringLiteral("Tipo")), new KindDelegate(GridAlias));
  GridAlias->setColumnWidth(Alias->fieldIndex(QStringLiteral("Nome")), 90);
  // As wide as its longest kind in the page's font, whatever the DPI.
  GridAlias->horizontalHeader()->setSectionResizeMode(Alias->fieldIndex(QStringLiteral("Tipo")),
                                                      QHeaderView::ResizeToContents);
  GridAlias->setColumnWidth(Alias->fieldIndex(QStringLiteral("Percorso")), 230);
  g->addWidget(GridAlias, 0, 0, 1, 3);
  g->setRowStretch(0, 1);

  EditAliasPassword = named(new QLineEdit(page), "EditAliasPassword");
  EditAliasPassword->setEchoMode(QLineEdit::Password);
  EditAliasPassword->setFixedWidth(180);
  // The edit stays disabled until a row is current; showAliasPassword enables it and fills it.
  EditAliasPassword->setEnabled(false);
  g->addWidget(new QLabel(QStringLiteral("Password dell'archivio selezionato"), page), 1, 0);
  g->addWidget(EditAliasPassword, 1, 1, Qt::AlignLeft);
  // Only typing marks the password as changed; the setText in showAliasPassword does not fire
  // textEdited, so loading a password never counts as an edit.
  connect(EditAliasPassword, &QLineEdit::textEdited, this, [this] { aliasPasswordEdited_ = true; });
  // On a row change the pending password is stored first, while aliasPasswordRow_ still points at
  // the alias it was typed for, and only then is the new row's password loaded; the other way
  // round the typed text would be overwritten before it was stored.
  connect(GridAlias->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
    storeAliasPassword();
    showAliasPassword();
  });
  auto* importa = named(new QPushButton(QStringLiteral("Importa impostazioni..."), page), "ButtonImporta");
  importa->setToolTip(QStringLiteral("Legge Config.DB, Raccordo.db, Attivita.db e Banche.db da una cartella "
                                     "di un'installazione esistente"));
  g->addWidget(importa, 2, 0, 1, 2, Qt::AlignLeft);
  connect(importa, &QPushButton::clicked, this, [this] {
    // An empty folder means the dialog was cancelled, and nothing is imported.
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Cartella delle impostazioni"));
    if (!folder.isEmpty()) importSettingsFrom(folder);
  });
  auto* salva = named(new QPushButton(QStringLiteral("&Salva"), page), "ButtonArchivi");
  salva->setFixedSize(80, 25);
  g->addWidget(salva, 2, 2, Qt::AlignRight);
  g->setColumnStretch(1, 1);
  connect(salva, &QPushButton::clicked, this, [this] { ButtonArchiviClick(); });
  return page;
}

// ---- settings button and "&Salva" ---------------------------------------------------------

void TMain::SpeedButton1Click() {
  // The settings button shows all six settings pages; the selection page stays as it is, and each
  // page is hidden again by its own "&Salva".
  for (QWidget* page : {TabSheet3, TabSheet2, TabSheet4, TabSheet5, TabSheet7, TabSheetArchivi}) {
    PageControl1->setTabVisible(PageControl1->indexOf(page), true);
  }
}

void TMain::closeSettingsPage(QWidget* page) {
  // Only this page is hidden; the window goes back to the selection page.
  PageControl1->setTabVisible(PageControl1->indexOf(page), false);
  PageControl1->setCurrentWidget(TabSheet1);
}

// A RunError from post is shown with its detail and gives false, so the calling "&Salva" leaves
// its page open.
bool TMain::postConfig() {
  try {
    form_->post();
  } catch (const RunError& e) {
    showMessage(MessageKind::Error, e.message(), e.detail());
    return false;
  }
  return true;
}

void TMain::afterConfigPosted() {
  // The default export type of " Configurazione" is the same setting as the selection
  // page's list: once stored, the selection page follows it.
  if (form_->value(QStringLiteral("Modello")) == appliedModello_) return;
  // InitForm rebuilds the selection page for the new type; ComboBox7Click then reapplies the bank
  // filter to the list's current bank.
  InitForm();
  ComboBox7Click();
}

// The page closes only after the record was stored; a failed post leaves it open with the error
// shown.
void TMain::Button4Click() {
  if (!postConfig()) return;
  afterConfigPosted();
  closeSettingsPage(TabSheet3);
}

void TMain::Button3Click() {
  if (!postConfig()) return;
  afterConfigPosted();
  closeSettingsPage(TabSheet2);
}

void TMain::Button5Click() {
  // The grid is stored before the page's settings fields; if the grid refuses, the settings are
  // not posted and the page stays open.
  if (!GridRaccordo->submit()) return;
  if (!postConfig()) return;
  afterConfigPosted();
  closeSettingsPage(TabSheet4);
}

void TMain::Button6Click() {
  // This page has no settings fields, so storing the grid is all it needs before it closes.
  if (!GridAttivita->submit()) return;
  closeSettingsPage(TabSheet5);
}

void TMain::importSettingsFrom(const QString& folder) {
  QStringList taken;
  try {
    // On a RunError nothing below runs: the pages and grids keep what they showed before.
    taken = importSettings(brevanta_, folder);
  } catch (const RunError& e) {
    showMessage(MessageKind::Error, e.message(), e.detail());
    return;
  }
  // The form reloads the settings record and the three mapping models are selected again, so they
  // show the imported rows at once; afterConfigPosted then follows a changed Modello.
  form_->refresh();
  for (QSqlTableModel* model : {Raccordo, Attivita, Banche}) model->select();
  afterConfigPosted();
  // The names importSettings returned go into the message's detail, one per line.
  showMessage(MessageKind::Information, QStringLiteral("Impostazioni importate da %1.").arg(folder), taken.join(u'\n'));
}

void TMain::ButtonArchiviClick() {
  // The grid is stored first, then any typed password; a password that could not be stored leaves
  // aliasPasswordEdited_ set.
  if (!GridAlias->submit()) return;
  storeAliasPassword();
  if (aliasPasswordEdited_) return;  // not stored: the message said why
  closeSettingsPage(TabSheetArchivi);
}

// ---- bank filter ----------------------------------------------------------------------

void TMain::ComboBox7Click() {
  // A row being typed belongs to the bank shown so far: store it before the filter changes.
  if (!GridBanche->submit()) {
    // The list goes back to the bank the grid still shows, so the choice and the rows agree while
    // the unsaved row stays in the grid.
    ComboBox7->setCurrentIndex(ComboBox7->findText(bancheKey_));
    return;
  }
  bancheKey_ = ComboBox7->currentText();
  // The key is passed through the driver's formatValue, so it is quoted and escaped the way that
  // database expects instead of being pasted into the filter as it is.
  QSqlField key(QStringLiteral("Tracciato"), QMetaType(QMetaType::QString));
  key.setValue(bancheKey_);
  Banche->setFilter(QStringLiteral("Tracciato = ") + brevanta_.db().driver()->formatValue(key));
  // bancheKey_ has already moved to the new bank even when select fails; the error is only shown.
  if (!Banche->select()) showMessage(MessageKind::Error, Banche->lastError().text());
}

void TMain::BancheNewRecord(QSqlRecord& record) {
  // setGenerated makes the insert include Tracciato even though the column is hidden and never
  // edited.
  record.setValue(QStringLiteral("Tracciato"), ComboBox7->currentText());
  record.setGenerated(QStringLiteral("Tracciato"), true);
}

// ---- alias passwords ------------------------------------------------------------------

void TMain::showAliasPassword() {
  const QModelIndex current = GridAlias->currentIndex();
  // Whatever was typed for the previous alias is dropped from here on; storeAliasPassword has to
  // run before this if it is to be kept.
  aliasPasswordEdited_ = false;
  if (!current.isValid()) {
    aliasPasswordRow_ = QPersistentModelIndex();
    EditAliasPassword->clear();
    EditAliasPassword->setEnabled(false);
    return;
  }
  // A persistent index on the name column follows the row when rows move and turns invalid when
  // the row is removed, which storeAliasPassword checks.
  aliasPasswordRow_ = QPersistentModelIndex(Alias->index(current.row(), Alias->nameColumn()));
  const QString name = aliasPasswordRow_.data().toString();
  // A row with no name yet reads no secret and shows an empty password.
  EditAliasPassword->setText(name.isEmpty() ? QString() : brevanta_.secrets().read(Secrets::aliasKey(name)));
  EditAliasPassword->setEnabled(true);
}

void TMain::storeAliasPassword() {
  // With nothing typed since the last load or store, there is nothing to write.
  if (!aliasPasswordEdited_) return;
  if (!aliasPasswordRow_.isValid()) {
    aliasPasswordEdited_ = false;  // the alias was deleted
    return;
  }
  const QString name = aliasPasswordRow_.data().toString().trimmed();
  // aliasPasswordEdited_ stays set, so ButtonArchiviClick keeps the page open until a name is
  // given.
  if (name.isEmpty()) {
    showMessage(MessageKind::Warning, QStringLiteral("Indicare il nome dell'archivio prima della sua password."));
    return;
  }
  try {
    brevanta_.secrets().write(Secrets::aliasKey(name), EditAliasPassword->text());
    // The flag is cleared only after a write that succeeded; after a RunError it stays set and the
    // page stays open.
    aliasPasswordEdited_ = false;
  } catch (const RunError& e) {
    showMessage(MessageKind::Error, e.message(), e.detail());
  }
}

}  // namespace creavelt
