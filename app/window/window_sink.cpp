#include "app/window/window_sink.h"

#include <algorithm>

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>

namespace creavelt {

namespace {
constexpr int kPumpIntervalMs = 40;
}

WindowSink::WindowSink(QLabel* statusPanel, QProgressBar* gauge, QLabel* fromLabel, QLabel* toLabel,
                       QLabel* writtenLabel, MessageFn message, EnableFn procediEnabled)
    : status_(statusPanel),
      gauge_(gauge),
      from_(fromLabel),
      to_(toLabel),
      written_(writtenLabel),
      message_(std::move(message)),
      procediEnabled_(std::move(procediEnabled)) {
  sincePump_.start();
  sinceStatusPaint_.start();
}

QString WindowSink::gaugeStyle(GaugeState state) {
  const char* color = state == GaugeState::Checking  ? "#800000"
                      : state == GaugeState::Stopped ? "#808080"
                                                     : "#000080";
  return QStringLiteral("QProgressBar { border: 1px solid #7a7a7a; background: white; text-align: center; }"
                        "QProgressBar::chunk { background-color: %1; }")
      .arg(QLatin1String(color));
}

void WindowSink::keepResponsive() {
  if (sincePump_.elapsed() < kPumpIntervalMs) return;
  showProgress();
  // Paint and timer events only: clicks and keys stay queued for the disabled window.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  sincePump_.restart();
}

// What the run said since the last pump, into the widgets.
void WindowSink::showProgress() {
  if (statusPending_) {
    statusPending_ = false;
    if (status_) status_->setText(pendingStatus_);
  }
  if (pendingPosition_ >= 0) {
    if (gauge_) gauge_->setValue(std::clamp(pendingPosition_, gauge_->minimum(), gauge_->maximum()));
    pendingPosition_ = -1;
  }
}

void WindowSink::status(const QString& text) {
  if (!status_) return;
  // The panel takes the text when it is painted: a stream of statuses, one per document,
  // would otherwise lay the label out thousands of times for a few pictures.
  pendingStatus_ = text;
  statusPending_ = true;
  // Painted at once when it is the first for a while (it may precede a long wait: a
  // connection, a query); a stream of them is painted with the next pump.
  if (sinceStatusPaint_.elapsed() >= kPumpIntervalMs) {
    showProgress();
    status_->repaint();
    sinceStatusPaint_.restart();
  }
  keepResponsive();
}

void WindowSink::gaugeMaximum(int maximum) {
  showProgress();  // a position still to show belongs to the old maximum
  if (gauge_) gauge_->setMaximum(std::max(maximum, 1));
  keepResponsive();
}

void WindowSink::gaugePosition(int position) {
  // Taken with the next pump, like the status: the bar repaints itself at once for every
  // value that moves it, a few thousand times in a run of thousands of documents.
  pendingPosition_ = position;
  keepResponsive();
}

void WindowSink::gaugeState(GaugeState state) {
  showProgress();
  if (gauge_) gauge_->setStyleSheet(gaugeStyle(state));
}

void WindowSink::runStarting() {
  const QString unknown = QStringLiteral("?\?/?\?/?\?\?\?");
  statusPending_ = false;
  pendingPosition_ = -1;
  if (status_) status_->clear();
  if (gauge_) {
    gauge_->setStyleSheet(gaugeStyle(GaugeState::Working));
    gauge_->setValue(gauge_->minimum());
  }
  if (from_) from_->setText(unknown);
  if (to_) to_->setText(unknown);
  if (written_) written_->clear();
}

void WindowSink::written(const QString& summary) {
  showProgress();
  if (written_) written_->setText(summary);
}

void WindowSink::periodLabels(const QString& from, const QString& to) {
  if (from_) from_->setText(from);
  if (to_) to_->setText(to);
  keepResponsive();
}

void WindowSink::message(MessageKind kind, const QString& text, const QString& detail) {
  showProgress();  // the message is read beside the status it follows
  message_(kind, text, detail);
}

void WindowSink::procediEnabled(bool enabled) {
  showProgress();  // a run that ends shows its last status
  procediEnabled_(enabled);
  sincePump_.restart();
}

}  // namespace creavelt
