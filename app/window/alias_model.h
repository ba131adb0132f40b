#pragma once

#include <QSqlTableModel>

namespace creavelt {

class Secrets;

// The Alias table as the "Archivi" page edits it. The password of an alias lives in the
// secrets store under the alias name, so it follows a renamed alias and goes with a
// deleted one.
class AliasModel : public QSqlTableModel {
  Q_OBJECT
 public:
  AliasModel(QSqlDatabase db, Secrets& secrets, QObject* parent = nullptr);

  static QStringList kinds();  // "folder", "sqlite", "odbc": the stored values
  // What the page shows for a stored kind: "Cartella tabelle", "File SQLite", "ODBC".
  static QString kindCaption(const QString& kind);
  int nameColumn() const { return fieldIndex(QStringLiteral("Nome")); }

  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

 private:
  Secrets& secrets_;
};

}  // namespace creavelt
