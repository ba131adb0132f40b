// The selection page: default period, export-type rules, criterion rules, number fields.
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "tests/window/window_fixture.h"

namespace creavelt::testing {
namespace {

const QString kUnknownDate = QStringLiteral("?\?/?\?/?\?\?\?");

// Collects every item text in list order, including a leading empty entry, so whole register lists
// such as {"", "1", "2"} compare in one expectation; a combo with no items gives an empty list.
QStringList entries(QComboBox* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->itemText(i);
  return out;
}

TEST_F(WindowTest, StartsWithFrameTextsAndOnlyTheSelectionTab) {
  TMain& w = open();
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Creazione File VELT"));
  // A minimum size equal to the maximum fixes the window at this size, so it cannot be resized.
  EXPECT_EQ(w.size(), QSize(596, 413));
  EXPECT_EQ(w.minimumSize(), w.maximumSize());
  EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(child<QLabel>("StatusPanel0")->text(), QStringLiteral("Pronto"));
  // The two leading spaces are part of the expected panel text.
  EXPECT_EQ(child<QLabel>("StatusPanel1")->text(), QStringLiteral("  Release 12.0"));
  EXPECT_EQ(child<QLabel>("StatusPanel0")->width(), 430);
  EXPECT_TRUE(child<QPushButton>("Button1")->isDefault());
  EXPECT_EQ(child<QPushButton>("Button1")->text(), QStringLiteral("&Procedi"));
  EXPECT_EQ(child<QPushButton>("Button2")->text(), QStringLiteral("&Esci"));
  EXPECT_FALSE(child<QLabel>("Image1")->pixmap().isNull());

  auto* tabs = child<QTabWidget>("PageControl1");
  // Short captions that fit the strip; the pages' full names are their tooltips.
  const QStringList captions = {"Selezione", "Configurazione", "Posta", "Codici Iva", "Attività", "Banche", "Archivi"};
  const QStringList names = {"Selezione",          "Configurazione",    "Posta Elettronica",
                             "Raccordo Codici Iva", "Raccordo Attività", "Raccordo Banche/Contabilità",
                             "Archivi delle origini dati"};
  // Asserted rather than expected, so the loop below never indexes captions or names past their
  // ends.
  ASSERT_EQ(tabs->count(), captions.size());
  for (int i = 0; i < tabs->count(); ++i) {
    EXPECT_EQ(tabs->tabText(i), captions[i]);
    EXPECT_EQ(tabs->tabToolTip(i), names[i]);
    // Only "Selezione" is visible at start; the other six appear after SpeedButton1 is clicked
    // further down.
    EXPECT_EQ(tabs->isTabVisible(i), i == 0) << i;
  }
  EXPECT_EQ(tabs->currentIndex(), 0);
  EXPECT_TRUE(child<QRadioButton>("RadioButton1")->isChecked());
  EXPECT_EQ(child<QLabel>("LabelDallaData")->text(), kUnknownDate);
  EXPECT_EQ(child<QLabel>("LabelAllaData")->text(), kUnknownDate);
  EXPECT_EQ(child<QLabel>("LabelDallaData")->font().pointSize(), 14);
  // The default register list starts with an empty entry, which means no register chosen.
  EXPECT_EQ(entries(child<QComboBox>("RegistroMese")), QStringList({"", "1", "2"}));
  // 37 entries, the same count the export-type table below is checked against.
  EXPECT_EQ(child<QComboBox>("DBComboBox2")->count(), 37);
  EXPECT_EQ(child<QComboBox>("DBComboBox1")->count(), 34);

  child<QWidget>("SpeedButton1");
  QTest::mouseClick(child<QWidget>("SpeedButton1"), Qt::LeftButton);
  for (int i = 0; i < tabs->count(); ++i) EXPECT_TRUE(tabs->isTabVisible(i)) << i;
}

// One expected state of the period controls for a given day; all text fields hold what the
// controls should display.
struct PeriodCase {
  QDate today;
  const char* month;
  const char* year;  // "" = no selection
  const char* from;
  const char* to;
};

// The calendar of the previous month (year ends, leap years) is Selection's and tested there;
// here, that the controls show it, and what they show when its year is not listed.
TEST_F(WindowTest, DefaultPeriodIsThePreviousMonth) {
  // 31/07/2023 gives June 2023. 05/01/2010 gives December 2009, a year before 2010, the first year
  // listed, so both year combos show nothing while the date edits still show 2009.
  const PeriodCase cases[] = {
      {QDate(2023, 7, 31), "Giugno", "2023", "01/06/2023", "30/06/2023"},
      {QDate(2010, 1, 5), "Dicembre", "", "01/12/2009", "31/12/2009"},
  };
  for (const PeriodCase& c : cases) {
    SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString());
    // The window is opened again for each case with c.today as the current day, so no state
    // carries over between cases.
    open(c.today);
    EXPECT_EQ(child<QComboBox>("ComboBox1")->currentText(), QString::fromUtf8(c.month));
    EXPECT_EQ(child<QComboBox>("ComboBox2")->currentText(), QString::fromUtf8(c.year));
    EXPECT_EQ(child<QComboBox>("ComboBox3")->currentText(), QString::fromUtf8(c.year));
    EXPECT_EQ(child<QLineEdit>("MaskEdit1")->text(), QString::fromUtf8(c.from));
    EXPECT_EQ(child<QLineEdit>("MaskEdit2")->text(), QString::fromUtf8(c.to));
    // The year lists reach the year after today's, so the default is always selectable.
    auto* years = child<QComboBox>("ComboBox2");
    // For today in 2023 the list runs from 2010 to 2024; the last item is always today's year plus
    // one.
    EXPECT_EQ(years->itemText(0), QStringLiteral("2010"));
    EXPECT_EQ(years->itemText(years->count() - 1), QString::number(c.today.year() + 1));
    EXPECT_EQ(entries(years), entries(child<QComboBox>("ComboBox3")));
  }
}

// Expected visibility for one export-type key; each flag names the control it governs.
struct TypeCase {
  const char* key;
  bool periodo;     // " Periodo Estrazione " instead of " Criterio Estrazione "
  bool ordinaria;   // "Contabilità Ordinaria"
  bool polivalente; // "Modello Comunicazione Polivalente Q_FE "
  bool registri;    // the "Registro" lists
};

// Written out from the export-type rules, one row per key of the list.
const TypeCase kTypeCases[] = {
    {"MAESTRO PRO", false, false, true, false},   {"rxMSDE", false, false, true, true},
    {"DIMER", true, false, true, false},          {"MMB WIL", false, false, true, false},
    {"ProMEK", false, false, true, false},        {"ProMEK_TS", false, false, true, false},
    {"DANEA", true, true, true, false},           {"WREV OM", true, false, false, false},
    {"NORVANE", false, false, true, false},       {"SISORDAW_TS", false, false, true, false},
    {"TESMORA", false, false, true, true},        {"EXCEL", true, true, true, false},
    {"Excel 2.0", true, true, true, false},       {"ADHOC", false, false, true, false},
    {"Windent XML", true, false, false, false},   {"TS GAMMA", true, false, false, false},
    {"WINCAR", true, false, false, false},         {"DARVET", true, true, true, false},
    {"BUFFETTI XLS", true, true, true, false},    {"FATTURE SDI", true, true, false, false},
    {"UNICREDIT XLS", true, false, false, false}, {"UNIPOL XLS", true, false, false, false},
    {"CREDEM CSV", true, false, false, false},    {"CREVAL CSV", true, false, false, false},
    {"DON RIZZO CSV", true, false, false, false}, {"SETEFI XLS", true, false, false, false},
    {"MPS EXPORT CSV", true, false, false, false}, {"HBG XLS", true, false, false, false},
    {"HBG TICKET XLS", true, false, false, false}, {"SELLA XLS", true, false, false, false},
    {"SAN CATALDO TXT", true, false, false, false}, {"TALENTO XLS", true, false, false, false},
    {"INTESA XLS", true, false, false, false},    {"MYPOS XLS", true, false, false, false},
    {"BANCOPOSTA CSV", true, false, false, false}, {"MPS XLS", true, false, false, false},
    {"PAYPAL CSV", true, false, false, false},
};

TEST_F(WindowTest, ExportTypeRulesForEveryKey) {
  open();
  // Keeps the table in step with the 37 items of DBComboBox2, so a key added to the list without a
  // row here fails.
  ASSERT_EQ(std::size(kTypeCases), 37u);
  for (const TypeCase& c : kTypeCases) {
    const QString key = QString::fromUtf8(c.key);
    SCOPED_TRACE(c.key);
    pick("DBComboBox2", key);
    // Picking a key writes Modello straight away, without waiting for a run.
    EXPECT_EQ(config().text(u"Modello"), key);  // stored at once
    // The period box and the criterion box are exclusive: exactly one of them is shown for any
    // key.
    EXPECT_EQ(shown("GroupBox8"), c.periodo);
    EXPECT_EQ(shown("GroupBox1"), !c.periodo);
    EXPECT_EQ(shown("CheckBoxOrdinaria"), c.ordinaria);
    EXPECT_EQ(shown("CheckBoxPolivalente"), c.polivalente);
    // DANEA is the only key that shows the invoice-series fields.
    const bool danea = key == u"DANEA";
    EXPECT_EQ(shown("EditSerieFatture"), danea);
    EXPECT_EQ(shown("LabelSerieNote"), danea);
    EXPECT_EQ(child<QLabel>("LabelAttivitaF")->text(),
              key == u"rxMSDE" ? QStringLiteral("Attività Registro 1") : QStringLiteral("Attività Fatture"));
    EXPECT_EQ(child<QLabel>("LabelAttivitaN")->text(), key == u"rxMSDE" ? QStringLiteral("Attività Registro 2")
                                                                        : QStringLiteral("Attività Note di Credito"));
    // Register rules apply only where the criterion box is shown.
    if (!c.periodo) {
      EXPECT_TRUE(shown("ComboBox1"));
      EXPECT_EQ(shown("RegistroMese"), c.registri);
      EXPECT_EQ(shown("LabelRegistroMese"), c.registri);
      // TESMORA swaps the month register list for A and B with A selected; every other key keeps
      // the empty-first list.
      EXPECT_EQ(entries(child<QComboBox>("RegistroMese")),
                key == u"TESMORA" ? QStringList({"A", "B"}) : QStringList({"", "1", "2"}));
      EXPECT_EQ(child<QComboBox>("RegistroMese")->currentText(), key == u"TESMORA" ? "A" : "");
      // After picking a criterion-type key, focus lands on the month combo, the first control of
      // the default criterion row.
      EXPECT_EQ(QApplication::focusWidget(), child<QWidget>("ComboBox1"));
    }
  }
}

TEST_F(WindowTest, UnknownStoredExportTypeShowsCriteriaWithoutRegisters) {
  // The stored value differs from the list key only in case, so it matches no item and the combo
  // stays at index -1.
  config().set(u"Modello", QStringLiteral("maestro pro"));  // case matters
  open();
  EXPECT_TRUE(shown("GroupBox1"));
  EXPECT_FALSE(shown("GroupBox8"));
  EXPECT_FALSE(shown("RegistroMese"));
  EXPECT_EQ(child<QComboBox>("DBComboBox2")->currentIndex(), -1);
}

// For one export type and checked criterion: the widgets that must be shown, those that must be
// hidden, and where focus must end up.
struct CriterionCase {
  const char* key;
  const char* radio;
  QStringList visible;
  QStringList hidden;
  const char* focus;
};

TEST_F(WindowTest, CriterionRulesShowTheCheckedRowAndItsRegister) {
  const QStringList monthRow = {"ComboBox1", "ComboBox2"};
  const QStringList numberRow = {"Edit1", "Edit2", "LabelDalNumero", "LabelAlNumero", "LabelAnno", "ComboBox3"};
  const QStringList dateRow = {"MaskEdit1", "MaskEdit2", "LabelDalData", "LabelAlData"};
  const QStringList registers = {"RegistroMese", "LabelRegistroMese", "RegistroNumero", "LabelRegistroNumero", "RegistroData",
                                 "LabelRegistroData"};
  // The cases run in order on one window, so each pick and click starts from the state the
  // previous case left; the last case, TESMORA with "Numero", is what the checks after the loop
  // read.
  const CriterionCase cases[] = {
      {"MAESTRO PRO", "RadioButton1", monthRow, numberRow + dateRow + registers, "ComboBox1"},
      {"MAESTRO PRO", "RadioButton2", numberRow, monthRow + dateRow + registers, "Edit1"},
      {"MAESTRO PRO", "RadioButton3", dateRow, monthRow + numberRow + registers, "MaskEdit1"},
      {"rxMSDE", "RadioButton1", monthRow + QStringList{"RegistroMese", "LabelRegistroMese"},
       numberRow + dateRow + QStringList{"RegistroNumero", "RegistroData"}, "ComboBox1"},
      {"rxMSDE", "RadioButton2", numberRow + QStringList{"RegistroNumero", "LabelRegistroNumero"},
       monthRow + dateRow + QStringList{"RegistroMese", "RegistroData"}, "Edit1"},
      {"TESMORA", "RadioButton3", dateRow + QStringList{"RegistroData", "LabelRegistroData"},
       monthRow + numberRow + QStringList{"RegistroMese", "RegistroNumero"}, "MaskEdit1"},
      {"TESMORA", "RadioButton2", numberRow + QStringList{"RegistroNumero", "LabelRegistroNumero"},
       monthRow + dateRow + QStringList{"RegistroMese", "RegistroData"}, "Edit1"},
  };
  open();
  for (const CriterionCase& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.radio);
    pick("DBComboBox2", QString::fromUtf8(c.key));
    // click() goes through the button's signals as a user click would, so the row-switching
    // handlers run.
    child<QRadioButton>(c.radio)->click();
    // Names are turned into Latin-1 C strings because shown is called here with a const char*.
    for (const QString& name : c.visible) EXPECT_TRUE(shown(name.toLatin1().constData())) << name.toStdString();
    for (const QString& name : c.hidden) EXPECT_FALSE(shown(name.toLatin1().constData())) << name.toStdString();
    EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(c.focus));
  }
  // TESMORA then "Numero": the number row's register offers A and B with A chosen.
  EXPECT_EQ(entries(child<QComboBox>("RegistroNumero")), QStringList({"A", "B"}));
  EXPECT_EQ(child<QComboBox>("RegistroNumero")->currentText(), QStringLiteral("A"));

  // Another export type afterwards gets the usual registers back.
  pick("DBComboBox2", QStringLiteral("rxMSDE"));
  // Leaving TESMORA restores the empty-first list on the number register, with the empty entry
  // current.
  EXPECT_EQ(entries(child<QComboBox>("RegistroNumero")), QStringList({"", "1", "2"}));
  EXPECT_EQ(child<QComboBox>("RegistroNumero")->currentText(), QString());
}

