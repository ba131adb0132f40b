/*
 * Shows output files in a dialog, one tab per file, each a searchable tree of records and their
 * fields, and saves a tab as CSV. buildPage reads a file whole and hands its bytes to
 * DecodedFileModel. Through readOutputFile, that model keeps only each record's offset, length,
 * number, layout and problem. Fields are decoded from the bytes when the tree asks for them, and a
 * bounded cache holds the decoded records. RecordFilter sits between the model and the tree and
 * matches records against texts().
 */
#include "app/window/output_dialog.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include "view/output_view.h"

namespace creavelt {
namespace {

// A file's records as a two-level tree: each record, then the fields `show` lists for it.
// Only each record's place and problem are kept; its fields are read from the file's bytes
// when the tree shows them, so a file of any length opens in little memory.
class DecodedFileModel : public QAbstractItemModel {
 public:
  // Columns is the count of columns (4), not a shown column. The dialog's width sums the columns
  // before Reading.
  enum Column { Name, Position, Written, Reading, Columns };

  // bytes_ holds the whole file; every Entry points into it by offset.
  DecodedFileModel(QByteArray bytes, QObject* parent) : QAbstractItemModel(parent), bytes_(std::move(bytes)) {}

  // Reads the records; false when the file is none of the three.
  bool load(const QString& fileName) {
    return readOutputFile(bytes_, fileName, heading_, [this](DecodedRecord&& r) {
      // The first record reserves room for as many entries as heading_.records announces.
      if (records_.empty()) records_.reserve(heading_.records);
      records_.push_back({r.offset, r.length, r.number, r.layout, r.problem});
    });
  }

  const FileHeading& heading() const { return heading_; }
  int problemCount() const {
    // A record counts as wrong when readOutputFile gave it a non-empty problem.
    return static_cast<int>(std::count_if(records_.begin(), records_.end(), [](const Entry& e) { return !e.problem.isEmpty(); }));
  }

  // The records again, whole, in file order.
  void forEachRecord(const std::function<void(const DecodedRecord&)>& each) const {
    // Records are decoded afresh here without the cache, so a long export neither fills nor
    // empties it.
    for (std::size_t i = 0; i < records_.size(); ++i) each(decode(i));
  }

  // Every text a record shows, for the search.
  QStringList texts(int row) const {
    const std::size_t i = static_cast<std::size_t>(row);
    const DecodedRecord r = decode(i);
    // Fields the tree does not list are left out, so the search finds only what it can show.
    QStringList out{title(records_[i]), r.problem};
    for (const DecodedField& f : r.fields) {
      if (!isShown(f)) continue;
      out << f.written << f.value;
    }
    return out;
  }

  QModelIndex index(int row, int column, const QModelIndex& parent) const override {
    // In the internal ids, 0 marks a record; a field of record r carries r + 1, so parent()
    // recovers the record from the child alone. Field 3 of record 7 has id 8, and parent() gives
    // row 8 − 1 = 7.
    if (row < 0 || column < 0 || column >= Columns) return {};
    if (!parent.isValid()) {
      return row < static_cast<int>(records_.size()) ? createIndex(row, column, quintptr(0)) : QModelIndex();
    }
    // Fields have no children: only a record (id 0) can be a parent.
    if (parent.internalId() != 0 || row >= rowCount(parent)) return {};
    return createIndex(row, column, quintptr(parent.row()) + 1);
  }

  QModelIndex parent(const QModelIndex& child) const override {
    if (!child.isValid() || child.internalId() == 0) return {};
    return createIndex(static_cast<int>(child.internalId() - 1), 0, quintptr(0));
  }

