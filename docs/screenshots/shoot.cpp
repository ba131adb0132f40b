// Takes the guide's pictures of the real window: scripts/screenshots.sh starts it under Xvfb
// over a demonstration data folder. It drives TMain through its public handlers and its
// controls, as a user would, and saves what the X server shows.
//
//   creavelt-screenshots --data DIR --out DIR --today YYYY-MM-DD --invoices FOLDER
//
// Pictures (PNG, named for the guide): see docs/guida.md and scripts/screenshots.sh.

#include <cstdio>
#include <functional>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include "app/brevanta.h"
#include "app/window/tmain.h"
#include "base/run_error.h"

namespace {

QString outDir;

[[noreturn]] void fail(const QString& text) {
  std::fprintf(stderr, "creavelt-screenshots: %s\n", qPrintable(text));
  std::exit(1);
}

void settle() {
  for (int i = 0; i < 5; ++i) {
    QApplication::processEvents();
    QTest::qWait(60);
  }
}

// What the screen shows inside `area`, as a user would see it.
void save(const QString& name, QRect area) {
  settle();
  QScreen* screen = QGuiApplication::primaryScreen();
  const QPixmap pix = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
  const QString file = QDir(outDir).filePath(name + QStringLiteral(".png"));
  if (pix.isNull() || !pix.save(file)) fail(QStringLiteral("impossibile salvare %1").arg(file));
  std::printf("%s\n", qPrintable(file));
}

void save(const QString& name, const QWidget& w) { save(name, w.frameGeometry()); }

template <typename T>
T* child(QWidget& w, const char* name) {
  T* c = w.findChild<T*>(QString::fromLatin1(name));
  if (!c) fail(QStringLiteral("la finestra non ha il controllo %1").arg(QString::fromLatin1(name)));
  return c;
}

void showTab(QWidget& w, const QString& caption) {
  auto* tabs = w.findChild<QTabWidget*>();
  if (!tabs) fail(QStringLiteral("la finestra non ha pagine"));
  for (int i = 0; i < tabs->count(); ++i) {
    // A page is found by its tab's caption or, where the caption is short, by its full name.
    if (tabs->tabText(i).trimmed() == caption || tabs->tabToolTip(i).trimmed() == caption) {
      tabs->setCurrentIndex(i);
      return;
    }
  }
  fail(QStringLiteral("la finestra non ha la pagina %1").arg(caption));
}

void chooseType(creavelt::TMain& w, const QString& key) {
  auto* list = child<QComboBox>(w, "DBComboBox2");
  const int i = list->findText(key);
  if (i < 0) fail(QStringLiteral("tipo %1 non nella lista").arg(key));
  list->setCurrentIndex(i);
  w.DBComboBox2Change();
}

// While `action` runs, each message box that opens is saved over the window under the next
// name of `names` and closed, as the user would. Every name must be used.
void withMessages(creavelt::TMain& w, QStringList names, const std::function<void()>& action) {
  QTimer watch;
  QWidget* last = nullptr;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (!box || box == last || !box->isVisible()) return;
    last = box;
    watch.stop();
    if (names.isEmpty()) fail(QStringLiteral("messaggio inatteso: %1").arg(box->findChild<QLabel*>() ? box->findChild<QLabel*>()->text() : QString()));
    const QString name = names.takeFirst();
    save(name, w.frameGeometry().united(box->frameGeometry()));
    QTimer::singleShot(0, box, [box] { box->close(); });
    watch.start();
  });
  watch.start(200);
  action();
  settle();
  watch.stop();
  if (!names.isEmpty()) fail(QStringLiteral("attesi altri messaggi: %1").arg(names.join(u' ')));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("creavelt"));
  QTranslator qtItalian;
  if (qtItalian.load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&qtItalian);
  }
  QString dataDir, invoices;
  QDate today;
  const QStringList args = app.arguments();
  for (int i = 1; i + 1 < args.size(); i += 2) {
    if (args[i] == u"--data") dataDir = args[i + 1];
    else if (args[i] == u"--out") outDir = args[i + 1];
    else if (args[i] == u"--today") today = QDate::fromString(args[i + 1], Qt::ISODate);
    else if (args[i] == u"--invoices") invoices = args[i + 1];
    else fail(QStringLiteral("opzione sconosciuta %1").arg(args[i]));
  }
  if (dataDir.isEmpty() || outDir.isEmpty() || !today.isValid() || invoices.isEmpty()) {
    fail(QStringLiteral("uso: --data DIR --out DIR --today AAAA-MM-GG --invoices CARTELLA"));
  }
  QDir().mkpath(outDir);

  try {
    creavelt::Brevanta brevanta(dataDir);
    creavelt::TMain w(brevanta, today);
    w.move(0, 0);
    w.show();
    if (!QTest::qWaitForWindowExposed(&w)) fail(QStringLiteral("la finestra non si è mostrata"));

    // The selection page as the client's usual type leaves it, then a type that reads a file.
    save(QStringLiteral("selezione-mese"), w);
    chooseType(w, QStringLiteral("FATTURE SDI"));
    save(QStringLiteral("selezione-periodo"), w);

    // The settings pages.
    w.SpeedButton1Click();
    save(QStringLiteral("selezione-impostazioni"), w);
    const struct {
      const char* caption;
      const char* name;
    } pages[] = {
        {"Configurazione", "configurazione"},
        {"Posta Elettronica", "posta"},
        {"Raccordo Codici Iva", "raccordo-iva"},
        {"Raccordo Attività", "raccordo-attivita"},
        {"Raccordo Banche/Contabilità", "raccordo-banche"},
        {"Archivi", "archivi"},
    };
    for (const auto& p : pages) {
      showTab(w, QString::fromUtf8(p.caption));
      if (QString::fromLatin1(p.name) == u"raccordo-banche") {
        auto* banks = child<QComboBox>(w, "ComboBox7");
        banks->setCurrentIndex(banks->findText(QStringLiteral("CREDEM CSV")));
        w.ComboBox7Click();
      }
      save(QString::fromLatin1(p.name), w);
    }
    showTab(w, QStringLiteral("Selezione"));

    // A real run over the demonstration invoices (it ends without a message box), then the
    // window after it: status bar, gauge and the dates of the first and last invoice.
    w.setFileChooser([&](const creavelt::ExportType&) -> std::optional<QString> { return invoices; });
    withMessages(w, {}, [&] { w.Button1Click(); });
    save(QStringLiteral("procedi-fatto"), w);

    // What the run wrote, read back: "Mostra risultato".
    w.ButtonMostraClick();
    if (auto* shown = w.findChild<QWidget*>(QStringLiteral("DialogRisultato"))) {
      settle();
      save(QStringLiteral("mostra-risultato"), *shown);
      shown->close();
    } else {
      fail(QStringLiteral("Mostra risultato non ha aperto la finestra"));
    }

    // A database source whose alias names a folder that is not there: the message the user
    // meets most often on a new machine.
    chooseType(w, QStringLiteral("MAESTRO PRO"));
    withMessages(w, {QStringLiteral("messaggio-alias")}, [&] { w.Button1Click(); });
    w.close();
  } catch (const creavelt::RunError& e) {
    fail(e.message());
  }
  return 0;
}
