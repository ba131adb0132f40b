/*
 * Mails the run's files using Config's SMTP settings and the secrets store, and reports the
 * outcome through the run context instead of throwing. composeMail builds the sender, recipients,
 * subject, date, Message-ID and body, and sendMail delivers the message while forwarding its
 * progress texts to the status line.
 */
#include "mail/invia_mail.h"

#include <QUuid>

#include "app/brevanta.h"
#include "app/run_context.h"
#include "base/run_error.h"
#include "mail/mail_message.h"
#include "mail/smtp_client.h"

namespace creavelt {

namespace {

const QString kSent = QStringLiteral("Messaggio di posta correttamente inviato.");
const QString kNotSent = QStringLiteral("Errore. Messaggio di posta non inviato.");

// The domain is taken after the first '@'. A sender without one gets creavelt.invalid, and the
// UUID makes every id distinct.
QByteArray newMessageId(const QString& sender) {
  const QString domain = sender.section(u'@', 1);
  return '<' + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + '@' +
         (domain.isEmpty() ? QByteArray("creavelt.invalid") : domain.toLatin1()) + '>';
}

MailMessage composeMail(RunContext& ctx, const QStringList& attachmentPaths, const QString& user) {
  Config& cfg = ctx.config();
  const QString utente = cfg.text(u"Utente");
  MailMessage m;
  m.from = {utente, user};
  m.to = parseRecipients(cfg.text(u"Mail"));
  m.subject = QStringLiteral("Invio dati contabili");
  m.date = QDateTime::currentDateTime();
  m.messageId = newMessageId(user);
  m.bodyLines = mailBodyLines(utente, ctx.exportType(), ctx.selection());
  m.attachments = attachmentPaths;
  return m;
}

}  // namespace

// A MailError, RunError or std::exception each becomes an error with kNotSent and a false result.
// A RunError's detail follows its message on a new line when it is present.
bool InviaMail(RunContext& ctx, const QStringList& attachmentPaths) {
  // Whatever goes wrong here, the run has its files and goes on to its final status.
  try {
    const SmtpSettings settings = smtpSettingsFromConfig(ctx.config(), ctx.brevanta().secrets());
    const MailMessage message = composeMail(ctx, attachmentPaths, settings.user);
    sendMail(settings, message, [&ctx](const QString& text) { ctx.setStatus(text); });
    ctx.info(kSent);
    return true;
  } catch (const MailError& e) {
    ctx.error(kNotSent, e.cause());
  } catch (const RunError& e) {
    ctx.error(kNotSent, e.detail().isEmpty() ? e.message() : e.message() + u'\n' + e.detail());
  } catch (const std::exception& e) {
    ctx.error(kNotSent, QString::fromLocal8Bit(e.what()));
  }
  return false;
}

}  // namespace creavelt
