/*
 * Tests the mail-building functions by their exact output. parseRecipients turns a recipient field
 * into name/address pairs or throws MailError with a cause text. formatMailbox, formatMailDate and
 * mailHeaders render header values as ASCII-only text. mailBodyText joins body lines with CRLF.
 */
#include <gtest/gtest.h>

#include <QTimeZone>

#include "mail/mail_message.h"

using namespace creavelt;

namespace {

// One table row: a raw recipient field and the list parseRecipients must return, each entry
// written as {name, address}.
struct RecipientCase {
  const char* field;
  std::vector<MailAddress> expected;
};

std::string describe(const std::vector<MailAddress>& list) {
  std::string out;
  for (const auto& a : list) out += "[" + a.name.toStdString() + "|" + a.address.toStdString() + "]";
  return out;
}

}  // namespace

TEST(MailRecipients, ReadsEveryFormOfTheField) {
  // The rows cover a bare address, and angle brackets with outer spaces. They also cover a display
  // name, a comma inside a quoted name that must not split it, and backslash escapes inside quotes
  // that are removed. Finally, ';' works as a separator and empty items between separators are
  // dropped.
  const RecipientCase cases[] = {
      {"contabilita@ufficio.it", {{"", "contabilita@ufficio.it"}}},
      {"  <contabilita@ufficio.it>  ", {{"", "contabilita@ufficio.it"}}},
      {"Studio Bianchi <studio@bianchi.it>, mario@ufficio.it",
       {{"Studio Bianchi", "studio@bianchi.it"}, {"", "mario@ufficio.it"}}},
      {"\"Rossi, Mario\" <mario@ufficio.it>,anna@ufficio.it",
       {{"Rossi, Mario", "mario@ufficio.it"}, {"", "anna@ufficio.it"}}},
      {"\"Il \\\"Grande\\\" Studio\" <g@s.it>", {{"Il \"Grande\" Studio", "g@s.it"}}},
      {"a@b.it; c@d.it", {{"", "a@b.it"}, {"", "c@d.it"}}},
      {" a@b.it , , c@d.it, ", {{"", "a@b.it"}, {"", "c@d.it"}}},
  };
  for (const auto& c : cases) {
    const auto got = parseRecipients(QString::fromUtf8(c.field));
    EXPECT_EQ(got, c.expected) << c.field << " gave " << describe(got);
  }
}

TEST(MailRecipients, RefusesAnythingThatIsNotAnAddress) {
  // Each field must throw MailError with a non-empty cause. The CR/LF rows check that a line break
  // can never carry an extra command or header through, and the last row checks that a non-ASCII
  // local part is refused.
  const char* const bad[] = {
      "",
      " , ; ",
      "contabilita",
      "@ufficio.it",
      "contabilita@",
      "a b@ufficio.it",
      "a@b@ufficio.it",
      "a@ufficio..it",
      "Nome <a@ufficio.it",
      "a@ufficio.it>\r\nRCPT TO:<intruso@altro.it",  // an extra SMTP command
      "a@ufficio.it\nBcc: intruso@altro.it",          // an extra header
      "àlfa@ufficio.it",
  };
  for (const char* field : bad) {
    // Only MailError is caught, so any other exception type escapes and fails the test; a normal
    // return is reported together with what was parsed.
    try {
      const auto got = parseRecipients(QString::fromUtf8(field));
      ADD_FAILURE() << "accepted \"" << field << "\" as " << describe(got);
    } catch (const MailError& e) {
      EXPECT_FALSE(e.cause().isEmpty());
    }
  }
}

TEST(MailRecipients, NamesTheBadItemAndTheEmptyField) {
  // The causes are user-facing texts compared exactly: a bad item is quoted on its own, and an
  // all-blank field names the form field instead.
  try {
    parseRecipients("a@b.it, contabilita");
    FAIL();
  } catch (const MailError& e) {
    EXPECT_EQ(e.cause(), "Indirizzo del destinatario non valido: contabilita");
  }
  try {
    parseRecipients("  ");
    FAIL();
  } catch (const MailError& e) {
    EXPECT_EQ(e.cause(), "Nessun destinatario indicato in \"Mail Destinatario\".");
  }
}

