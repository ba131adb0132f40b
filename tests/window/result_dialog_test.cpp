// "&Mostra risultato": what a run wrote, read back in a dialog of the window.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>

#include "app/window/output_dialog.h"
#include "tests/window/window_fixture.h"

namespace creavelt::testing {
namespace {

class ResultDialogTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    out_ = dir_.filePath(QStringLiteral("uscita/"));
    ASSERT_TRUE(QDir().mkpath(out_));
    invoices_ = dir_.filePath(QStringLiteral("fatture"));
    ASSERT_TRUE(QDir().mkpath(invoices_));
    config().set(u"Percorso", out_);
    config().set(u"Attivita_F", QStringLiteral("3"));
  }

  QPushButton* showButton() { return child<QPushButton>("ButtonMostra"); }

  // Two invoices, numbers 3 and 4 of 27/01/2017, each for 174,80.
  void runInvoices() {
    ASSERT_TRUE(QFile::copy(QStringLiteral(CREAVELT_INVOICES "/IT02182030391_32.xml"),
                            invoices_ + QStringLiteral("/IT02182030391_32.xml")));
    pick("DBComboBox2", QStringLiteral("FATTURE SDI"));
    chosen_ = invoices_ + QStringLiteral("/IT02182030391_32.xml");
    QTest::mouseClick(child<QPushButton>("Button1"), Qt::LeftButton);
  }

  QDialog* openDialog() {
    QTest::mouseClick(showButton(), Qt::LeftButton);
    auto* dialog = window_->findChild<QDialog*>(QStringLiteral("DialogRisultato"));
    EXPECT_NE(dialog, nullptr);
    if (dialog) EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
    return dialog;
  }

  // The tree's top rows as they read, each with the fields asked for as "name=value".
  static QStringList rows(QTreeView* tree, const QStringList& fields = {}) {
    QStringList out;
    const QAbstractItemModel* m = tree->model();
    for (int r = 0; r < m->rowCount(); ++r) {
      const QModelIndex record = m->index(r, 0);
      QString line = record.data().toString();
      const QString problem = m->index(r, 3).data().toString();
      if (!problem.isEmpty()) line += QStringLiteral(" | ") + problem;
      for (int f = 0; f < m->rowCount(record); ++f) {
        const QString name = m->index(f, 0, record).data().toString();
        if (fields.contains(name)) line += QStringLiteral(" | %1=%2").arg(name, m->index(f, 3, record).data().toString());
      }
      out << line;
    }
    return out;
  }

  QString out_;
  QString invoices_;
};

