#include <gtest/gtest.h>

#include "sources/files/taxcodes.h"

using namespace creavelt;

TEST(PartitaIva, AnswersTrueForAWrongVatNumber) {
  struct Case {
    const char* code;
    bool wrong;
  };
  const Case cases[] = {
      {"12345678903", false},
      {"00000000000", false},
      {"12345678901", true},
      {"1234567890", true},      // ten characters: too short
      {"1234567897", true},      // too short, although "0" + it is a valid number
      {"01234567897", false},
      {"0000000000A", false},    // a letter in place 11 weighs 0, the check value is 0
      {"1234567890A", true},     // the check value is 3
      {"12345678903XYZ", false}, // characters after the 11th are ignored
      {"", true},
  };
  for (const auto& c : cases) EXPECT_EQ(PartitaIva(QString::fromLatin1(c.code)), c.wrong) << c.code;
}

TEST(CodFisc, AnswersTrueForAValidFiscalCode) {
  struct Case {
    const char* code;
    bool valid;
  };
  const Case cases[] = {
      {"AAAAAA00A00A000I", true},
      {"aaaaaa00a00a000i", false},   // small letters are not allowed
      {"RSSMRA85T10A562S", true},
      {"RSSMRA85T10A562T", false},   // wrong check letter
      {"AAAAAA00A00A000", false},    // 15 characters: padded with "1", never a letter
      {"AAAAAA00A00A000IXX", true},  // characters after the 16th are ignored
      {"AAAAAA00A00A0-0I", false},   // a character outside 0-9 A-Z
  };
  for (const auto& c : cases) EXPECT_EQ(CodFisc(QString::fromLatin1(c.code)), c.valid) << c.code;
}

TEST(ClassifyTaxCode, EachLayoutChoosesItsCheck) {
  const QString cf = QStringLiteral(": Codice Fiscale errato");
  const QString pi = QStringLiteral(": Partita Iva errata");
  struct Case {
    FiscalCodeTest test;
    const char* cell;
    const char* vat;
    const char* fiscal;
    char person;
    QString warning;
  };
  const Case cases[] = {
      // Ortelva and Polivalente: a whole number other than zero is a VAT number.
      {FiscalCodeTest::WholeText, "12345678903", "12345678903", "", 'N', {}},
      {FiscalCodeTest::WholeText, "12345678901", "12345678901", "", 'N', pi},
      {FiscalCodeTest::WholeText, "1234567897", "01234567897", "", 'N', {}},
      {FiscalCodeTest::WholeText, "1234567890", "01234567890", "", 'N', pi},
      {FiscalCodeTest::WholeText, "123456789012345678901234", "123456789012345678901234", "", 'N', pi},
      {FiscalCodeTest::WholeText, "", "", "", 'N', pi},
      {FiscalCodeTest::WholeText, "0", "0", "", 'N', pi},
      {FiscalCodeTest::WholeText, "00000000000", "", "00000000000", 'S', cf},  // zero: not a VAT number
      {FiscalCodeTest::WholeText, " rss mra85t10a562s ", "", "RSSMRA85T10A562S", 'S', {}},
      {FiscalCodeTest::WholeText, "AAAAAA00A00A000", "", "AAAAAA00A00A000", 'S', cf},
      {FiscalCodeTest::WholeText, "123 456 789 03", "12345678903", "", 'N', {}},
      // Excel2: only the first three characters decide.
      {FiscalCodeTest::FirstThree, "12345678903", "12345678903", "", 'N', {}},
      {FiscalCodeTest::FirstThree, "123ABC", "123ABC", "", 'N', pi},
      {FiscalCodeTest::FirstThree, "0001234567", "", "0001234567", 'S', cf},
      {FiscalCodeTest::FirstThree, "1234567897", "01234567897", "", 'N', {}},
      {FiscalCodeTest::FirstThree, "AAAAAA00A00A000I", "", "AAAAAA00A00A000I", 'S', {}},
      {FiscalCodeTest::FirstThree, "", "", "", 'N', pi},
      {FiscalCodeTest::FirstThree, "0", "", "0", 'S', cf},
  };
  for (const auto& c : cases) {
    const CustomerTaxCode got = classifyTaxCode(QString::fromLatin1(c.cell), c.test);
    EXPECT_EQ(got.vatNumber, QString::fromLatin1(c.vat)) << c.cell;
    EXPECT_EQ(got.fiscalCode, QString::fromLatin1(c.fiscal)) << c.cell;
    EXPECT_EQ(got.naturalPerson, QChar(c.person)) << c.cell;
    EXPECT_EQ(got.warning, c.warning) << c.cell;
  }
}
