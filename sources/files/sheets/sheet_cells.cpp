/*
 * Turns workbook cell texts into the values the importers use: amounts by AmountStyle, column
 * names, checked dates, whole-number text, tax-code pairs and the chosen workbook path. readAmount
 * reads a cell and hands it to parseAmount, which gates the two comma styles with isCommaDecimal
 * before parseNumber. A text that fails becomes a RunError naming the row, the column and the cell
 * (via columnName). The remaining functions are stateless conversions.
 */
#include "sources/files/sheets/sheet_cells.h"

#include "base/dates.h"
#include "base/number.h"
#include "base/run_error.h"
#include "sources/files/workbook/workbook.h"

namespace creavelt {

namespace {

// An optional sign, digits, and at most one "," with digits on at least one side.
bool isCommaDecimal(QStringView t) {
  qsizetype i = 0;
  if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) ++i;
  int digits = 0;
  bool comma = false;
  for (; i < t.size(); ++i) {
    const QChar c = t[i];
    if (c >= u'0' && c <= u'9') {
      ++digits;
    } else if (c == u',' && !comma) {
      comma = true;
    } else {
      return false;
    }
  }
  // A sign or a comma alone has no digits and fails: "-12,50" and ",5" pass, "12,5,0" stops at its
  // second comma, and "+" fails.
  return digits > 0;
}

}  // namespace

std::optional<Money> parseAmount(const QString& text, AmountStyle style) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return Money();
  switch (style) {
    case AmountStyle::EitherSeparator:
      return parseNumber(t, DecimalStyle::Either);
    case AmountStyle::DotMeansComma: {
      // Every "." becomes ",", so "12.50" passes as "12,50", while "1.234,50" turns into
      // "1,234,50" and fails on its second comma.
      const QString comma = QString(t).replace(u'.', u',');
      if (!isCommaDecimal(comma)) return std::nullopt;
      return parseNumber(comma, DecimalStyle::Italian);
    }
    case AmountStyle::DecimalComma:
      if (!isCommaDecimal(t)) return std::nullopt;
      return parseNumber(t, DecimalStyle::Italian);
  }
  return std::nullopt;
}

QString columnName(int column) {
  QString name;
  // Bijective base 26: for 28, (27 % 26) gives "B" and c becomes 1, which gives "A", so "AB"; a
  // column of 0 or below gives an empty name.
  for (int c = column; c > 0; c = (c - 1) / 26) name.prepend(QChar(u'A' + (c - 1) % 26));
  return name;
}

Money readAmount(const Workbook& book, int row, int column, AmountStyle style) {
  const QString text = book.text(row, column);
  if (const std::optional<Money> m = parseAmount(text, style)) return *m;
  const QString cell = columnName(column) + QString::number(row);
  RunError error(QStringLiteral("Importo non valido nella riga %1, colonna %2 (cella %3): \"%4\".")
                     .arg(QString::number(row), QString::number(column), cell, text));
  // The status bar keeps where the run stopped once the message is closed.
  error.withFinalStatus(QStringLiteral("Procedura interrotta alla riga %1.").arg(row));
  throw error;
}

SheetDate checkSheetDate(const QString& text) {
  SheetDate d{text, {}};
  // Any other length keeps the default invalid QDate, so valid() is false without parsing.
  if (text.size() != 10) return d;
  if (const std::optional<QDate> parsed = parseDate(text)) d.date = *parsed;
  return d;
}

QString rebuildEightDigitDate(const QString& text) {
  return text.mid(0, 2) + u'/' + text.mid(2, 2) + u'/' + text.mid(4, 4);
}

}  // namespace creavelt

#include "app/config.h"
#include "app/run_context.h"
#include "sources/files/taxcodes.h"

namespace creavelt {

QString wholeNumberText(const QString& text) {
  return QString::number(parseWholeNumber(text).value_or(0));
}

FiscalAndVat readFiscalAndVat(const QString& fiscalCell, const QString& vatCell) {
  FiscalAndVat out{compactTaxCode(fiscalCell), compactTaxCode(vatCell)};
  if (out.fiscalCode == out.vatNumber) out.fiscalCode.clear();
  return out;
}

QString chosenWorkbookPath(RunContext& ctx) {
  const QString path = ctx.config().text(u"StringaSQL").trimmed();
  if (path.isEmpty()) throw RunError(QStringLiteral("Nessun foglio Excel scelto."));
  return path;
}

}  // namespace creavelt