  int rowCount(const QModelIndex& parent) const override {
    if (!parent.isValid()) return static_cast<int>(records_.size());
    // Only column 0 of a record has children, as a tree expects. Counting them decodes the record
    // through the cache.
    if (parent.internalId() != 0 || parent.column() != 0) return 0;
    const Entry& e = records_[static_cast<std::size_t>(parent.row())];
    // A record with no layout, or of the wrong length, has no fields; it shows only its title and
    // problem.
    if (!readable(e)) return 0;
    return static_cast<int>(shown(static_cast<std::size_t>(parent.row())).shown.size());
  }

  // Without reading the record: one of the right length has fields to show.
  bool hasChildren(const QModelIndex& parent) const override {
    if (!parent.isValid()) return !records_.empty();
    // Answers from the length alone, so the tree can draw expanders without decoding every record.
    return parent.internalId() == 0 && parent.column() == 0 && readable(records_[static_cast<std::size_t>(parent.row())]);
  }

  int columnCount(const QModelIndex&) const override { return Columns; }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const names[Columns] = {"Campo", "Posizione", "Testo scritto", "Valore"};
    return section >= 0 && section < Columns ? QString::fromUtf8(names[section]) : QVariant();
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    if (index.internalId() == 0) return recordData(records_[static_cast<std::size_t>(index.row())], index.column(), role);
    // s.shown maps the tree row to the index among the record's fields: if only fields 1, 3 and 4
    // are listed, row 2 shows field 4.
    const Shown& s = shown(index.internalId() - 1);
    const std::size_t f = static_cast<std::size_t>(s.shown[static_cast<std::size_t>(index.row())]);
    return fieldData(s.record.fields[f], index.column(), role);
  }

 private:
  struct Entry {
    std::int64_t offset;
    int length;
    int number;
    const RecordLayout* layout;
    QString problem;
  };
  struct Shown {
    DecodedRecord record;
    std::vector<int> shown;  // the fields listed
  };

  // decode() checks this before it slices bytes_ for a record.
  static bool readable(const Entry& e) { return e.layout && e.length == e.layout->length(); }

  DecodedRecord decode(std::size_t i) const {
    const Entry& e = records_[i];
    DecodedRecord r;
    // A record that cannot be read still comes back with its place and problem, but no fields.
    if (readable(e)) {
      r = decodeRecord(*e.layout, std::string_view(bytes_.constData() + e.offset, static_cast<std::size_t>(e.length)));
    }
    r.layout = e.layout;
    r.number = e.number;
    r.offset = e.offset;
    r.length = e.length;
    r.problem = e.problem;  // with what the order of the records says
    return r;
  }

  // The records on screen, read once: a few thousand at most are kept.
  const Shown& shown(std::size_t i) const {
    auto at = cache_.find(i);
    if (at != cache_.end()) return at->second;
    // Once 4096 records are held, the cache is emptied whole; a reference from an earlier call
    // must not be kept across another call.
    if (cache_.size() >= 4096) cache_.clear();
    Shown s{decode(i), {}};
    for (std::size_t f = 0; f < s.record.fields.size(); ++f)
      if (isShown(s.record.fields[f])) s.shown.push_back(static_cast<int>(f));
    return cache_.emplace(i, std::move(s)).first->second;
  }

  static QString title(const Entry& e) {
    // A record with no layout shows "?" as its kind.
    return QStringLiteral("Record %1: %2").arg(e.number).arg(QString::fromUtf8(e.layout ? e.layout->kind : "?"));
  }

  static QVariant recordData(const Entry& r, int column, int role) {
    // Only records with a problem get the red colour and a tooltip; every record row is bold.
    if (role == Qt::ForegroundRole && !r.problem.isEmpty()) return QColor(0xa0, 0x10, 0x10);
    if (role == Qt::ToolTipRole && !r.problem.isEmpty()) return r.problem;
    if (role == Qt::FontRole) {
      QFont bold;
      bold.setBold(true);
      return bold;
    }
    if (role != Qt::DisplayRole) return {};
    switch (column) {
      case Name: return title(r);
      case Position: return QStringLiteral("byte %1").arg(r.offset);
      case Reading: return r.problem.isEmpty() ? QString() : QStringLiteral("ERRORE: %1").arg(r.problem);
      default: return {};
    }
  }

