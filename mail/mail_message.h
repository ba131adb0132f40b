#pragma once

#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace creavelt {

struct Selection;

// Why a mail could not be sent, in Italian, for the detail of the error message. Never
// carries the password.
class MailError {
 public:
  explicit MailError(QString cause) : cause_(std::move(cause)) {}
  const QString& cause() const { return cause_; }

 private:
  QString cause_;
};

struct MailAddress {
  QString name;     // display name, may be empty
  QString address;  // local@domain
  bool operator==(const MailAddress&) const = default;
};

// One outgoing message, composed before any connection is made.
struct MailMessage {
  MailAddress from;
  std::vector<MailAddress> to;
  QString subject;
  QDateTime date;
  QByteArray messageId;     // "<unique@domain>"
  QStringList bodyLines;
  QStringList attachments;  // full paths, in attachment order
};

// The recipients of the setting Mail: addresses separated by commas (semicolons are taken
// as well), each either bare, in angle brackets, or after a display name ("Studio Rossi
// <studio@example.it>", quotes allowed around a name holding a comma). Empty items are
// skipped. Throws MailError naming the first item that is not a usable address, or when
// no address is left.
std::vector<MailAddress> parseRecipients(const QString& field);

// Whether `address` is local@domain with nothing that could break an SMTP command or a
// header line (no blanks, control characters, brackets, quotes, commas, non-ASCII).
bool isUsableAddress(const QString& address);

// The header form of a mailbox: `"Name" <address>`, the name as RFC 2047 encoded words
// when it is not plain printable ASCII, or the bare address when there is no name.
QByteArray formatMailbox(const MailAddress& mailbox);

// RFC 5322 date: "Sun, 13 Dec 2026 01:09:31 +0100", English names whatever the locale.
QByteArray formatMailDate(const QDateTime& moment);

// The period line of the body: the month as "Mese Marzo/2024", a number range as
// "Dal n. 5/2024 Al n. 9/2024", a date range as "Dal 01/03/2024 Al 31/03/2024", and for
// the export types that show " Periodo Estrazione " the two period labels.
QString mailPeriodLine(const Selection& selection, const QString& modello);

// The five body lines: the client, the register line of TESMORA (empty for the others),
// the period line, an empty line, the signature.
QStringList mailBodyLines(const QString& utente, const QString& modello, const Selection& selection);

// The body as sent: UTF-8, each line ended by CR LF.
QByteArray mailBodyText(const QStringList& lines);

// The top-level header lines (From, To, Subject, Date, Message-ID), ASCII only; the MIME
// headers are added by the transport.
QList<QByteArray> mailHeaders(const MailMessage& message);

}  // namespace creavelt
