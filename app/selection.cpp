/*
 * Turns the selection page's controls into the Selection a run uses, supplies the defaults of a
 * new window and formats the report heading. SelectionControls keeps every criterion row's values.
 * selectionToRun takes the checked row's register and drops whatever the export type's view hides.
 */
#include "app/selection.h"

#include "base/dates.h"
#include "base/number.h"

namespace creavelt {

Selection Selection::defaults(const QDate& today) {
  Selection s;
  int m = today.month();
  int y = today.year();
  // The day before the first of the current month is the last day of the previous month, which is
  // the default month.
  const QDate lastDay = QDate(y, m, 1).addDays(-1);
  if (m > 1) {
    --m;
  } else {
    m = 12;
    --y;
  }
  s.month = m;
  s.monthYear = QString::number(y);
  s.numberYear = QString::number(y);
  s.dateFrom = QStringLiteral("01/%1/%2").arg(m, 2, 10, QChar(u'0')).arg(y, 4, 10, QChar(u'0'));
  s.dateTo = formatDate(lastDay);
  return s;
}

int Selection::year() const {
  const QString& text = criterion == Criterion::Number ? numberYear : monthYear;
  // Text that is not a whole number, including an empty year list, gives 0.
  return static_cast<int>(parseWholeNumber(text).value_or(0));
}

const QStringList& monthNames() {
  static const QStringList names = {"Gennaio", "Febbraio", "Marzo",     "Aprile",  "Maggio",   "Giugno",
                                    "Luglio",  "Agosto",   "Settembre", "Ottobre", "Novembre", "Dicembre"};
  return names;
}

QStringList yearList(const QDate& today) {
  QStringList years;
  for (int y = 2010; y <= today.year() + 1; ++y) years << QString::number(y);
  return years;
}

QString normaliseNumber(const QString& text) {
  return QString::fromLatin1(formatNumber(parseWholeNumber(text).value_or(0), "#####0"));
}

SelectionControls SelectionControls::defaults(const QDate& today) {
  const Selection s = Selection::defaults(today);
  SelectionControls c;
  // The controls hold a zero-based list position, so month 1 becomes index 0.
  c.monthIndex = s.month - 1;
  c.monthYear = s.monthYear;
  c.numberYear = s.numberYear;
  c.dateFrom = s.dateFrom;
  c.dateTo = s.dateTo;
  return c;
}

Selection selectionToRun(const QString& exportType, const SelectionControls& c) {
  const ExportTypeView view = exportTypeView(exportType);
  Selection s;
  s.criterion = c.criterion;
  s.month = c.monthIndex + 1;
  s.monthYear = c.monthYear;
  s.numberFrom = normaliseNumber(c.numberFrom);
  s.numberTo = normaliseNumber(c.numberTo);
  s.numberYear = c.numberYear;
  s.dateFrom = c.dateFrom;
  s.dateTo = c.dateTo;
  if (!view.registers.isEmpty()) {
    s.registro = c.criterion == Criterion::Number ? c.numberRegister
                 : c.criterion == Criterion::Date ? c.dateRegister
                                                  : c.monthRegister;
  }
  // Both boxes sit in " Periodo Estrazione ": where that group is hidden, so are they.
  s.contabilitaOrdinaria = view.periodoEstrazione && view.contabilitaOrdinaria && c.ordinariaTicked;
  s.polivalente = view.periodoEstrazione && view.polivalente && c.polivalenteTicked;
  if (view.serie) {
    // Only the first character is kept, upper-cased: a typed "ab" becomes "A".
    s.serieFatture = c.serieFatture.toUpper().left(1);
    s.serieNote = c.serieNote.toUpper().left(1);
  }
  s.periodFromLabel = c.periodFromLabel;
  s.periodToLabel = c.periodToLabel;
  return s;
}

QString periodHeading(const Selection& sel, const QString& modello) {
  // Export types that show Periodo Estrazione head the report with the period labels, whatever the
  // criterion.
  if (exportTypeView(modello).periodoEstrazione) {
    return QStringLiteral("Dal %1 Al %2").arg(sel.periodFromLabel, sel.periodToLabel);
  }
  switch (sel.criterion) {
    case Criterion::Month:
      // QStringList::value gives an empty string when month is outside 1..12, so the heading then
      // begins with the slash.
      return monthNames().value(sel.month - 1) + u'/' + sel.monthYear;
    case Criterion::Number:
      // %2 is used twice, so the year follows both numbers: from 5 to 9 in year Y gives "Dal n.
      // 5/Y Al n. 9/Y".
      return QStringLiteral("Dal n. %1/%2 Al n. %3/%2").arg(sel.numberFrom, sel.numberYear, sel.numberTo);
    case Criterion::Date:
      return QStringLiteral("Dal %1 Al %2").arg(sel.dateFrom, sel.dateTo);
  }
  return {};
}

}  // namespace creavelt
