#pragma once

#include <memory>

#include <QDate>
#include <QString>

#include "app/selection.h"
#include "base/output_batch.h"

namespace creavelt {

class Brevanta;
class Config;

enum class MessageKind { Information, Warning, Error };

// What the progress gauge is showing; each face of the program draws it its own way.
enum class GaugeState {
  Working,   // the run reads or writes
  Checking,  // a first pass that reads and checks every source before anything is written
  Done,      // the run ended with its output in place
  Stopped,   // the run ended without its output
};

// Where a run's progress and messages go: the window's status bar, gauge and message boxes,
// the command line's stderr, or a test's recorder.
class RunSink {
 public:
  virtual ~RunSink() = default;
  virtual void status(const QString& text) = 0;  // panel 0 of the status bar
  virtual void gaugeMaximum(int maximum) = 0;
  virtual void gaugePosition(int position) = 0;
  virtual void gaugeState(GaugeState state) = 0;
  virtual void periodLabels(const QString& from, const QString& to) = 0;
  // A modal message with one OK button; `detail` is extra text the user may expand.
  virtual void message(MessageKind kind, const QString& text, const QString& detail) = 0;
  virtual void procediEnabled(bool enabled) = 0;
  // A run begins: what the previous run left on show (status, gauge, period labels, the
  // list of files written) no longer applies.
  virtual void runStarting() {}
  // A run ended with its output in place: `summary` names the files and what they hold.
  virtual void written(const QString& summary) { (void)summary; }
};

// A sink that shows nothing: for runs whose progress nobody watches (benchmarks, batch use).
class NullSink : public RunSink {
 public:
  void status(const QString&) override {}
  void gaugeMaximum(int) override {}
  void gaugePosition(int) override {}
  void gaugeState(GaugeState) override {}
  void periodLabels(const QString&, const QString&) override {}
  void message(MessageKind, const QString&, const QString&) override {}
  void procediEnabled(bool) override {}
};

// Everything a converter receives: the selection, the settings and databases, progress and
// messages, and the run's output files. Nothing else of the window reaches a converter.
class RunContext {
 public:
  RunContext(Brevanta& brevanta, Selection selection, RunSink& sink, QDate today = QDate::currentDate());
  ~RunContext();

  // The export type being run (the setting Modello at the start of the run).
  const QString& exportType() const { return exportType_; }
  const Selection& selection() const { return selection_; }
  Brevanta& brevanta() { return brevanta_; }
  Config& config();
  const QDate& today() const { return today_; }

  // Progress.
  void setStatus(const QString& text);
  const QString& status() const { return status_; }
  void setGaugeMaximum(int maximum);
  void setGaugePosition(int position);
  void stepGauge(int by = 1);
  int gaugePosition() const { return gaugePos_; }
  int gaugeMaximum() const { return gaugeMax_; }
  void setGaugeState(GaugeState state);
  // The two display labels of " Periodo Estrazione ": the dates that bound the data read.
  void setPeriodLabels(const QString& from, const QString& to);
  void setPeriodLabels(const QDate& from, const QDate& to);

  // Messages.
  void info(const QString& text, const QString& detail = {});
  void warning(const QString& text, const QString& detail = {});
  void error(const QString& text, const QString& detail = {});

  // The heading of the summary report for this run (period or period labels).
  QString periodHeading() const;

  // The run's output files in the folder Percorso (created on first use).
  OutputBatch& output();

  RunSink& sink() { return sink_; }

 private:
  Brevanta& brevanta_;
  Selection selection_;
  RunSink& sink_;
  QDate today_;
  QString exportType_;
  QString status_;
  int gaugeMax_ = 0;
  int gaugePos_ = 0;
  std::unique_ptr<OutputBatch> output_;
};

}  // namespace creavelt
