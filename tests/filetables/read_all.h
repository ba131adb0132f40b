/*
 * Test helpers for reading table files. readAll opens a table, copies its columns, and appends
 * every row that next yields. LoadedTable then looks values up by row index and column name.
 */
#pragma once

#include <QString>

#include "app/filetables/file_table.h"

namespace creavelt::test {

// Every live row of a table file, with lookup by column name.
struct LoadedTable {
  std::vector<Column> columns;
  std::vector<Row> rows;
  int column(const QString& name) const {
    for (std::size_t i = 0; i < columns.size(); ++i)
      if (columns[i].name == name) return static_cast<int>(i);
    return -1;
  }
  QVariant at(std::size_t row, const QString& name) const { return rows.at(row).at(column(name)); }
};

inline QString dataFile(const char* name) { return QStringLiteral(CREAVELT_TEST_DATA "/") + QString::fromUtf8(name); }

inline LoadedTable readAll(const QString& path, const ReadOptions& options = {}) {
  auto t = openFileTable(path, options);
  LoadedTable out{t->columns(), {}};
  Row r;
  while (t->next(r)) out.rows.push_back(r);
  return out;
}

}  // namespace creavelt::test
