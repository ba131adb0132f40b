/*
 * Stores passwords under string keys. They go to the platform credential store when QtKeychain is
 * built in and usable, and otherwise into segreti.json in the data folder, Base64-encoded. The
 * JSON file records every key, either with a marker value for a keychain entry or with the encoded
 * password. Each call reloads the file, so no state but the path is kept.
 */
#include "app/secrets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include "base/run_error.h"

#ifdef CREAVELT_HAVE_KEYCHAIN
#include <QEventLoop>
#include <QProcessEnvironment>
#include <qt6keychain/keychain.h>
#endif

namespace creavelt {
namespace {

// Entries kept in the platform credential store are marked so in the file.
const QString kInKeychain = QStringLiteral("@keychain");
// Service name under which each keychain entry of this program is filed.
const QString kService = QStringLiteral("creavelt");

#ifdef CREAVELT_HAVE_KEYCHAIN
// The platform credential store answers only where one runs: on Linux that needs a session
// bus; Windows and macOS always have theirs.
bool keychainUsable() {
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
  if (QProcessEnvironment::systemEnvironment().value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")).isEmpty()) return false;
#endif
  // The jobs report back through Qt signals, which runJob waits for in an event loop, so an
  // application object must exist.
  return QCoreApplication::instance() != nullptr;
}

template <typename JobT>
bool runJob(JobT& job) {
  // The job lives on the caller's stack, so it must not delete itself when it finishes.
  job.setAutoDelete(false);
  QEventLoop loop;
  QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
  job.start();
  // Blocks until the job's finished signal arrives. User input is held back meanwhile, so the
  // window cannot act while the store answers.
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  return job.error() == QKeychain::NoError;
}

bool keychainWrite(const QString& key, const QString& value) {
  if (!keychainUsable()) return false;
  QKeychain::WritePasswordJob job(kService);
  job.setKey(key);
  job.setTextData(value);
  return runJob(job);
}

QString keychainRead(const QString& key) {
  if (!keychainUsable()) return {};
  QKeychain::ReadPasswordJob job(kService);
  job.setKey(key);
  return runJob(job) ? job.textData() : QString();
}

void keychainDelete(const QString& key) {
  if (!keychainUsable()) return;
  QKeychain::DeletePasswordJob job(kService);
  job.setKey(key);
  runJob(job);
}
#else
bool keychainWrite(const QString&, const QString&) { return false; }
QString keychainRead(const QString&) { return {}; }
void keychainDelete(const QString&) {}
#endif

QJsonObject load(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(f.readAll()).object();
}

}  // namespace

Secrets::Secrets(QString dataDir) : path_(QDir(dataDir).filePath(QStringLiteral("segreti.json"))) {}

QString Secrets::read(const QString& key) const {
  const QString stored = load(path_).value(key).toString();
  // The marker cannot be Base64 output, since '@' is outside that alphabet, so it never collides
  // with a stored password. When the keychain cannot be reached, the marker yields an empty
  // string.
  if (stored == kInKeychain) return keychainRead(key);
  return QString::fromUtf8(QByteArray::fromBase64(stored.toLatin1()));
}

bool Secrets::has(const QString& key) const { return load(path_).contains(key); }

void Secrets::write(const QString& key, const QString& value) {
  QJsonObject all = load(path_);
  // Any previous keychain copy is removed first, so moving an entry to the file, or clearing it,
  // leaves no stale keychain copy behind.
  if (all.value(key).toString() == kInKeychain) keychainDelete(key);
  if (value.isEmpty()) {
    all.remove(key);
  } else if (keychainWrite(key, value)) {
    all.insert(key, kInKeychain);
  } else {
    // Base64 only keeps odd characters out of the JSON; the protection is the file's permissions.
    all.insert(key, QString::fromLatin1(value.toUtf8().toBase64()));
  }
  QSaveFile f(path_);
  if (!f.open(QIODevice::WriteOnly)) {
    throw RunError(QStringLiteral("Impossibile salvare le password in %1: %2").arg(path_, f.errorString()));
  }
  f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  f.write(QJsonDocument(all).toJson(QJsonDocument::Compact));
  if (!f.commit()) {
    throw RunError(QStringLiteral("Impossibile salvare le password in %1: %2").arg(path_, f.errorString()));
  }
  // Applied again to the committed file, by its path.
  QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}  // namespace creavelt
