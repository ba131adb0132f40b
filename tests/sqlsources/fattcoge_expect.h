#pragma once

#include <string>
#include <vector>

#include <QString>
#include <QStringList>

#include "../dbsources/db_test_support.h"

namespace creavelt::test {

// Expected records written from the layout tables, and small helpers of these tests.

// A Raccordo row with its revenue account.
void addRaccordo(DbWorkspace& ws, const QString& iva, const QString& contabile, const QString& partita);
// The records (without CR LF) of a file of the output folder; empty when it does not exist.
QStringList outputRecords(const DbWorkspace& ws, const QString& name);
bool outputExists(const DbWorkspace& ws, const QString& name);
// A database name not used before in this process.
QString uniqueName(const char* stem);

// The counter-entry record of FT.DAT: entries (account, code, amount as written), no
// collection.
struct Entry {
  const char* account;
  const char* code;
  const char* amount;
};
std::string counterRecord(const std::vector<Entry>& entries);

// FATTCOGE.TXT, one record per document.
struct FattGroup {
  const char* taxable;  // Cents8 as written
  const char* code;     // Text(3)
  const char* tax;
};
struct FattEntry {
  const char* account;  // Text(7)
  const char* amount;   // Cents8
};
struct FattRecord {
  QString name, address, postcode, city, province;
  const char* natural;  // "SI" / "NO"
  QString fiscal, vat;
  const char* activity;  // "01"
  const char* number;    // "000021"
  const char* date;      // "05032015"
  std::vector<FattGroup> groups;
  const char* total;
  std::vector<FattEntry> entries;
};
std::string fattcogeRecord(const FattRecord& r);

}  // namespace creavelt::test
