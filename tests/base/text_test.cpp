/*
 * Checks the fixed-width text helpers that the output records are built from. Formatta cuts or
 * blank-pads a string to a width, and toCp1252 and fromCp1252 convert between QString and
 * single-byte Windows-1252. Record appends fields into a byte string: text is padded or cut by
 * encoded bytes, and numbers are right-aligned with a comma decimal. A number that does not fit
 * its width throws FieldOverflow.
 */
#include <gtest/gtest.h>

#include "base/record.h"
#include "base/text.h"

using namespace creavelt;

TEST(Formatta, CutsOrPadsToWidth) {
  EXPECT_EQ(Formatta("AB", 4), "AB  ");
  EXPECT_EQ(Formatta("ABCDEF", 4), "ABCD");
  EXPECT_EQ(Formatta("", 3), "   ");
  EXPECT_EQ(Formatta("ABCD", 4), "ABCD");
}

TEST(Cp1252, EncodesEveryCharacterAsOneByte) {
  // à is 0xE0 and the euro sign 0x80 in Windows-1252, so each character takes exactly one byte.
  EXPECT_EQ(toCp1252(u"Città €"), std::string("Citt\xE0 \x80"));
  EXPECT_EQ(toCp1252(u"Œuvre „x“"), std::string("\x8Cuvre \x84x\x93"));
  // Characters outside the code page, a surrogate pair included, become one "?" each.
  EXPECT_EQ(toCp1252(QString::fromUtf8("\xD0\x96\xF0\x9F\x98\x80\xE2\x82\xBFz")), "???z");
  EXPECT_EQ(fromCp1252("Citt\xE0 \x80"), QString::fromUtf8("Città €"));
}

TEST(Record, TextFieldsHaveExactByteWidths) {
  Record r;
  r.text(u"Perché più", 8).text(u"Ж", 3).text(u"", 2).lit("|");
  // Widths count encoded bytes. "Perché più" is cut after 8 bytes. Ж becomes one "?" padded to 3,
  // and the empty text still fills its 2 blanks.
  EXPECT_EQ(r.bytes(), std::string("Perch\xE9 p") + "?  " + "  " + "|");
  Record r2;
  r2.text(u"àèìòù€ABCDE", 10);
  EXPECT_EQ(r2.size(), 10u);
  // Five accented letters and the euro sign take one byte each, so the 10-byte field keeps only
  // ABCD of the ASCII tail.
  EXPECT_EQ(r2.bytes(), std::string("\xE0\xE8\xEC\xF2\xF9\x80" "ABCD"));
}

TEST(Record, NumbersAreRightAlignedAndNeverOverflow) {
  Record r;
  r.number(Money::fromRaw(0), "#########0.00", 13, "importo");
  r.number(Money::fromRaw(-12345000), "#########0.00", 13, "importo");
  // Raw -12345000 is expected as -1234,50, so the raw value carries four decimal places; both
  // amounts are right-aligned in 13.
  EXPECT_EQ(r.bytes(), "         0,00     -1234,50");
  Record big;
  // Ten billion units print as 14 characters with the two decimals, one more than 13, while
  // 9999999999 units fill exactly 13.
  EXPECT_THROW(big.number(Money::fromUnits(10000000000LL), "#########0.00", 13, "importo"), FieldOverflow);
  EXPECT_NO_THROW(big.number(Money::fromUnits(9999999999LL), "#########0.00", 13, "importo"));
  EXPECT_THROW(Record().right("1234567", 6, "numero"), FieldOverflow);
}
