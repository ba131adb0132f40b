#pragma once

#include <vector>

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include "app/schema.h"

namespace creavelt {

class Secrets;

// The single settings record Config. Every read goes to the stored record, so a value
// saved between two runs applies to the next run. Field names match without regard to case.
//
// `Password` is not a column: the SMTP password lives in the secrets store (see Secrets).
class Config {
 public:
  Config(QSqlDatabase db, Secrets& secrets);

  // The stored fields in their page order, with their types.
  static const std::vector<FieldDef>& fields();
  static const FieldDef* field(QStringView name);  // nullptr when unknown
  static bool isSecret(QStringView name);           // "Password"

  // Text of a field; logical fields read "True"/"False", integers their digits.
  // Unknown names throw RunError.
  QString text(QStringView name) const;
  bool flag(QStringView name) const;
  int integer(QStringView name) const;  // 0 when not a number

  // Stores a field at once. Logical fields take True/False (also 1/0, true/false); an
  // integer field takes digits only. Throws RunError for an unknown field or a bad value.
  void set(QStringView name, const QString& value);
  void setFlag(QStringView name, bool value);

  // StringaSQL may be a database connection string with a password in it. The password
  // part ("Password=...", "PWD=...") is kept in the secrets store, never in the table:
  // text("StringaSQL") gives the string without it, connectionString() the whole string
  // for the database driver.
  QString connectionString() const;

  // Creates the table and its one record with defaults when absent.
  static void create(QSqlDatabase db, const QString& defaultOutputFolder);

 private:
  QVariant raw(const FieldDef& f) const;
  QSqlDatabase db_;
  Secrets& secrets_;
};

}  // namespace creavelt
