#pragma once

#include <functional>

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include "app/run_context.h"

class QLabel;
class QProgressBar;

namespace creavelt {

// The window's side of a run: status panel 0, the gauge, the period labels, message boxes
// and the "&Procedi" state. The run has the one user-interface thread, so the sink lets the
// window repaint every few tens of milliseconds; user input waits until the run ends.
class WindowSink : public RunSink {
 public:
  using MessageFn = std::function<void(MessageKind, const QString&, const QString&)>;
  using EnableFn = std::function<void(bool)>;

  WindowSink(QLabel* statusPanel, QProgressBar* gauge, QLabel* fromLabel, QLabel* toLabel, QLabel* writtenLabel,
             MessageFn message, EnableFn procediEnabled);

  void status(const QString& text) override;
  void gaugeMaximum(int maximum) override;
  void gaugePosition(int position) override;
  void gaugeState(GaugeState state) override;
  void periodLabels(const QString& from, const QString& to) override;
  void message(MessageKind kind, const QString& text, const QString& detail) override;
  void procediEnabled(bool enabled) override;
  void runStarting() override;
  void written(const QString& summary) override;

  // The gauge's stylesheet for a state: navy while working and when done (as at start),
  // maroon while a first pass checks the sources, grey when the run stopped.
  static QString gaugeStyle(GaugeState state);

 private:
  void keepResponsive();
  void showProgress();  // the latest status and gauge position, when they are not on show yet
  QPointer<QLabel> status_;
  QPointer<QProgressBar> gauge_;
  QPointer<QLabel> from_;
  QPointer<QLabel> to_;
  QPointer<QLabel> written_;
  MessageFn message_;
  EnableFn procediEnabled_;
  QElapsedTimer sincePump_;
  QElapsedTimer sinceStatusPaint_;
  QString pendingStatus_;
  bool statusPending_ = false;
  int pendingPosition_ = -1;  // none
};

}  // namespace creavelt
