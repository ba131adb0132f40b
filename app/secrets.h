#pragma once

#include <QString>

namespace creavelt {

// Passwords (the SMTP password, the source aliases' passwords) live here, never in Config
// and never in a log or on screen.
//
// A password goes to the platform credential store (QtKeychain) where one runs; otherwise,
// and to remember which entries are there, to a file in the data folder that only the user
// can read (permissions set through Qt, so it holds on every platform Qt supports). Each
// write rewrites the file whole under a temporary name and renames it.
class Secrets {
 public:
  static constexpr const char* kSmtpPassword = "smtp";
  static QString aliasKey(const QString& aliasName) { return QStringLiteral("alias/") + aliasName; }

  explicit Secrets(QString dataDir);

  QString read(const QString& key) const;  // empty when none is stored
  bool has(const QString& key) const;
  void write(const QString& key, const QString& value);  // empty value removes it
  void remove(const QString& key) { write(key, {}); }

 private:
  QString path_;
};

}  // namespace creavelt
