#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include <QString>

#include "base/money.h"

namespace creavelt {

// A value wider than its fixed-width field. Writers turn it into a RunError that names the
// document or row, so nothing misaligned is ever written.
class FieldOverflow : public std::runtime_error {
 public:
  FieldOverflow(QString field, QString value, int width)
      : std::runtime_error("field overflow"), field_(std::move(field)), value_(std::move(value)), width_(width) {}
  // More items than the layout has places for: "6 gruppi Iva, il tracciato ne ammette al massimo 5".
  static FieldOverflow tooMany(const QString& items, int count, int places);
  // A negative value where the layout has no sign: "imponibile negativo (-10,00): il
  // tracciato non ammette valori negativi".
  static FieldOverflow negative(const QString& field, const QString& value, int width);
  const QString& field() const { return field_; }
  const QString& value() const { return value_; }
  int width() const { return width_; }
  // In words: "importo "12345678901234,00" più lungo di 13 caratteri", or the reason above.
  QString describe() const;

 private:
  QString field_;
  QString value_;
  int width_;
  QString why_;
};

// Builds one fixed-width record as CP1252 bytes, field by field, left to right.
class Record {
 public:
  // Text(n): the CP1252 bytes of the value, cut or blank-padded to n.
  Record& text(QStringView value, int width);
  // A literal, exactly.
  Record& lit(std::string_view literal);
  // n copies of c.
  Record& fill(char c, int width);
  // A number by a format pattern (see formatNumber), right-aligned and blank-padded to width.
  // A value whose text is wider than the field throws FieldOverflow named `field`.
  Record& number(Money value, std::string_view pattern, int width, const char* field);
  // Any ASCII text right-aligned and blank-padded to width; wider throws FieldOverflow.
  Record& right(std::string_view value, int width, const char* field);
  // Any ASCII text that must be exactly `width` bytes, else FieldOverflow.
  Record& exact(std::string_view value, int width, const char* field);

  // Sets aside room for n bytes: writers know their record lengths, and a record built
  // without it is copied several times as it grows.
  Record& reserve(std::size_t n) {
    bytes_.reserve(n);
    return *this;
  }
  const std::string& bytes() const { return bytes_; }
  // The bytes, moved out of a builder that is done with them.
  std::string take() { return std::move(bytes_); }
  std::size_t size() const { return bytes_.size(); }

 private:
  std::string bytes_;
};

}  // namespace creavelt
