#pragma once

#include <chrono>
#include <functional>

#include <QString>

#include "mail/mail_message.h"

namespace creavelt {

class Config;
class Secrets;

struct SmtpSettings {
  QString server;
  int port = 25;
  QString user;
  QString password;       // used only when login is on
  bool login = false;     // AUTH with user and password after the greeting
  bool ssl = false;       // STARTTLS required (or TLS from the first byte, see implicitTls)
  bool implicitTls = false;  // TLS from the first byte (the usual port 465)
  QString caFile;         // authorities to trust instead of the system's, when set
  // An unreachable or silent server ends the attempt well within 30 seconds.
  std::chrono::seconds connectTimeout{12};
  std::chrono::seconds responseTimeout{12};
};

// The settings of the stored record; the password is read from `secrets` only for a login.
SmtpSettings smtpSettingsFromConfig(Config& config, Secrets& secrets);

// Connects, sends `message` and disconnects. Progress texts (connection states, "Invio di
// posta in corso....", "Messaggio inviato.") go to `status`. Throws MailError with the
// cause in Italian; no text it produces contains the password.
void sendMail(const SmtpSettings& settings, const MailMessage& message,
              const std::function<void(const QString&)>& status);

}  // namespace creavelt
