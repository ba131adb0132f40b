// Paradox tables written by Paradox/BDE programs (see data/README.md for their sources).

#include <gtest/gtest.h>

#include <QDateTime>

#include "read_all.h"

namespace creavelt::test {
namespace {

// testtab holds one column of each Paradox field type, with five records indexed 0 to 4.
TEST(ParadoxTable, ReadsEveryFieldTypeOfAVersion5Table) {
  const LoadedTable t = readAll(dataFile("testtab.DB"));
  ASSERT_EQ(t.rows.size(), 5u);
  // Fourteen columns, with ID first and MEMO last.
  ASSERT_EQ(t.columns.size(), 14u);
  EXPECT_EQ(t.columns[0].name, "ID");
  EXPECT_EQ(t.columns[13].name, "MEMO");

  EXPECT_EQ(t.at(0, "ID").toLongLong(), 1);
  EXPECT_EQ(t.at(0, "ALPHA").toString(), "AAA");
  EXPECT_DOUBLE_EQ(t.at(0, "NUMBER").toDouble(), 111.11);
  EXPECT_EQ(t.at(0, "MONEY").toLongLong(), 1111100);  // 111.11 in 1/10000
  EXPECT_EQ(t.at(0, "SHORT").toLongLong(), 111);
  EXPECT_EQ(t.at(0, "LONG").toLongLong(), 111);
  // BCD comes back in the same 1/10000 units as MONEY: 111.11 gives 1111100.
  EXPECT_EQ(t.at(0, "BCD").toLongLong(), 1111100);
  EXPECT_EQ(t.at(0, "DATE").toDate(), QDate(2011, 11, 11));
  EXPECT_EQ(t.at(0, "TIME").toTime(), QTime(11, 11, 11));
  EXPECT_EQ(t.at(0, "TIMESTAMP").toDateTime(), QDateTime(QDate(2011, 11, 11), QTime(11, 11, 11)));
  EXPECT_EQ(t.at(0, "LOGICAL").toBool(), true);
  // BINARY keeps all five bytes, including its two zero bytes.
  EXPECT_EQ(t.at(0, "BINARY").toByteArray(), QByteArray("123\0\0", 5));
  EXPECT_EQ(t.at(0, "BYTES").toByteArray(), QByteArray("1"));
  EXPECT_EQ(t.at(0, "MEMO").toString(), "111");

  // Negative values: doubles with every bit inverted, BCD digits complemented.
  EXPECT_DOUBLE_EQ(t.at(1, "NUMBER").toDouble(), -222.22);
  // -222.22 × 10000 = -2222200.
  EXPECT_EQ(t.at(1, "MONEY").toLongLong(), -2222200);
  EXPECT_EQ(t.at(1, "SHORT").toLongLong(), -222);
  EXPECT_EQ(t.at(1, "LONG").toLongLong(), -222);
  EXPECT_EQ(t.at(1, "BCD").toLongLong(), -2222200);
  EXPECT_EQ(t.at(1, "LOGICAL").toBool(), false);
  // A false LOGICAL is a real value; only the blank LOGICAL in record 4 is invalid.
  EXPECT_FALSE(t.at(1, "LOGICAL").isNull());
  // Empty BYTES read as an invalid QVariant.
  EXPECT_FALSE(t.at(1, "BYTES").isValid());
  EXPECT_EQ(t.at(1, "MEMO").toString(), "222");
  // Years far beyond the usual range, here 3033, still decode.
  EXPECT_EQ(t.at(2, "DATE").toDate(), QDate(3033, 3, 3));

  // Record 4 is blank but for its key, its name and its bytes.
  for (const char* blank : {"NUMBER", "MONEY", "SHORT", "LONG", "BCD", "DATE", "TIME", "TIMESTAMP", "LOGICAL", "MEMO"}) {
    // A blank field gives an invalid QVariant, never a zero or an empty string.
    EXPECT_FALSE(t.at(3, blank).isValid()) << blank;
  }
  // The year 5055 timestamp keeps both its date and its time.
  EXPECT_EQ(t.at(4, "TIMESTAMP").toDateTime(), QDateTime(QDate(5055, 5, 5), QTime(5, 55, 55)));
}

TEST(ParadoxTable, ReadsVersion7NamesWithSpacesAndAutoIncrement) {
  const LoadedTable t = readAll(dataFile("CUSTOMER.DB"));
  ASSERT_EQ(t.rows.size(), 20u);
  // A version 7 column name keeps its space and slash intact.
  EXPECT_EQ(t.columns[7].name, "Zip/Postal Code");
  EXPECT_EQ(t.at(0, "CustNo").toLongLong(), 1);
  EXPECT_EQ(t.at(0, "FirstName").toString(), "Luke");
  EXPECT_EQ(t.at(0, "Street").toString(), "4-976 Sugarloaf Hwy");
  EXPECT_EQ(t.at(0, "DateEntered").toDate(), QDate(1996, 2, 2));
  // An empty memo is invalid, not an empty string.
  EXPECT_FALSE(t.at(0, "Comments").isValid());
  EXPECT_EQ(t.at(19, "LastName").toString(), "Romar");
  EXPECT_EQ(t.at(19, "DateEntered").toDate(), QDate(1996, 4, 8));
}

TEST(ParadoxTable, FollowsTheBlockChainOfAMultiBlockTable) {
  const LoadedTable t = readAll(dataFile("ORDERS.DB"));
  // 224 rows are only reachable by following the block chain past the first block.
  ASSERT_EQ(t.rows.size(), 224u);
  EXPECT_DOUBLE_EQ(t.at(0, "Order No").toDouble(), 1001);
  EXPECT_EQ(t.at(0, "Sale Date").toDate(), QDate(1988, 4, 3));
  // 7320.00 in 1/10000 units.
  EXPECT_EQ(t.at(0, "Total Invoice").toLongLong(), 73200000);
  EXPECT_EQ(t.at(0, "Terms").toString(), "FOB");
  EXPECT_DOUBLE_EQ(t.at(223, "Order No").toDouble(), 1669);
  // 307.00 in 1/10000 units.
  EXPECT_EQ(t.at(223, "Balance Due").toLongLong(), 3070000);
  EXPECT_EQ(t.at(223, "Month").toString(), "May");
}

TEST(ParadoxTable, ReadsMemosFromSharedMemoBlocksAndInline) {
  const LoadedTable t = readAll(dataFile("HERCULES.DB"));
  ASSERT_EQ(t.rows.size(), 20u);
  EXPECT_EQ(t.at(0, "TEMPLATE").toString(), "CUSTTF_HEADER");
  // The whole first memo is compared. The second, 106 characters long, is checked by its length
  // and its opening text.
  EXPECT_EQ(t.at(0, "HTML").toString(), "<TABLE BORDER=2>\n<TR><TH>Name</TH><TH>EMail Address</TH></TR>\n");
  const QString html = t.at(1, "HTML").toString();
  EXPECT_EQ(html.size(), 106);
  EXPECT_TRUE(html.startsWith("<TABLE>\n<TR>\n<TD><IMG SRC=\"IMAGES/MAIL1.GIF\"></TD>\n<TD VALIGN=TOP><B>The following"))
      << html.toStdString();
}

TEST(ParadoxTable, ReadsVersion3And4Headers) {
  const LoadedTable amount = readAll(dataFile("AMOUNT.DB"));
  ASSERT_EQ(amount.rows.size(), 50u);
  // A version 3/4 column name keeps its space and '#'.
  EXPECT_EQ(amount.columns[1].name, "Customer #");
  EXPECT_EQ(amount.at(0, "Date").toDate(), QDate(1989, 1, 1));
  EXPECT_EQ(amount.at(0, "Customer #").toString(), "1332");
  EXPECT_EQ(amount.at(0, "Sales Tax Amount").toLongLong(), 1700);  // the double 0.16999... rounded once
  // A blank currency field is invalid, not zero.
  EXPECT_FALSE(amount.at(2, "Amount Paid").isValid());
  // 9.97 in 1/10000 units.
  EXPECT_EQ(amount.at(49, "Total Order").toLongLong(), 99700);

  const LoadedTable area = readAll(dataFile("AREACODE.DB"));
  ASSERT_EQ(area.rows.size(), 135u);
  EXPECT_EQ(area.at(1, "Full State").toString(), "Washington DC");
  EXPECT_EQ(area.at(134, "Area Code").toString(), "919");
}

}  // namespace
}  // namespace creavelt::test
