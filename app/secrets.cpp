#include "app/secrets.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include "base/run_error.h"

namespace creavelt {
namespace {

QJsonObject load(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(f.readAll()).object();
}

}  // namespace

Secrets::Secrets(QString dataDir) : path_(QDir(dataDir).filePath(QStringLiteral("segreti.json"))) {}

QString Secrets::read(const QString& key) const {
  const QString stored = load(path_).value(key).toString();
  return QString::fromUtf8(QByteArray::fromBase64(stored.toLatin1()));
}

bool Secrets::has(const QString& key) const { return load(path_).contains(key); }

void Secrets::write(const QString& key, const QString& value) {
  QJsonObject all = load(path_);
  if (value.isEmpty()) {
    all.remove(key);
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
  QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}  // namespace creavelt
