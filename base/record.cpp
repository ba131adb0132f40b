#include "base/record.h"

#include "base/number.h"
#include "base/text.h"

namespace creavelt {

QString FieldOverflow::describe() const {
  return QStringLiteral("%1 \"%2\" più lungo di %3 caratteri").arg(field_, value_).arg(width_);
}

Record& Record::text(QStringView value, int width) {
  bytes_ += fixedText(value, width);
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
  bytes_.append(static_cast<std::size_t>(width) - value.size(), ' ');
  bytes_ += value;
  return *this;
}

Record& Record::exact(std::string_view value, int width, const char* field) {
  if (static_cast<int>(value.size()) != width) {
    throw FieldOverflow(QString::fromUtf8(field), QString::fromLatin1(value.data(), value.size()), width);
  }
  bytes_ += value;
  return *this;
}

}  // namespace creavelt
