#pragma once

#include <functional>

#include <QElapsedTimer>
#include <QPointer>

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

  WindowSink(QLabel* statusPanel, QProgressBar* gauge, QLabel* fromLabel, QLabel* toLabel, MessageFn message,
             EnableFn procediEnabled);

  void status(const QString& text) override;
  void gaugeMaximum(int maximum) override;
  void gaugePosition(int position) override;
  void gaugeColor(const QColor& color) override;
  void periodLabels(const QString& from, const QString& to) override;
  void message(MessageKind kind, const QString& text, const QString& detail) override;
  void procediEnabled(bool enabled) override;

  // The gauge's stylesheet for a chunk colour (navy at start).
  static QString gaugeStyle(const QColor& color);

 private:
  void keepResponsive();
  QPointer<QLabel> status_;
  QPointer<QProgressBar> gauge_;
  QPointer<QLabel> from_;
  QPointer<QLabel> to_;
  MessageFn message_;
  EnableFn procediEnabled_;
  QElapsedTimer sincePump_;
};

}  // namespace creavelt
