// "TALENTO XLS": daily cash and card takings on three sheets (INCASSI, RIENTRI, SOSPESI),
// summed per sheet and day, then one movement per sum through the Banche rows.

#include <map>

#include "app/mappings.h"
#include "app/run_context.h"
#include "bank/converters.h"
#include "bank/inpa.h"
#include "bank/statement.h"
#include "base/dates.h"
#include "base/record.h"
#include "sources/files/workbook/workbook.h"

namespace creavelt {

namespace {

// The sheet names, indexed by sheet number minus one; they name the sheet in messages and,
// followed by " CASSA" or " CARTA", form the Banche lookup key.
const char* const kSheets[] = {"INCASSI", "RIENTRI", "SOSPESI"};

// One sheet's takings of one day.
struct DayTotal {
  int sheet = 0;  // 1..3
  QDate date;
  Money cash;
  Money card;
};

// An empty cell counts as zero; any other text must read as a statement amount or the run stops
// naming sheet and row, e.g. "1.220,00" gives 1220 while "1220.50" stops it.
Money takings(const Workbook& wb, int sheet, int row, int column) {
  const QString text = wb.text(sheet, row, column);
  if (text.isEmpty()) return {};
  const auto amount = parseStatementAmount(text);
  if (!amount) {
    throw stopAt(row, QStringLiteral("Foglio %1, riga %2: '%3' non è un numero valido")
                          .arg(QLatin1String(kSheets[sheet - 1]))
                          .arg(row)
                          .arg(text));
  }
  return *amount;
}

}  // namespace

void TalentoXLS(RunContext& ctx, const QString& file) {
  ctx.setStatus(banksStartStatus());
  const BancheMap banche = BancheMap::load(ctx.brevanta(), QStringLiteral("TALENTO XLS"));
  InpaWriter inpa(ctx.output());

  // The day accumulator, in the order the days were first met.
  std::vector<DayTotal> totals;
  // Maps (sheet, Julian day) to a position in totals, so every row of one sheet and day adds into
  // one DayTotal while totals keeps first-met order; the same day on two sheets stays two entries.
  std::map<std::pair<int, qint64>, std::size_t> index;
  {
    // The block scope releases the workbook once all three sheets are summed, before any movement
    // is written.
    const Workbook wb(file);
    for (int sheet = 1; sheet <= 3; ++sheet) {
      ctx.setStatus(QStringLiteral("Attendere raccolta dati foglio %1......").arg(QLatin1String(kSheets[sheet - 1])));
      QDate first;
      QDate last;
      // Data starts at row 2, and the first row with an empty column A ends the sheet, so rows
      // after a blank one are never read.
      for (int row = 2;; ++row) {
        const QString text = wb.text(sheet, row, 1);
        if (text.isEmpty()) break;
        const auto date = parseDate(text);
        if (!date) {
          throw stopAt(row, QStringLiteral("Foglio %1, riga %2: '%3' non è una data valida")
                                .arg(QLatin1String(kSheets[sheet - 1]))
                                .arg(row)
                                .arg(text));
        }
        if (!first.isValid()) first = *date;
        last = *date;
        const Money cash = takings(wb, sheet, row, 3);
        const Money card = takings(wb, sheet, row, 4);
        const auto key = std::make_pair(sheet, date->toJulianDay());
        auto it = index.find(key);
        if (it == index.end()) {
          it = index.emplace(key, totals.size()).first;
          totals.push_back({sheet, *date, {}, {}});
        }
        totals[it->second].cash += cash;
        totals[it->second].card += card;
      }
      // Only INCASSI sets the period. The order check allows for dates that run backwards, e.g.
      // first 05/03 and last 01/03 still give 01/03 to 05/03.
      if (sheet == 1 && first.isValid()) ctx.setPeriodLabels(std::min(first, last), std::max(first, last));
    }
  }
  // No dated row on any sheet: INPA is closed with nothing written and the run ends with the
  // no-movements message.
  if (totals.empty()) {
    inpa.close();
    endWithoutMovements(ctx);
    return;
  }

  ctx.setGaugeMaximum(static_cast<int>(totals.size()));
  ctx.setGaugePosition(0);
  int unmapped = 0;
  for (const DayTotal& day : totals) {
    const QString name = QLatin1String(kSheets[day.sheet - 1]);
    const QString date = formatDate(day.date);
    ctx.setStatus(QStringLiteral("Elaborazione data ") + date);
    // Each day gives at most two movements. A zero sum is skipped, and a sum whose key (e.g.
    // "INCASSI CARTA") has no Banche row is counted as unmapped instead of stopping the run.
    const std::pair<Money, const char*> parts[] = {{day.cash, " CASSA"}, {day.card, " CARTA"}};
    for (const auto& [amount, kind] : parts) {
      if (amount.isZero()) continue;
      const BancheRow* row = banche.find(name + QLatin1String(kind));
      if (!row) {
        ++unmapped;
        continue;
      }
      // A field that INPA cannot hold stops the run with a message naming the sheet and the day.
      try {
        inpa.write(*row, EntryRole::Main, date, isCredit(amount), name + u' ' + row->descrizione, amount);
      } catch (const FieldOverflow& overflow) {
        throw RunError(QStringLiteral("Foglio %1, giorno %2: %3, non rappresentabile nel file INPA")
                           .arg(name, date, overflow.describe()));
      }
    }
    ctx.stepGauge();
  }
  inpa.close();
  endNormally(ctx, unmapped);
}

}  // namespace creavelt
