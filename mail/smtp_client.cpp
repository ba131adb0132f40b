// SMTP delivery over libcurl: one connection per message, MIME built by curl_mime.

#include "mail/smtp_client.h"

#include <memory>
#include <mutex>

#include <curl/curl.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include "app/config.h"
#include "app/secrets.h"
#include "mail/smtp_conversation.h"

namespace creavelt {

namespace {

// Owns an easy handle. It is destroyed before the option strings, lists and MIME tree that the
// handle points to, because those are declared earlier in sendMail.
struct CurlEasyDeleter {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct CurlMimeDeleter {
  void operator()(curl_mime* m) const { curl_mime_free(m); }
};
struct CurlListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using CurlList = std::unique_ptr<curl_slist, CurlListDeleter>;

// Appends a copy of `item` to the owned list and keeps ownership of the whole chain. On failure
// curl_slist_append returns null and leaves the old list intact, so what was built so far is still
// freed by `list`. On success it returns the same head when the list was non-empty. Calling
// release first stops reset from freeing that head, which is still in use.
void appendTo(CurlList& list, const QByteArray& item) {
  curl_slist* grown = curl_slist_append(list.get(), item.constData());
  if (!grown) throw MailError(QStringLiteral("Memoria insufficiente per comporre il messaggio."));
  (void)list.release();
  list.reset(grown);
}

// curl_global_init must run once per process, before any handle exists; call_once also holds when
// two threads send at the same time.
void initCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

QByteArray smtpUrl(const SmtpSettings& s) {
  static const QRegularExpression hostName(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?$"));
  static const QRegularExpression ipv6(QStringLiteral("^\\[?[0-9A-Fa-f:.]+\\]?$"));
  const QString host = s.server.trimmed();
  if (host.isEmpty()) throw MailError(QStringLiteral("Server di posta in uscita non indicato."));
  if (!hostName.match(host).hasMatch() && !ipv6.match(host).hasMatch())
    throw MailError(QStringLiteral("Server di posta in uscita non valido: %1").arg(host));
  if (s.port < 1 || s.port > 65535) throw MailError(QStringLiteral("Porta del server di posta non valida: %1").arg(s.port));
  QUrl url;
  url.setScheme(s.implicitTls ? QStringLiteral("smtps") : QStringLiteral("smtp"));
  QString bare = host;
  // A bracketed literal such as "[::1]" becomes "::1"; QUrl adds the brackets back when it encodes
  // the URL.
  if (bare.startsWith(u'[')) bare = bare.mid(1, bare.size() - 2);
  url.setHost(bare, QUrl::StrictMode);
  url.setPort(s.port);
  if (!url.isValid() || url.host().isEmpty())
    throw MailError(QStringLiteral("Server di posta in uscita non valido: %1").arg(host));
  return url.toEncoded();
}

// Runs before any connection, so a missing or unreadable attachment fails at once without
// contacting the server.
void checkAttachments(const QStringList& paths) {
  for (const QString& path : paths) {
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) throw MailError(QStringLiteral("File da allegare non trovato: %1").arg(path));
    if (!info.isReadable()) throw MailError(QStringLiteral("File da allegare non leggibile: %1").arg(path));
  }
}

const char* attachmentType(const QString& path) {
  // The suffix is compared case-insensitively, so "FT.PDF" is sent as application/pdf and any
  // other file as a generic byte stream.
  return path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) ? "application/pdf" : "application/octet-stream";
}

// Turns any rejected curl_easy_setopt into a MailError that carries the option's number.
template <typename T>
void set(CURL* h, CURLoption option, T value) {
  if (curl_easy_setopt(h, option, value) != CURLE_OK)
    throw MailError(QStringLiteral("Impostazione della connessione di posta non riuscita (opzione %1).").arg(int(option)));
}

}  // namespace

// The password is read from the secret store only when authentication is on, so a setup without
// login never touches it.
SmtpSettings smtpSettingsFromConfig(Config& cfg, Secrets& secrets) {
  SmtpSettings s;
  s.server = cfg.text(u"Server").trimmed();
  s.port = cfg.integer(u"Porta");
  s.user = cfg.text(u"User").trimmed();
  s.login = cfg.flag(u"Autenticazione");
  if (s.login) s.password = secrets.read(QString::fromLatin1(Secrets::kSmtpPassword));
  s.ssl = cfg.flag(u"SSL");
  // Servers on port 465 expect TLS from the first byte, not STARTTLS.
  s.implicitTls = s.ssl && s.port == 465;
  s.caFile = cfg.text(u"CertificatoCA").trimmed();
  return s;
}

// Every local check (attachments, CA file, sender, server and port) runs before curl_easy_init, so
// a configuration error never opens a connection.
void sendMail(const SmtpSettings& s, const MailMessage& message, const std::function<void(const QString&)>& status) {
  initCurl();
  checkAttachments(message.attachments);
  if (!s.caFile.isEmpty() && !QFileInfo(s.caFile).isReadable())
    throw MailError(QStringLiteral("File dei certificati non trovato: %1").arg(s.caFile));
  if (message.from.address.isEmpty())
    throw MailError(QStringLiteral("Nome utente non indicato: è l'indirizzo del mittente."));
  if (!isUsableAddress(message.from.address))
    throw MailError(QStringLiteral("Il nome utente \"%1\" non è un indirizzo di posta valido per il mittente.")
                        .arg(message.from.address));
  const QByteArray url = smtpUrl(s);

  // Declared before the handle, so they outlive it: closing the handle still talks to the
  // server (QUIT) and reports through the conversation.
  SmtpConversation conversation;
  conversation.status = &status;
  conversation.host = s.server.trimmed();
  char errorText[CURL_ERROR_SIZE] = {};
  CurlList recipients;
  CurlList headers;
  std::unique_ptr<curl_mime, CurlMimeDeleter> mime;
  // Declared last, so it is destroyed first, while the conversation, error buffer, lists and MIME
  // tree it refers to are still alive.
  std::unique_ptr<CURL, CurlEasyDeleter> easy(curl_easy_init());
  if (!easy) throw MailError(QStringLiteral("Libreria di posta non disponibile."));
  CURL* h = easy.get();

  set(h, CURLOPT_URL, url.constData());
  set(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  set(h, CURLOPT_NOSIGNAL, 1L);
  set(h, CURLOPT_ERRORBUFFER, errorText);
  set(h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(s.connectTimeout.count()));
  set(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(s.responseTimeout.count()));
  set(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  set(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(s.responseTimeout.count()));
  set(h, CURLOPT_VERBOSE, 1L);  // feeds onCurlDebug only; nothing is printed
  set(h, CURLOPT_DEBUGFUNCTION, SmtpConversation::onCurlDebug);
  set(h, CURLOPT_DEBUGDATA, &conversation);

  // CURLUSESSL_ALL makes the transfer fail with CURLE_USE_SSL_FAILED when the server does not
  // offer STARTTLS, so nothing is sent in clear text. TLS below 1.2 and certificates that fail
  // verification or do not match the name are refused as well.
  if (s.ssl || s.implicitTls) {
    set(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    set(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    set(h, CURLOPT_SSL_VERIFYPEER, 1L);
    set(h, CURLOPT_SSL_VERIFYHOST, 2L);
  }
  const QByteArray caFile = QFile::encodeName(s.caFile);
  if (!s.caFile.isEmpty()) set(h, CURLOPT_CAINFO, caFile.constData());

  // Kept at function scope so they outlive the transfer; the password bytes are overwritten right
  // after curl_easy_perform.
  QByteArray user;
  QByteArray password;
  if (s.login) {
    user = s.user.toUtf8();
    password = s.password.toUtf8();
    set(h, CURLOPT_USERNAME, user.constData());
    set(h, CURLOPT_PASSWORD, password.constData());
  }

  // The envelope addresses use the "<local@domain>" form; the Latin-1 conversion keeps the text as
  // is, because isUsableAddress rejects non-ASCII.
  const QByteArray from = '<' + message.from.address.toLatin1() + '>';
  set(h, CURLOPT_MAIL_FROM, from.constData());
  for (const MailAddress& r : message.to) appendTo(recipients, '<' + r.address.toLatin1() + '>');
  set(h, CURLOPT_MAIL_RCPT, recipients.get());
  // With a MIME post, these lists become the message's top-level headers, above the MIME headers
  // that curl adds.
  for (const QByteArray& header : mailHeaders(message)) appendTo(headers, header);
  set(h, CURLOPT_HTTPHEADER, headers.get());

  mime.reset(curl_mime_init(h));
  if (!mime) throw MailError(QStringLiteral("Memoria insufficiente per comporre il messaggio."));
  // The body part is sent as quoted-printable UTF-8, and each attachment as a base64 part read
  // from its file during the transfer.
  const QByteArray body = mailBodyText(message.bodyLines);
  curl_mimepart* text = curl_mime_addpart(mime.get());
  curl_mime_data(text, body.constData(), static_cast<size_t>(body.size()));
  curl_mime_type(text, "text/plain; charset=UTF-8");
  curl_mime_encoder(text, "quoted-printable");
  for (const QString& path : message.attachments) {
    curl_mimepart* part = curl_mime_addpart(mime.get());
    const QByteArray local = QFile::encodeName(path);
    // The file is opened when curl reads it, so a file removed after checkAttachments surfaces as
    // CURLE_READ_ERROR.
    if (curl_mime_filedata(part, local.constData()) != CURLE_OK)
      throw MailError(QStringLiteral("File da allegare non leggibile: %1").arg(path));
    curl_mime_type(part, attachmentType(path));
    curl_mime_encoder(part, "base64");
  }
  set(h, CURLOPT_MIMEPOST, mime.get());

  if (status) status(QStringLiteral("Connessione al server di posta %1...").arg(smtpHostLabel(s)));
  // Blocks for the whole exchange. Meanwhile onCurlDebug updates `conversation` and calls
  // `status`.
  const CURLcode rc = curl_easy_perform(h);
  password.fill('\0');
  // What failed is fixed now: closing the connection below exchanges QUIT and its reply.
  const SmtpConversation reached = conversation;
  // Prefers curl's detailed message in the error buffer, which starts zeroed, and falls back to
  // the generic text for the code.
  const QString technical = QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(rc));
  easy.reset();  // disconnects whatever the outcome
  if (rc == CURLE_OK) {
    if (status) status(QStringLiteral("Messaggio inviato."));
    return;
  }

  QString cause = smtpFailureCause(rc, reached, s);
  cause += QStringLiteral("\nDettaglio tecnico: ") + technical;
  // The server's last reply is added only once the connection was made; while the phase is still
  // Connect, the server has said nothing that matters.
  if (!reached.lastReply.isEmpty() && reached.phase != SmtpPhase::Connect)
    cause += QStringLiteral("\nUltima risposta del server: ") + QString::fromUtf8(reached.lastReply);
  // The whole text is masked, because a server reply or curl's message can echo a credential.
  throw MailError(withoutSecret(cause, s));
}

}  // namespace creavelt
