/*
 * Test support that creates throwaway certificates with the openssl command and runs the Python
 * SMTP script as a child process. makeTestPki writes the CA files first, because both server
 * certificates are signed with ca.pem and ca.key from the same directory. SmtpTestServer passes
 * the mode, the optional certificate and, through environment variables, the login, then reads the
 * port from the script's first output line. Afterwards, tests inspect what the script wrote into
 * the temporary directory: events.jsonl and the numbered msg-N files. Destruction closes the
 * script's input and waits, killing it if it lingers.
 */
#include "smtp_test_server.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace creavelt::testing {

namespace {

// A fixed interpreter path, so no PATH lookup decides which Python runs the script.
const QString kPython = QStringLiteral("/usr/bin/python3");

// Runs in `dir` so the relative file names land there, with output merged so a failure message
// shows openssl's text. The ASSERTs return only from this helper, and the caller goes on.
void openssl(const QStringList& args, const QString& dir) {
  QProcess p;
  p.setWorkingDirectory(dir);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStringLiteral("openssl"), args);
  ASSERT_TRUE(p.waitForFinished(30000)) << "openssl did not finish";
  ASSERT_EQ(p.exitCode(), 0) << "openssl " << args.join(u' ').toStdString() << "\n"
                             << p.readAll().toStdString();
}

// Creates or truncates the file; a failed open stops only this helper.
void writeText(const QString& path, const QByteArray& text) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
}

// Makes a self-signed P-256 CA whose key has no passphrase, valid for two days, and marked as a CA
// allowed to sign certificates.
void makeCa(const QString& dir, const QString& name, const QString& subject) {
  openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
           "-keyout", name + ".key", "-out", name + ".pem", "-days", "2", "-subj", subject,
           "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"},
          dir);
}

// Writes the extension file, makes a key and CSR with CN set to `name`, then signs with
// ca.pem/ca.key. makeCa for "ca" must therefore already have run in `dir`.
void makeServerCert(const QString& dir, const QString& name, const QByteArray& altNames) {
  writeText(dir + "/" + name + ".ext",
            "basicConstraints=CA:FALSE\nkeyUsage=digitalSignature\nextendedKeyUsage=serverAuth\n"
            "subjectAltName=" + altNames + "\n");
  openssl({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
           name + ".key", "-out", name + ".csr", "-subj", "/CN=" + name},
          dir);
  openssl({"x509", "-req", "-in", name + ".csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
           "-out", name + ".pem", "-days", "2", "-extfile", name + ".ext"},
          dir);
}

// Reads one JSON object per non-blank line. A missing file gives an empty list, and a line that is
// not a JSON object gives an empty object instead of an error.
std::vector<QJsonObject> jsonLines(const QString& path) {
  std::vector<QJsonObject> out;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return out;
  for (const QByteArray& line : f.readAll().split('\n')) {
    if (!line.trimmed().isEmpty()) out.push_back(QJsonDocument::fromJson(line).object());
  }
  return out;
}

// Returns an empty array when the file cannot be opened.
QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// Both server certificates are signed by ca, and other-ca signs neither. The wrong-name
// certificate lists only other.invalid, so it matches neither localhost nor 127.0.0.1.
TestPki makeTestPki(const QString& dir) {
  makeCa(dir, "ca", "/CN=creavelt test CA");
  makeCa(dir, "other-ca", "/CN=creavelt other CA");
  makeServerCert(dir, "server", "DNS:localhost,IP:127.0.0.1");
  makeServerCert(dir, "wrong-name", "DNS:other.invalid");
  return {dir + "/ca.pem",         dir + "/server.pem",     dir + "/server.key",
          dir + "/wrong-name.pem", dir + "/wrong-name.key", dir + "/other-ca.pem"};
}

SmtpTestServer::SmtpTestServer(Mode mode, const QString& certFile, const QString& keyFile, const QString& user,
                               const QString& password) {
  // tmp_ is declared before dir_, so the temporary directory already exists here.
  dir_ = tmp_.path();

  // Indexed by the enum value, so this order must match Mode's declaration order.
  static const char* const modes[] = {"starttls", "implicit", "plain", "silent", "closed"};
  QStringList args = {QStringLiteral(CREAVELT_SOURCE_DIR "/tests/mail/smtp_server.py"), "--dir", dir_, "--mode",
                      modes[static_cast<int>(mode)], "--lifetime", "60"};
  // The key is passed only together with a certificate; with an empty certFile, no TLS files are
  // given.
  if (!certFile.isEmpty()) args << "--cert" << certFile << "--key" << keyFile;

  process_ = std::make_unique<QProcess>();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("SMTP_TEST_USER", user);
  env.insert("SMTP_TEST_PASSWORD", password);
  process_->setProcessEnvironment(env);
  process_->setProcessChannelMode(QProcess::MergedChannels);
  process_->start(kPython, args);
  // On each early return port_ stays 0, and the test sees that as the port.
  if (!process_->waitForStarted(10000)) {
    ADD_FAILURE() << "the test SMTP server did not start";
    return;
  }
  while (!output_.contains('\n') && process_->waitForReadyRead(15000)) output_ += process_->readAll();
  // Output is read until the first newline or until 15 s pass without data, and that first line
  // must be "PORT n".
  const QByteArray first = output_.left(output_.indexOf('\n')).trimmed();
  if (!first.startsWith("PORT ")) {
    ADD_FAILURE() << "the test SMTP server did not report its port: " << output_.toStdString();
    return;
  }
  // mid(5) skips "PORT "; any later output stays in output_ for everything().
  port_ = first.mid(5).toInt();
}

SmtpTestServer::~SmtpTestServer() {
  if (process_ && process_->state() != QProcess::NotRunning) {
    // If the script does not end within 5 s it is killed, then waited for again.
    process_->closeWriteChannel();  // the server stops when its input closes
    if (!process_->waitForFinished(5000)) {
      process_->kill();
      process_->waitForFinished(5000);
    }
  }
}

// The log is read afresh on every call, so the result holds everything logged so far.
std::vector<QJsonObject> SmtpTestServer::events() const { return jsonLines(dir_ + "/events.jsonl"); }

std::vector<QString> SmtpTestServer::eventNames() const {
  std::vector<QString> names;
  // An event without "ev" contributes an empty string.
  for (const QJsonObject& e : events()) names.push_back(e.value("ev").toString());
  return names;
}

std::vector<QJsonObject> SmtpTestServer::messages() const {
  std::vector<QJsonObject> out;
  // Counting starts at msg-1.json and stops at the first missing number, so files after a gap are
  // not returned.
  for (int n = 1; QFile::exists(dir_ + QStringLiteral("/msg-%1.json").arg(n)); ++n)
    out.push_back(QJsonDocument::fromJson(readFile(dir_ + QStringLiteral("/msg-%1.json").arg(n))).object());
  return out;
}

// Non-const because it first drains pending process output into output_. It then appends the event
// log and each raw msg-N.eml, decoded as UTF-8.
QString SmtpTestServer::everything() {
  if (process_) output_ += process_->readAll();
  QByteArray all = output_;
  all += readFile(dir_ + "/events.jsonl");
  for (int n = 1; QFile::exists(dir_ + QStringLiteral("/msg-%1.eml").arg(n)); ++n)
    all += readFile(dir_ + QStringLiteral("/msg-%1.eml").arg(n));
  return QString::fromUtf8(all);
}

}  // namespace creavelt::testing
