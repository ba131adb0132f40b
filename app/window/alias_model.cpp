#include "app/window/alias_model.h"

#include <QSqlRecord>

#include "app/secrets.h"
#include "base/run_error.h"

namespace creavelt {

AliasModel::AliasModel(QSqlDatabase db, Secrets& secrets, QObject* parent)
    : QSqlTableModel(parent, db), secrets_(secrets) {
  setTable(QStringLiteral("Alias"));
  setSort(nameColumn(), Qt::AscendingOrder);
  connect(this, &QSqlTableModel::primeInsert, this,
          [](int, QSqlRecord& record) { record.setValue(QStringLiteral("Tipo"), QStringLiteral("sqlite")); });
}

QStringList AliasModel::kinds() { return {QStringLiteral("folder"), QStringLiteral("sqlite"), QStringLiteral("odbc")}; }

QString AliasModel::kindCaption(const QString& kind) {
  if (kind == u"folder") return QStringLiteral("Cartella tabelle");
  if (kind == u"sqlite") return QStringLiteral("File SQLite");
  if (kind == u"odbc") return QStringLiteral("ODBC");
  return kind;  // a value typed into the table by hand shows as it is
}

QVariant AliasModel::data(const QModelIndex& index, int role) const {
  if (role == Qt::DisplayRole && index.column() == fieldIndex(QStringLiteral("Tipo"))) {
    return kindCaption(QSqlTableModel::data(index, Qt::EditRole).toString());
  }
  return QSqlTableModel::data(index, role);
}

bool AliasModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || index.column() != nameColumn()) return QSqlTableModel::setData(index, value, role);
  const QString before = data(index).toString();
  if (!QSqlTableModel::setData(index, value, role)) return false;
  const QString after = value.toString();
  // The stored password moves with the name; an alias that already has one keeps its own.
  try {
    if (!before.isEmpty() && before != after && secrets_.has(Secrets::aliasKey(before))) {
      if (!after.isEmpty() && !secrets_.has(Secrets::aliasKey(after))) {
        secrets_.write(Secrets::aliasKey(after), secrets_.read(Secrets::aliasKey(before)));
      }
      secrets_.remove(Secrets::aliasKey(before));
    }
  } catch (const RunError&) {
    // The store cannot be written: the password stays under the old name, to be typed again.
  }
  return true;
}

bool AliasModel::removeRows(int row, int count, const QModelIndex& parent) {
  QStringList names;
  for (int r = row; r < row + count; ++r) names << data(index(r, nameColumn())).toString();
  if (!QSqlTableModel::removeRows(row, count, parent)) return false;
  for (const QString& name : names) {
    try {
      if (!name.isEmpty()) secrets_.remove(Secrets::aliasKey(name));
    } catch (const RunError&) {
      // An unwritable store keeps an unused password; nothing reads it without its alias.
    }
  }
  return true;
}

}  // namespace creavelt
