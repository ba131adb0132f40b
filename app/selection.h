#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include "app/export_types.h"

namespace creavelt {

// The period criterion of " Criterio Estrazione ".
enum class Criterion { Month, Number, Date };

// What the selection page holds when a run starts: the period of the checked criterion,
// the register, the check boxes of " Periodo Estrazione " and the DANEA series fields.
struct Selection {
  Criterion criterion = Criterion::Month;
  int month = 1;            // 1..12, position in the month list + 1
  QString monthYear;        // text of the month row's year list ("" when none selected)
  QString numberFrom;       // first number, normalised by normaliseNumber
  QString numberTo;         // last number
  QString numberYear;       // text of the number row's year list
  QString dateFrom;         // "dd/mm/yyyy" as typed in the mask
  QString dateTo;
  QString registro;         // register of the checked criterion's row ("" = all)
  bool contabilitaOrdinaria = false;
  bool polivalente = false;
  QString serieFatture;     // DANEA only, one upper-case character or empty
  QString serieNote;
  // The display labels of " Periodo Estrazione " as they stand when the run starts.
  QString periodFromLabel = QStringLiteral("?\?/?\?/?\?\?\?");
  QString periodToLabel = QStringLiteral("?\?/?\?/?\?\?\?");

  // The defaults of a new window: the month before `today`, its first and last day.
  static Selection defaults(const QDate& today);

  // The year of the checked criterion's row as a number (0 when none or not a number).
  int year() const;
};

// The month names of the month list, Gennaio..Dicembre.
const QStringList& monthNames();

// The years offered by both year lists: 2010 to the current year + 1.
QStringList yearList(const QDate& today);

// The number fields' rule when they lose focus: read as a whole number (0 when it is not
// one), written as "#####0".
QString normaliseNumber(const QString& text);

// The selection page's controls as the user left them, the hidden ones included: each
// criterion's row keeps its values and its register while another row is checked.
struct SelectionControls {
  Criterion criterion = Criterion::Month;
  int monthIndex = 0;       // position in the month list
  QString monthYear;
  QString numberFrom;       // as typed
  QString numberTo;
  QString numberYear;
  QString dateFrom;
  QString dateTo;
  QString monthRegister;    // the register list of each criterion's row
  QString numberRegister;
  QString dateRegister;
  bool ordinariaTicked = false;
  bool polivalenteTicked = false;
  QString serieFatture;
  QString serieNote;
  QString periodFromLabel = QStringLiteral("?\?/?\?/?\?\?\?");
  QString periodToLabel = QStringLiteral("?\?/?\?/?\?\?\?");

  // The controls of a new window: the month before `today`, its first and last day.
  static SelectionControls defaults(const QDate& today);
};

// The selection a run of this export type reads from the controls: the checked criterion's
// period and register, the numbers normalised, and only what the type shows: a hidden check
// box counts as unticked, hidden registers and series as empty. The window and
// `creavelt-cli run` both build their selection here.
Selection selectionToRun(const QString& exportType, const SelectionControls& controls);

// The heading the summary report prints for this selection and export type.
QString periodHeading(const Selection& sel, const QString& modello);

}  // namespace creavelt
