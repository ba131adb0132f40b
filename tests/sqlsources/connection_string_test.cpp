// StringaSQL as the SQL Server converters receive it: OLE DB strings copied from existing
// installations become FreeTDS ODBC strings; ODBC strings pass unchanged.

#include <gtest/gtest.h>

#include "base/run_error.h"
#include "sources/db/sqlserver_connection.h"

namespace creavelt {
namespace {

struct Case {
  const char* stringaSql;
  const char* odbc;
};

TEST(OdbcConnectionString, TranslatesOleDbStringsOfSqlServerProviders) {
  const Case cases[] = {
      {"Provider=SQLOLEDB.1;Password=segreta;Persist Security Info=True;User ID=sa;Initial Catalog=VprFatt;"
       "Data Source=SERVER01\\SQLEXPRESS",
       "DRIVER={FreeTDS};SERVER=SERVER01\\SQLEXPRESS;DATABASE=VprFatt;UID=sa;PWD=segreta"},
      {"Provider=SQLNCLI11;Data Source=192.168.1.20,1433;Initial Catalog=rxMSDE;User Id=studio;Password=x1",
       "DRIVER={FreeTDS};SERVER=192.168.1.20;PORT=1433;DATABASE=rxMSDE;UID=studio;PWD=x1"},
      {"Provider=SQLOLEDB;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=Esami;"
       "Data Source=(local)\\RXMSDE",
       "DRIVER={FreeTDS};SERVER=localhost\\RXMSDE;DATABASE=Esami;Trusted_Connection=Yes"},
      {"Provider=MSOLEDBSQL;Server=tcp:srv.studio.local,14330;Database=VprFatt;UID=sa;PWD=abc;"
       "Application Name=Gestionale;Workstation ID=PC-01",
       "DRIVER={FreeTDS};SERVER=srv.studio.local;PORT=14330;DATABASE=VprFatt;UID=sa;PWD=abc;APP=Gestionale;WSID=PC-01"},
      // Quoted OLE DB values may hold the separators; ODBC braces them.
      {"Provider=SQLOLEDB.1;Data Source=.;Initial Catalog=Fatture;User ID=sa;Password=\"pa;ss=}\"",
       "DRIVER={FreeTDS};SERVER=localhost;DATABASE=Fatture;UID=sa;PWD={pa;ss=}}}"},
      {"provider=sqloledb; data source = srv ; initial  catalog = Db1 ; user id = u ; password = 'it''s' ",
       "DRIVER={FreeTDS};SERVER=srv;DATABASE=Db1;UID=u;PWD=it's"},
      // The ODBC bridge provider only loses its Provider.
      {"Provider=MSDASQL.1;DSN=Fatturazione;UID=sa;PWD=x", "DSN=Fatturazione;UID=sa;PWD=x"},
      // ODBC strings are used as they are.
      {"DRIVER={FreeTDS};SERVER=srv;PORT=1433;DATABASE=VprFatt;UID=sa;PWD=x",
       "DRIVER={FreeTDS};SERVER=srv;PORT=1433;DATABASE=VprFatt;UID=sa;PWD=x"},
      {"DSN=rxmsde", "DSN=rxmsde"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(odbcConnectionString(QString::fromUtf8(c.stringaSql)).toStdString(), c.odbc) << c.stringaSql;
  }
}

// An earlier spreadsheet run leaves its workbook in StringaSQL: the message says which
// setting holds what, before any driver is asked.
TEST(OdbcConnectionString, AFilePathIsNamedAsNotAConnectionString) {
  try {
    odbcConnectionString(QStringLiteral("/home/studio/vendite marzo.xlsx"));
    ADD_FAILURE() << "accepted a file path";
  } catch (const RunError& e) {
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("L'impostazione StringaSQL"))) << e.message().toStdString();
    EXPECT_TRUE(e.message().contains(QStringLiteral("\"/home/studio/vendite marzo.xlsx\", che non è una stringa di connessione")))
        << e.message().toStdString();
  }
}

TEST(OdbcConnectionString, RefusesWhatCannotReachSqlServer) {
  const char* cases[] = {
      "",
      "   ",
      "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\dati\\fatture.mdb",
      "Provider=SQLOLEDB.1;Initial Catalog=VprFatt;User ID=sa",  // no server
  };
  for (const char* c : cases) {
    try {
      odbcConnectionString(QString::fromUtf8(c));
      ADD_FAILURE() << "accepted: " << c;
    } catch (const RunError& e) {
      EXPECT_FALSE(e.message().isEmpty());
      EXPECT_FALSE(e.message().contains(QStringLiteral("Password")));
    }
  }
}

}  // namespace
}  // namespace creavelt
