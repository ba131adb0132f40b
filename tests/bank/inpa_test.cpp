/*
 * Tests the INPA writer. Each record is built field by field from a date, a sign, a description,
 * an amount and two accounts chosen by role and sign, then read back with the INPA layout.
 * Overlong text is cut, while an amount or date that cannot fit throws FieldOverflow. A file of
 * records goes through an OutputBatch, so it appears only on commit, with 150 bytes per record and
 * no line ends.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/mappings.h"
#include "bank/inpa.h"
#include "bank/inpa_reader.h"
#include "base/output_batch.h"
#include "base/record.h"

using namespace creavelt;

namespace {

// A Banche row with every account filled in, so that each role's choice of accounts shows in the
// record.
BancheRow accounts() {
  BancheRow r;
  r.contoDare = QStringLiteral("DARE");
  r.contoAvere = QStringLiteral("AVERE");
  r.contoSpese = QStringLiteral("SPESE");
  r.contropartita = QStringLiteral("CASSA");
  return r;
}

}  // namespace

// Every field at its offset, written out in full from the layout, for each role and sign.
TEST(Inpa, RecordFieldsByRoleAndSign) {
  struct Case {
    EntryRole role;
    Money amount;
    const char* record;
  };
  // For a credit, Main writes AVERE then DARE, Commission writes AVERE then SPESE, and CashCounter
  // writes CASSA then AVERE; a debit swaps the two. In every case the amount field holds the
  // absolute value.
  const Case cases[] = {
      {EntryRole::Main, Money::fromCents(123456),
       "03042015C    BONIFICO DEL 03.04.15 RIF     BONIFICO DEL 03.04.15 RIF     000000001234,56       B    "
       "AVERE    " "           " "DARE     " "                     "},
      {EntryRole::Main, -Money::fromCents(123450),
       "03042015F    BONIFICO DEL 03.04.15 RIF     BONIFICO DEL 03.04.15 RIF     000000001234,50       B    "
       "DARE     " "           " "AVERE    " "                     "},
      {EntryRole::Commission, Money::fromCents(150),
       "03042015C    BONIFICO DEL 03.04.15 RIF     BONIFICO DEL 03.04.15 RIF     000000000001,50       B    "
       "AVERE    " "           " "SPESE    " "                     "},
      {EntryRole::Commission, -Money::fromCents(150),
       "03042015F    BONIFICO DEL 03.04.15 RIF     BONIFICO DEL 03.04.15 RIF     000000000001,50       B    "
       "SPESE    " "           " "AVERE    " "                     "},
      {EntryRole::CashCounter, Money::fromCents(9850),
       "03042015C    BONIFICO DEL 03.04.15 RIF     BONIFICO DEL 03.04.15 RIF     000000000098,50       B    "
       "CASSA    " "           " "AVERE    " "                     "},
      {EntryRole::CashCounter, -Money::fromCents(9850),
       "03042015F    BONIFICO DEL 03.04.15 RIF     BONIFICO DEL 03.04.15 RIF     000000000098,50       B    "
       "AVERE    " "           " "CASSA    " "                     "},
      // zero is an F movement
      {EntryRole::Main, Money(),
       "03042015F    BONIFICO DEL 03.04.15 RIF     BONIFICO DEL 03.04.15 RIF     000000000000,00       B    "
       "DARE     " "           " "AVERE    " "                     "},
  };
  for (const Case& c : cases) {
    // isCredit decides both the sign letter and the account order.
    const bool credit = isCredit(c.amount);
    const EntryAccounts acc = entryAccounts(accounts(), c.role, credit);
    const std::string r = bankEntryRecord(QStringLiteral("03/04/2015"), credit,
                                          QStringLiteral("BONIFICO DEL 03.04.15 RIF"), c.amount, acc.first, acc.second);
    EXPECT_EQ(r.size(), 150u);
    EXPECT_EQ(r, c.record);
    // Read back, the record gives the values it was written from.
    const DecodedRecord back = decodeRecord(inpaLayout(), r);
    EXPECT_TRUE(back.problem.isEmpty()) << back.problem.toStdString();
    EXPECT_EQ(back.field("Data")->date, QDate(2015, 4, 3));
    EXPECT_EQ(back.field("Segno")->written, credit ? "C    " : "F    ");
    EXPECT_EQ(back.field("Descrizione")->value, "BONIFICO DEL 03.04.15 RIF");
    EXPECT_EQ(back.field("Descrizione ripetuta")->value, "BONIFICO DEL 03.04.15 RIF");
    EXPECT_EQ(back.field("Importo")->amount, c.amount.abs());
    EXPECT_EQ(back.field("Primo conto")->value, acc.first);
    EXPECT_EQ(back.field("Secondo conto")->value, acc.second);
  }
}

// The 37-character description is cut to 30, the account "1234567890ABC" is cut to 9 characters,
// and an empty account is written as blanks.
TEST(Inpa, LongTextsAreCutAndWideAmountsRefused) {
  const std::string r = bankEntryRecord(QStringLiteral("31/12/2015"), true,
                                        QStringLiteral("ADDEBITO SDD CORE SCHEMA N. 123456 À"), Money::fromUnits(1),
                                        QStringLiteral("1234567890ABC"), QString());
  EXPECT_EQ(r,
            "31122015C    ADDEBITO SDD CORE SCHEMA N. 12ADDEBITO SDD CORE SCHEMA N. 12000000000001,00       B    "
            "123456789" "           " "         " "                     ");
  // 999999999999,99 is the widest amount; 10^12 does not fit.
  EXPECT_EQ(bankEntryRecord(QStringLiteral("31/12/2015"), true, {}, Money::fromCents(99999999999999), {}, {})
                .substr(73, 15),
            "999999999999,99");
  // One unit past the widest amount needs 16 characters, "1000000000000,00", and throws.
  EXPECT_THROW(bankEntryRecord(QStringLiteral("31/12/2015"), true, {}, Money::fromUnits(1000000000000), {}, {}),
               FieldOverflow);
  // On the negative side, a magnitude half a cent above the widest, 50 raw units, also throws.
  EXPECT_THROW(bankEntryRecord(QStringLiteral("31/12/2015"), true, {}, -Money::fromCents(99999999999999) - Money::fromRaw(50), {}, {}),
               FieldOverflow);
  // a date that would not give 8 digits is never written
  EXPECT_THROW(bankEntryRecord(QStringLiteral("31.12.2015"), true, {}, Money(), {}, {}), FieldOverflow);
}

// Three records of 150 bytes make 450 bytes with no CR or LF, and the third record starts at byte
// 300 with its date digits.
TEST(Inpa, FileOfNRecordsIs150TimesNBytesWithoutLineEnds) {
  QTemporaryDir dir;
  OutputBatch batch(dir.path());
  {
    // The writer is closed and destroyed before commit; until then the INPA does not appear in the
    // folder.
    InpaWriter w(batch);
    for (int i = 0; i < 3; ++i) {
      w.write(accounts(), EntryRole::Main, QStringLiteral("01/02/2015"), true, QStringLiteral("X"), Money::fromUnits(i));
    }
    w.close();
    EXPECT_EQ(w.records(), 3);
  }
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("INPA")))) << "visible only once the run succeeds";
  batch.commit();
  QFile f(dir.filePath(QStringLiteral("INPA")));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  EXPECT_EQ(bytes.size(), 450);
  EXPECT_FALSE(bytes.contains('\n'));
  EXPECT_FALSE(bytes.contains('\r'));
  EXPECT_EQ(bytes.mid(300, 8), "01022015");
}
