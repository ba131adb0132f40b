/*
 * Builds fixed-width records and raises FieldOverflow when a value does not fit. Each Record
 * method appends one field to bytes_ and returns the builder, so fields land in call order. text
 * cuts or pads silently, while right and exact throw rather than write a field of the wrong width.
 * The two factories store a finished sentence in why_, which describe returns in place of the
 * width message.
 */
#include "base/record.h"

#include <algorithm>

#include "base/number.h"
#include "base/text.h"

namespace creavelt {

FieldOverflow FieldOverflow::tooMany(const QString& items, int count, int places) {
  FieldOverflow e(items, QString::number(count), places);
  // For example, tooMany("gruppi Iva", 6, 5) keeps "6" as the value and 5 as the width.
  e.why_ = QStringLiteral("%1 %2, il tracciato ne ammette al massimo %3").arg(count).arg(items).arg(places);
  return e;
}

FieldOverflow FieldOverflow::negative(const QString& field, const QString& value, int width) {
  FieldOverflow e(field, value, width);
  e.why_ = QStringLiteral("%1 negativo (%2): il tracciato non ammette valori negativi").arg(field, value);
  return e;
}

QString FieldOverflow::describe() const {
  if (!why_.isEmpty()) return why_;
  return QStringLiteral("%1 \"%2\" più lungo di %3 caratteri").arg(field_, value_).arg(width_);
}

Record& Record::text(QStringView value, int width) {
  // Names, addresses and codes are nearly always ASCII: then the first `width` characters
  // are the field's bytes, appended in place; anything else goes through the encoder.
  const std::size_t n = static_cast<std::size_t>(width < 0 ? 0 : width);
  // Only the characters that survive the cut are checked, so a non-ASCII character past the width
  // does not force the encoder path. A negative width appends nothing.
  const qsizetype take = std::min(value.size(), static_cast<qsizetype>(n));
  for (qsizetype i = 0; i < take; ++i) {
    if (value[i].unicode() >= 0x80) {
      bytes_ += fixedText(value, width);
      return *this;
    }
  }
  const std::size_t start = bytes_.size();
  // The field is padded with blanks first, then its start is overwritten. For example, "ABC" at
  // width 5 becomes "ABC  ".
  bytes_.resize(start + n, ' ');
  for (qsizetype i = 0; i < take; ++i) bytes_[start + static_cast<std::size_t>(i)] = static_cast<char>(value[i].unicode());
  return *this;
}

Record& Record::lit(std::string_view literal) {
  bytes_ += literal;
  return *this;
}

Record& Record::fill(char c, int width) {
  bytes_.append(static_cast<std::size_t>(width), c);
  return *this;
}

Record& Record::number(Money value, std::string_view pattern, int width, const char* field) {
  return right(formatNumber(value, pattern), width, field);
}

Record& Record::right(std::string_view value, int width, const char* field) {
  if (static_cast<int>(value.size()) > width) {
    throw FieldOverflow(QString::fromUtf8(field), QString::fromLatin1(value.data(), value.size()), width);
  }
  // The check above guarantees this count is not negative. For example, "123" at width 5 becomes "
  // 123".
  bytes_.append(static_cast<std::size_t>(width) - value.size(), ' ');
  bytes_ += value;
  return *this;
}

Record& Record::exact(std::string_view value, int width, const char* field) {
  // A value shorter than width throws too, not only a longer one.
  if (static_cast<int>(value.size()) != width) {
    throw FieldOverflow(QString::fromUtf8(field), QString::fromLatin1(value.data(), value.size()), width);
  }
  bytes_ += value;
  return *this;
}

}  // namespace creavelt
