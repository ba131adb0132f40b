#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <QDate>
#include <QJsonValue>
#include <QStringList>
#include <QTemporaryDir>

#include "app/brevanta.h"
#include "app/run_context.h"

// Readable failure output for the texts compared by the tests.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace creavelt::sheetstest {

struct Recorder : RunSink {
  QStringList statuses;
  QStringList messages;  // "info: ...", "warning: ...", "error: ..."
  QString labelFrom, labelTo;
  int gaugeMax = -1;
  int gaugePos = 0;
  void status(const QString& t) override { statuses << t; }
  void gaugeMaximum(int m) override { gaugeMax = m; }
  void gaugePosition(int p) override { gaugePos = p; }
  void gaugeState(GaugeState) override {}
  void periodLabels(const QString& from, const QString& to) override {
    labelFrom = from;
    labelTo = to;
  }
  void message(MessageKind k, const QString& t, const QString& detail) override;
  void procediEnabled(bool) override {}
};

// One cell of a test workbook: a text, a number, or a date cell ({"date": "YYYY-MM-DD"}).
struct Cell {
  int row;
  int column;
  QJsonValue value;
};
QJsonValue dateCell(const char* isoDate);
// Writes the cells to an .xlsx file with openpyxl (tests/sheets/make_workbook.py).
void writeWorkbookFile(const std::vector<Cell>& cells, const QString& path);

// A settings database, an output folder and a workbook folder, all temporary.
struct SheetWorkspace {
  SheetWorkspace();
  QTemporaryDir dir;
  std::unique_ptr<Brevanta> brevanta;
  QString out;
  Recorder sink;
  Selection selection;
  QDate today{2026, 1, 15};

  Config& config() { return brevanta->config(); }
  void addRaccordo(const QString& iva, const QString& contabile, const QString& partita = {});
  // Writes the cells with openpyxl and stores the file's path in StringaSQL.
  QString writeWorkbook(const std::vector<Cell>& cells, const QString& name = QStringLiteral("book.xlsx"));

  // Runs a converter as the dispatcher does (files committed on success, discarded on a
  // RunError). Returns the error message, or nothing when the run delivered its output;
  // finalStatus holds the status the run ended with.
  std::optional<QString> run(const std::function<void(RunContext&)>& converter);
  QString finalStatus;

  bool exists(const QString& name) const;
  std::vector<std::string> records(const QString& name) const;  // split at CR LF
  QStringList outputFiles() const;
};

// Expected records, built from the layout tables of FT.DAT.
std::string spaces(int n);
std::string amount(const char* text);  // "22,00" right-aligned in 13
std::string text(const std::string& s, int width);  // cut or blank-padded
enum class Header { Plain, PlainBlank, Range };
std::string headerRecord(Header variant, const std::string& today, const std::string& protocol);
struct Group {
  std::string code;
  std::string tax;
  std::string taxable;
};
std::string documentRecord(const std::string& number, const std::string& date, const std::vector<Group>& groups,
                           const char* taxableTotal, const char* taxTotal, const char* documentTotal,
                           const std::string& activity);
std::string customerRecord(const std::string& name, const std::string& vat, const std::string& fiscal,
                           const std::string& address, const std::string& city, const std::string& postcode,
                           const std::string& province, char person);
struct Entry {
  std::string account;
  std::string code;
  std::string amount;
};
std::string counterRecord(const std::vector<Entry>& entries, const std::string& causale, const std::string& date);

}  // namespace creavelt::sheetstest
