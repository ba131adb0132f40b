#pragma once

#include <functional>

#include <QTableView>

class QSqlTableModel;

namespace creavelt {

// A grid over one table of Brevanta. A row is stored when the user leaves it for another
// row (or when the page's "&Salva" calls submit()); a new row left without any value is
// dropped instead of stored. Insert (or the arrow down on the last row, a double click
// below the rows, or the context menu) adds a row; Ctrl+Delete (or the context menu)
// deletes the current one.
class DataGrid : public QTableView {
  Q_OBJECT
 public:
  using ErrorHook = std::function<void(const QString& message)>;
  using ConfirmHook = std::function<bool(const QString& question)>;

  DataGrid(QSqlTableModel* model, QWidget* parent = nullptr);

  QSqlTableModel* tableModel() const { return model_; }
  void setErrorHook(ErrorHook hook) { onError_ = std::move(hook); }
  void setConfirmHook(ConfirmHook hook) { confirm_ = std::move(hook); }

  // Stores the pending row, if any. False (and the error shown) when the table refused it;
  // the row then keeps its changes.
  bool submit();
  // Adds an empty row at the end (after storing the pending one) and starts editing it.
  bool appendRow();
  // Deletes the current row after the user's confirmation.
  bool deleteCurrentRow();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  bool isBlankNewRow(int row) const;
  void dropBlankNewRows();
  void dropNewRow(int row);
  void finishEditing();
  int firstVisibleColumn() const;
  QSqlTableModel* model_;
  ErrorHook onError_;
  ConfirmHook confirm_;
  int modelChanging_ = 0;
};

}  // namespace creavelt
