#include "bank/statement.h"

#include <cmath>

#include "app/mappings.h"
#include "app/run_context.h"
#include "bank/estrai_data.h"
#include "bank/inpa.h"
#include "base/dates.h"
#include "base/record.h"

namespace creavelt {

namespace {

const QString kDone = QStringLiteral("Procedura Terminata.");

// Why a line cannot be converted, in the words of the failure itself.
struct LineFailure {
  QString own;  // "'32/01/2015' non è una data valida"
};

QString badDate(const QString& text) { return QStringLiteral("'%1' non è una data valida").arg(text); }
QString badNumber(const QString& text) { return QStringLiteral("'%1' non è un numero valido").arg(text); }

RunError lineError(const StatementRules& rules, const StatementLine& line, const QString& date,
                   const LineFailure& failure) {
  const QString n = QString::number(line.number);
  QString message;
  switch (rules.errorForm) {
    case DateErrorForm::Row:
      message = QStringLiteral("Errore decodifica data riga: ") + n;
      break;
    case DateErrorForm::RowAndDate:
      message = QStringLiteral("Errore decodifica data riga: ") + n + u' ' + date;
      break;
    case DateErrorForm::ExceptionText:
      message = QStringLiteral("Errore decodifica data riga: ") + failure.own;
      break;
    case DateErrorForm::RowAndExceptionText:
      message = QStringLiteral("Errore decodifica data riga ") + n + QStringLiteral(": ") + failure.own;
      break;
  }
  RunError e = stopAt(line.number, message);
  return e;
}

Money amountOrFail(const StatementRules& rules, const StatementLine& line, const QString& date,
                   const QString& text) {
  const auto amount = parseStatementAmount(text);
  if (!amount) throw lineError(rules, line, date, {badNumber(text)});
  return *amount;
}

void requireDate(const StatementRules& rules, const StatementLine& line, const QString& shownDate,
                 const QString& date) {
  if (!isInpaDate(date)) throw lineError(rules, line, shownDate, {badDate(date)});
}

}  // namespace

QString banksStartStatus() { return QStringLiteral("Attendere raccolta dati......"); }

RunError stopAt(int number, const QString& message) {
  RunError e(message);
  e.withFinalStatus(QStringLiteral("Procedura interrotta alla riga %1").arg(number));
  return e;
}

void endWithoutMovements(RunContext& ctx) {
  ctx.setStatus(kDone);
  ctx.info(QStringLiteral("Nessun movimento nel file."));
}

void endNormally(RunContext& ctx, int unmapped) {
  ctx.setStatus(unmapped == 0 ? kDone : QStringLiteral("Procedura Terminata - presenza di altre causali"));
  ctx.info(kDone);
}

std::optional<Money> parseStatementAmount(const QString& raw) {
  const QString t = raw.trimmed();
  if (t.isEmpty()) return std::nullopt;
  const qsizetype e = t.indexOf(u'E', 0, Qt::CaseInsensitive);
  if (e > 0) {  // the exponent form of a workbook number: "1,5E20", "1E-6"
    QString plain = t;
    plain.replace(u',', u'.');
    bool ok = false;
    const double v = plain.toDouble(&ok);
    if (!ok || !std::isfinite(v) || std::fabs(v) >= 9e14) return std::nullopt;
    return Money::fromDouble(v);
  }
  qsizetype i = 0;
  bool negative = false;
  if (t[0] == u'-' || t[0] == u'+') {
    negative = t[0] == u'-';
    ++i;
  }
  const qsizetype comma = t.indexOf(u',');
  if (comma >= 0 && t.indexOf(u',', comma + 1) >= 0) return std::nullopt;
  const qsizetype intEnd = comma >= 0 ? comma : t.size();
  // Integer part: digits, or groups of three after a "."
  __int128 units = 0;
  int digits = 0;
  int sinceDot = -1;  // digits since the last "."; -1 before any
  for (qsizetype k = i; k < intEnd; ++k) {
    const QChar c = t[k];
    if (c == u'.') {
      if (digits == 0 || (sinceDot >= 0 && sinceDot != 3) || (sinceDot < 0 && digits > 3)) return std::nullopt;
      sinceDot = 0;
      continue;
    }
    if (c < u'0' || c > u'9') return std::nullopt;
    units = units * 10 + (c.unicode() - u'0');
    ++digits;
    if (sinceDot >= 0) ++sinceDot;
    if (digits > 18) return std::nullopt;
  }
  if (sinceDot >= 0 && sinceDot != 3) return std::nullopt;
  units *= Money::kScale;
  int decimals = 0;
  int roundDigit = -1;
  bool stickyBeyond = false;
  for (qsizetype k = comma + 1; comma >= 0 && k < t.size(); ++k) {
    const QChar c = t[k];
    if (c < u'0' || c > u'9') return std::nullopt;
    const int d = c.unicode() - u'0';
    if (decimals < 4) {
      static constexpr int kPlace[] = {1000, 100, 10, 1};
      units += d * kPlace[decimals];
    } else if (decimals == 4) {
      roundDigit = d;
    } else if (d != 0) {
      stickyBeyond = true;
    }
    ++decimals;
  }
  if (digits == 0 && decimals == 0) return std::nullopt;
  if (roundDigit > 5 || (roundDigit == 5 && (stickyBeyond || units % 2 != 0))) ++units;
  return Money::fromRaw(static_cast<std::int64_t>(negative ? -units : units));
}

void convertStatement(RunContext& ctx, const StatementRules& rules, const std::function<Statement()>& open) {
  ctx.setStatus(banksStartStatus());
  const BancheMap banche = BancheMap::load(ctx.brevanta(), rules.key);
  InpaWriter inpa(ctx.output());

  const Statement statement = open();
  if (statement.size == 0) {
    inpa.close();
    endWithoutMovements(ctx);
    return;
  }
  // Period labels: the earlier and the later of the first and the last date. A date that
  // is not one leaves them as they are; the conversion below stops at its line.
  const QString lastDate = statement.line(statement.size - 1).date;
  const auto first = parseDate(statement.line(0).date);
  const auto last = parseDate(lastDate);
  if (first && last) ctx.setPeriodLabels(std::min(*first, *last), std::max(*first, *last));
  ctx.setGaugeMaximum(statement.size);
  ctx.setGaugePosition(0);

  int unmapped = 0;
  // Consecutive lines of one day would repaint the same status text.
  QString shownDate;
  bool dateShown = false;
  auto showDate = [&](const QString& date) {
    if (dateShown && date == shownDate) return;
    ctx.setStatus(QStringLiteral("Elaborazione data ") + date);
    shownDate = date;
    dateShown = true;
  };
  for (int index = 0; index < statement.size; ++index) {
    const StatementLine line = statement.line(index);
    const QString causal = line.causal.isEmpty() ? QStringLiteral("@") : line.causal;
    const QString date = line.date.size() == 10 ? line.date : QStringLiteral("********");
    const QString valueDate = line.valueDate.size() == 10 ? line.valueDate : date;
    // The date of the cash counter-entry, found only for lines that write one.
    auto derivedDate = [&]() -> QString {
      switch (rules.derived) {
        case DerivedDate::FromDescription: {
          const QString found = EstraiData(line.description);
          return found.size() == 10 ? found : valueDate;
        }
        case DerivedDate::ValueDate:
          return valueDate;
        case DerivedDate::LastDate:
          return lastDate.size() == 10 ? lastDate : valueDate;
        case DerivedDate::None:
          break;
      }
      return {};
    };

    // The guard: the date must be a date and the amounts numbers.
    requireDate(rules, line, line.date, date);
    showDate(date);
    const Money amount = amountOrFail(rules, line, line.date, line.amount);
    Money commission;
    if (rules.settlement && !line.commission.isEmpty()) {
      commission = amountOrFail(rules, line, line.date, line.commission);
    }
    if (rules.causalToStatus) {
      ctx.setStatus(causal);
      dateShown = false;
    }

    const BancheRow* row = banche.find(causal);
    if (!row) {
      ++unmapped;
      ctx.stepGauge();
      continue;
    }
    const QString description =
        rules.descriptionFromBanche && !row->descrizione.trimmed().isEmpty() ? row->descrizione : line.description;
    try {
      if (rules.settlement) {
        const bool credit = isCredit(amount + commission.abs());
        if (!amount.isZero()) inpa.write(*row, EntryRole::Main, date, credit, description, amount + commission);
        if (!row->contoSpese.isEmpty() && !commission.isZero()) {
          inpa.write(*row, EntryRole::Commission, date, credit, description, commission);
        }
        if (!row->contropartita.trimmed().isEmpty()) {
          const QString derived = derivedDate();
          requireDate(rules, line, line.date, derived);
          showDate(derived);
          inpa.write(*row, EntryRole::CashCounter, derived, credit, description, amount);
        }
      } else {
        const bool credit = isCredit(amount);
        inpa.write(*row, EntryRole::Main, date, credit, description, amount);
        if (rules.cashCounterEntry && !row->contropartita.trimmed().isEmpty()) {
          const QString derived = derivedDate();
          requireDate(rules, line, line.date, derived);
          showDate(derived);
          inpa.write(*row, EntryRole::CashCounter, derived, credit, description, amount);
        }
      }
    } catch (const FieldOverflow& overflow) {
      throw stopAt(line.number, QStringLiteral("Riga %1: %2, non rappresentabile nel file INPA")
                                    .arg(line.number)
                                    .arg(overflow.describe()));
    }
    ctx.stepGauge();
  }
  inpa.close();
  endNormally(ctx, unmapped);
}

}  // namespace creavelt