  static QVariant fieldData(const DecodedField& f, int column, int role) {
    if (role == Qt::ForegroundRole && !f.valid) return QColor(0xa0, 0x10, 0x10);
    // The written text uses a fixed-width font so its characters line up with the positions.
    if (role == Qt::FontRole && column == Written) return QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (role != Qt::DisplayRole) return {};
    switch (column) {
      case Name: return f.spec->name.empty() ? QStringLiteral("(spazi)") : QString::fromStdString(f.spec->name);
      // Positions are inclusive: a field at 10 with length 5 shows "10-14".
      case Position: return QStringLiteral("%1-%2").arg(f.position).arg(f.position + f.spec->length - 1);
      case Written: return f.written;
      case Reading: return f.valid ? f.value : QStringLiteral("NON VALIDO");
      default: return {};
    }
  }

  QByteArray bytes_;
  FileHeading heading_;
  std::vector<Entry> records_;
  // mutable because the const data() and rowCount() fill it.
  mutable std::unordered_map<std::size_t, Shown> cache_;
};

// Keeps the records that hold the searched text in any of their texts, with all their fields.
class RecordFilter : public QSortFilterProxyModel {
 public:
  RecordFilter(DecodedFileModel* source, QObject* parent) : QSortFilterProxyModel(parent), source_(source) {
    setSourceModel(source);
    setFilterCaseSensitivity(Qt::CaseInsensitive);
  }

 protected:
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
    // Field rows are always kept, so a matching record keeps all of its fields.
    if (parent.isValid()) return true;
    const QRegularExpression& wanted = filterRegularExpression();
    // An empty search keeps every record without decoding any.
    if (wanted.pattern().isEmpty()) return true;
    // Each test decodes the record, so one filter pass decodes the whole file.
    for (const QString& text : source_->texts(row))
      if (wanted.match(text).hasMatch()) return true;
    return false;
  }

 private:
  DecodedFileModel* source_;
};

