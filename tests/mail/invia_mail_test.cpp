// InviaMail against a real SMTP server on loopback (smtp_server.py): what arrives, how the
// connection is secured, and how every failure is reported while the run goes on.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include "app/brevanta.h"
#include "app/run_context.h"
#include "mail/invia_mail.h"
#include "mail/smtp_client.h"
#include "smtp_test_server.h"

using namespace creavelt;
using creavelt::testing::SmtpTestServer;
using creavelt::testing::TestPki;
using Mode = SmtpTestServer::Mode;

namespace {

// Creates one QCoreApplication for the whole test binary, unless one already exists.
class QtApp : public ::testing::Environment {
 public:
  void SetUp() override {
    // Static, because QCoreApplication keeps references to argc and argv for its whole lifetime.
    static int argc = 1;
    static char name[] = "mail_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) app_ = std::make_unique<QCoreApplication>(argc, argv);
  }
  // The application, if this environment created it, is destroyed after all tests.
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<QCoreApplication> app_;
};
// Registered during static initialisation. Google Test takes ownership of the environment.
[[maybe_unused]] auto* const qtApp = ::testing::AddGlobalTestEnvironment(new QtApp);

const QString kUser = "invio@studio-bianchi.test";
const QString kPassword = "Pw-s3gr3ta!2024";
const QString kSent = "Messaggio di posta correttamente inviato.";
const QString kNotSent = "Errore. Messaggio di posta non inviato.";

// A journal with CP1252 text and CR LF, and a "PDF" with every byte value: both must
// arrive byte for byte.
const QByteArray kJournal = QByteArray("00001 testata\r\n") + "Societ\xe0 \x80 Bianchi\r\n";
// All 256 byte values between PDF markers, so any charset or line-ending conversion of the
// attachment would change it.
QByteArray pdfBytes() {
  QByteArray b = "%PDF-1.4\n";
  for (int i = 0; i < 256; ++i) b += static_cast<char>(i);
  return b + "\n%%EOF\n";
}

struct Message {
  MessageKind kind;
  QString text;
  QString detail;
};

// Keeps statuses and messages in the order received and ignores gauge and label calls.
class RecordingSink : public RunSink {
 public:
  void status(const QString& text) override { statuses << text; }
  void gaugeMaximum(int) override {}
  void gaugePosition(int) override {}
  void gaugeState(GaugeState) override {}
  void periodLabels(const QString&, const QString&) override {}
  void message(MessageKind kind, const QString& text, const QString& detail) override {
    messages.push_back({kind, text, detail});
  }
  void procediEnabled(bool) override {}

  // Joins every status, message text and detail into one string, so a secret can be searched for
  // anywhere.
  QString everything() const {
    QString all = statuses.join(u'\n');
    for (const auto& m : messages) all += u'\n' + m.text + u'\n' + m.detail;
    return all;
  }
  QStringList statuses;
  std::vector<Message> messages;
};

// Nothing we show or the server saw may hold the password, as typed or base64-encoded.
void expectNoSecret(const QString& text) {
  // Checks both the typed form and the base64 form of the UTF-8 password.
  for (const QString& form : {kPassword, QString::fromLatin1(kPassword.toUtf8().toBase64())}) {
    EXPECT_FALSE(text.contains(form)) << "the password leaked into the output";
  }
}

// Turns a JSON array into strings; entries that are not strings become empty.
QStringList toStrings(const QJsonValue& v) {
  QStringList out;
  for (const QJsonValue& x : v.toArray()) out << x.toString();
  return out;
}

class InviaMailTest : public ::testing::Test {
 protected:
  // The certificates are made once per suite in their own directory. The raw pointers are freed in
  // TearDownTestSuite, the certificates before their directory.
  static void SetUpTestSuite() {
    pkiDir_ = new QTemporaryDir;
    pki_ = new TestPki(creavelt::testing::makeTestPki(pkiDir_->path()));
  }
  static void TearDownTestSuite() {
    delete pki_;
    delete pkiDir_;
  }
  // Fresh data and output directories per test, then the full configuration.
  void SetUp() override {
    ASSERT_TRUE(data_.isValid() && out_.isValid());
    brevanta_ = std::make_unique<Brevanta>(data_.path());
    configure();
  }

