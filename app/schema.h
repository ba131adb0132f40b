#pragma once

#include <vector>

#include <QString>
#include <QStringList>

namespace creavelt {

// What a stored field holds. Money columns keep 1/10000 units as integers; dates are ISO text.
enum class FieldType { Text, Logical, Integer, Money, Date };

struct FieldDef {
  QString name;
  FieldType type = FieldType::Text;
};

struct TableDef {
  QString name;
  std::vector<FieldDef> fields;
  bool userEditable = false;  // a settings table the user edits and can export/import
  QStringList fieldNames() const;
  const FieldDef* field(QStringView name) const;  // case-insensitive
};

// The tables of Brevanta other than Config, in creation order.
const std::vector<TableDef>& brevantaTables();
const TableDef* brevantaTable(QStringView name);  // case-insensitive

// Current schema version of Brevanta (PRAGMA user_version).
constexpr int kSchemaVersion = 1;

}  // namespace creavelt
