/*
 * Holds one run's state and passes progress and messages on to a RunSink. Each setter stores its
 * value before forwarding it, so gaugePosition, stepGauge and status see what the sink was last
 * told. The export type is read from Config once, at construction, and the output batch is built
 * lazily.
 */
#include "app/run_context.h"

#include "app/brevanta.h"
#include "base/dates.h"

namespace creavelt {

RunContext::RunContext(Brevanta& brevanta, Selection selection, RunSink& sink, QDate today)
    : brevanta_(brevanta), selection_(std::move(selection)), sink_(sink), today_(today) {
  exportType_ = brevanta_.config().text(u"Modello");
}

RunContext::~RunContext() = default;

Config& RunContext::config() { return brevanta_.config(); }

void RunContext::setStatus(const QString& text) {
  status_ = text;
  sink_.status(text);
}

void RunContext::setGaugeMaximum(int maximum) {
  gaugeMax_ = maximum;
  sink_.gaugeMaximum(maximum);
}

void RunContext::setGaugePosition(int position) {
  gaugePos_ = position;
  sink_.gaugePosition(position);
}

// Relative to the cached position: with the position at 3, stepGauge(2) sends 5 to the sink.
void RunContext::stepGauge(int by) { setGaugePosition(gaugePos_ + by); }

void RunContext::setGaugeState(GaugeState state) { sink_.gaugeState(state); }

void RunContext::setPeriodLabels(const QString& from, const QString& to) {
  // Stored in the selection too, so periodHeading uses the labels set during the run.
  selection_.periodFromLabel = from;
  selection_.periodToLabel = to;
  sink_.periodLabels(from, to);
}

void RunContext::setPeriodLabels(const QDate& from, const QDate& to) {
  setPeriodLabels(formatDate(from), formatDate(to));
}

void RunContext::info(const QString& text, const QString& detail) {
  sink_.message(MessageKind::Information, text, detail);
}
void RunContext::warning(const QString& text, const QString& detail) {
  sink_.message(MessageKind::Warning, text, detail);
}
void RunContext::error(const QString& text, const QString& detail) {
  sink_.message(MessageKind::Error, text, detail);
}

QString RunContext::periodHeading() const { return creavelt::periodHeading(selection_, exportType_); }

OutputBatch& RunContext::output() {
  // Percorso is read on the first call only, so later changes to that setting do not move this
  // run's output.
  if (!output_) output_ = std::make_unique<OutputBatch>(config().text(u"Percorso"));
  return *output_;
}

}  // namespace creavelt
