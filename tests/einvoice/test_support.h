/*
 * Helpers shared by the e-invoice tests: paths under the compiled-in test data folder, whole-file
 * reads and writes that report problems through gtest, a signer, and a sink that records a run.
 * Signer creates its self-signed key and certificate once, in its constructor, inside a private
 * temporary folder; each sign call then reuses that pair and the same scratch files in that
 * folder. RecordingSink keeps every RunSink callback in public fields so a test can assert on them
 * after the run.
 */
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/run_context.h"

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace creavelt::testing {

inline QString dataFile(const QString& name) { return QStringLiteral(CREAVELT_TEST_DATA "/") + name; }

inline QByteArray readAll(const QString& path) {
  QFile f(path);
  // A failed open is recorded as a non-fatal failure and the read still goes ahead, so the caller
  // gets whatever an unopened QFile returns.
  if (!f.open(QIODevice::ReadOnly)) ADD_FAILURE() << "cannot read " << path.toStdString();
  return f.readAll();
}

inline void writeAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  // ASSERT_TRUE only leaves writeAll, not the calling test, so a caller carries on after a failed
  // open.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  f.write(bytes);
}

// The forms in which a signed invoice reaches the office.
enum class SignedForm { DER, PEM, Base64, SMIME };

// Signs files with the openssl command line and a throwaway certificate, as a signing
// tool would: an attached CMS signature over the exact bytes.
class Signer {
 public:
  Signer() {
    const QString key = dir_.filePath(QStringLiteral("key.pem"));
    const QString cert = dir_.filePath(QStringLiteral("cert.pem"));
    // A two-day, unencrypted (-nodes) RSA key and self-signed certificate; a failed openssl run is
    // reported by run, yet the paths below are still stored.
    run({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
         QStringLiteral("-nodes"), QStringLiteral("-subj"), QStringLiteral("/CN=Firmatario di prova"),
         QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert});
    key_ = key;
    cert_ = cert;
  }

  // The signed form of `content`.
  QByteArray sign(const QByteArray& content, SignedForm form, bool detached = false) {
    // Every call overwrites the same in.bin and out.bin, so the returned bytes come from this call
    // only and calls must not overlap.
    const QString in = dir_.filePath(QStringLiteral("in.bin"));
    const QString out = dir_.filePath(QStringLiteral("out.bin"));
    writeAll(in, content);
    QStringList args{QStringLiteral("cms"), QStringLiteral("-sign"), QStringLiteral("-binary"),
                     QStringLiteral("-in"), in, QStringLiteral("-signer"), cert_, QStringLiteral("-inkey"), key_,
                     QStringLiteral("-out"), out, QStringLiteral("-outform")};
    // Base64 takes the DER branch here: openssl writes DER and the encoding is applied afterwards.
    args << (form == SignedForm::PEM ? QStringLiteral("PEM") : form == SignedForm::SMIME ? QStringLiteral("SMIME")
                                                                                         : QStringLiteral("DER"));
    // With -nodetach the content is embedded in the signature; detached=true leaves only the
    // signature.
    if (!detached) args << QStringLiteral("-nodetach");
    run(args);
    QByteArray bytes = readAll(out);
    if (form == SignedForm::Base64) {
      // Base64 without armour, wrapped at 76 with CR LF, as some portals hand it out.
      const QByteArray b64 = bytes.toBase64();
      QByteArray wrapped;
      // Lines of 76 characters, each ending in CR LF including the last: a 200-character encoding
      // becomes 76 + 76 + 48 characters on three lines.
      for (qsizetype i = 0; i < b64.size(); i += 76) wrapped += b64.mid(i, 76) + "\r\n";
      bytes = wrapped;
    }
    return bytes;
  }

 private:
  void run(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("openssl"), args);
    // Waits up to 60 seconds; a timeout or a non-zero exit fails with openssl's standard error in
    // the message.
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  }
  QTemporaryDir dir_;
  QString key_;
  QString cert_;
};

// A RunSink that records what a run shows.
class RecordingSink : public RunSink {
 public:
  struct Message {
    MessageKind kind;
    QString text;
    QString detail;
  };
  void status(const QString& text) override { statuses.push_back(text); }
  void gaugeMaximum(int maximum) override { gaugeMaximums.push_back(maximum); }
  // Only the latest position is kept, unlike maximums and states, which keep every call.
  void gaugePosition(int position) override { lastGauge = position; }
  void gaugeState(GaugeState state) override { gaugeStates.push_back(state); }
  // Each call replaces the pair, so it holds the last period shown.
  void periodLabels(const QString& from, const QString& to) override { labels = {from, to}; }
  void message(MessageKind kind, const QString& text, const QString& detail) override {
    messages.push_back({kind, text, detail});
  }
  void procediEnabled(bool) override {}

  QStringList statuses;
  std::vector<int> gaugeMaximums;
  int lastGauge = 0;
  std::vector<GaugeState> gaugeStates;
  QStringList labels;
  std::vector<Message> messages;
};

}  // namespace creavelt::testing
