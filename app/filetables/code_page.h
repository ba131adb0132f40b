#pragma once

#include <array>
#include <optional>

#include <QString>
#include <QStringDecoder>

namespace creavelt {

// Decodes the 8-bit text of a table in its code page. Single-byte code pages go through a
// 256-entry table built once, so decoding a field costs no converter call; multi-byte
// ones (the East Asian pages) go through Qt's decoder.
class CodePage {
 public:
  // `name` as Qt/ICU knows it ("IBM437", "windows-1252"). Nothing when unknown.
  static std::optional<CodePage> byName(const QString& name);
  // The code page of a dBase language-driver byte (0 = not declared: Windows-1252).
  static QString nameOfLanguageDriver(int ldid);
  // The code page of a Paradox header's code-page number (437, 850, 1252...).
  static QString nameOfParadoxCodePage(int number);

  const QString& name() const { return name_; }
  QString decode(const char* bytes, qsizetype length) const;

 private:
  QString name_;
  bool singleByte_ = true;
  std::array<char16_t, 256> table_{};
};

}  // namespace creavelt
