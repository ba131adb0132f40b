// dBase and FoxPro tables written by other programs (see data/README.md). Expected values
// are those the source repositories' own tests assert.

#include <gtest/gtest.h>

#include <QDateTime>

#include "read_all.h"

namespace creavelt::test {
namespace {

// The corrupt-table test reports 3 records in people.dbf, yet only 2 rows are returned here. A
// blank character field reads as an empty string.
TEST(DbaseTable, SkipsDeletedRecords) {
  const LoadedTable t = readAll(dataFile("people.dbf"));
  ASSERT_EQ(t.rows.size(), 2u);
  EXPECT_EQ(t.at(0, "NAME").toString(), "Alice");
  EXPECT_EQ(t.at(0, "BIRTHDATE").toDate(), QDate(1987, 3, 1));
  EXPECT_EQ(t.at(1, "NAME").toString(), "Bob");
  EXPECT_EQ(t.at(1, "BIRTHDATE").toDate(), QDate(1980, 11, 12));

  const LoadedTable p = readAll(dataFile("PYACFL.DBF"));
  ASSERT_EQ(p.rows.size(), 15u);
  EXPECT_EQ(p.at(0, "AFCLPD").toString(), "W");
  EXPECT_DOUBLE_EQ(p.at(0, "AFHRPW").toDouble(), 2.92308);
  EXPECT_EQ(p.at(0, "AFCRDA").toDate(), QDate(1999, 3, 25));
  EXPECT_EQ(p.at(0, "AFPSDS").toString(), "");
  EXPECT_EQ(p.at(14, "AFCRDA").toDate(), QDate(1991, 4, 15));
}

// The table, memo file kind and memo layout vary per block; the checks read memo text back in
// full.
TEST(DbaseTable, ReadsMemosOfEveryMemoFileKind) {
  // Visual FoxPro .FPT
  const LoadedTable fox = readAll(dataFile("memotest.dbf"));
  ASSERT_EQ(fox.rows.size(), 2u);
  EXPECT_EQ(fox.at(0, "MEMO").toString(), "Alice memo");
  EXPECT_EQ(fox.at(1, "MEMO").toString(), "Bob memo");

  // dBase III .dbt, text ended by 0x1A
  const LoadedTable d3 = readAll(dataFile("dbase_83.dbf"));
  ASSERT_EQ(d3.rows.size(), 67u);
  EXPECT_EQ(d3.at(0, "ID").toLongLong(), 87);
  EXPECT_EQ(d3.at(0, "NAME").toString(), "Assorted Petits Fours");
  // Memo text keeps its CRLF line breaks as stored.
  EXPECT_TRUE(d3.at(0, "DESC").toString().startsWith("Our Original assortment...a little taste of heaven for everyone.  Let us\r\nselect"));
  EXPECT_TRUE(d3.at(0, "DESC").toString().endsWith("Milk chocolate squares, and Raspberry Blanc."));
  EXPECT_DOUBLE_EQ(d3.at(0, "WEIGHT").toDouble(), 5.51);
  EXPECT_EQ(d3.at(0, "TAXABLE").toBool(), true);
  EXPECT_EQ(d3.at(9, "CODE").toString(), "AB01");
  EXPECT_DOUBLE_EQ(d3.at(9, "PRICE").toDouble(), 37.95);
  EXPECT_EQ(d3.at(9, "TAXABLE").toBool(), false);
  EXPECT_TRUE(d3.at(9, "DESC").toString().startsWith("Once tasted you will understand why we won The\r\nBoston Herald's"));
  EXPECT_EQ(d3.at(66, "NAME").toString(), "Trio of Biscotti");

  // dBase IV .dbt, memos with their own length header
  const LoadedTable d4 = readAll(dataFile("dbase_8b.dbf"));
  ASSERT_EQ(d4.rows.size(), 10u);
  EXPECT_EQ(d4.at(0, "CHARACTER").toString(), "One");
  EXPECT_DOUBLE_EQ(d4.at(0, "NUMERICAL").toDouble(), 1);
  EXPECT_DOUBLE_EQ(d4.at(0, "FLOAT").toDouble(), 1.23456789012346);
  EXPECT_EQ(d4.at(0, "MEMO").toString(), "First memo\r\n");
  EXPECT_EQ(d4.at(9, "CHARACTER").toString(), "Ten records stored in this database");
  // Empty date, logical and memo fields of the last row read as invalid values, not as empty
  // strings or false.
  EXPECT_FALSE(d4.at(9, "DATE").isValid());
  EXPECT_FALSE(d4.at(9, "LOGICAL").isValid());
  EXPECT_FALSE(d4.at(9, "MEMO").isValid());
  EXPECT_DOUBLE_EQ(d4.at(9, "FLOAT").toDouble(), 0.1);

  // Visual FoxPro memo spanning two 64-byte blocks
  const LoadedTable v = readAll(dataFile("vfp9_30_memo.dbf"));
  ASSERT_EQ(v.rows.size(), 2u);
  EXPECT_EQ(v.at(0, "MEMO").toString(),
            "Memo of record 1. Which needs to be very long to be bigger than 64 bytes and take 2 memo blocks");
  EXPECT_DOUBLE_EQ(v.at(0, "NUM").toDouble(), 999.50);
  EXPECT_EQ(v.at(0, "TIME").toDateTime(), QDateTime(QDate(2021, 10, 11), QTime(22, 34, 50)));
  EXPECT_EQ(v.at(1, "ID").toLongLong(), 3);
  EXPECT_EQ(v.at(1, "MEMO").toString(), "Memo of record 3");
  EXPECT_EQ(v.at(1, "DATE").toDate(), QDate(2020, 1, 1));
}

TEST(DbaseTable, ReadsVisualFoxProBinaryTypes) {
  // FIELD3 is a date-time, FIELD4 and FIELD5 numeric and FIELD6 logical.
  const LoadedTable t = readAll(dataFile("vfp9_30.dbf"));
  ASSERT_EQ(t.rows.size(), 2u);
  EXPECT_EQ(t.at(0, "FIELD1").toString(), "carlos manuel");
  EXPECT_EQ(t.at(0, "FIELD2").toDate(), QDate(2013, 12, 12));
  // Stored as 08:29:59.999: read to the second.
  EXPECT_EQ(t.at(0, "FIELD3").toDateTime(), QDateTime(QDate(2013, 12, 12), QTime(8, 30, 0)));
  EXPECT_DOUBLE_EQ(t.at(0, "FIELD4").toDouble(), 17000000000.0);
  EXPECT_DOUBLE_EQ(t.at(0, "FIELD5").toDouble(), 2500.55);
  EXPECT_EQ(t.at(0, "FIELD6").toBool(), true);
  EXPECT_EQ(t.at(1, "FIELD1").toString(), "ricardo enrique");
  EXPECT_EQ(t.at(1, "FIELD3").toDateTime(), QDateTime(QDate(2017, 8, 7), QTime(20, 30, 0)));

  const LoadedTable n = readAll(dataFile("dbase_31.dbf"));
  ASSERT_EQ(n.rows.size(), 77u);
  // column() returns -1 for a name that is not a column.
  EXPECT_EQ(n.column("_NullFlags"), -1);  // the hidden field is not a column
  EXPECT_EQ(n.at(0, "PRODUCTID").toLongLong(), 1);
  EXPECT_EQ(n.at(0, "PRODUCTNAM").toString(), "Chai");
  // The value is read as an integer, with no scaling applied.
  EXPECT_EQ(n.at(0, "UNITPRICE").toLongLong(), 180000);  // currency: 18.0000
  EXPECT_EQ(n.at(0, "REORDERLEV").toLongLong(), 10);
  EXPECT_EQ(n.at(0, "DISCONTINU").toBool(), false);
  EXPECT_EQ(n.at(76, "PRODUCTID").toLongLong(), 77);
  EXPECT_EQ(n.at(76, "REORDERLEV").toLongLong(), 15);
}

TEST(DbaseTable, HonoursTheCodePage) {
  // Declared by the language driver (Windows-1252 here, so 0xE1 is 'á').
  EXPECT_EQ(readAll(dataFile("dbase_31.dbf")).at(76, "PRODUCTNAM").toString(),
            QString::fromUtf8("Original Frankfurter grüne Soáe"));
  // This table's code page is taken from its own header.
  const LoadedTable cyr = readAll(dataFile("cp1251.dbf"));
  ASSERT_EQ(cyr.rows.size(), 4u);
  EXPECT_TRUE(cyr.at(0, "NAME").toString().startsWith(QString::fromUtf8("амбулаторно")))
      << cyr.at(0, "NAME").toString().toStdString();
  // A header that lies about its page is read with the page the caller names.
  const LoadedTable dos = readAll(dataFile("cp850.dbf"), {QStringLiteral("IBM850")});
  ASSERT_EQ(dos.rows.size(), 1u);
  EXPECT_EQ(dos.at(0, "TEXT").toString(), QString::fromUtf8("Äöü!§$%&/"));
}

// An empty table still yields every column, listed in the order the file declares them.
TEST(DbaseTable, ListsTheFieldsOfAnEmptyTable) {
  const LoadedTable t = readAll(dataFile("KUNDEN-schema-only.DBF"));
  EXPECT_TRUE(t.rows.empty());
  ASSERT_EQ(t.columns.size(), 49u);
  const char* first[] = {"K_N", "K_AC", "K_B", "K_UMS_MO", "K_SKO_MO"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(t.columns[i].name, first[i]);
}

}  // namespace
}  // namespace creavelt::test
