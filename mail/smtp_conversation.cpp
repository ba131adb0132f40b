/*
 * Follows one SMTP exchange through libcurl's debug callback and turns a failed transfer into an
 * Italian explanation. onCurlDebug receives a SmtpConversation as its user pointer. It advances
 * the phase from the commands the client sends, reports progress through `say`, and keeps the last
 * recipient and the last server reply before QUIT. After the transfer, smtpFailureCause uses that
 * state. It first looks at curl's result code and only then at the phase. withoutSecret masks the
 * password in any text built from these pieces.
 */
#include "mail/smtp_conversation.h"

namespace creavelt {

// Always returns 0, which libcurl requires from a debug callback to go on.
int SmtpConversation::onCurlDebug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
  // The message data and the SSL records are skipped, so body and attachments never pass through
  // here.
  if (type != CURLINFO_TEXT && type != CURLINFO_HEADER_OUT && type != CURLINFO_HEADER_IN) return 0;  // the message itself
  auto& c = *static_cast<SmtpConversation*>(user);
  const QByteArray line = QByteArray(data, static_cast<qsizetype>(size)).trimmed();
  switch (type) {
    case CURLINFO_TEXT:
      if (line.startsWith("Connected to")) {
        c.phase = SmtpPhase::Greeting;
        c.say(QStringLiteral("Connesso al server %1.").arg(c.host));
      } else if (line.startsWith("SSL connection using ")) {
        // The text after the 21-character prefix "SSL connection using " is the protocol and
        // cipher curl reports.
        c.say(QStringLiteral("Connessione crittografata attiva (%1).")
                  .arg(QString::fromLatin1(line.mid(21))));
      }
      break;
    case CURLINFO_HEADER_OUT: {
      // Only the first ten characters are compared. "AUTH PLAIN" plus its base64 argument is
      // recognised as AUTH without the argument ever being stored.
      const QByteArray head = line.left(10).toUpper();
      if (head == "STARTTLS") {
        c.phase = SmtpPhase::StartTls;
        c.say(QStringLiteral("Avvio della connessione crittografata (STARTTLS)..."));
      } else if (head.startsWith("AUTH ")) {
        c.phase = SmtpPhase::Auth;
        c.say(QStringLiteral("Autenticazione sul server..."));
      } else if (head.startsWith("MAIL FROM:")) {
        c.phase = SmtpPhase::MailFrom;
      } else if (head.startsWith("RCPT TO:")) {
        c.phase = SmtpPhase::Recipient;
        const qsizetype open = line.indexOf('<');
        const qsizetype close = line.indexOf('>', open);
        c.lastRecipient = open >= 0 && close > open ? line.mid(open + 1, close - open - 1) : QByteArray();
      } else if (head == "QUIT") {
        // After QUIT, replies no longer overwrite lastReply, so it keeps the reply of the command
        // that failed.
        c.quitting = true;
      } else if (head == "DATA") {
        c.phase = SmtpPhase::Data;
        c.say(QStringLiteral("Invio di posta in corso...."));
      }
      break;
    }
    case CURLINFO_HEADER_IN:
      // Each server reply replaces the previous one and is cut to 300 bytes.
      if (!c.quitting) c.lastReply = line.left(300);
      break;
    default:
      break;
  }
  return 0;
}

// With an empty password the text is returned unchanged. Otherwise it masks four forms: the raw
// password, its base64, and the base64 of the SASL PLAIN strings "\0user\0password" and
// "user\0user\0password".
QString withoutSecret(QString text, const SmtpSettings& s) {
  if (s.password.isEmpty()) return text;
  const QByteArray pw = s.password.toUtf8();
  const QByteArray user = s.user.toUtf8();
  const QList<QByteArray> forms = {
      pw,
      pw.toBase64(),
      QByteArray(1, '\0').append(user).append('\0').append(pw).toBase64(),
      QByteArray(user).append('\0').append(user).append('\0').append(pw).toBase64(),
  };
  for (const QByteArray& f : forms) text.replace(QString::fromUtf8(f), QStringLiteral("****"));
  return text;
}

// Example: server " mail.example.it" on port 587 gives "mail.example.it:587".
QString smtpHostLabel(const SmtpSettings& s) { return QStringLiteral("%1:%2").arg(s.server.trimmed()).arg(s.port); }

// A specific curl code wins. For any other code, the phase reached decides. A rejected recipient,
// for example, names lastRecipient, and a stop before MAIL FROM gives the generic "communication
// failed" text.
QString smtpFailureCause(CURLcode rc, const SmtpConversation& c, const SmtpSettings& s) {
  const QString at = smtpHostLabel(s);
  switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
      return QStringLiteral("Server di posta %1 non trovato.").arg(s.server.trimmed());
    case CURLE_COULDNT_CONNECT:
      return QStringLiteral("Connessione al server di posta %1 non riuscita (server non raggiungibile o porta chiusa).").arg(at);
    case CURLE_OPERATION_TIMEDOUT:
      return QStringLiteral("Il server di posta %1 non ha risposto in tempo.").arg(at);
    case CURLE_USE_SSL_FAILED:
      return QStringLiteral(
                 "Il server di posta %1 non offre la connessione crittografata (STARTTLS): "
                 "nessun accesso è stato tentato e il messaggio non è stato trasmesso.")
          .arg(at);
    case CURLE_PEER_FAILED_VERIFICATION:
      return QStringLiteral(
                 "Il certificato del server di posta non è attendibile o non corrisponde al nome %1: "
                 "connessione interrotta prima di ogni accesso.")
          .arg(s.server.trimmed());
    case CURLE_SSL_CACERT_BADFILE:
      // With no CA file set, curl was using the system store, so the text sends the user to
      // configure a file instead.
      if (s.caFile.isEmpty())
        return QStringLiteral(
            "Le autorità di certificazione del sistema non sono disponibili: indicare il file dei certificati "
            "nella pagina Posta Elettronica.");
      return QStringLiteral("Il file dei certificati %1 non è utilizzabile.").arg(s.caFile);
    case CURLE_SSL_CONNECT_ERROR:
      return QStringLiteral("Connessione crittografata (TLS 1.2 o successivo) con %1 non riuscita.").arg(at);
    case CURLE_LOGIN_DENIED:
      return QStringLiteral("Accesso rifiutato dal server di posta: nome utente o password non accettati.");
    case CURLE_READ_ERROR:
      return QStringLiteral("Lettura di un file allegato non riuscita.");
    default:
      break;
  }
  switch (c.phase) {
    case SmtpPhase::Auth:
      return QStringLiteral("Accesso rifiutato dal server di posta: nome utente o password non accettati.");
    case SmtpPhase::MailFrom:
      return QStringLiteral("Il server di posta ha rifiutato il mittente %1.").arg(s.user);
    case SmtpPhase::Recipient:
      return QStringLiteral("Il server di posta ha rifiutato il destinatario %1.")
          .arg(QString::fromLatin1(c.lastRecipient));
    case SmtpPhase::Data:
      return QStringLiteral("Il server di posta ha rifiutato il messaggio.");
    default:
      return QStringLiteral("Comunicazione con il server di posta %1 non riuscita.").arg(at);
  }
}

}  // namespace creavelt
