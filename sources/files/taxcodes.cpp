#include "sources/files/taxcodes.h"

#include <array>

#include "base/number.h"

namespace creavelt {

namespace {

int digitValue(QChar c) { return (c >= u'0' && c <= u'9') ? c.unicode() - u'0' : 0; }

bool isCodeChar(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z'); }

// Place in the alphabet from 0 of a letter, the value of a digit; other characters count 0
// (the code is wrong anyway).
int evenValue(QChar c) {
  if (c >= u'0' && c <= u'9') return c.unicode() - u'0';
  if (c >= u'A' && c <= u'Z') return c.unicode() - u'A';
  return 0;
}

// The odd-position values of the fiscal code's check, indexed A..Z; a digit d weighs as the
// d-th letter.
constexpr std::array<int, 26> kOddValues = {1,  0,  5,  7,  9,  13, 15, 17, 19, 21, 2,  4,  18,
                                            20, 11, 3,  6,  8,  12, 14, 16, 10, 22, 25, 24, 23};

int oddValue(QChar c) {
  if (c >= u'0' && c <= u'9') return kOddValues[c.unicode() - u'0'];
  if (c >= u'A' && c <= u'Z') return kOddValues[c.unicode() - u'A'];
  return 0;
}

// A sign followed only by digits, however many: a whole number. Its value is zero when
// every digit is 0.
enum class WholeNumber { NotANumber, Zero, NonZero };
WholeNumber readWholeNumber(const QString& text) {
  QStringView digits(text);
  if (!digits.isEmpty() && (digits.front() == u'+' || digits.front() == u'-')) digits = digits.mid(1);
  if (digits.isEmpty()) return WholeNumber::NotANumber;
  bool nonZero = false;
  for (QChar c : digits) {
    if (c < u'0' || c > u'9') return WholeNumber::NotANumber;
    if (c != u'0') nonZero = true;
  }
  return nonZero ? WholeNumber::NonZero : WholeNumber::Zero;
}

bool isFiscalCode(const QString& code, FiscalCodeTest test) {
  if (code.isEmpty()) return false;
  if (test == FiscalCodeTest::WholeText) {
    return code != u"0" && readWholeNumber(code) != WholeNumber::NonZero;
  }
  const std::optional<std::int64_t> head = parseWholeNumber(QStringView(code).left(3));
  return !head || *head == 0;
}

}  // namespace

bool PartitaIva(const QString& code) {
  if (code.size() < 11) return true;
  int sum = 0;
  for (int i = 0; i < 10; ++i) {
    const int d = digitValue(code[i]);
    if (i % 2 == 0) {
      sum += d;  // positions 1, 3, ... counted from 1
    } else {
      const int twice = 2 * d;
      sum += twice > 9 ? twice - 9 : twice;
    }
  }
  int check = 10 - sum % 10;
  if (check == 10) check = 0;
  return check != digitValue(code[10]);
}

bool CodFisc(const QString& code) {
  const QString c = (code + QStringLiteral("1111111111111111")).left(16);
  bool allowed = true;
  int sum = 0;
  for (int i = 0; i < 15; ++i) {
    if (!isCodeChar(c[i])) allowed = false;
    sum += (i % 2 == 1) ? evenValue(c[i]) : oddValue(c[i]);  // i = 1 is position 2
  }
  const QChar expected(u'A' + sum % 26);
  return allowed && c[15] == expected;
}

QString compactTaxCode(const QString& cell) {
  QString out;
  out.reserve(cell.size());
  for (QChar ch : cell) {
    if (!ch.isSpace()) out += ch;
  }
  return out.toUpper();
}

CustomerTaxCode classifyTaxCode(const QString& cell, FiscalCodeTest test) {
  CustomerTaxCode out;
  QString code = compactTaxCode(cell);
  if (isFiscalCode(code, test)) {
    out.fiscalCode = code;
    out.naturalPerson = u'S';
    if (!CodFisc(code)) out.warning = QStringLiteral(": Codice Fiscale errato");
    return out;
  }
  if (code.size() == 10) code.prepend(u'0');
  out.vatNumber = code;
  out.naturalPerson = u'N';
  if (PartitaIva(code)) out.warning = QStringLiteral(": Partita Iva errata");
  return out;
}

}  // namespace creavelt
