/*
 * Reports a run on a FILE stream as text lines, plus a percentage line that rewrites itself when
 * the stream is a terminal. Every line first erases a progress line on screen, so progress never
 * mixes with text. To a terminal each line is flushed at once; otherwise lines collect in pending_
 * until 64 KiB or 100 ms since the last flush, checked only when a line arrives. message, written
 * and finish flush at once, and the destructor flushes what remains.
 */
#include "cli/cli_sink.h"

#include <QFileInfo>

#ifdef _WIN32
#include <io.h>
#define creavelt_isatty _isatty
#define creavelt_fileno _fileno
#else
#include <unistd.h>
#define creavelt_isatty isatty
#define creavelt_fileno fileno
#endif

namespace creavelt {

// Whether `out` is a terminal is decided once, here, and chooses both per-line flushing and
// progress drawing.
CliSink::CliSink(std::FILE* out) : out_(out), terminal_(creavelt_isatty(creavelt_fileno(out)) != 0) {
  sinceFlush_.start();
}

CliSink::~CliSink() { flush(); }

void CliSink::flush() {
  if (!pending_.isEmpty()) {
    std::fwrite(pending_.constData(), 1, static_cast<std::size_t>(pending_.size()), out_);
    pending_.clear();
  }
  std::fflush(out_);
  sinceFlush_.restart();
}

void CliSink::clearProgress() {
  if (progressShown_) {
    flush();
    // "\r" returns to column 0 and ESC[K erases to the end of the line, wiping the progress text
    // before the next line is written.
    std::fputs("\r\033[K", out_);
    progressShown_ = false;
  }
}

void CliSink::line(const QString& text) {
  clearProgress();
  lastLine_ = text;
  pending_ += text.toLocal8Bit();
  pending_ += '\n';
  if (terminal_ || pending_.size() >= 64 * 1024 || sinceFlush_.elapsed() >= 100) flush();
}

void CliSink::finish(const QString& finalStatus) {
  // A final status that status() or message() has just printed is not printed twice.
  if (lastLine_ != finalStatus) line(finalStatus);
  clearProgress();
  flush();
}

void CliSink::status(const QString& text) {
  if (text == lastStatus_) return;
  lastStatus_ = text;
  line(text);
}

void CliSink::gaugeMaximum(int maximum) {
  max_ = maximum;
  lastPercent_ = -1;
}

void CliSink::gaugePosition(int position) {
  if (!terminal_ || max_ <= 0) return;
  // The position is clamped to max_ and multiplied in 64 bits, e.g. 7 of 200 gives 3. Only a
  // change of a whole percent redraws.
  const int percent = static_cast<int>(100LL * std::min(position, max_) / max_);
  if (percent == lastPercent_) return;
  lastPercent_ = percent;
  flush();
  std::fprintf(out_, "\r\033[K[%3d%%] %d/%d", percent, position, max_);
  std::fflush(out_);
  progressShown_ = true;
}

// Printed before the final status, which finish() then repeats as the last line.
void CliSink::written(const QString& summary) {
  line(summary);
  flush();
}

void CliSink::periodLabels(const QString& from, const QString& to) {
  line(QStringLiteral("Periodo Estrazione: dalla data %1 alla data %2").arg(from, to));
}

void CliSink::message(MessageKind kind, const QString& text, const QString& detail) {
  line(kind == MessageKind::Warning ? QStringLiteral("Attenzione: ") + text : text);
  if (!detail.isEmpty()) line(QStringLiteral("  ") + QString(detail).replace(u'\n', QStringLiteral("\n  ")));
  flush();
}

}  // namespace creavelt
