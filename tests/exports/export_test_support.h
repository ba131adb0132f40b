#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <QByteArray>
#include <QDate>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include "app/brevanta.h"
#include "app/dispatch/dispatcher.h"
#include "app/run_context.h"
#include "base/money.h"

// Readable test failures for Qt texts.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace creavelt::exports_test {

// What a run shows, kept for the test to look at.
struct Recorder : RunSink {
  QStringList statuses;
  QStringList errors;
  QStringList otherMessages;
  QString periodFrom;
  QString periodTo;
  int gaugeMax = -1;
  void status(const QString& t) override { statuses << t; }
  void gaugeMaximum(int m) override { gaugeMax = m; }
  void gaugePosition(int) override {}
  void gaugeState(GaugeState) override {}
  void periodLabels(const QString& from, const QString& to) override {
    periodFrom = from;
    periodTo = to;
  }
  void message(MessageKind k, const QString& text, const QString& detail) override {
    (k == MessageKind::Error ? errors : otherMessages) << (detail.isEmpty() ? text : text + u'\n' + detail);
  }
  void procediEnabled(bool) override {}
};

// A settings database in a temporary folder, with the output folder "out" as Percorso.
struct Office {
  QTemporaryDir dir;
  std::unique_ptr<Brevanta> brevanta;
  QString out;
  Recorder sink;
  Selection selection;
  static inline const QDate kToday{2026, 1, 15};

  Office();
  Config& config() { return brevanta->config(); }
  void raccordo(const QString& iva, const QString& contabile, const QString& partita = {});
  // Writes a source file (bytes as given) and returns its path.
  QString writeSource(const QString& name, const QByteArray& bytes, bool inOutputFolder = false);
  // Runs the export type as "&Procedi" does; `file` answers the file dialog where there is one.
  DispatchOutcome run(const QString& exportType, const QString& file = {});
  // The records of FT.DAT (CR LF removed), or nothing when the file is not there.
  std::vector<std::string> ftDat() const;
  // The bytes of FT.DAT.
  std::string ftDatBytes() const;
  // The files in the output folder, in ordinal order.
  QStringList outputFiles() const;

  struct SummaryRow {
    QString iva;
    std::string taxable;  // Money::debugText
    std::string tax;
    bool operator==(const SummaryRow&) const = default;
  };
  std::vector<SummaryRow> summary() const;
};

void PrintTo(const Office::SummaryRow& row, std::ostream* os);

// Expected records are spelled out from the layout: these only spare counting blanks.
inline std::string sp(int n) { return std::string(n, ' '); }
inline std::string times(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}
inline const std::string kZero = "         0,00";

// A fixed-position source record: blanks, with texts put at 1-based positions.
struct FixedLine {
  std::string text;
  explicit FixedLine(int length) : text(length, ' ') {}
  FixedLine& put(int position, const std::string& value) {
    text.replace(position - 1, value.size(), value);
    return *this;
  }
};

// One run of the built creavelt-cli: its exit status and what it printed.
struct CliResult {
  int code = -1;
  QString out;
  QString err;
};
CliResult runCli(const QStringList& args);

}  // namespace creavelt::exports_test