TEST_F(ResultDialogTest, ShowsWhatTheRunWroteRecordByRecord) {
  open();
  EXPECT_FALSE(showButton()->isEnabled());
  runInvoices();
  ASSERT_TRUE(shown_.empty()) << shown_.front().text.toStdString();
  // FT.DAT reads back; FT.PDF is not offered.
  EXPECT_EQ(window_->resultFiles(), QStringList{out_ + QStringLiteral("FT.DAT")});
  ASSERT_TRUE(showButton()->isEnabled());

  QDialog* dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Risultato - FT.DAT"));
  EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("LabelRiepilogo"))->text().startsWith(QStringLiteral("FT.DAT, intestazione")));
  auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("TreeRisultato"));
  ASSERT_NE(tree, nullptr);
  const QStringList fields{"Numero documento", "Data documento", "Totale documento", "Ragione sociale", "Partita Iva"};
  const QStringList expected{
      "Record 1: intestazione",
      "Record 2: documento | Numero documento=3 | Data documento=27/01/2017 | Totale documento=174,80",
      "Record 3: cliente | Ragione sociale=CIR 2000 SNC | Partita Iva=01180680397",
      "Record 4: contropartite",
      "Record 5: documento | Numero documento=4 | Data documento=27/01/2017 | Totale documento=174,80",
      "Record 6: cliente | Ragione sociale=CIR 2000 SNC | Partita Iva=01180680397",
      "Record 7: contropartite",
  };
  EXPECT_EQ(rows(tree, fields).join(u'\n').toStdString(), expected.join(u'\n').toStdString());
  // Fields show where they are and the text as written.
  const QModelIndex number = tree->model()->index(0, 0, tree->model()->index(1, 0));
  EXPECT_EQ(number.data().toString(), QStringLiteral("Numero documento"));
  EXPECT_EQ(number.siblingAtColumn(1).data().toString(), QStringLiteral("1-6"));
  EXPECT_EQ(number.siblingAtColumn(2).data().toString(), QStringLiteral("     3"));
  EXPECT_TRUE(tree->isExpanded(tree->model()->index(1, 0)));

  // The search keeps the records that hold the text, with their fields.
  auto* search = dialog->findChild<QLineEdit*>(QStringLiteral("EditCerca"));
  QTest::keyClicks(search, QStringLiteral("cir 2000"));
  // The search waits for a pause in the typing.
  EXPECT_TRUE(QTest::qWaitFor([&] { return tree->model()->rowCount() != 7; }, 3000));
  EXPECT_EQ(rows(tree).join(u'\n').toStdString(), "Record 3: cliente\nRecord 6: cliente");
  EXPECT_GT(tree->model()->rowCount(tree->model()->index(0, 0)), 5);
  search->clear();
  EXPECT_TRUE(QTest::qWaitFor([&] { return tree->model()->rowCount() == 7; }, 3000));

  // Read-only: nothing in the tree takes an edit.
  EXPECT_EQ(tree->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_FALSE(tree->model()->flags(number.siblingAtColumn(2)) & Qt::ItemIsEditable);

  // The table for a spreadsheet: a header per record kind, one row per record.
  const QString csv = dir_.filePath(QStringLiteral("ft.csv"));
  QString error;
  ASSERT_TRUE(static_cast<OutputDialog*>(dialog)->saveCsv(0, csv, &error)) << error.toStdString();
  QFile saved(csv);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QByteArray bytes = saved.readAll();
  EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBFRecord;Posizione;Tipo;Marcatore;Data file;")) << bytes.left(80).toStdString();
  EXPECT_TRUE(bytes.contains("\r\n3;731;cliente;AAAAAA;CIR 2000 SNC;01180680397;")) << bytes.toStdString();
  dialog->close();
}

// A file changed after the run is shown as it now is, its damaged records named; a file gone
// says so. A run that stops leaves nothing to show.
TEST_F(ResultDialogTest, ShowsDamageAndMissingFilesAndNothingAfterAFailedRun) {
  open();
  runInvoices();
  ASSERT_TRUE(showButton()->isEnabled());
  const QString ft = out_ + QStringLiteral("FT.DAT");
  QFile file(ft);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  QByteArray bytes = file.readAll();
  bytes.remove(285 + 400, 1);  // the first document loses a byte
  file.resize(0);
  file.write(bytes);
  file.close();

  QDialog* dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("LabelRiepilogo"))->text().contains(QStringLiteral("1 con errori")));
  auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("TreeRisultato"));
  const QString problem = tree->model()->index(1, 3).data().toString();
  EXPECT_TRUE(problem.startsWith(QStringLiteral("ERRORE: "))) << problem.toStdString();
  EXPECT_TRUE(problem.contains(QStringLiteral("443"))) << problem.toStdString();
  dialog->close();
  QApplication::processEvents();

  ASSERT_TRUE(QFile::remove(ft));
  dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("LabelRiepilogo"))->text().startsWith(QStringLiteral("Impossibile leggere il file")));
  EXPECT_EQ(dialog->findChild<QTreeView*>(QStringLiteral("TreeRisultato")), nullptr);
  EXPECT_FALSE(dialog->findChild<QPushButton*>(QStringLiteral("ButtonSalvaCsv"))->isEnabled());
  dialog->close();
  QApplication::processEvents();

  // A second invoice numbered 3 stops the next run: the button goes off with it.
  QFile::copy(QStringLiteral(CREAVELT_INVOICES "/IT02182030391_32.xml"), invoices_ + QStringLiteral("/copia.xml"));
  QTest::mouseClick(child<QPushButton>("Button1"), Qt::LeftButton);
  ASSERT_FALSE(shown_.empty());
  EXPECT_FALSE(showButton()->isEnabled());
  EXPECT_TRUE(window_->resultFiles().isEmpty());
}

}  // namespace
}  // namespace creavelt::testing