TEST_F(WindowTest, NumberFieldsAreNormalisedWhenLeft) {
  // Each pair is typed text and the text left after focus moves away: leading zeros, spaces and a
  // plus sign drop, a minus sign stays, and anything not wholly numeric, including empty, becomes
  // "0".
  const std::pair<const char*, const char*> cases[] = {
      {"007", "7"}, {"abc", "0"}, {"", "0"}, {" -12 ", "-12"}, {"+5", "5"}, {"12a", "0"}, {"000", "0"}};
  config().set(u"Modello", QStringLiteral("MAESTRO PRO"));
  open();
  // The number criterion makes Edit1 and Edit2 visible, so they can take focus.
  child<QRadioButton>("RadioButton2")->click();
  auto* edit1 = child<QLineEdit>("Edit1");
  auto* edit2 = child<QLineEdit>("Edit2");
  for (const auto& [typed, expected] : cases) {
    SCOPED_TRACE(typed);
    // Focus must be in the edit first, so that moving it elsewhere counts as leaving the field.
    edit1->setFocus();
    edit1->setText(QString::fromUtf8(typed));
    edit2->setFocus();  // leaving Edit1
    EXPECT_EQ(edit1->text(), QString::fromUtf8(expected));
    edit2->setText(QString::fromUtf8(typed));
    child<QWidget>("ComboBox3")->setFocus();  // leaving Edit2
    EXPECT_EQ(edit2->text(), QString::fromUtf8(expected));
  }
}

