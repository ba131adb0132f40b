#pragma once

#include <exception>
#include <string>

#include <QString>

namespace creavelt {

// The error that ends a run. Its message is Italian and user-facing and names the
// document, row or line where the run stopped. The dispatcher catches it in one place,
// discards the run's output files and reports it.
class RunError : public std::exception {
 public:
  explicit RunError(QString message, QString detail = {})
      : message_(std::move(message)), detail_(std::move(detail)), utf8_(message_.toStdString()) {}

  // A run that has already told the user why it ends (its own message box) and only needs
  // its output discarded and its final status shown.
  static RunError alreadyReported(QString finalStatus) {
    RunError e(finalStatus);
    e.reported_ = true;
    e.finalStatus_ = std::move(finalStatus);
    return e;
  }

  // The status-bar text the run ends with; by default the dispatcher's generic one.
  RunError& withFinalStatus(QString status) {
    finalStatus_ = std::move(status);
    return *this;
  }

  const QString& message() const { return message_; }
  const QString& detail() const { return detail_; }
  const QString& finalStatus() const { return finalStatus_; }
  bool reported() const { return reported_; }
  const char* what() const noexcept override { return utf8_.c_str(); }

 private:
  QString message_;
  QString detail_;
  QString finalStatus_;
  bool reported_ = false;
  std::string utf8_;
};

}  // namespace creavelt

namespace creavelt {
// The error of an export type whose converter is not part of this build yet.
inline RunError notYetAvailable(const QString& key) {
  return RunError(QStringLiteral("Tipo esportazione non ancora disponibile: ") + key);
}
}  // namespace creavelt
