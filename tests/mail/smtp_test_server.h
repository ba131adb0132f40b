#pragma once

#include <memory>
#include <vector>

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace creavelt::testing {

// Certificates made for the tests by the openssl command line: a CA, a server certificate
// for 127.0.0.1 and localhost, one for another name, and a second CA that signed nothing
// the server shows.
struct TestPki {
  QString caFile;
  QString serverCert;
  QString serverKey;
  QString wrongNameCert;
  QString wrongNameKey;
  QString otherCaFile;
};
// Creates the files in `dir`; fails the calling test when openssl does.
TestPki makeTestPki(const QString& dir);

// The loopback SMTP server of smtp_server.py, started on construction and always stopped on
// destruction. It accepts the login `user`/`password`.
class SmtpTestServer {
 public:
  enum class Mode { StartTls, Implicit, Plain, Silent, Closed };
  SmtpTestServer(Mode mode, const QString& certFile, const QString& keyFile, const QString& user,
                 const QString& password);
  ~SmtpTestServer();
  SmtpTestServer(const SmtpTestServer&) = delete;
  SmtpTestServer& operator=(const SmtpTestServer&) = delete;

  int port() const { return port_; }
  // Events in arrival order ("ev": ehlo, starttls, auth, rcpt, data).
  std::vector<QJsonObject> events() const;
  std::vector<QString> eventNames() const;
  // Received messages, decoded, in arrival order.
  std::vector<QJsonObject> messages() const;
  // Everything the server printed and wrote (output, event log, raw messages), for the
  // check that no secret leaks.
  QString everything();

 private:
  QTemporaryDir tmp_;
  QString dir_;
  std::unique_ptr<QProcess> process_;
  QByteArray output_;
  int port_ = 0;
};

}  // namespace creavelt::testing
