#pragma once

#include <cstdio>

#include <QByteArray>
#include <QElapsedTimer>

#include "app/run_context.h"

namespace creavelt {

// The command line's view of a run: status texts and messages on stderr, and a progress
// line that rewrites itself when stderr is a terminal. Into a file or a pipe the status
// lines (one per invoice or document, thousands in a run) go out in blocks, at least every
// tenth of a second; messages and the end of the run go out at once.
class CliSink : public RunSink {
 public:
  explicit CliSink(std::FILE* out = stderr);
  ~CliSink() override;
  void status(const QString& text) override;
  void gaugeMaximum(int maximum) override;
  void gaugePosition(int position) override;
  void gaugeState(GaugeState) override {}
  void periodLabels(const QString& from, const QString& to) override;
  void message(MessageKind kind, const QString& text, const QString& detail) override;
  void procediEnabled(bool) override {}
  void written(const QString& summary) override;
  // Prints the final status as the last line, unless it already is.
  void finish(const QString& finalStatus);

 private:
  void clearProgress();
  void line(const QString& text);
  void flush();
  std::FILE* out_;
  QByteArray pending_;  // lines not yet written
  QElapsedTimer sinceFlush_;
  bool terminal_;
  bool progressShown_ = false;
  int max_ = 0;
  int lastPercent_ = -1;
  QString lastStatus_;
  QString lastLine_;
};

}  // namespace creavelt
