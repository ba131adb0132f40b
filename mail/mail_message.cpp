#include "mail/mail_message.h"

#include <QLocale>
#include <QTimeZone>

#include "app/selection.h"

namespace creavelt {

namespace {

bool isPrintableAscii(const QString& text) {
  for (QChar c : text) {
    if (c.unicode() < 0x20 || c.unicode() > 0x7E) return false;
  }
  return true;
}

// Control characters never reach a header, not even inside an encoded word.
QString withoutControls(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text) out += (c.unicode() < 0x20 || c.unicode() == 0x7F) ? QChar(u' ') : c;
  return out.simplified();
}

// RFC 2047 "B" encoded words of at most 75 characters each, never splitting a character.
QByteArray encodedWords(const QString& text) {
  constexpr int kMaxBytes = 45;  // base64 of 45 bytes is 60 characters, plus "=?UTF-8?B??="
  QList<QByteArray> words;
  QByteArray chunk;
  for (int i = 0; i < text.size();) {
    const int len = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
    const QByteArray bytes = text.mid(i, len).toUtf8();
    if (chunk.size() + bytes.size() > kMaxBytes) {
      words << chunk;
      chunk.clear();
    }
    chunk += bytes;
    i += len;
  }
  if (!chunk.isEmpty()) words << chunk;
  QByteArray out;
  for (const QByteArray& w : words) {
    if (!out.isEmpty()) out += ' ';
    out += "=?UTF-8?B?" + w.toBase64() + "?=";
  }
  return out;
}

// Unstructured header text (the subject): as is when plain ASCII, else encoded words.
QByteArray headerText(const QString& text) {
  const QString clean = withoutControls(text);
  return isPrintableAscii(clean) ? clean.toLatin1() : encodedWords(clean);
}

// Splits on separators outside quotes and angle brackets.
QStringList splitRecipientItems(const QString& field) {
  QStringList items;
  QString current;
  bool quoted = false;
  bool angle = false;
  for (int i = 0; i < field.size(); ++i) {
    const QChar c = field.at(i);
    if (quoted && c == u'\\' && i + 1 < field.size()) {
      current += c;
      current += field.at(++i);
      continue;
    }
    if (c == u'"' && !angle) quoted = !quoted;
    else if (c == u'<' && !quoted) angle = true;
    else if (c == u'>' && !quoted) angle = false;
    if ((c == u',' || c == u';') && !quoted && !angle) {
      items << current;
      current.clear();
    } else {
      current += c;
    }
  }
  items << current;
  return items;
}

QString unquoted(QString name) {
  name = name.trimmed();
  if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"')) {
    name = name.mid(1, name.size() - 2);
    QString out;
    for (int i = 0; i < name.size(); ++i) {
      if (name.at(i) == u'\\' && i + 1 < name.size()) ++i;
      out += name.at(i);
    }
    return out.trimmed();
  }
  return name;
}

MailAddress parseOne(const QString& item) {
  const QString text = item.trimmed();
  MailAddress result;
  const qsizetype open = text.lastIndexOf(u'<');
  if (open >= 0) {
    if (!text.endsWith(u'>')) throw MailError(QStringLiteral("Indirizzo del destinatario non valido: %1").arg(text));
    result.address = text.mid(open + 1, text.size() - open - 2).trimmed();
    result.name = withoutControls(unquoted(text.left(open)));
  } else {
    result.address = text;
  }
  if (!isUsableAddress(result.address))
    throw MailError(QStringLiteral("Indirizzo del destinatario non valido: %1").arg(withoutControls(text)));
  return result;
}

}  // namespace

bool isUsableAddress(const QString& address) {
  const qsizetype at = address.indexOf(u'@');
  if (at <= 0 || at != address.lastIndexOf(u'@') || at == address.size() - 1) return false;
  if (address.size() > 254) return false;
  static const QString forbidden = QStringLiteral(" <>()[]\\,;:\"");
  for (QChar c : address) {
    if (c.unicode() <= 0x20 || c.unicode() >= 0x7F || forbidden.contains(c)) return false;
  }
  const QString domain = address.mid(at + 1);
  return !domain.startsWith(u'.') && !domain.endsWith(u'.') && !domain.contains(QStringLiteral(".."));
}

std::vector<MailAddress> parseRecipients(const QString& field) {
  std::vector<MailAddress> list;
  for (const QString& item : splitRecipientItems(field)) {
    if (item.trimmed().isEmpty()) continue;
    list.push_back(parseOne(item));
  }
  if (list.empty()) throw MailError(QStringLiteral("Nessun destinatario indicato in \"Mail Destinatario\"."));
  return list;
}

QByteArray formatMailbox(const MailAddress& mailbox) {
  const QByteArray address = mailbox.address.toLatin1();
  const QString name = withoutControls(mailbox.name);
  if (name.isEmpty()) return address;
  QByteArray display;
  if (isPrintableAscii(name)) {
    QString escaped = name;
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    display = '"' + escaped.toLatin1() + '"';
  } else {
    display = encodedWords(name);
  }
  return display + " <" + address + '>';
}

QByteArray formatMailDate(const QDateTime& moment) {
  const QLocale c = QLocale::c();
  const int offset = moment.offsetFromUtc() / 60;
  const int absOffset = offset < 0 ? -offset : offset;
  const QString zone = QStringLiteral("%1%2%3")
                           .arg(QChar(offset < 0 ? u'-' : u'+'))
                           .arg(absOffset / 60, 2, 10, QChar(u'0'))
                           .arg(absOffset % 60, 2, 10, QChar(u'0'));
  return (c.toString(moment, QStringLiteral("ddd, d MMM yyyy HH:mm:ss ")) + zone).toLatin1();
}

QString mailPeriodLine(const Selection& selection, const QString& modello) {
  // The report heading already spells every period the way the mail does; only a month
  // gets its word in front.
  const QString heading = periodHeading(selection, modello);
  if (!exportTypeView(modello).periodoEstrazione && selection.criterion == Criterion::Month)
    return QStringLiteral("Mese ") + heading;
  return heading;
}

QStringList mailBodyLines(const QString& utente, const QString& modello, const Selection& selection) {
  return {
      QStringLiteral("Documenti ") + utente,
      modello == u"TESMORA" ? QStringLiteral("Attività ") + selection.registro : QString(),
      mailPeriodLine(selection, modello),
      QString(),
      QStringLiteral("Messaggio inviato automaticamente da Creazione File VELT."),
  };
}

QByteArray mailBodyText(const QStringList& lines) {
  QByteArray body;
  for (const QString& line : lines) body += line.toUtf8() + "\r\n";
  return body;
}

QList<QByteArray> mailHeaders(const MailMessage& message) {
  QByteArray to;
  for (const MailAddress& r : message.to) {
    if (!to.isEmpty()) to += ", ";
    to += formatMailbox(r);
  }
  QList<QByteArray> headers = {
      "From: " + formatMailbox(message.from),
      "To: " + to,
      "Subject: " + headerText(message.subject),
      "Date: " + formatMailDate(message.date),
  };
  if (!message.messageId.isEmpty()) headers << "Message-ID: " + message.messageId;
  return headers;
}

}  // namespace creavelt
