#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include <QDate>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include "app/brevanta.h"
#include "app/run_context.h"
#include "base/money.h"

// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace creavelt::test {

// A dBase III table written for a test: C, N, D and L fields, values given as text
// (D as yyyymmdd). Records whose first value is "*DELETED*" are written deleted.
struct DbfField {
  std::string name;
  char type;
  int length;
  int decimals = 0;
};
void writeDbf(const QString& path, const std::vector<DbfField>& fields, const std::vector<std::vector<QString>>& rows);

// A SQLite source file with one table, columns declared as given ("Data TEXT" ...).
void writeSqliteTable(const QString& path, const QString& table, const QStringList& columns,
                      const std::vector<QVariantList>& rows);

struct RecordingSink : RunSink {
  QStringList statuses;
  QStringList messages;
  int maximum = -1;
  int position = 0;
  QString labelFrom, labelTo;
  void status(const QString& t) override { statuses << t; }
  void gaugeMaximum(int m) override { maximum = m; }
  void gaugePosition(int p) override { position = p; }
  void gaugeState(GaugeState) override {}
  void periodLabels(const QString& f, const QString& t) override { labelFrom = f; labelTo = t; }
  void message(MessageKind, const QString& t, const QString&) override { messages << t; }
  void procediEnabled(bool) override {}
};

// A settings database, a source folder and an output folder in a temporary folder.
struct DbWorkspace {
  QTemporaryDir dir;
  std::unique_ptr<Brevanta> brevanta;
  QString out;
  QString source;  // the folder of the source tables
  RecordingSink sink;
  QStringList ftDat;  // the records of FT.DAT after run()

  DbWorkspace();
  void addAlias(const QString& name, const QString& tipo, const QString& percorso);
  void addRaccordo(const QString& iva, const QString& contabile);
  void addAttivita(const QString& codice, const QString& attivita, const QString& contabile);
  // Runs the converter as the dispatcher does (output committed on success, discarded on
  // error). Returns the error message, or nothing. Today is 02/04/2015.
  std::optional<QString> run(const std::function<void(RunContext&)>& converter, const Selection& selection);
  // Riepilogo rows as "Iva|Flag|Imponibile|Imposta" with amounts in plain decimals.
  QStringList riepilogo() const;
  // The document records of FT.DAT (neither header, customer nor counter entry).
  QStringList documentRecords() const;
};

Selection monthSelection(int month, int year);
Selection numberSelection(int from, int to, int year);
Selection dateSelection(const QString& from, const QString& to);

// Layout pieces of FT.DAT written out for the expected records.
std::string amount(const char* text);        // right-aligned in 13
std::string text(const QString& s, int n);   // cut or blank-padded to n
std::string spaces(int n);

// The plain header of 02/04/2015 with protocol type "1".
std::string plainHeader();

// A document record from its parts, position by position as the layout orders them.
struct DocFields {
  std::string number;  // as written, right-aligned in 6
  std::string date;
  bool credit = false;
  std::vector<std::string> codes;      // up to 5
  std::vector<const char*> taxes;      // amounts as written ("22,00")
  std::vector<const char*> taxables;
  const char* taxableTotal;
  const char* taxTotal;
  const char* documentTotal;
  std::string activity;
  std::string section = "   ";
};
std::string documentRecord(const DocFields& d);

struct CustomerFields {
  QString name, vat, fiscal, address, city, postcode, province;
  char natural;
};
std::string customerRecord(const CustomerFields& c);

}  // namespace creavelt::test
