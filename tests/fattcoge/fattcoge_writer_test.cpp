/*
 * Tests FattcogeWriter::record, which turns a JournalDocument into a 335-character fixed record.
 * The first test pins each field at its offset; the others cover rounding to cents and the
 * FieldOverflow refusals. Each refusal explains itself through describe(). expectFattcogeReadsBack
 * parses a record and compares it against the document it came from.
 */
#include <gtest/gtest.h>

#include "base/record.h"
#include "journal/fattcoge_writer.h"
#include "../journal/read_back.h"

using namespace creavelt;

namespace {

// Money from a whole number of cents: eur(10000) is 100,00.
Money eur(std::int64_t cents) { return Money::fromCents(cents); }

// One VAT group of 100,00 plus 22,00, a total of 1234,50 and one counter entry. The customer's
// name has surrounding blanks and the tax code is in lower case, so trimming and uppercasing get
// exercised.
JournalDocument sample() {
  JournalDocument d;
  d.number = "17";
  d.date = QDate(2015, 3, 5);
  d.activity = "3";
  d.vatGroups = {{"22", eur(10000), eur(2200)}};
  d.documentTotal = eur(123450);
  d.customer = {" Mario Rossi ", "", "rssmra80a01h501u", "via Roma 1", "Roma", "00100", "", u'S'};
  d.counterEntries = {{"4100010", "22", eur(10000)}};
  return d;
}

}  // namespace

// Five VAT slots of 21 characters run from offset 140 to 245: 8-digit taxable cents, blank, code,
// blank, 8-digit tax cents, blank. Five counter-entry slots of 16 characters run from 255 to 335:
// the 7-character account, then 8-digit cents, then a blank.
TEST(FattcogeWriter, RecordFieldsAtTheirPositions) {
  const std::string r = FattcogeWriter::record(sample());
  ASSERT_EQ(r.size(), 335u);
  // Positions are 1-based in the layout; substr takes 0-based offsets.
  EXPECT_EQ(r.substr(0, 6), "100000");
  EXPECT_EQ(r.substr(6, 32), "MARIO ROSSI                     ");
  EXPECT_EQ(r.substr(38, 30), "VIA ROMA 1                    ");
  EXPECT_EQ(r.substr(68, 5), "00100");
  EXPECT_EQ(r.substr(73, 20), "ROMA                ");
  EXPECT_EQ(r.substr(93, 2), "  ");  // empty province
  // naturalPerson 'S' is written as "SI", and 'N' as "NO" in the next test.
  EXPECT_EQ(r.substr(95, 2), "SI");
  EXPECT_EQ(r.substr(97, 16), "RSSMRA80A01H501U");
  EXPECT_EQ(r.substr(113, 11), "           ");
  // Activity "3" and number "17" are zero-filled to 2 and 6 digits.
  EXPECT_EQ(r.substr(124, 2), "03");
  EXPECT_EQ(r.substr(126, 6), "000017");
  EXPECT_EQ(r.substr(132, 8), "05032015");
  EXPECT_EQ(r.substr(140, 21), "00010000 22 00002200 ");
  for (int k = 1; k < 5; ++k) EXPECT_EQ(r.substr(140 + 21 * k, 21), "00000000 00000000000 ") << k;
  EXPECT_EQ(r.substr(245, 8), "00123450");
  EXPECT_EQ(r.substr(253, 2), " N");
  EXPECT_EQ(r.substr(255, 16), "410001000010000 ");
  for (int k = 1; k < 5; ++k) EXPECT_EQ(r.substr(255 + 16 * k, 16), "000000000000000 ") << k;
  test::expectFattcogeReadsBack(r, sample());
}

// According to the inline comments, fromRaw counts ten-thousandths of a euro, so halves of a cent
// round away from zero.
TEST(FattcogeWriter, CentsRoundHalvesAwayFromZero) {
  JournalDocument d = sample();
  d.customer.naturalPerson = u'N';
  d.documentTotal = Money::fromRaw(12345050);  // 1234,5050 -> 123451 cents
  d.vatGroups = {{"10", Money::fromRaw(49), Money::fromRaw(50)}};  // 0,0049 -> 0; 0,0050 -> 1 cent
  const std::string r = FattcogeWriter::record(d);
  EXPECT_EQ(r.substr(95, 2), "NO");
  EXPECT_EQ(r.substr(245, 8), "00123451");
  EXPECT_EQ(r.substr(140, 21), "00000000 10 00000001 ");
  test::expectFattcogeReadsBack(r, d);
}

TEST(FattcogeWriter, WhatDoesNotFitIsSaidInWords) {
  // Returns describe() of the FieldOverflow raised for the changed sample, or "accepted" if
  // record() returns normally.
  const auto why = [](auto change) -> std::string {
    JournalDocument d = sample();
    change(d);
    try {
      (void)FattcogeWriter::record(d);
    } catch (const FieldOverflow& e) {
      return e.describe().toStdString();
    }
    return "accepted";
  };
  EXPECT_EQ(why([](JournalDocument& d) { d.vatGroups.assign(6, {"22", eur(1), eur(0)}); }),
            "6 gruppi Iva, il tracciato ne ammette al massimo 5");
  EXPECT_EQ(why([](JournalDocument& d) { d.counterEntries.assign(7, {"4100010", "22", eur(1)}); }),
            "7 contropartite, il tracciato ne ammette al massimo 5");
  EXPECT_EQ(why([](JournalDocument& d) { d.vatGroups[0].taxable = eur(-1000); }),
            "imponibile negativo (-10,00): il tracciato non ammette valori negativi");
  EXPECT_EQ(why([](JournalDocument& d) { d.documentTotal = eur(100000000); }),
            "totale documento \"100000000\" più lungo di 8 caratteri");
}

// Each change on its own must make record() throw FieldOverflow.
TEST(FattcogeWriter, DocumentsThatDoNotFitAreRefused) {
  auto refuses = [](auto change) {
    JournalDocument d = sample();
    change(d);
    EXPECT_THROW(FattcogeWriter::record(d), FieldOverflow);
  };
  refuses([](JournalDocument& d) { d.documentTotal = eur(-100); });
  refuses([](JournalDocument& d) { d.vatGroups[0].tax = eur(-1); });
  refuses([](JournalDocument& d) { d.documentTotal = eur(100000000); });  // 1.000.000,00 needs 9 digits
  refuses([](JournalDocument& d) { d.vatGroups.assign(6, {"22", eur(1), eur(0)}); });
  refuses([](JournalDocument& d) { d.counterEntries.assign(6, {"4100010", "22", eur(1)}); });
  // Activity must fit two digits and number six, and both must be numeric.
  refuses([](JournalDocument& d) { d.activity = "A"; });
  refuses([](JournalDocument& d) { d.activity = "123"; });
  refuses([](JournalDocument& d) { d.number = "12/A"; });
  refuses([](JournalDocument& d) { d.number = "1234567"; });
  // 99999999 cents is the largest total the 8-digit field holds.
  JournalDocument fits = sample();
  fits.documentTotal = eur(99999999);
  EXPECT_EQ(FattcogeWriter::record(fits).substr(245, 8), "99999999");
}
