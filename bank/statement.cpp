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

namespace {

// Period labels (the earlier and the later of the first and the last date) and the gauge.
// A date that is not one leaves the labels as they are; the conversion stops at its line.
void showPeriod(RunContext& ctx, const Statement& statement, const QString& lastDate) {
  const auto first = parseDate(statement.line(0).date);
  const auto last = parseDate(lastDate);
  if (first && last) ctx.setPeriodLabels(std::min(*first, *last), std::max(*first, *last));
  ctx.setGaugeMaximum(statement.size);
  ctx.setGaugePosition(0);
}

// "Elaborazione data ...", repainted only when the date changes (consecutive lines of one
// day are common).
class DateStatus {
 public:
  explicit DateStatus(RunContext& ctx) : ctx_(ctx) {}
  void show(const QString& date) {
    if (shown_ && date == date_) return;
    ctx_.setStatus(QStringLiteral("Elaborazione data ") + date);
    date_ = date;
    shown_ = true;
  }
  // Another text took the status bar: the next date is shown again.
  void forget() { shown_ = false; }

 private:
  RunContext& ctx_;
  QString date_;
  bool shown_ = false;
};

// A line that passed the guard: a real date, amounts that are numbers.
struct CheckedLine {
  const StatementLine& source;
  QString causal;     // "@" for an empty one
  QString date;       // the operation date, or "********" when it is not 10 characters
  QString valueDate;  // the value date, or the operation date
  Money amount;
  Money commission;   // settlements only
};

// The guard; the date is shown as soon as it passed, before the amounts are read.
CheckedLine checkLine(const StatementRules& rules, const StatementLine& line, DateStatus& status) {
  CheckedLine c{line, line.causal.isEmpty() ? QStringLiteral("@") : line.causal,
                line.date.size() == 10 ? line.date : QStringLiteral("********"), {}, {}, {}};
  c.valueDate = line.valueDate.size() == 10 ? line.valueDate : c.date;
  requireDate(rules, line, line.date, c.date);
  status.show(c.date);
  c.amount = amountOrFail(rules, line, line.date, line.amount);
  if (rules.settlement && !line.commission.isEmpty()) c.commission = amountOrFail(rules, line, line.date, line.commission);
  return c;
}

// The date of the cash counter-entry, by the member's rule; checked like the line's own.
QString counterEntryDate(const StatementRules& rules, const CheckedLine& line, const QString& lastDate) {
  QString date;
  switch (rules.derived) {
    case DerivedDate::FromDescription: {
      const QString found = EstraiData(line.source.description);
      date = found.size() == 10 ? found : line.valueDate;
      break;
    }
    case DerivedDate::ValueDate:
      date = line.valueDate;
      break;
    case DerivedDate::LastDate:
      date = lastDate.size() == 10 ? lastDate : line.valueDate;
      break;
    case DerivedDate::None:
      break;
  }
  requireDate(rules, line.source, line.source.date, date);
  return date;
}

// The records of a mapped line: its movement (for a settlement, amount and commission
// apart) and, where the row has a Contropartita and the member writes one, the cash
// counter-entry.
void writeLine(InpaWriter& inpa, DateStatus& status, const StatementRules& rules, const BancheRow& row,
               const CheckedLine& line, const QString& lastDate) {
  const QString description =
      rules.descriptionFromBanche && !row.descrizione.trimmed().isEmpty() ? row.descrizione : line.source.description;
  const bool counterEntry =
      (rules.settlement || rules.cashCounterEntry) && !row.contropartita.trimmed().isEmpty();
  const bool credit = isCredit(rules.settlement ? line.amount + line.commission.abs() : line.amount);
  if (!rules.settlement) {
    inpa.write(row, EntryRole::Main, line.date, credit, description, line.amount);
  } else {
    if (!line.amount.isZero()) inpa.write(row, EntryRole::Main, line.date, credit, description, line.amount + line.commission);
    if (!row.contoSpese.isEmpty() && !line.commission.isZero()) {
      inpa.write(row, EntryRole::Commission, line.date, credit, description, line.commission);
    }
  }
  if (counterEntry) {
    const QString date = counterEntryDate(rules, line, lastDate);
    status.show(date);
    inpa.write(row, EntryRole::CashCounter, date, credit, description, line.amount);
  }
}

}  // namespace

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
  const QString lastDate = statement.line(statement.size - 1).date;
  showPeriod(ctx, statement, lastDate);

  int unmapped = 0;
  DateStatus status(ctx);
  for (int index = 0; index < statement.size; ++index) {
    const StatementLine source = statement.line(index);
    const CheckedLine line = checkLine(rules, source, status);
    if (rules.causalToStatus) {
      ctx.setStatus(line.causal);
      status.forget();
    }
    if (const BancheRow* row = banche.find(line.causal)) {
      try {
        writeLine(inpa, status, rules, *row, line, lastDate);
      } catch (const FieldOverflow& overflow) {
        throw stopAt(source.number, QStringLiteral("Riga %1: %2, non rappresentabile nel file INPA")
                                        .arg(source.number)
                                        .arg(overflow.describe()));
      }
    } else {
      ++unmapped;
    }
    ctx.stepGauge();
  }
  inpa.close();
  endNormally(ctx, unmapped);
}

}  // namespace creavelt
