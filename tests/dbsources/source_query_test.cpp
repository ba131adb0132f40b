// SourceQuery reads SQLite sources on the connection's own handle: every value must come out
// as the Qt driver gives it, since the converters' readings (textOf, moneyOf, wholeOf,
// dateOf) go by the value's type, and its own readings must be those of the value.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "base/run_error.h"
#include "sources/db/source_access.h"
#include "tests/dbsources/db_test_support.h"

namespace creavelt {
namespace {

TEST(SourceQuery, SqliteValuesAreThoseOfTheQtDriver) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("origine.sqlite"));
  test::writeSqliteTable(file, QStringLiteral("vendite"),
                         {QStringLiteral("NumFat INTEGER"), QStringLiteral("Totale REAL"), QStringLiteral("Cliente TEXT"),
                          QStringLiteral("DataFat TEXT"), QStringLiteral("Nota TEXT"), QStringLiteral("Dati BLOB"),
                          QStringLiteral("Quota TEXT")},
                         {{7, 122.5, QStringLiteral("Caffè Rossi"), QStringLiteral("2025-03-05"), QVariant(),
                           QByteArray("\x01\x02", 2), QStringLiteral("1234.5600")},
                          {8, -0.01, QString(), QStringLiteral("06/03/2025"), QStringLiteral(""), QByteArray(),
                           QStringLiteral(" 12.00 ")}});
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("source-query-test"));
  db.setDatabaseName(file);
  ASSERT_TRUE(db.open());
  {
    const QStringList sql{QStringLiteral("select * from vendite where NumFat >= :Da and DataFat <> :Mai"),
                          QStringLiteral("order by NumFat")};
    const SourceParams params{{QStringLiteral("Da"), QVariant(qlonglong(7))}, {QStringLiteral("Mai"), QDate(2000, 1, 1)}};
    SourceQuery ours(db, sql, params);
    QSqlQuery qt(db);
    ASSERT_TRUE(qt.prepare(sql.join(u'\n')));
    for (const auto& [name, value] : params) qt.bindValue(u':' + name, value);
    ASSERT_TRUE(qt.exec());
    int rows = 0;
    while (qt.next()) {
      ASSERT_TRUE(ours.next());
      ++rows;
      // Fields by name in any case, as QSqlRecord finds them.
      for (const char* field : {"numfat", "TOTALE", "Cliente", "DataFat", "nota", "Dati", "Quota"}) {
        SCOPED_TRACE(field);
        const QVariant mine = ours.value(QString::fromLatin1(field));
        const QVariant theirs = qt.value(QString::fromLatin1(field));
        EXPECT_EQ(mine.typeId(), theirs.typeId());
        EXPECT_EQ(mine.isNull(), theirs.isNull());
        EXPECT_EQ(mine, theirs);
        // The readings made without the value are those of the value.
        const QString name = QString::fromLatin1(field);
        EXPECT_EQ(ours.text(name), textOf(theirs));
        EXPECT_EQ(ours.money(name), moneyOf(theirs));
        EXPECT_EQ(ours.whole(name), wholeOf(theirs));
      }
    }
    EXPECT_EQ(rows, 2);
    EXPECT_FALSE(ours.next());
    EXPECT_EQ(SourceQuery::count(db, {QStringLiteral("select * from vendite where NumFat > :Da")},
                                 {{QStringLiteral("Da"), 7}}),
              1);
    // Run again with other values, as the per-document queries do.
    ours.rerun({{QStringLiteral("Da"), 8}, {QStringLiteral("Mai"), QStringLiteral("x")}});
    ASSERT_TRUE(ours.next());
    EXPECT_EQ(ours.value(QStringLiteral("NumFat")), QVariant(qlonglong(8)));
    EXPECT_FALSE(ours.next());
    try {
      ours.value(QStringLiteral("Manca"));
      ADD_FAILURE() << "a missing field must stop the run";
    } catch (const RunError& e) {
      EXPECT_EQ(e.message(), QStringLiteral("Campo \"Manca\" non trovato nella base dati di origine."));
    }
    EXPECT_THROW(SourceQuery(db, {QStringLiteral("select Manca from vendite")}), RunError);
  }
  db.close();
  db = QSqlDatabase();
  QSqlDatabase::removeDatabase(QStringLiteral("source-query-test"));
}

// A field added up row by row reads as the database's own sum() of it: whole numbers
// exactly, floats summed before they are read as an amount (three 0.00004 make 0.0001, not
// three times nothing), nulls skipped, numeric text by its number.
TEST(SourceQuery, AFieldAddedUpRowByRowReadsAsSqlSum) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("righe.sqlite"));
  test::writeSqliteTable(file, QStringLiteral("righe"), {QStringLiteral("Gruppo INTEGER"), QStringLiteral("Importo")},
                         {{1, 12}, {1, 30}, {1, QVariant()},                      // whole numbers
                          {2, 0.1}, {2, 0.2}, {2, 0.3}, {2, 1.005},               // floats
                          {3, 0.00004}, {3, 0.00004}, {3, 0.00004},               // below a unit each
                          {4, 5}, {4, 0.25}, {4, QStringLiteral("1.5")},          // mixed, text
                          {5, QVariant()}, {5, QVariant()},                       // nulls only
                          {6, 1e15}, {6, -1e15}, {6, 0.07}});
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("field-sum-test"));
  db.setDatabaseName(file);
  ASSERT_TRUE(db.open());
  {
    SourceQuery sums(db, {QStringLiteral("select Gruppo, sum(Importo) as Importo from righe group by Gruppo order by Gruppo")});
    SourceQuery rows(db, {QStringLiteral("select Gruppo, Importo from righe order by Gruppo, rowid")});
    const SourceQuery::Field group = rows.field(QStringLiteral("Gruppo"));
    const SourceQuery::Field amount = rows.field(QStringLiteral("Importo"));
    bool more = rows.next();
    int groups = 0;
    while (sums.next()) {
      ++groups;
      const qint64 g = *sums.whole(QStringLiteral("Gruppo"));
      SCOPED_TRACE(g);
      FieldSum sum;
      for (; more && rows.whole(group) == g; more = rows.next()) rows.addTo(amount, sum);
      EXPECT_EQ(sum.value(), sums.money(QStringLiteral("Importo")));
      EXPECT_EQ(sum.empty(), g == 5);
    }
    EXPECT_EQ(groups, 6);
    EXPECT_FALSE(more);
  }
  db.close();
  db = QSqlDatabase();
  QSqlDatabase::removeDatabase(QStringLiteral("field-sum-test"));
}

}  // namespace
}  // namespace creavelt