  // The settings of a careful office: STARTTLS with login, our test authority trusted.
  void configure() {
    Config& c = brevanta_->config();
    c.set(u"Utente", "Società Bianchi");
    c.set(u"Modello", "MAESTRO PRO");
    c.set(u"Percorso", out_.path() + "/");
    // Two named addresses, the second with a comma inside its quoted name. They must split into
    // exactly two recipients.
    c.set(u"Mail", "Contabilità <contabilita@ufficio.test>, \"Rossi, Mario\" <mario@ufficio.test>");
    c.set(u"User", kUser);
    c.set(u"Password", kPassword);
    c.set(u"Server", "127.0.0.1");
    c.setFlag(u"Autenticazione", true);
    c.setFlag(u"SSL", true);
    // Only this test authority is trusted, so certificate cases depend on which file is named
    // here.
    c.set(u"CertificatoCA", pki_->caFile);
    journalPath_ = out_.path() + "/FT.DAT";
    pdfPath_ = out_.path() + "/FT.PDF";
    // Both attachments are rewritten at every configure, so a case that deleted one gets it back.
    write(journalPath_, kJournal);
    write(pdfPath_, pdfBytes());
  }

  static void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  // TLS modes get the server certificate, or with wrongName the one made for another name. Porta
  // is set to the port the server actually got, so the server must be created before send.
  std::unique_ptr<SmtpTestServer> server(Mode mode, bool wrongName = false) {
    const bool tls = mode == Mode::StartTls || mode == Mode::Implicit;
    auto s = std::make_unique<SmtpTestServer>(mode, tls ? (wrongName ? pki_->wrongNameCert : pki_->serverCert) : "",
                                              tls ? (wrongName ? pki_->wrongNameKey : pki_->serverKey) : "", kUser,
                                              kPassword);
    brevanta_->config().set(u"Porta", QString::number(s->port()));
    return s;
  }

  // One run's mail: a fresh context on the current settings and `selection`.
  bool send(const Selection& selection = Selection::defaults(QDate(2024, 4, 10)), QStringList attachments = {},
            std::function<void(RunContext&)> beforeMail = {}) {
    // Without a list, the journal and the PDF are attached.
    if (attachments.isEmpty()) attachments = {journalPath_, pdfPath_};
    RunContext ctx(*brevanta_, selection, sink_);
    // The hook runs on the context before the mail, for example to set the period labels a
    // converter would set.
    if (beforeMail) beforeMail(ctx);
    // Reports through the sink and returns whether the message was sent.
    return InviaMail(ctx, attachments);
  }

