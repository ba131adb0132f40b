#include "app/selection.h"

#include "base/dates.h"
#include "base/number.h"

namespace creavelt {

Selection Selection::defaults(const QDate& today) {
  Selection s;
  int m = today.month();
  int y = today.year();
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

const QStringList& selectionListKeys() {
  static const QStringList keys = {
      "MAESTRO PRO", "rxMSDE",         "DIMER",           "MMB WIL",        "ProMEK",        "ProMEK_TS",
      "DANEA",       "WREV OM",        "NORVANE",         "SISORDAW_TS",    "TESMORA",       "EXCEL",
      "Excel 2.0",   "ADHOC",          "Windent XML",     "TS GAMMA",       "WINCAR",        "DARVET",
      "BUFFETTI XLS", "FATTURE SDI",   "UNICREDIT XLS",   "UNIPOL XLS",     "CREDEM CSV",    "CREVAL CSV",
      "DON RIZZO CSV", "SETEFI XLS",   "MPS EXPORT CSV",  "HBG XLS",        "HBG TICKET XLS", "SELLA XLS",
      "SAN CATALDO TXT", "TALENTO XLS", "INTESA XLS",     "MYPOS XLS",      "BANCOPOSTA CSV", "MPS XLS",
      "PAYPAL CSV"};
  return keys;
}

const QStringList& bankKeys() {
  static const QStringList keys = {
      "UNICREDIT XLS", "UNIPOL XLS",      "CREDEM CSV",  "CREVAL CSV", "DON RIZZO CSV", "SETEFI XLS",
      "MPS EXPORT CSV", "HBG XLS",        "HBG TICKET XLS", "SELLA XLS", "SAN CATALDO TXT", "TALENTO XLS",
      "INTESA XLS",    "MYPOS XLS",       "BANCOPOSTA CSV", "MPS XLS",  "PAYPAL CSV"};
  return keys;
}

ExportTypeView exportTypeView(const QString& m) {
  static const QStringList periodo = {
      "DIMER",         "DANEA",          "WREV OM",     "EXCEL",       "DARVET",          "Excel 2.0",
      "Windent XML",   "TS GAMMA",       "WINCAR",      "BUFFETTI XLS", "FATTURE SDI",    "UNICREDIT XLS",
      "UNIPOL XLS",    "CREDEM CSV",     "DON RIZZO CSV", "SETEFI XLS", "CREVAL CSV",      "MPS EXPORT CSV",
      "HBG XLS",       "HBG TICKET XLS", "SELLA XLS",   "SAN CATALDO TXT", "TALENTO XLS",  "MYPOS XLS",
      "INTESA XLS",    "BANCOPOSTA CSV", "MPS XLS",     "PAYPAL CSV"};
  static const QStringList ordinaria = {"DANEA", "DARVET", "EXCEL", "Excel 2.0", "BUFFETTI XLS", "FATTURE SDI"};
  static const QStringList noPolivalente = {"Windent XML", "WREV OM", "TS GAMMA", "WINCAR", "FATTURE SDI"};
  ExportTypeView v;
  v.serie = m == u"DANEA";
  v.periodoEstrazione = periodo.contains(m);
  v.contabilitaOrdinaria = ordinaria.contains(m);
  v.polivalente = !noPolivalente.contains(m) && !bankKeys().contains(m);
  v.registers = m == u"rxMSDE" || m == u"TESMORA";
  v.tesmoraRegisters = m == u"TESMORA";
  v.registerActivityCaptions = m == u"rxMSDE";
  return v;
}

QString periodHeading(const Selection& sel, const QString& modello) {
  if (exportTypeView(modello).periodoEstrazione) {
    return QStringLiteral("Dal %1 Al %2").arg(sel.periodFromLabel, sel.periodToLabel);
  }
  switch (sel.criterion) {
    case Criterion::Month:
      return monthNames().value(sel.month - 1) + u'/' + sel.monthYear;
    case Criterion::Number:
      return QStringLiteral("Dal n. %1/%2 Al n. %3/%2").arg(sel.numberFrom, sel.numberYear, sel.numberTo);
    case Criterion::Date:
      return QStringLiteral("Dal %1 Al %2").arg(sel.dateFrom, sel.dateTo);
  }
  return {};
}

}  // namespace creavelt
