#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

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

// Which controls an export type shows (the window's InitForm rules).
struct ExportTypeView {
  bool periodoEstrazione = false;      // " Periodo Estrazione " shown instead of " Criterio Estrazione "
  bool contabilitaOrdinaria = false;   // check box "Contabilità Ordinaria"
  bool polivalente = false;            // check box "Modello Comunicazione Polivalente Q_FE "
  bool registers = false;              // the "Registro" lists (rxMSDE, TESMORA)
  bool tesmoraRegisters = false;       // register entries "A", "B" instead of "", "1", "2"
  bool serie = false;                  // the DANEA series fields
  bool registerActivityCaptions = false;  // rxMSDE: "Attività Registro 1/2" captions
};
ExportTypeView exportTypeView(const QString& modello);

// The 37 keys of the " Tipo Esportazione " list, in the list's order.
const QStringList& selectionListKeys();
// The seventeen bank keys, in the bank list's order.
const QStringList& bankKeys();

// The heading the summary report prints for this selection and export type.
QString periodHeading(const Selection& sel, const QString& modello);

}  // namespace creavelt