  static QTemporaryDir* pkiDir_;
  static TestPki* pki_;
  QTemporaryDir data_;
  QTemporaryDir out_;
  std::unique_ptr<Brevanta> brevanta_;
  RecordingSink sink_;
  QString journalPath_;
  QString pdfPath_;
};

QTemporaryDir* InviaMailTest::pkiDir_ = nullptr;
TestPki* InviaMailTest::pki_ = nullptr;

TEST_F(InviaMailTest, DeliversTheMessageOverStartTlsAfterLoggingIn) {
  auto smtp = server(Mode::StartTls);
  ASSERT_TRUE(send());

  ASSERT_EQ(sink_.messages.size(), 1u);
  EXPECT_EQ(sink_.messages[0].kind, MessageKind::Information);
  EXPECT_EQ(sink_.messages[0].text, kSent);

  const auto messages = smtp->messages();
  ASSERT_EQ(messages.size(), 1u);
  const QJsonObject m = messages[0];
  EXPECT_EQ(m["mail_from"].toString(), kUser);
  // The envelope lists bare addresses, one per recipient, without display names.
  EXPECT_EQ(toStrings(m["rcpt_tos"]), QStringList({"contabilita@ufficio.test", "mario@ufficio.test"}));
  EXPECT_TRUE(m["tls"].toBool());
  EXPECT_TRUE(m["authenticated"].toBool());

  const QJsonObject from = m["from"].toArray().at(0).toObject();
  EXPECT_EQ(from["name"].toString(), "Società Bianchi");
  EXPECT_EQ(from["address"].toString(), kUser);
  const QJsonArray to = m["to"].toArray();
  ASSERT_EQ(to.size(), 2);
  EXPECT_EQ(to[0].toObject()["name"].toString(), "Contabilità");
  EXPECT_EQ(to[0].toObject()["address"].toString(), "contabilita@ufficio.test");
  EXPECT_EQ(to[1].toObject()["name"].toString(), "Rossi, Mario");
  EXPECT_EQ(to[1].toObject()["address"].toString(), "mario@ufficio.test");
  EXPECT_EQ(m["subject"].toString(), "Invio dati contabili");
  EXPECT_TRUE(m["date_valid"].toBool()) << m["date"].toString().toStdString();
  // The Message-ID ends with the domain of the User address.
  EXPECT_TRUE(m["message_id"].toString().endsWith("@studio-bianchi.test>")) << m["message_id"].toString().toStdString();
  EXPECT_EQ(m["mime_version"].toString(), "1.0");
  EXPECT_EQ(m["content_type"].toString(), "multipart/mixed");

  EXPECT_EQ(m["body_type"].toString(), "text/plain");
  EXPECT_EQ(m["body_charset"].toString(), "utf-8");
  // The defaults for 10 April 2024 select the month before, shown as "Mese Marzo/2024". The second
  // line is empty for this model.
  EXPECT_EQ(toStrings(m["body_lines"]),
            QStringList({"Documenti Società Bianchi", "", "Mese Marzo/2024", "",
                         "Messaggio inviato automaticamente da Creazione File VELT."}));

  const QJsonArray attachments = m["attachments"].toArray();
  ASSERT_EQ(attachments.size(), 2);
  EXPECT_EQ(attachments[0].toObject()["filename"].toString(), "FT.DAT");
  // Attachments are compared after base64 decoding, byte for byte.
  EXPECT_EQ(QByteArray::fromBase64(attachments[0].toObject()["data"].toString().toLatin1()), kJournal);
  EXPECT_EQ(attachments[1].toObject()["filename"].toString(), "FT.PDF");
  EXPECT_EQ(attachments[1].toObject()["content_type"].toString(), "application/pdf");
  EXPECT_EQ(QByteArray::fromBase64(attachments[1].toObject()["data"].toString().toLatin1()), pdfBytes());

  // STARTTLS first, then a new greeting and the login inside the encrypted connection.
  const auto events = smtp->events();
  std::vector<QString> names;
  for (const auto& e : events) names.push_back(e["ev"].toString());
  // The second EHLO after STARTTLS comes before AUTH, and there is one RCPT per recipient.
  EXPECT_EQ(names, (std::vector<QString>{"ehlo", "starttls", "ehlo", "auth", "rcpt", "rcpt", "data"}));
  ASSERT_EQ(events.size(), 7u);
  // The first greeting is in clear and the login is inside TLS.
  EXPECT_FALSE(events[0]["tls"].toBool());
  EXPECT_TRUE(events[3]["tls"].toBool());
  EXPECT_TRUE(events[3]["ok"].toBool());
  EXPECT_EQ(events[3]["login"].toString(), kUser);

  const QStringList& st = sink_.statuses;
  const auto at = [&st](const QString& prefix) {
    for (int i = 0; i < st.size(); ++i)
      if (st[i].startsWith(prefix)) return i;
    return -1;
  };
  EXPECT_GE(at("Avvio della connessione crittografata"), 0) << st.join(" | ").toStdString();
  EXPECT_LT(at("Avvio della connessione crittografata"), at("Autenticazione sul server"));
  EXPECT_LT(at("Autenticazione sul server"), at("Invio di posta in corso...."));
  // "Messaggio inviato." must follow the sending status directly.
  EXPECT_EQ(st.indexOf("Invio di posta in corso...."), st.indexOf("Messaggio inviato.") - 1);
  expectNoSecret(sink_.everything());
  expectNoSecret(smtp->everything());
}

TEST_F(InviaMailTest, LogsInOnlyWhenAuthenticationIsOn) {
  brevanta_->config().setFlag(u"Autenticazione", false);  // User and Password stay filled
  auto smtp = server(Mode::StartTls);
  ASSERT_TRUE(send());
  // With Autenticazione off there is no AUTH, though the credentials are filled, and User is still
  // the sender.
  EXPECT_EQ(smtp->eventNames(), (std::vector<QString>{"ehlo", "starttls", "ehlo", "rcpt", "rcpt", "data"}));
  ASSERT_EQ(smtp->messages().size(), 1u);
  EXPECT_FALSE(smtp->messages()[0]["authenticated"].toBool());
  EXPECT_EQ(smtp->messages()[0]["mail_from"].toString(), kUser);
}

TEST_F(InviaMailTest, PlainConnectionWhenSslIsOff) {
  brevanta_->config().setFlag(u"SSL", false);
  auto smtp = server(Mode::Plain);
  ASSERT_TRUE(send());
  ASSERT_EQ(smtp->messages().size(), 1u);
  EXPECT_FALSE(smtp->messages()[0]["tls"].toBool());
  // With SSL off the login still happens, over the plain connection.
  EXPECT_TRUE(smtp->messages()[0]["authenticated"].toBool());
}

struct BodyCase {
  const char* name;
  const char* modello;
  std::function<void(Selection&)> select;
  QStringList periodLabels;  // set by the converter during the run
  QString journalName;
  QString secondLine;
  QString periodLine;
};

// One plain server serves every case, so its message list grows by exactly one per case.
TEST_F(InviaMailTest, BodyLinesFollowTheExportTypeAndThePeriod) {
  // The number and date criteria give "Dal ... Al ..." lines. Period labels set by the converter
  // replace the month line. The two register cases put "Attività " plus the register on line two,
  // with nothing after it when no register is chosen. The second-layout case attaches
  // FATTCOGE.TXT.
  const BodyCase cases[] = {
      {"month", "MAESTRO PRO", [](Selection& s) { s.criterion = Criterion::Month; s.month = 12; s.monthYear = "2015"; },
       {}, "FT.DAT", "", "Mese Dicembre/2015"},
      {"number", "MAESTRO PRO",
       [](Selection& s) { s.criterion = Criterion::Number; s.numberFrom = "5"; s.numberTo = "127"; s.numberYear = "2024"; },
       {}, "FT.DAT", "", "Dal n. 5/2024 Al n. 127/2024"},
      {"date", "NORVANE",
       [](Selection& s) { s.criterion = Criterion::Date; s.dateFrom = "01/03/2024"; s.dateTo = "15/03/2024"; }, {},
       "FT.DAT", "", "Dal 01/03/2024 Al 15/03/2024"},
      {"period labels", "DANEA", [](Selection& s) { s.criterion = Criterion::Month; },
       {"02/01/2024", "30/01/2024"}, "FT.DAT", "", "Dal 02/01/2024 Al 30/01/2024"},
      {"TESMORA register", "TESMORA",
       [](Selection& s) { s.criterion = Criterion::Number; s.numberFrom = "1"; s.numberTo = "40"; s.numberYear = "2023"; s.registro = "B"; },
       {}, "FT.DAT", "Attività B", "Dal n. 1/2023 Al n. 40/2023"},
      {"TESMORA all registers", "TESMORA", [](Selection& s) { s.criterion = Criterion::Month; s.month = 1; s.monthYear = "2024"; },
       {}, "FT.DAT", "Attività ", "Mese Gennaio/2024"},
      {"second layout", "ProMEK_TS", [](Selection& s) { s.criterion = Criterion::Month; s.month = 7; s.monthYear = "2024"; },
       {}, "FATTCOGE.TXT", "", "Mese Luglio/2024"},
  };
  brevanta_->config().setFlag(u"SSL", false);
  brevanta_->config().setFlag(u"Autenticazione", false);
  auto smtp = server(Mode::Plain);
  int sent = 0;
  for (const BodyCase& c : cases) {
    SCOPED_TRACE(c.name);
    brevanta_->config().set(u"Modello", c.modello);
    Selection sel = Selection::defaults(QDate(2024, 4, 10));
    c.select(sel);
    // The journal's file name is taken from the case, so the attachment name follows it.
    const QString journal = out_.path() + "/" + c.journalName;
    write(journal, kJournal);
    ASSERT_TRUE(send(sel, {journal, pdfPath_}, [&c](RunContext& ctx) {
      if (!c.periodLabels.isEmpty()) ctx.setPeriodLabels(c.periodLabels[0], c.periodLabels[1]);
    }));
    const auto messages = smtp->messages();
    ASSERT_EQ(messages.size(), static_cast<size_t>(++sent));
    const QJsonObject m = messages.back();
    EXPECT_EQ(toStrings(m["body_lines"]),
              QStringList({"Documenti Società Bianchi", c.secondLine, c.periodLine, "",
                           "Messaggio inviato automaticamente da Creazione File VELT."}));
    const QJsonArray att = m["attachments"].toArray();
    ASSERT_EQ(att.size(), 2);
    EXPECT_EQ(att[0].toObject()["filename"].toString(), c.journalName);
    EXPECT_EQ(att[1].toObject()["filename"].toString(), "FT.PDF");
  }
}

// Every failure: the error message with its cause as detail, nothing delivered, no
// exception (the run goes on to its final status), no secret anywhere.
struct FailureCase {
  const char* name;
  Mode mode;
  std::function<void(Config&, QStringList& attachments)> prepare;
  QString cause;         // start of the detail
  bool connects = true;  // whether the server sees the client at all
  // Uses the server certificate made for another host name.
  bool wrongNameCert = false;
  QString reply = {};  // the server's refusal, offered in the detail
};

TEST_F(InviaMailTest, EveryFailureIsReportedAndTheRunGoesOn) {
  // Cases with connects false must fail before any connection: a missing journal, a missing CA
  // file, no user, a bad address, and a closed port.
  const FailureCase cases[] = {
      {"no STARTTLS offered", Mode::Plain, {},
       "Il server di posta 127.0.0.1:", true},
      {"wrong password", Mode::StartTls, [](Config& c, QStringList&) { c.set(u"Password", "sbagliata"); },
       "Accesso rifiutato dal server di posta", true, false, "Ultima risposta del server: 535"},
      {"refused recipient", Mode::StartTls,
       [](Config& c, QStringList&) { c.set(u"Mail", "contabilita@ufficio.test, rifiutato@ufficio.test"); },
       "Il server di posta ha rifiutato il destinatario rifiutato@ufficio.test.", true, false,
       "Ultima risposta del server: 550"},
      {"missing journal", Mode::StartTls, [](Config&, QStringList& a) { QFile::remove(a[0]); },
       "File da allegare non trovato: ", false},
      {"closed port", Mode::Closed, {}, "Connessione al server di posta 127.0.0.1:", false},
      {"certificate of an unknown authority", Mode::StartTls,
       [](Config& c, QStringList&) { c.set(u"CertificatoCA", ""); }, "Il certificato del server di posta non è attendibile",
       true},
      {"certificate of another authority", Mode::StartTls,
       [](Config& c, QStringList&) { c.set(u"CertificatoCA", pki_->otherCaFile); },
       "Il certificato del server di posta non è attendibile", true},
      {"certificate for another name", Mode::StartTls, {}, "Il certificato del server di posta non è attendibile", true,
       true},
      {"certificate file that holds no certificate", Mode::StartTls,
       [](Config& c, QStringList& a) { c.set(u"CertificatoCA", a[0]); }, "Il file dei certificati ", true},
      {"missing CA file", Mode::StartTls,
       [](Config& c, QStringList&) { c.set(u"CertificatoCA", "/nonexistent/ca.pem"); },
       "File dei certificati non trovato: /nonexistent/ca.pem", false},
      {"no sender", Mode::StartTls, [](Config& c, QStringList&) { c.set(u"User", ""); },
       "Nome utente non indicato", false},
      {"recipient field", Mode::StartTls, [](Config& c, QStringList&) { c.set(u"Mail", "contabilita"); },
       "Indirizzo del destinatario non valido: contabilita", false},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the full configuration, since cases change settings or delete the
    // journal.
    configure();  // fresh settings and files
    sink_.statuses.clear();
    sink_.messages.clear();
    // A new server per case, on its own port written to Porta.
    auto smtp = server(c.mode, c.wrongNameCert);
    QStringList attachments = {journalPath_, pdfPath_};
    if (c.prepare) c.prepare(brevanta_->config(), attachments);

    bool sent = true;
    // sent starts true, so EXPECT_FALSE also fails if an exception leaves it unassigned.
    EXPECT_NO_THROW(sent = send(Selection::defaults(QDate(2024, 4, 10)), attachments));
    EXPECT_FALSE(sent);
    ASSERT_EQ(sink_.messages.size(), 1u);
    EXPECT_EQ(sink_.messages[0].kind, MessageKind::Error);
    EXPECT_EQ(sink_.messages[0].text, kNotSent);
    EXPECT_TRUE(sink_.messages[0].detail.startsWith(c.cause)) << sink_.messages[0].detail.toStdString();

    if (!c.reply.isEmpty()) {
      EXPECT_TRUE(sink_.messages[0].detail.contains(c.reply)) << sink_.messages[0].detail.toStdString();
    }
    const auto names = smtp->eventNames();
    EXPECT_TRUE(smtp->messages().empty());
    // No case may reach DATA.
    EXPECT_EQ(std::count(names.begin(), names.end(), "data"), 0);
    if (!c.connects) {
      EXPECT_TRUE(names.empty()) << "nothing may be sent before the cause is known";
    }
    // On a plain connection or an unverified certificate, the password must never be sent.
    if (c.mode == Mode::Plain || QString(c.name).startsWith("certificate")) {
      EXPECT_EQ(std::count(names.begin(), names.end(), "auth"), 0) << "a login on an unverified connection";
    }
    expectNoSecret(sink_.everything());
    expectNoSecret(smtp->everything());
  }
}

TEST_F(InviaMailTest, RefusalWithoutStartTlsNamesTheMissingEncryption) {
  auto smtp = server(Mode::Plain);
  EXPECT_FALSE(send());
  ASSERT_EQ(sink_.messages.size(), 1u);
  EXPECT_TRUE(sink_.messages[0].detail.contains("STARTTLS")) << sink_.messages[0].detail.toStdString();
  // The client stops after the first EHLO once the server does not offer STARTTLS.
  EXPECT_EQ(smtp->eventNames(), std::vector<QString>{"ehlo"});
}

TEST_F(InviaMailTest, Port465SpeaksTlsFromTheFirstByte) {
  brevanta_->config().set(u"Porta", "465");
  SmtpSettings s = smtpSettingsFromConfig(brevanta_->config(), brevanta_->secrets());
  // Port 465 with SSL on means TLS from the first byte.
  EXPECT_TRUE(s.implicitTls);
  EXPECT_EQ(s.password, kPassword);
  brevanta_->config().setFlag(u"SSL", false);
  EXPECT_FALSE(smtpSettingsFromConfig(brevanta_->config(), brevanta_->secrets()).implicitTls);
  brevanta_->config().setFlag(u"Autenticazione", false);
  // With Autenticazione off the password is not read from the secrets.
  EXPECT_TRUE(smtpSettingsFromConfig(brevanta_->config(), brevanta_->secrets()).password.isEmpty())
      << "the password is read only for a login";

  // The same settings against a server that starts with the TLS handshake.
  auto smtp = server(Mode::Implicit);
  brevanta_->config().setFlag(u"SSL", true);
  brevanta_->config().setFlag(u"Autenticazione", true);
  s = smtpSettingsFromConfig(brevanta_->config(), brevanta_->secrets());
  s.implicitTls = true;  // the test server cannot listen on 465 itself
  MailMessage m;
  m.from = {"Società Bianchi", kUser};
  m.to = {{"", "contabilita@ufficio.test"}};
  m.subject = "Invio dati contabili";
  m.date = QDateTime::currentDateTime();
  m.bodyLines = {"Documenti Società Bianchi"};
  m.attachments = {journalPath_, pdfPath_};
  // sendMail is called directly. It reports failure by throwing, not through the sink.
  ASSERT_NO_THROW(sendMail(s, m, {}));
  // No STARTTLS and no second EHLO: the connection is encrypted from the start.
  EXPECT_EQ(smtp->eventNames(), (std::vector<QString>{"ehlo", "auth", "rcpt", "data"}));
  EXPECT_TRUE(smtp->events()[1]["tls"].toBool());
}

TEST_F(InviaMailTest, ASilentServerEndsTheAttemptAtTheTimeOut) {
  auto smtp = server(Mode::Silent);
  SmtpSettings s = smtpSettingsFromConfig(brevanta_->config(), brevanta_->secrets());
  // Short limits keep the test to a few seconds.
  s.connectTimeout = std::chrono::seconds(2);
  s.responseTimeout = std::chrono::seconds(2);
  MailMessage m;
  m.from = {"", kUser};
  m.to = {{"", "contabilita@ufficio.test"}};
  m.attachments = {journalPath_};
  try {
    sendMail(s, m, {});
    FAIL() << "a server that never answers cannot have taken the message";
  } catch (const MailError& e) {
    // The cause names the server and says it did not answer in time.
    EXPECT_TRUE(e.cause().startsWith("Il server di posta 127.0.0.1:")) << e.cause().toStdString();
    EXPECT_TRUE(e.cause().contains("non ha risposto in tempo")) << e.cause().toStdString();
  }
}

}  // namespace
