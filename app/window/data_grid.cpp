#include "app/window/data_grid.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QMessageBox>
#include <QSqlError>
#include <QSqlTableModel>

namespace creavelt {

DataGrid::DataGrid(QSqlTableModel* model, QWidget* parent) : QTableView(parent), model_(model) {
  model_->setEditStrategy(QSqlTableModel::OnRowChange);
  // While the model removes or reloads rows the current index moves by itself: the row left
  // then is going away and must be neither stored nor dropped a second time. Connected
  // before the view's own handlers, which move the current index.
  connect(model_, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { ++modelChanging_; });
  connect(model_, &QAbstractItemModel::rowsRemoved, this, [this] { --modelChanging_; });
  connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { ++modelChanging_; });
  connect(model_, &QAbstractItemModel::modelReset, this, [this] { --modelChanging_; });
  setModel(model_);
  // The view stores the row it leaves by itself; this grid decides instead, so that a new
  // row left blank is dropped rather than stored (see currentChanged).
  QObject::disconnect(selectionModel(), SIGNAL(currentRowChanged(QModelIndex, QModelIndex)), model_, SLOT(submit()));
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
  verticalHeader()->setDefaultSectionSize(20);
  verticalHeader()->setFixedWidth(14);
  horizontalHeader()->setStretchLastSection(true);
  setToolTip(QStringLiteral("Ins o doppio clic sotto l'ultima riga: nuova riga. Ctrl+Canc: elimina la riga."));
  onError_ = [this](const QString& message) { QMessageBox::warning(this, QStringLiteral("Errore"), message); };
  confirm_ = [this](const QString& question) {
    return QMessageBox::question(this, QStringLiteral("Conferma"), question) == QMessageBox::Yes;
  };
}

int DataGrid::firstVisibleColumn() const {
  for (int c = 0; c < model_->columnCount(); ++c) {
    if (!isColumnHidden(c)) return c;
  }
  return 0;
}

bool DataGrid::isBlankNewRow(int row) const {
  if (row < 0 || row >= model_->rowCount() || !model_->isDirty(model_->index(row, 0))) return false;
  // A row that exists in the table has its original values; only an inserted row has none.
  if (model_->headerData(row, Qt::Vertical).toString() != QStringLiteral("*")) return false;
  for (int c = 0; c < model_->columnCount(); ++c) {
    if (isColumnHidden(c)) continue;
    if (!model_->data(model_->index(row, c)).toString().trimmed().isEmpty()) return false;
  }
  return true;
}

void DataGrid::finishEditing() {
  // An open editor's text goes into the row; the row itself is stored or dropped by the caller.
  if (state() != QAbstractItemView::EditingState) return;
  for (QWidget* editor : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (editor->isHidden()) continue;  // an editor already closed, waiting to be deleted
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
  }
}

void DataGrid::dropNewRow(int row) {
  finishEditing();
  ++modelChanging_;
  model_->revertRow(row);
  --modelChanging_;
}

void DataGrid::dropBlankNewRows() {
  for (int row = model_->rowCount() - 1; row >= 0; --row) {
    if (isBlankNewRow(row)) dropNewRow(row);
  }
}

bool DataGrid::submit() {
  finishEditing();
  dropBlankNewRows();
  if (!model_->isDirty()) return true;
  if (model_->submitAll()) return true;
  onError_(model_->lastError().text());
  return false;
}

bool DataGrid::appendRow() {
  if (!submit()) return false;
  const int row = model_->rowCount();
  if (!model_->insertRow(row)) {
    onError_(model_->lastError().text());
    return false;
  }
  const QModelIndex index = model_->index(row, firstVisibleColumn());
  setCurrentIndex(index);
  edit(index);
  return true;
}

bool DataGrid::deleteCurrentRow() {
  const QModelIndex current = currentIndex();
  if (!current.isValid()) return false;
  if (isBlankNewRow(current.row())) {
    dropNewRow(current.row());
    return true;
  }
  if (!submit()) return false;
  if (!confirm_(QStringLiteral("Eliminare la riga selezionata?"))) return false;
  if (!model_->removeRow(current.row())) {
    onError_(model_->lastError().text());
    model_->revertAll();
    return false;
  }
  if (model_->isDirty() && !model_->submitAll()) {
    onError_(model_->lastError().text());
    return false;
  }
  model_->select();
  return true;
}

void DataGrid::keyPressEvent(QKeyEvent* event) {
  if (state() != QAbstractItemView::EditingState) {
    if (event->key() == Qt::Key_Insert) {
      appendRow();
      return;
    }
    if (event->key() == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier)) {
      deleteCurrentRow();
      return;
    }
    if (event->key() == Qt::Key_Down && event->modifiers() == Qt::NoModifier &&
        (model_->rowCount() == 0 || currentIndex().row() == model_->rowCount() - 1) &&
        !isBlankNewRow(currentIndex().row())) {
      appendRow();
      return;
    }
  }
  QTableView::keyPressEvent(event);
}

void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  const bool leftRow = modelChanging_ == 0 && previous.isValid() && current.row() != previous.row();
  // The view would store the row it leaves with its editor's text; a blank new row must be
  // dropped instead, so the editor is finished here and the row judged below.
  if (leftRow) finishEditing();
  QTableView::currentChanged(current, previous);
  if (!leftRow) return;
  const int left = previous.row();
  if (left >= model_->rowCount() || !model_->isDirty(model_->index(left, 0))) return;
  if (isBlankNewRow(left)) {
    dropNewRow(left);
  } else if (!model_->submitAll()) {
    onError_(model_->lastError().text());
  }
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  // Below the last row there is no cell to edit: a double click there starts a new row.
  if (!indexAt(event->position().toPoint()).isValid()) {
    appendRow();
    return;
  }
  QTableView::mouseDoubleClickEvent(event);
}

void DataGrid::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  QAction* add = menu.addAction(QStringLiteral("Nuova riga"));
  QAction* del = menu.addAction(QStringLiteral("Elimina riga"));
  del->setEnabled(currentIndex().isValid());
  QAction* chosen = menu.exec(event->globalPos());
  if (chosen == add) appendRow();
  if (chosen == del) deleteCurrentRow();
}

}  // namespace creavelt
