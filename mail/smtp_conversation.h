#pragma once

// The SMTP client's view of one conversation with the server, for its progress texts and
// for naming the cause of a failure. Internal to mail/.

#include <functional>

#include <curl/curl.h>

#include <QByteArray>
#include <QString>

#include "mail/smtp_client.h"

namespace creavelt {

// How far the conversation has come.
enum class SmtpPhase { Connect, Greeting, StartTls, Auth, MailFrom, Recipient, Data };

// Fed by libcurl's debug callback. It sees every line the client sends, credentials
// included: it keeps only the command names and the recipient addresses, never the rest
// of a line.
struct SmtpConversation {
  const std::function<void(const QString&)>* status = nullptr;
  QString host;
  SmtpPhase phase = SmtpPhase::Connect;
  bool quitting = false;  // the reply to QUIT says nothing about what failed
  QByteArray lastReply;
  QByteArray lastRecipient;

  void say(const QString& text) const {
    if (status && *status) (*status)(text);
  }
  // A CURLOPT_DEBUGFUNCTION; `user` is the conversation.
  static int onCurlDebug(CURL*, curl_infotype type, char* data, size_t size, void* user);
};

// "server:port" as the user typed the server.
QString smtpHostLabel(const SmtpSettings& s);

// The cause of a failed transfer in Italian, from curl's code and where the conversation
// stopped.
QString smtpFailureCause(CURLcode rc, const SmtpConversation& c, const SmtpSettings& s);

// `text` with the password removed, as typed and in the base64 forms of the login exchange
// (a server can echo a line it did not understand).
QString withoutSecret(QString text, const SmtpSettings& s);

}  // namespace creavelt
