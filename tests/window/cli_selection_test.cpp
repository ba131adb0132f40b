// The window and `creavelt-cli run` build the selection that runs in one place: for every
// export type and every state of the controls, the same choices give the same Selection.
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include "cli/run_options.h"
#include "tests/window/window_fixture.h"

namespace creavelt::testing {
namespace {

void expectSame(const Selection& w, const Selection& c) {
  EXPECT_EQ(w.criterion, c.criterion);
  EXPECT_EQ(w.month, c.month);
  EXPECT_EQ(w.monthYear, c.monthYear);
  EXPECT_EQ(w.numberFrom, c.numberFrom);
  EXPECT_EQ(w.numberTo, c.numberTo);
  EXPECT_EQ(w.numberYear, c.numberYear);
  EXPECT_EQ(w.dateFrom, c.dateFrom);
  EXPECT_EQ(w.dateTo, c.dateTo);
  EXPECT_EQ(w.registro, c.registro);
  EXPECT_EQ(w.contabilitaOrdinaria, c.contabilitaOrdinaria);
  EXPECT_EQ(w.polivalente, c.polivalente);
  EXPECT_EQ(w.serieFatture, c.serieFatture);
  EXPECT_EQ(w.serieNote, c.serieNote);
  EXPECT_EQ(w.periodFromLabel, c.periodFromLabel);
  EXPECT_EQ(w.periodToLabel, c.periodToLabel);
}

// One state of the controls, as the user sets it in the window and as the options say it.
struct State {
  const char* radio;
  QStringList cli;  // the period options
  bool ticks;       // both check boxes ticked (while a type that shows them was chosen)
};

TEST_F(WindowTest, WindowAndCommandLineRunTheSameSelection) {
  const QDate today(2025, 6, 3);
  const QString file = dir_.filePath(QStringLiteral("sorgente.xlsx"));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  open(today);
  const State states[] = {
      {"RadioButton1", {"--month", "3", "--year", "2023"}, false},
      {"RadioButton1", {"--month", "3", "--year", "2023"}, true},
      {"RadioButton2", {"--numbers", "007", "15", "--year", "2024"}, true},
      {"RadioButton3", {"--dates", "05/02/2025", "20/02/2025"}, false},
      {"RadioButton3", {"--dates", "05/02/2025", "20/02/2025"}, true},
  };
  for (const ExportType& row : exportTypes()) {
    pick("DBComboBox2", row.key);
    for (const State& s : states) {
      SCOPED_TRACE(row.key.toStdString() + " " + s.radio + (s.ticks ? " ticked" : ""));
      // The window, control by control. Hidden controls keep what they hold.
      QTest::mouseClick(child<QRadioButton>(s.radio), Qt::LeftButton);
      const QString radio = QString::fromLatin1(s.radio);
      // The rows not checked hold what a new window holds (the options leave them so).
      pick("ComboBox1", QStringLiteral("Maggio"));
      pick("ComboBox2", QStringLiteral("2025"));
      pick("ComboBox3", QStringLiteral("2025"));
      child<QLineEdit>("Edit1")->clear();
      child<QLineEdit>("Edit2")->clear();
      child<QLineEdit>("MaskEdit1")->setText(QStringLiteral("01/05/2025"));
      child<QLineEdit>("MaskEdit2")->setText(QStringLiteral("31/05/2025"));
      // --year sets the year of both the month and the number rows.
      if (radio == u"RadioButton1") {
        pick("ComboBox1", QStringLiteral("Marzo"));
        pick("ComboBox2", QStringLiteral("2023"));
        pick("ComboBox3", QStringLiteral("2023"));
      } else if (radio == u"RadioButton2") {
        child<QLineEdit>("Edit1")->setText(QStringLiteral("007"));
        child<QLineEdit>("Edit2")->setText(QStringLiteral("15"));
        pick("ComboBox2", QStringLiteral("2024"));
        pick("ComboBox3", QStringLiteral("2024"));
      } else {
        child<QLineEdit>("MaskEdit1")->setText(QStringLiteral("05/02/2025"));
        child<QLineEdit>("MaskEdit2")->setText(QStringLiteral("20/02/2025"));
      }
      child<QCheckBox>("CheckBoxOrdinaria")->setChecked(s.ticks);
      child<QCheckBox>("CheckBoxPolivalente")->setChecked(s.ticks);
      child<QLineEdit>("EditSerieFatture")->setText(s.ticks ? QStringLiteral("F") : QString());
      child<QLineEdit>("EditSerieNote")->setText(s.ticks ? QStringLiteral("N") : QString());
      // The register the user can see and pick; where none shows, the lists keep theirs.
      QString registro;
      const QStringList registers = row.view.registers;
      if (!registers.isEmpty()) {
        registro = registers.last();
        const char* list = radio == u"RadioButton1" ? "RegistroMese" : radio == u"RadioButton2" ? "RegistroNumero" : "RegistroData";
        EXPECT_TRUE(shown(list));
        pick(list, registro);
      }
      const Selection fromWindow = window_->selection();

      // The command line, option by option.
      QStringList args = {row.key};
      args += s.cli;
      if (!registro.isEmpty()) args += {QStringLiteral("--register"), registro};
      if (s.ticks) {
        args += {QStringLiteral("--ordinaria"), QStringLiteral("--polivalente"), QStringLiteral("--serie-fatture"),
                 QStringLiteral("f"), QStringLiteral("--serie-note"), QStringLiteral("N")};
      }
      if (row.dialog != DialogFilter::None) args += {QStringLiteral("--file"), file};
      RunRequest request;
      try {
        request = parseRunArguments(args, today);
      } catch (const UsageError& e) {
        FAIL() << e.text.toStdString();
      }
      expectSame(fromWindow, selectionToRun(row.key, request.controls));
      // What shows is what counts: a hidden box is never ticked for the run.
      EXPECT_EQ(fromWindow.contabilitaOrdinaria, s.ticks && shown("CheckBoxOrdinaria") && shown("GroupBox8"));
      EXPECT_EQ(fromWindow.polivalente, s.ticks && shown("CheckBoxPolivalente") && shown("GroupBox8"));
    }
  }
}

}  // namespace
}  // namespace creavelt::testing
