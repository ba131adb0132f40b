// "PAYPAL CSV": the activity export of the payment service, every field quoted. Fields are
// taken by position: 1 date, 4 type, 6 gross, 7 fee.

#include "app/mappings.h"
#include "app/run_context.h"
#include "bank/converters.h"
#include "bank/estrai_data.h"
#include "bank/inpa.h"
#include "bank/statement.h"
#include "bank/text_lines.h"
#include "base/dates.h"
#include "base/record.h"

namespace creavelt {

namespace {

// Only the first seven fields are read, so an eighth can hold anything.
constexpr int kFields = 8;
// Prefixes of the transaction type, tried in this order; a line whose type starts with none of
// them is skipped.
const char* const kTypes[] = {"Pagamento", "Tariffa", "Rimborso"};

// A kept line of the export; number is its line in the file, counting from 1.
struct PayPalLine {
  int number = 0;
  QString date;
  QString type;  // the kind found at the start of the transaction type
  QString description;
  QString gross;
  QString fee;
};

// Splits a trimmed line at each "," (quote, comma, quote), the first field starting after
// the opening quote; what follows the eighth separator is not read.
QStringList fieldsOf(const QString& raw) {
  const QString line = raw.trimmed();
  QStringList fields;
  qsizetype start = line.startsWith(u'"') ? 1 : 0;
  while (fields.size() < kFields) {
    // Example: "1/2/2023","a","b","Pagamento x","EUR","10,00","-0,35","c" splits into 1/2/2023, a,
    // b, Pagamento x, EUR, 10,00, -0,35 and c.
    const qsizetype sep = line.indexOf(QStringLiteral("\",\""), start);
    if (sep < 0) {
      QString last = line.mid(start);
      if (last.endsWith(u'"')) last.chop(1);
      fields << last;
      break;
    }
    fields << line.mid(start, sep - start);
    start = sep + 3;
  }
  while (fields.size() < kFields) fields << QString();
  return fields;
}

// d/m/yyyy -> dd/mm/yyyy
QString twoDigitDayAndMonth(QString date) {
  if (date.size() > 1 && date[1] == u'/') date.prepend(u'0');
  // "1/2/2023" becomes "01/2/2023" and then "01/02/2023"; "15/3/2023" only gets the month's zero.
  if (date.size() > 4 && date[4] == u'/') date.insert(3, u'0');
  return date;
}

Money amountOf(const PayPalLine& line, const QString& text) {
  QString plain = text;
  // Dots are dropped as thousands separators: "1.234,56" is read as 1234,56.
  plain.remove(u'.');
  const auto amount = parseStatementAmount(plain);
  if (!amount) throw stopAt(line.number, QStringLiteral("Riga %1: '%2' non è un numero valido").arg(line.number).arg(text));
  return *amount;
}

}  // namespace

void PayPalCSV(RunContext& ctx, const QString& file) {
  ctx.setStatus(banksStartStatus());
  const BancheMap banche = BancheMap::load(ctx.brevanta(), QStringLiteral("PAYPAL CSV"));
  InpaWriter inpa(ctx.output());

  const QStringList text = readTextLines(file);
  std::vector<PayPalLine> lines;
  // i counts from 0, so file line i+1 names the line in messages.
  for (qsizetype i = 1; i < text.size(); ++i) {  // line 1 is the header
    const QStringList f = fieldsOf(text[i]);
    for (const char* type : kTypes) {
      if (!f[3].startsWith(QLatin1String(type))) continue;
      PayPalLine line{static_cast<int>(i) + 1, twoDigitDayAndMonth(f[0]), QLatin1String(type), f[3], f[5], f[6]};
      // Dates are checked while collecting, so a bad one stops the run before any record is
      // written.
      if (!isInpaDate(line.date)) {
        throw stopAt(line.number, QStringLiteral("Riga %1: '%2' non è una data valida").arg(line.number).arg(f[0]));
      }
      lines.push_back(std::move(line));
      break;
    }
  }
  if (lines.empty()) {
    // The INPA is closed even when no line is kept.
    inpa.close();
    endWithoutMovements(ctx);
    return;
  }
  QDate latest;
  for (const PayPalLine& line : lines) latest = std::max(latest, *parseDate(line.date));
  ctx.setPeriodLabels(*parseDate(lines.front().date), latest);
  ctx.setGaugeMaximum(static_cast<int>(lines.size()));
  ctx.setGaugePosition(0);

  constexpr bool kCredit = true;  // this export always writes the sign C
  for (const PayPalLine& line : lines) {
    const Money gross = amountOf(line, line.gross);
    // A type without a Banche row writes nothing, yet it still steps the gauge.
    const BancheRow* row = banche.find(line.type);
    if (row) {
      const QString description = row->descrizione.isEmpty() ? line.description : row->descrizione;
      try {
        if (line.type == u"Pagamento") {
          // The fee is parsed only for payments, so an odd fee on another type never stops the
          // run.
          const Money fee = amountOf(line, line.fee);
          // Example: gross 10,00 and fee -0,35 give a main record of 9,65 and a commission record
          // of -0,35, both signed C.
          if (!gross.isZero()) inpa.write(*row, EntryRole::Main, line.date, kCredit, description, gross + fee);
          if (!row->contoSpese.isEmpty() && !fee.isZero()) {
            inpa.write(*row, EntryRole::Commission, line.date, kCredit, description, fee);
          }
        } else if (!gross.isZero()) {
          inpa.write(*row, EntryRole::Main, line.date, kCredit, description, gross);
        }
      } catch (const FieldOverflow& overflow) {
        // An amount too wide for INPA stops the run at its line.
        throw stopAt(line.number, QStringLiteral("Riga %1: %2, non rappresentabile nel file INPA")
                                      .arg(line.number)
                                      .arg(overflow.describe()));
      }
    }
    // One step per kept line, matching the maximum of lines.size().
    ctx.stepGauge();
  }
  inpa.close();
  ctx.setStatus(QStringLiteral("Procedura Terminata."));
  ctx.info(QStringLiteral("Procedura Terminata."));
}

}  // namespace creavelt
