// Folder aliases: Paradox/dBase tables loaded into an in-memory SQLite database so the
// converters' SQL runs on them as written.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "app/aliases.h"
#include "app/brevanta.h"
#include "app/sql.h"
#include "base/run_error.h"
#include "read_all.h"

namespace creavelt::test {
namespace {

// Each test gets a fresh Brevanta whose own data lives in data_, and a separate folder, tables_,
// that holds only the six copied files and is registered as the folder alias Velt.
class FolderAlias : public testing::Test {
 protected:
  void SetUp() override {
    // Creating a QTemporaryDir can fail, so this check stops the copies below from going to an
    // unusable path.
    ASSERT_TRUE(tables_.isValid());
    // The .FPT and .MB files are copied beside their tables because the memo columns read below
    // come from them; they are not tables of their own, so a full load still counts four tables.
    for (const char* f : {"people.dbf", "ORDERS.DB", "memotest.dbf", "memotest.FPT", "testtab.DB", "testtab.MB"}) {
      ASSERT_TRUE(QFile::copy(dataFile(f), tables_.filePath(QString::fromUtf8(f))));
    }
    brevanta_ = std::make_unique<Brevanta>(data_.path());
    // The alias row stores the tables folder as Percorso. The first test connects as "velt" and
    // the others as "Velt", so the name is matched either way.
    execSql(brevanta_->db(), "INSERT INTO Alias (Nome, Tipo, Percorso, Utente) VALUES ('Velt', 'folder', ?, '')",
            {tables_.path()});
  }
  QTemporaryDir data_;
  QTemporaryDir tables_;
  std::unique_ptr<Brevanta> brevanta_;
};

TEST_F(FolderAlias, RunsTheConvertersSqlOnTheTablesAsTheFilesNameThem) {
  // Only people and orders are loaded, and orders gets an index on "Customer No"; the
  // sqlite_master checks at the end of this test count both.
  QSqlDatabase db = connectAlias(*brevanta_, "velt", {{"people"}, {"orders", {"Customer No"}}});
  // mapTableReferences turns "people.dbf" into "people", so a converter's SQL that names the file
  // finds the loaded table.
  QSqlQuery q = execSql(db, mapTableReferences("SELECT p.NAME, p.BIRTHDATE FROM people.dbf p ORDER BY p.NAME"));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString(), "Alice");
  EXPECT_EQ(q.value(1).toString(), "1987-03-01");  // dates as ISO text
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString(), "Bob");
  EXPECT_FALSE(q.next());  // the deleted record is not there