TEST(MailHeaders, MailboxesAreQuotedOrEncodedAndNeverBreakALine) {
  // ASCII names are quoted with quotes and backslashes escaped, non-ASCII names become an encoded
  // word, and the CR LF pair is replaced by a single space.
  EXPECT_EQ(formatMailbox({"", "a@b.it"}), "a@b.it");
  EXPECT_EQ(formatMailbox({"Studio Rossi", "a@b.it"}), "\"Studio Rossi\" <a@b.it>");
  EXPECT_EQ(formatMailbox({"Rossi, \"Mario\" \\ C.", "a@b.it"}), "\"Rossi, \\\"Mario\\\" \\\\ C.\" <a@b.it>");
  EXPECT_EQ(formatMailbox({"Società Bianchi", "a@b.it"}), "=?UTF-8?B?U29jaWV0w6AgQmlhbmNoaQ==?= <a@b.it>");
  EXPECT_EQ(formatMailbox({"Studio\r\nBcc: intruso@altro.it", "a@b.it"}), "\"Studio Bcc: intruso@altro.it\" <a@b.it>");
}

TEST(MailHeaders, LongNamesSplitIntoShortEncodedWordsWithoutCuttingACharacter) {
  // The name is long enough that one encoded word cannot hold it, and its accented letters give
  // multibyte characters that a naive split could cut.
  const QString name = QString("Società Cooperativa Agricola Attività Riunite à è ì ò ù ").repeated(3).trimmed();
  const QByteArray mailbox = formatMailbox({name, "a@b.it"});
  ASSERT_TRUE(mailbox.endsWith(" <a@b.it>"));
  QByteArray decoded;
  const QList<QByteArray> words = mailbox.left(mailbox.size() - 9).split(' ');
  EXPECT_GT(words.size(), 1);
  for (const QByteArray& w : words) {
    EXPECT_LE(w.size(), 75) << w.toStdString();
    ASSERT_TRUE(w.startsWith("=?UTF-8?B?") && w.endsWith("?=")) << w.toStdString();
    // 10 is the length of "=?UTF-8?B?" and 12 adds the closing "?=", leaving just the base64
    // payload.
    const QByteArray part = QByteArray::fromBase64(w.mid(10, w.size() - 12));
    // A payload ending inside a multibyte sequence is altered by the UTF-8 round trip, so the
    // bytes would differ.
    EXPECT_EQ(QString::fromUtf8(part).toUtf8(), part) << "a word ends inside a character";
    decoded += part;
  }
  EXPECT_EQ(QString::fromUtf8(decoded), name);
}

TEST(MailHeaders, DateIsInEnglishWithTheZoneOffset) {
  // Names of day and month stay English, and the day has no leading zero. The offset is in seconds
  // east of UTC: -12600 s is -3 h 30 min, giving "-0330".
  EXPECT_EQ(formatMailDate(QDateTime(QDate(2026, 12, 13), QTime(1, 9, 31), QTimeZone(3600))),
            "Sun, 13 Dec 2026 01:09:31 +0100");
  EXPECT_EQ(formatMailDate(QDateTime(QDate(2024, 3, 2), QTime(23, 0, 5), QTimeZone(-12600))),
            "Sat, 2 Mar 2024 23:00:05 -0330");
  EXPECT_EQ(formatMailDate(QDateTime(QDate(2024, 8, 1), QTime(12, 0), QTimeZone(0))),
            "Thu, 1 Aug 2024 12:00:00 +0000");
}

TEST(MailHeaders, AllHeadersAreAsciiInTheirOrder) {
  // Headers come in a fixed order, and To joins its mailboxes with ", ". An ASCII subject is kept
  // as written, while a non-ASCII one is encoded.
  MailMessage m;
  m.from = {"Società Bianchi", "invio@bianchi.it"};
  m.to = {{"Contabilità", "c@ufficio.it"}, {"", "m@ufficio.it"}};
  m.subject = "Invio dati contabili";
  m.date = QDateTime(QDate(2024, 3, 2), QTime(10, 0), QTimeZone(3600));
  m.messageId = "<1@bianchi.it>";
  const QList<QByteArray> expected = {
      "From: =?UTF-8?B?U29jaWV0w6AgQmlhbmNoaQ==?= <invio@bianchi.it>",
      "To: =?UTF-8?B?Q29udGFiaWxpdMOg?= <c@ufficio.it>, m@ufficio.it",
      "Subject: Invio dati contabili",
      "Date: Sat, 2 Mar 2024 10:00:00 +0100",
      "Message-ID: <1@bianchi.it>",
  };
  EXPECT_EQ(mailHeaders(m), expected);
  m.subject = "Attività";
  EXPECT_EQ(mailHeaders(m).at(2), "Subject: =?UTF-8?B?QXR0aXZpdMOg?=");
}

TEST(MailBody, LinesEndWithCrLfInUtf8) {
  // Every line, the last and the empty one included, ends with CRLF, and non-ASCII text is emitted
  // as UTF-8 bytes.
  EXPECT_EQ(mailBodyText({"Documenti Rossi", "Attività B", ""}), "Documenti Rossi\r\nAttivit\xc3\xa0 B\r\n\r\n");
}
