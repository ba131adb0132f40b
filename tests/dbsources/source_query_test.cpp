// SourceQuery reads SQLite sources on the connection's own handle: every value must come out
// as the Qt driver gives it, since the converters' readings (textOf, moneyOf, wholeOf,
// dateOf) go by the value's type, and its own readings must be those of the value.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "base/run_error.h"
#include "sources/db/source_access.h"
#include "sources/db/sqlserver_sources.h"
#include "tests/dbsources/db_test_support.h"

namespace creavelt {
namespace {

// A SQLite connection of the test's own, closed and removed when the test ends (after the
// queries made on it, which are declared after it).
struct Connection {
  Connection(const QString& name, const QString& file) : db(QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name)) {
    db.setDatabaseName(file);
  }
  ~Connection() {
    const QString name = db.connectionName();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
  }
  QSqlDatabase db;
};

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
  Connection connection(QStringLiteral("source-query-test"), file);
  QSqlDatabase& db = connection.db;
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
  Connection connection(QStringLiteral("field-sum-test"), file);
  QSqlDatabase& db = connection.db;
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
}

// A query that reads ahead gives the rows, their readings and the database's error at the
// row it came, as the same query read row by row; it can be left in the middle; meanwhile its
// connection serves no other query.
TEST(SourceQuery, ReadingAheadGivesWhatReadingRowByRowGives) {
  Connection connection(QStringLiteral("read-ahead-test"), QStringLiteral(":memory:"));
  QSqlDatabase& db = connection.db;
  ASSERT_TRUE(db.open());
  {
    QSqlQuery make(db);
    // 1000 rows, more than a few batches; row 700 holds a value abs() cannot take.
    ASSERT_TRUE(make.exec(QStringLiteral(
        "create table righe as with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000) "
        "select i as Numero, 'riga ' || i as Nome, i * 0.01 as Importo, "
        "case when i = 700 then -9223372036854775807 - 1 when i % 7 = 0 then null else -i end as Valore from n")));
  }
  const QStringList all{QStringLiteral("select Numero, Nome, Importo, Valore from righe where Numero <= :Fino order by Numero")};
  const QStringList failing{QStringLiteral("select Numero, abs(Valore) as Valore from righe")};  // as stored
  struct Read {
    std::vector<QString> rows;
    QString error;
  };
  // Every row's readings; ahead: from the first row (1) or before it (0).
  const auto readAll = [&](const QStringList& sql, int ahead) {
    Read read;
    SourceQuery q(db, sql, {{QStringLiteral("Fino"), 1000}});
    const SourceQuery::Field numero = q.field(QStringLiteral("Numero"));
    const SourceQuery::Field valore = q.field(QStringLiteral("Valore"));
    const bool hasName = sql == all;
    const SourceQuery::Field nome = hasName ? q.field(QStringLiteral("Nome")) : SourceQuery::Field{};
    const SourceQuery::Field importo = hasName ? q.field(QStringLiteral("Importo")) : SourceQuery::Field{};
    if (ahead == 0) q.readAhead();
    try {
      while (q.next()) {
        if (ahead == 1 && read.rows.empty()) q.readAhead();
        QString row = q.text(numero) + u'|' + q.value(valore).toString() + u'|' +
                      (q.whole(valore) ? QString::number(*q.whole(valore)) : QStringLiteral("-"));
        if (hasName) row += u'|' + q.text(nome) + u'|' + QString::number(q.money(importo).raw());
        read.rows.push_back(row);
      }
    } catch (const RunError& e) {
      read.error = e.message();
    }
    return read;
  };
  for (const QStringList& sql : {all, failing}) {
    const Read plain = readAll(sql, -1);
    for (int ahead : {0, 1}) {
      SCOPED_TRACE(ahead);
      const Read read = readAll(sql, ahead);
      EXPECT_EQ(read.rows, plain.rows);
      EXPECT_EQ(read.error, plain.error);
    }
  }
  EXPECT_EQ(readAll(all, -1).rows.size(), 1000u);
  EXPECT_EQ(readAll(all, -1).rows[41], QStringLiteral("42||-|riga 42|4200"));  // a null
  const Read failed = readAll(failing, 1);
  EXPECT_EQ(failed.rows.size(), 699u);
  EXPECT_TRUE(failed.error.contains(QStringLiteral("integer overflow"))) << failed.error.toStdString();

  {
    SourceQuery q(db, all, {{QStringLiteral("Fino"), 1000}});
    const SourceQuery::Field numero = q.field(QStringLiteral("Numero"));
    q.readAhead();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(numero), QStringLiteral("1"));
    EXPECT_THROW(SourceQuery(db, {QStringLiteral("select 1")}), std::logic_error);
    EXPECT_THROW(q.text(QStringLiteral("Nome")), std::logic_error);  // not found before
    EXPECT_THROW(q.rerun({}), std::logic_error);
    // Left after a row, with batches waiting: the reading stops with the query.
  }
  {
    SourceQuery after(db, {QStringLiteral("select count(*) as n from righe")});
    ASSERT_TRUE(after.next());
    EXPECT_EQ(after.whole(QStringLiteral("n")), 1000);
  }
}