  // Currency in currency units; bound values, names with blanks.
  const QVariant total = scalarSql(db, "SELECT SUM(\"Total Invoice\") FROM ORDERS WHERE \"Customer No\" = ? "
                                       "AND \"Sale Date\" >= ?",
                                   {1221, QDate(1988, 1, 1)});
  // This only has to exceed one order. The next check pins order 1001 at exactly 7320, which the
  // Paradox reader stores as 73200000 in 1/10000 units, so the alias has divided by 10000.
  EXPECT_GT(total.toDouble(), 7320.0);
  EXPECT_EQ(scalarSql(db, "SELECT \"Total Invoice\" FROM ORDERS WHERE \"Order No\" = 1001").toDouble(), 7320.0);
  // 224 is the same row count the Paradox test gets when reading the multi-block ORDERS.DB
  // directly.
  EXPECT_EQ(scalarSql(db, "SELECT COUNT(*) FROM ORDERS").toInt(), 224);
  // The index asked for exists.
  EXPECT_EQ(scalarSql(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'ORDERS'").toInt(), 1);
  // Only the tables asked for are loaded.
  EXPECT_EQ(scalarSql(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'").toInt(), 2);
}

TEST_F(FolderAlias, LoadsEveryTableWhenNoneIsNamedAndKeepsTypes) {
  QSqlDatabase db = connectAlias(*brevanta_, "Velt");
  // Four tables: people, ORDERS, memotest and testtab.
  EXPECT_EQ(scalarSql(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'").toInt(), 4);
  EXPECT_EQ(scalarSql(db, "SELECT MEMO FROM memotest WHERE NAME = 'Bob'").toString(), "Bob memo");
  QSqlQuery q = execSql(db, "SELECT MONEY, LOGICAL, TIMESTAMP, TIME, SHORT, ALPHA FROM testtab ORDER BY ID");
  ASSERT_TRUE(q.next());
  // Read directly, testtab's MONEY is 1111100 in 1/10000 units; here it is 111.11.
  EXPECT_EQ(q.value(0).toDouble(), 111.11);
  EXPECT_EQ(q.value(1).toInt(), 1);
  EXPECT_EQ(q.value(2).toString(), "2011-11-11 11:11:11");
  EXPECT_EQ(q.value(3).toString(), "11:11:11");
  EXPECT_EQ(q.value(4).toLongLong(), 111);
  // Records 2 and 3 are skipped without checks.
  q.next();
  q.next();
  ASSERT_TRUE(q.next());  // record 4: blank values are NULL
  EXPECT_TRUE(q.value(0).isNull());
  EXPECT_TRUE(q.value(4).isNull());
  // ALPHA is still filled in record 4, so the NULLs come from blank fields and not from a missing
  // row.
  EXPECT_EQ(q.value(5).toString(), "DDD");
}

TEST_F(FolderAlias, ReadsTheFilesAgainAtEveryConnection) {
  QSqlDatabase first = connectAlias(*brevanta_, "Velt", {{"people"}});
  EXPECT_EQ(scalarSql(first, "SELECT COUNT(*) FROM people").toInt(), 2);
  // The file keeps the name people.dbf but now holds a table of 15 records instead of 2.
  QFile::remove(tables_.filePath("people.dbf"));
  QFile::copy(dataFile("PYACFL.DBF"), tables_.filePath("people.dbf"));
  QSqlDatabase second = connectAlias(*brevanta_, "Velt", {{"people"}});
  EXPECT_EQ(scalarSql(second, "SELECT COUNT(*) FROM people").toInt(), 15);
}

TEST_F(FolderAlias, NamesTheMissingTableOrFolder) {
  try {
    connectAlias(*brevanta_, "Velt", {{"vendite"}});
    // Reached only if connectAlias returns instead of throwing.
    FAIL();
  } catch (const RunError& e) {
    EXPECT_TRUE(e.message().contains("Velt")) << e.message().toStdString();
    EXPECT_TRUE(e.message().contains("vendite")) << e.message().toStdString();
  }
  // The alias now points at a folder that was never created, so even people, which exists in
  // tables_, cannot be loaded.
  execSql(brevanta_->db(), "UPDATE Alias SET Percorso = ?", {tables_.filePath("nowhere")});
  EXPECT_THROW(connectAlias(*brevanta_, "Velt", {{"people"}}), RunError);
}

TEST(MapTableReferences, DropsOnlyTheFileExtensionOfTableNames) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"FROM mov_vend.dbf p,cli_enti.dbf c", "FROM mov_vend p,cli_enti c"},
      {"FROM MOV_VEND.DBF ", "FROM MOV_VEND "},
      {"select * from tmpfat.db where x=1", "select * from tmpfat where x=1"},
      {"FROM \"vendite.db\" v", "FROM vendite v"},
      {"WHERE p.mvcodcli=c.clcodcli AND p.dbcode=1", "WHERE p.mvcodcli=c.clcodcli AND p.dbcode=1"},
      {"SELECT DISTINCT p.mvnumdoc FROM vendite", "SELECT DISTINCT p.mvnumdoc FROM vendite"},
  };
  // The cases show that quotes around a file name go too, and that ".dbcode" in "p.dbcode" stays
  // as it is because it is not a bare extension.
  for (const auto& c : cases) EXPECT_EQ(mapTableReferences(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace creavelt::test
