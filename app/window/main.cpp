/*
 * Starts the program. Memory and SQLite handling are set up before the application object exists.
 * The toolkit texts are made Italian, and an optional --data folder is read from the command line.
 * Then the data (Brevanta) is opened and the main window (TMain) is built on it. A RunError from
 * either step shows its message and ends with status 1; otherwise the window is centred and the
 * event loop runs.
 */
#include <memory>

#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>
#include <QScreen>

#include "app/brevanta.h"
#include "app/window/italian.h"
#include "app/window/tmain.h"
#include "app/sql.h"
#include "base/platform.h"
#include "base/run_error.h"

int main(int argc, char* argv[]) {
  creavelt::returnLargeBlocksWhenFreed();
  creavelt::setUpSqlite();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("creavelt"));
  QApplication::setApplicationVersion(QStringLiteral(CREAVELT_VERSION));
  // The window is Italian whatever the desktop's language: so are the toolkit's own buttons
  // and dialogs (file chooser, Sì/No), where Qt's translations are installed.
  creavelt::useItalianToolkitTexts(app);

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Creazione File VELT"));
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption dataOption(QStringLiteral("data"),
                                      QStringLiteral("Cartella dei dati (predefinita: %1).")
                                          .arg(creavelt::Brevanta::defaultDataDir()),
                                      QStringLiteral("DIR"));
  parser.addOption(dataOption);
  parser.process(app);

  // Without --data the default folder is used, the same folder the help text names.
  const QString dataDir = parser.isSet(dataOption) ? parser.value(dataOption) : creavelt::Brevanta::defaultDataDir();
  std::unique_ptr<creavelt::Brevanta> brevanta;
  std::unique_ptr<creavelt::TMain> window;
  try {
    brevanta = std::make_unique<creavelt::Brevanta>(dataDir);
    window = std::make_unique<creavelt::TMain>(*brevanta);
  } catch (const creavelt::RunError& e) {
    QMessageBox::critical(nullptr, QStringLiteral("Creazione File VELT"), e.message());
    return 1;
  }
  // The window is centred on the screen it opens on; with no screen it stays where it was placed.
  if (const QScreen* screen = window->screen()) {
    window->move(screen->availableGeometry().center() - window->rect().center());
  }
  window->show();
  const int status = app.exec();
  window.reset();  // the window's tables go before their database
  return status;
}