// One file's page: what it is, how many records and problems, the search and the tree (no
// tree when the file cannot be read or is none of the layouts).
QWidget* buildPage(const QString& path, QWidget* parent) {
  // The page owns every widget, the model and the filter created below.
  auto* page = new QWidget(parent);
  auto* layout = new QVBoxLayout(page);
  auto* summary = new QLabel(page);
  summary->setObjectName(QStringLiteral("LabelRiepilogo"));
  summary->setWordWrap(true);
  summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(summary);

  const QString name = QFileInfo(path).fileName();
  QFile file(path);
  DecodedFileModel* model = nullptr;
  // An unreadable file, or one of no known layout, gets a page with only the message and no tree;
  // saving is then disabled on its tab.
  if (!file.open(QIODevice::ReadOnly)) {
    summary->setText(QStringLiteral("Impossibile leggere il file %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
  } else {
    model = new DecodedFileModel(file.readAll(), page);
    if (!model->load(name)) {
      delete model;
      model = nullptr;
      summary->setText(QStringLiteral("Il file %1 non è un FT.DAT, un FATTCOGE.TXT o un INPA scritto da creavelt.")
                           .arg(QDir::toNativeSeparators(path)));
    }
  }
  if (!model) {
    layout->addStretch(1);
    return page;
  }

  QString text = listingTitle(model->heading());
  const int wrong = model->problemCount();
  // The count of wrong records is shown in red, which needs rich text, so the path is HTML-escaped
  // in that case; otherwise the path goes in as plain text after a line break.
  if (wrong > 0) {
    text += QStringLiteral(", <b style=\"color:#a01010\">%1 con errori</b>").arg(wrong);
    summary->setTextFormat(Qt::RichText);
    text += QStringLiteral("<br>") + QDir::toNativeSeparators(path).toHtmlEscaped();
  } else {
    text += u'\n' + QDir::toNativeSeparators(path);
  }
  summary->setText(text);

  auto* searchRow = new QHBoxLayout;
  auto* searchLabel = new QLabel(QStringLiteral("&Cerca:"), page);
  auto* search = new QLineEdit(page);
  search->setObjectName(QStringLiteral("EditCerca"));
  search->setClearButtonEnabled(true);
  search->setPlaceholderText(QStringLiteral("numero, data, codice, importo..."));
  searchLabel->setBuddy(search);
  searchRow->addWidget(searchLabel);
  searchRow->addWidget(search, 1);
  layout->addLayout(searchRow);

  // The threshold uses the record count stated in the file's heading.
  const bool few = model->heading().records <= 2000;
  auto* filter = new RecordFilter(model, page);
  auto* tree = new QTreeView(page);
  tree->setObjectName(QStringLiteral("TreeRisultato"));
  tree->setModel(filter);
  // All rows share one height, which lets the tree skip measuring each row of a long file.
  tree->setUniformRowHeights(true);
  tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree->setSelectionBehavior(QAbstractItemView::SelectRows);
  tree->setAlternatingRowColors(true);
  tree->header()->setStretchLastSection(true);
  // A month's file opens with every field in view; a very long one opens by record.
  if (few) tree->expandAll();
  // Names, positions and the text as written whole; the reading takes the rest.
  for (int c : {DecodedFileModel::Name, DecodedFileModel::Position, DecodedFileModel::Written})
  {
    tree->resizeColumnToContents(c);
    // Adds two average characters of slack to each column fitted to its contents.
    tree->setColumnWidth(c, tree->columnWidth(c) + tree->fontMetrics().averageCharWidth() * 2);
  }
  layout->addWidget(tree, 1);

  // The search runs when typing pauses: each pass reads every record.
  auto* pause = new QTimer(page);
  pause->setSingleShot(true);
  pause->setInterval(250);
  // Each keystroke restarts the 250 ms single-shot timer, so the filter runs once typing stops.
  QObject::connect(search, &QLineEdit::textChanged, pause, qOverload<>(&QTimer::start));
  QObject::connect(pause, &QTimer::timeout, tree, [search, filter, tree, few] {
    const QString wanted = search->text().trimmed();
    // No pass runs when the trimmed text gives the same pattern as before, for example after a
    // trailing space is added to a word.
    if (wanted == filter->filterRegularExpression().pattern()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    filter->setFilterFixedString(wanted);
    // A short file is expanded again after filtering; a long one only when at most 2000 records
    // match, so clearing the search on a long file leaves it collapsed.
    if (few || (!wanted.isEmpty() && filter->rowCount() <= 2000)) tree->expandAll();
    QApplication::restoreOverrideCursor();
  });
  return page;
}

}  // namespace

OutputDialog::OutputDialog(const QStringList& files, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DialogRisultato"));
  setWindowTitle(QStringLiteral("Risultato"));
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  auto* tabs = new QTabWidget(this);
  tabs->setObjectName(QStringLiteral("TabRisultato"));
  // With one file the tab bar is hidden and that file's page fills the dialog.
  tabs->setDocumentMode(files.size() > 1);
  tabs->tabBar()->setVisible(files.size() > 1);
  for (const QString& path : files) {
    QWidget* page = buildPage(path, tabs);
    // The path is kept on the page for the name that saveCurrentAsCsv suggests.
    page->setProperty("path", path);
    tabs->addTab(page, QFileInfo(path).fileName());
  }
  layout->addWidget(tabs, 1);

  auto* buttons = new QDialogButtonBox(this);
  auto* save = buttons->addButton(QStringLiteral("&Salva CSV..."), QDialogButtonBox::ActionRole);
  save->setObjectName(QStringLiteral("ButtonSalvaCsv"));
  auto* close = buttons->addButton(QStringLiteral("&Chiudi"), QDialogButtonBox::RejectRole);
  close->setObjectName(QStringLiteral("ButtonChiudi"));
  close->setDefault(true);
  layout->addWidget(buttons);
  connect(save, &QPushButton::clicked, this, [this] { saveCurrentAsCsv(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto enableSave = [tabs, save] {
    QWidget* page = tabs->currentWidget();
    // Saving is enabled only on tabs that have a tree, that is, a file that was read.
    save->setEnabled(page && page->findChild<QTreeView*>() != nullptr);
  };
  connect(tabs, &QTabWidget::currentChanged, this, enableSave);
  enableSave();
  if (files.size() == 1) setWindowTitle(QStringLiteral("Risultato - %1").arg(QFileInfo(files.constFirst()).fileName()));
  // Wide enough for the columns read whole and a reading beside them.
  int width = 760;
  // The width comes from the first tree that findChild returns.
  if (auto* tree = findChild<QTreeView*>(QStringLiteral("TreeRisultato"))) {
    int columns = 0;
    // The width is Name, Position and Written plus 30 average characters and 60 px of margin, and
    // never below 760.
    for (int c = 0; c < DecodedFileModel::Reading; ++c) columns += tree->columnWidth(c);
    width = std::max(width, columns + fontMetrics().averageCharWidth() * 30 + 60);
  }
  // The height is at least 520 px, or 30 text lines if that is taller.
  resize(width, std::max(520, fontMetrics().height() * 30));
}

// Finds the tab widget by its object name and the tree as a child of the page. The tree's model is
// the RecordFilter, whose source is the DecodedFileModel, as buildPage sets them up.
bool OutputDialog::saveCsv(int index, const QString& path, QString* error) {
  auto* tabs = findChild<QTabWidget*>(QStringLiteral("TabRisultato"));
  QWidget* page = tabs ? tabs->widget(index) : nullptr;
  auto* tree = page ? page->findChild<QTreeView*>() : nullptr;
  if (!tree) {
    if (error) *error = QStringLiteral("Nessuna tabella da salvare.");
    return false;
  }
  const auto* filter = static_cast<const QSortFilterProxyModel*>(tree->model());
  const auto* model = static_cast<const DecodedFileModel*>(filter->sourceModel());
  CsvTable table;
  // Every record is written, whatever the search currently hides.
  model->forEachRecord([&](const DecodedRecord& r) { table.add(r); });
  // With a byte-order mark, so the spreadsheets of the office read the accents right.
  QSaveFile out(path);
  const QByteArray bytes = "\xEF\xBB\xBF" + table.text().toUtf8();
  // QSaveFile replaces the target only on commit(), so a failed write leaves any existing file as
  // it was.
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
    if (error) *error = QStringLiteral("Impossibile scrivere il file %1: %2").arg(QDir::toNativeSeparators(path), out.errorString());
    return false;
  }
  return true;
}

void OutputDialog::saveCurrentAsCsv() {
  auto* tabs = findChild<QTabWidget*>(QStringLiteral("TabRisultato"));
  if (!tabs || !tabs->currentWidget()) return;
  const QString source = tabs->currentWidget()->property("path").toString();
  // The suggested name is the source file's name with ".csv" added, in the same folder: FT.DAT
  // becomes FT.DAT.csv.
  const QString suggested = QFileInfo(source).absolutePath() + u'/' + QFileInfo(source).fileName() + QStringLiteral(".csv");
  const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Salva CSV"), suggested,
                                                    QStringLiteral("Foglio Dati (*.csv)"));
  // An empty path means the user cancelled the dialog.
  if (path.isEmpty()) return;
  QString error;
  if (!saveCsv(tabs->currentIndex(), path, &error)) QMessageBox::critical(this, QStringLiteral("Errore"), error);
}

}  // namespace creavelt
