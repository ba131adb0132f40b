// Taking the settings of an existing installation from its Paradox tables.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "app/config.h"
#include "app/filetables/import_settings.h"
#include "app/mappings.h"
#include "app/sql.h"
#include "base/run_error.h"
#include "db_test_support.h"
#include "paradox_writer.h"

namespace creavelt::test {
namespace {

// Fixture: a folder with three Paradox tables, plus a Raccordo row 99 already in the settings to
// show that the import replaces the table rather than adding to it.
class ImportSettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    folder = QDir(ws.source).filePath("installazione");
    QDir().mkpath(folder);
    // One Config row: five usable fields, the SMTP password, an unused Colore, and an SSL value
    // that is no logical.
    writeParadox(QDir(folder).filePath("Config.DB"),
                 {{"Utente", 'A', 30}, {"Percorso", 'A', 80}, {"Pagato", 'L'}, {"Porta", 'S'}, {"Password", 'A', 20},
                  {"Colore", 'A', 10}, {"SSL", 'A', 5}, {"Attivita_F", 'A', 1}},
                 {{"Studio Rossi", "C:\\VELT\\", true, 587, "segreta", "blu", "forse", "A"}});
    // Two mappings; the second has a null PARTITA.
    writeParadox(QDir(folder).filePath("RACCORDO.DB"), {{"IVA", 'N'}, {"CONTABILE", 'A', 2}, {"PARTITA", 'A', 9}},
                 {{22, "22", "580100"}, {4, "04", QVariant()}});
    // Attivita.db lacks Contabile and carries an extra Note column.
    writeParadox(QDir(folder).filePath("Attivita.db"), {{"Codice", 'A', 5}, {"Attivita", 'A', 1}, {"Note", 'A', 10}},
                 {{"PA", "D", "enti"}});
    ws.addRaccordo("99", "99");  // replaced by the import
  }
  DbWorkspace ws;
  QString folder;
};

TEST_F(ImportSettingsTest, TakesConfigFieldByFieldAndReplacesTheMappingTables) {
  // Each Config field is taken by name. Porta comes out as the integer 587, and the password goes
  // to the secrets store rather than to config.
  const QStringList report = importSettings(*ws.brevanta, folder);
  Config& c = ws.brevanta->config();
  EXPECT_EQ(c.text(u"Utente"), "Studio Rossi");
  EXPECT_EQ(c.text(u"Percorso"), "C:\\VELT\\");
  EXPECT_TRUE(c.flag(u"Pagato"));
  EXPECT_EQ(c.integer(u"Porta"), 587);
  EXPECT_EQ(ws.brevanta->secrets().read(Secrets::kSmtpPassword), "segreta");
  EXPECT_FALSE(c.flag(u"SSL"));  // "forse" is no logical: left as it was, and said so

  const RaccordoMap r = RaccordoMap::load(*ws.brevanta);
  ASSERT_NE(r.find("22"), nullptr);
  EXPECT_EQ(r.find("22")->partita, "580100");
  // The numeric IVA 4 is looked up as "4", while its accounting code stays "04".
  ASSERT_NE(r.find("4"), nullptr);
  EXPECT_EQ(r.find("4")->contabile, "04");
  EXPECT_EQ(r.find("99"), nullptr);
  const AttivitaTable a = AttivitaTable::load(*ws.brevanta);
  ASSERT_EQ(a.rows().size(), 1u);
  EXPECT_EQ(a.rows()[0].attivita, "D");
  // The missing Contabile column leaves the field empty.
  EXPECT_EQ(a.rows()[0].contabile, "");

  const QString all = report.join('\n');
  // The report names what was imported, which fields were unused or absent, and where the password
  // went.
  EXPECT_TRUE(report.contains("Config.DB: 5 campi importati (Utente, Percorso, Pagato, Porta, Attivita_F).")) << all.toStdString();
  EXPECT_TRUE(report.contains("Config.DB: password SMTP salvata nell'archivio delle password.")) << all.toStdString();
  EXPECT_TRUE(report.contains("Config.DB: campi non usati: Colore.")) << all.toStdString();
  EXPECT_TRUE(all.contains("valore non importato: SSL")) << all.toStdString();
  EXPECT_TRUE(report.contains("RACCORDO.DB: 2 righe importate in Raccordo.")) << all.toStdString();
  EXPECT_TRUE(report.contains("Attivita.db: campi assenti, lasciati vuoti: Contabile.")) << all.toStdString();
  EXPECT_TRUE(report.contains("Attivita.db: campi non usati: Note.")) << all.toStdString();
  EXPECT_FALSE(all.contains("segreta"));  // the password is never shown
}

TEST_F(ImportSettingsTest, ADamagedTableChangesNothing) {
  QFile f(QDir(folder).filePath("Attivita.db"));
  // Cutting Attivita.db to 2051 bytes damages it. The import throws RunError, and config, the 99
  // mapping and the secrets store all stay as they were.
  ASSERT_TRUE(f.resize(2048 + 3));
  EXPECT_THROW(importSettings(*ws.brevanta, folder), RunError);
  EXPECT_EQ(ws.brevanta->config().text(u"Utente"), "");
  EXPECT_NE(RaccordoMap::load(*ws.brevanta).find("99"), nullptr);
  EXPECT_FALSE(ws.brevanta->secrets().has(Secrets::kSmtpPassword));
}

TEST_F(ImportSettingsTest, AFolderWithoutSettingsTablesIsAnError) {
  // The output folder holds none of the settings tables.
  EXPECT_THROW(importSettings(*ws.brevanta, ws.out), RunError);
}

}  // namespace
}  // namespace creavelt::test
