// window_tour OUTPUT_FOLDER: pictures of every page of the window, for four export types
// (a bank statement, a database source, an export file with series, the electronic invoices),
// to be looked at by a person after a change of the window. Not a test: it asserts nothing.
// scripts/window-tour.sh runs it under Xvfb at 96 and at 120 DPI.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>

#include "app/brevanta.h"
#include "app/dispatch/export_types.h"
#include "app/sql.h"
#include "app/window/italian.h"
#include "app/window/tmain.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  creavelt::useItalianToolkitTexts(app);
  const QStringList args = app.arguments();
  if (args.size() != 2) {
    QTextStream(stderr) << "Uso: window_tour CARTELLA\n";
    return 2;
  }
  const QDir out(args[1]);
  QDir().mkpath(out.path());
  QTemporaryDir data;
  creavelt::Brevanta brevanta(data.filePath(QStringLiteral("dati")));
  // A few rows, so the grids show their columns filled.
  brevanta.config().set(u"Percorso", data.path() + QStringLiteral("/"));
  creavelt::execSql(brevanta.db(), QStringLiteral("INSERT INTO Alias (Nome, Tipo, Percorso) VALUES "
                                                  "('Velt', 'folder', '/srv/studio/velt'), ('Wil', 'odbc', 'DSN=wil'), "
                                                  "('Promek', 'sqlite', '/srv/studio/promek.sqlite')"));
  creavelt::execSql(brevanta.db(), QStringLiteral("INSERT INTO Raccordo (IVA, CONTABILE, PARTITA) VALUES "
                                                  "('22', '22', '410001'), ('10', '10', '410002')"));
  creavelt::execSql(brevanta.db(), QStringLiteral("INSERT INTO Banche (Tracciato, Causale, ContoDare, ContoAvere, Contropartita, "
                                                  "Descrizione) VALUES ('CREDEM CSV', 'BONIFICO A VOSTRO FAVORE', '', "
                                                  "'1410001', '1830001', 'Incasso cliente'), ('CREDEM CSV', 'COMMISSIONI', "
                                                  "'6510001', '', '1830001', 'Commissioni bancarie')"));
  creavelt::TMain window(brevanta, QDate(2025, 1, 15));
  const QString statement = data.filePath(QStringLiteral("estratto.csv"));
  {
    QFile f(statement);
    f.open(QIODevice::WriteOnly);
    f.write("Data;Valuta;Descrizione;Causale;Importo;Importo\r\n"
            "02/01/2025;02/01/2025;Bonifico da Rossi Srl;BONIFICO A VOSTRO FAVORE;;1.250,00\r\n"
            "03/01/2025;03/01/2025;Commissioni bonifico;COMMISSIONI;;-2,50\r\n");
  }
  window.setFileChooser([&](const creavelt::ExportType&) { return std::optional<QString>(statement); });
  window.setMessageHook([](creavelt::MessageKind, const QString& text, const QString& detail) {
    QTextStream(stderr) << "messaggio: " << text << " " << detail << "\n";
  });
  window.show();
  QApplication::processEvents();
  QTextStream(stdout) << "finestra " << window.width() << "x" << window.height() << ", DPI logico "
                      << window.logicalDpiX() << "\n";

  const std::pair<const char*, const char*> types[] = {
      {"UNICREDIT XLS", "banca"}, {"MAESTRO PRO", "database"}, {"DANEA", "danea"}, {"FATTURE SDI", "sdi"}};
  auto* list = window.findChild<QComboBox*>(QStringLiteral("DBComboBox2"));
  auto* pages = window.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
  for (const auto& [key, name] : types) {
    list->setCurrentIndex(list->findText(QString::fromLatin1(key)));
    emit list->activated(list->currentIndex());
    window.SpeedButton1Click();
    for (int i = 0; i < pages->count(); ++i) {
      pages->setCurrentIndex(i);
      QApplication::processEvents();
      const QString file = out.filePath(QStringLiteral("%1-%2-%3.png").arg(QString::fromLatin1(name)).arg(i).arg(
          pages->tabText(i).toLower().replace(u' ', u'_')));
      window.grab().save(file);
      QTextStream(stdout) << file << "\n";
    }
  }
  // After a run that wrote its file: the line under the gauge.
  list->setCurrentIndex(list->findText(QStringLiteral("CREDEM CSV")));
  emit list->activated(list->currentIndex());
  window.Button1Click();
  pages->setCurrentIndex(0);
  QApplication::processEvents();
  window.grab().save(out.filePath(QStringLiteral("dopo-una-conversione.png")));
  // What it wrote, read back.
  window.ButtonMostraClick();
  if (auto* shown = window.findChild<QWidget*>(QStringLiteral("DialogRisultato"))) {
    QApplication::processEvents();
    shown->grab().save(out.filePath(QStringLiteral("risultato.png")));
    shown->close();
  }
  window.close();
  return 0;
}
