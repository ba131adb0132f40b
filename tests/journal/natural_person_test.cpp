#include <gtest/gtest.h>

#include "journal/journal_document.h"

using namespace creavelt;

TEST(NaturalPerson, TheThreeTestsOverTheSameCodes) {
  struct Case {
    const char* code;
    char standard;
    char noLeadingZeroRule;
    char leadingZeroRuleOnly;
  };
  const Case cases[] = {
      {"RSSMRA80A01H501U", 'S', 'S', 'S'},  // personal fiscal code
      {"01234567890", 'N', 'N', 'N'},       // VAT number starting with 0: rule 2, and a number
      {"", 'N', 'N', 'S'},                  // no code
      {"98765", 'N', 'N', 'S'},             // reads as a number
      {"12345678901", 'N', 'N', 'S'},       // an 11-digit VAT number
      {"0", 'N', 'S', 'N'},                 // zero is not "a number other than 0"
      {"  -42", 'N', 'N', 'S'},             // blanks and a sign before the digits
      {"0ABC", 'N', 'S', 'N'},
      {"12 34", 'S', 'S', 'S'},             // a blank inside: not a whole number
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const QString code = QString::fromLatin1(c.code);
    EXPECT_EQ(naturalPersonStandard(code), QChar(c.standard));
    EXPECT_EQ(naturalPersonNoLeadingZeroRule(code), QChar(c.noLeadingZeroRule));
    EXPECT_EQ(naturalPersonLeadingZeroRuleOnly(code), QChar(c.leadingZeroRuleOnly));
  }
}