TEST_F(WindowTest, SelectionIsReadFromTheControls) {
  config().set(u"Modello", QStringLiteral("TESMORA"));
  // With today on 03/06/2025 the default period is May 2025, which is where month 5 and monthYear
  // 2025 below come from.
  open(QDate(2025, 6, 3));
  child<QRadioButton>("RadioButton2")->click();
  child<QLineEdit>("Edit1")->setText(QStringLiteral("007"));  // Enter starts a run without leaving the field
  child<QLineEdit>("Edit2")->setText(QStringLiteral("15"));
  pick("ComboBox3", QStringLiteral("2023"));
  pick("RegistroNumero", QStringLiteral("B"));
  // selection() normalises Edit1 by itself: "007" is read as "7" and the field is rewritten, as
  // the check on Edit1's text afterwards shows.
  Selection s = window_->selection();
  EXPECT_EQ(s.criterion, Criterion::Number);
  EXPECT_EQ(s.numberFrom, QStringLiteral("7"));
  EXPECT_EQ(s.numberTo, QStringLiteral("15"));
  EXPECT_EQ(s.numberYear, QStringLiteral("2023"));
  EXPECT_EQ(s.registro, QStringLiteral("B"));
  EXPECT_EQ(s.month, 5);
  EXPECT_EQ(s.monthYear, QStringLiteral("2025"));
  EXPECT_EQ(child<QLineEdit>("Edit1")->text(), QStringLiteral("7"));

  child<QRadioButton>("RadioButton3")->click();
  child<QLineEdit>("MaskEdit1")->setText(QStringLiteral("05/02/2025"));
  s = window_->selection();
  EXPECT_EQ(s.criterion, Criterion::Date);
  EXPECT_EQ(s.dateFrom, QStringLiteral("05/02/2025"));
  // Only the start date was changed; the end date keeps the default, the last day of May 2025.
  EXPECT_EQ(s.dateTo, QStringLiteral("31/05/2025"));
  // The date row has its own register combo, whose TESMORA default is A; the B chosen on the
  // number row does not carry over.
  EXPECT_EQ(s.registro, QStringLiteral("A"));

  // The check boxes count only where the export type shows them.
  pick("DBComboBox2", QStringLiteral("EXCEL"));
  child<QCheckBox>("CheckBoxOrdinaria")->setChecked(true);
  child<QCheckBox>("CheckBoxPolivalente")->setChecked(true);
  s = window_->selection();
  EXPECT_TRUE(s.contabilitaOrdinaria);
  EXPECT_TRUE(s.polivalente);
  // EXCEL shows no register lists, so no register is read.
  EXPECT_EQ(s.registro, QString());
  // UNICREDIT XLS hides both check boxes, so their checked state no longer counts in the
  // selection.
  pick("DBComboBox2", QStringLiteral("UNICREDIT XLS"));
  s = window_->selection();
  EXPECT_FALSE(s.contabilitaOrdinaria);
  EXPECT_FALSE(s.polivalente);

  pick("DBComboBox2", QStringLiteral("DANEA"));
  // The lowercase letter typed into the series field comes back uppercased in the selection.
  QTest::keyClicks(child<QLineEdit>("EditSerieFatture"), QStringLiteral("a"));
  s = window_->selection();
  EXPECT_EQ(s.serieFatture, QStringLiteral("A"));
  // No run has happened, so the period label still holds the placeholder.
  EXPECT_EQ(s.periodFromLabel, kUnknownDate);
}

}  // namespace
}  // namespace creavelt::testing
