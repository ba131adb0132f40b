#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "app/brevanta.h"
#include "app/run_context.h"
#include "journal/sales_run.h"

namespace creavelt::test {

struct RecordingSink : RunSink {
  QStringList statuses;
  QStringList messages;  // "kind: text"
  std::vector<int> gauge;
  void status(const QString& t) override { statuses << t; }
  void gaugeMaximum(int) override {}
  void gaugePosition(int p) override { gauge.push_back(p); }
  void gaugeState(GaugeState) override {}
  void periodLabels(const QString&, const QString&) override {}
  void message(MessageKind k, const QString& t, const QString&) override {
    static const char* names[] = {"info", "warning", "error"};
    messages << QString::fromLatin1(names[static_cast<int>(k)]) + QStringLiteral(": ") + t;
  }
  void procediEnabled(bool) override {}
};

// A settings database and an output folder of their own, in a temporary folder.
struct Workspace {
  QTemporaryDir dir;
  std::unique_ptr<Brevanta> brevanta;
  QString out;
  Workspace();
  Config& config() { return brevanta->config(); }
  void addRaccordo(const QString& iva, const QString& contabile, const QString& partita = {});
  QString outPath(const QString& name) const { return QDir(out).filePath(name); }
  bool exists(const QString& name) const { return QFile::exists(outPath(name)); }
  std::string read(const QString& name) const;
  QStringList outputFiles() const { return QDir(out).entryList(QDir::Files); }
};

// A row of Riepilogo as the table holds it.
struct SummaryRow {
  QString iva;
  QString flag;
  Money imponibile;
  Money imposta;
  bool operator==(const SummaryRow&) const = default;
};
std::vector<SummaryRow> summaryRows(Brevanta& brevanta);

// What the dispatcher does around a converter: commit on success, discard on RunError.
// Returns the error message, or nothing when the run succeeded.
std::optional<QString> runLikeDispatcher(RunContext& ctx, const std::function<void(RunContext&)>& converter);

// The records of a file split at CR LF (the last, empty piece dropped).
std::vector<std::string> records(const std::string& bytes);

}  // namespace creavelt::test