// The rows of a per-document query by value, read beforehand for all values at once, are
// for every value those its own query gives: also for a value the database matches only
// as equal (here text differing in case, under NOCASE), one without rows and a null.
TEST(RowsByKey, EveryValueGetsTheRowsOfItsOwnQuery) {
  Connection connection(QStringLiteral("rows-by-key-test"), QStringLiteral(":memory:"));
  QSqlDatabase& db = connection.db;
  ASSERT_TRUE(db.open());
  {
    QSqlQuery make(db);
    for (const char* sql : {"create table Teste (Codice text collate nocase)",
                            "insert into Teste values ('AB'), ('ab'), ('cd'), ('zz'), (null), ('AB')",
                            "create table Righe (Codice text collate nocase, Riga integer, Nome text)",
                            "insert into Righe values ('ab', 2, 'seconda'), ('AB', 1, 'prima'), ('Cd', 1, 'terza'), "
                            "('xy', 1, 'altra')"}) {
      ASSERT_TRUE(make.exec(QString::fromLatin1(sql))) << sql;
    }
  }
  // Without ORDER BY, as a value's query must be to be read with others: the rows in the
  // order they were written.
  const QStringList perValue{QStringLiteral("select Riga, Nome from Righe where Codice = :Codice")};
  const QStringList fields{QStringLiteral("Riga"), QStringLiteral("Nome")};
  const auto names = [](const std::vector<SourceRow>& rows) {
    QStringList out;
    for (const SourceRow& r : rows) out << textOf(r.value(QStringLiteral("Riga"))) + u' ' + textOf(r.value(QStringLiteral("Nome")));
    return out;
  };
  {
    RowsByKey bulk(db, perValue, {QStringLiteral("Codice")}, fields);
    bulk.prefill({QStringLiteral("select h.Codice as Chiave, r.Riga, r.Nome"),
                  QStringLiteral("from (select distinct Codice from Teste) h, Righe r where r.Codice = h.Codice"),
                  QStringLiteral("order by h.Codice, r.rowid")});
    RowsByKey byValues(db, perValue, {QStringLiteral("Codice")}, fields);
    byValues.prefillValues({{QStringLiteral("ab")}, {QStringLiteral("cd")}, {QStringLiteral("AB")}, {QStringLiteral("zz")}, {QVariant()}});
    SourceQuery teste(db, {QStringLiteral("select Codice from Teste")});
    int values = 0;
    while (teste.next()) {
      const QVariant value = teste.value(QStringLiteral("Codice"));
      SCOPED_TRACE(value.toString().toStdString());
      ++values;
      SourceQuery own(db, perValue, {{QStringLiteral("Codice"), value}});
      const QStringList expected = names(readRows(own, fields));
      EXPECT_EQ(names(bulk.rows({value})), expected);
      EXPECT_EQ(names(byValues.rows({value})), expected);
    }
    EXPECT_EQ(values, 6);
    EXPECT_EQ(names(bulk.rows({QStringLiteral("ab")})), QStringList({"2 seconda", "1 prima"}));
    EXPECT_EQ(names(bulk.rows({QStringLiteral("cd")})), QStringList({"1 terza"}));
    // Read beforehand, the values are not asked again: with the table gone they still have
    // their rows, and only a value not read beforehand reaches the database.
    RowsByKey once(db, perValue, {QStringLiteral("Codice")}, fields);
    once.prefillValues({{QStringLiteral("AB")}, {QStringLiteral("cd")}, {QStringLiteral("AB")}, {QStringLiteral("zz")}});
    {
      QSqlQuery rename(db);
      ASSERT_TRUE(rename.exec(QStringLiteral("alter table Righe rename to Altre")));
    }
    EXPECT_EQ(names(once.rows({QStringLiteral("AB")})), QStringList({"2 seconda", "1 prima"}));
    EXPECT_EQ(names(once.rows({QStringLiteral("cd")})), QStringList({"1 terza"}));
    EXPECT_TRUE(once.rows({QStringLiteral("zz")}).empty());
    EXPECT_THROW(once.rows({QStringLiteral("xy")}), RunError);
    try {
      bulk.first({QStringLiteral("zz")}, QStringLiteral("Cliente zz non trovato."));
      ADD_FAILURE() << "a value without rows has no first row";
    } catch (const RunError& e) {
      EXPECT_EQ(e.message(), QStringLiteral("Cliente zz non trovato."));
    }
  }
}

}  // namespace
}  // namespace creavelt
