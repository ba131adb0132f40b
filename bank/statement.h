#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QString>

#include "base/money.h"
#include "base/run_error.h"

namespace creavelt {

class RunContext;

// One movement as a member reads it from its source, before any conversion.
struct StatementLine {
  int number = 0;       // the row or line of the source, for messages
  QString date;         // operation date text
  QString valueDate;    // value date text ("" when the layout has none)
  QString description;
  QString causal;       // "" becomes "@" at lookup
  QString amount;       // amount text, read inside the guard
  QString commission;   // commission text (settlements only; "" is 0)
};

// How a member words the message of a row whose date or amount cannot be read.
enum class DateErrorForm {
  Row,                  // "Errore decodifica data riga: 12"
  RowAndDate,           // "Errore decodifica data riga: 12 32/01/2015"
  ExceptionText,        // "Errore decodifica data riga: '32/01/2015' non è una data valida"
  RowAndExceptionText,  // "Errore decodifica data riga 12: '32/01/2015' non è una data valida"
};

// The date of the cash counter-entry.
enum class DerivedDate { FromDescription, ValueDate, LastDate, None };

// What distinguishes one member in the shared conversion.
struct StatementRules {
  QString key;  // the export type and the Tracciato of its Banche rows
  DateErrorForm errorForm = DateErrorForm::Row;
  DerivedDate derived = DerivedDate::FromDescription;
  bool cashCounterEntry = true;       // write it when the Banche row has a Contropartita
  bool descriptionFromBanche = false; // a non-blank Banche Descrizione replaces the description
  bool causalToStatus = false;        // show each row's causal in the status bar
  // Card settlements: amount A and commission B; sign from A + |B|; main record |A + B|
  // when A is not 0, a commission record |B|, the counter-entry |A| on the value date.
  bool settlement = false;
};

// A statement as the shared conversion walks it: how many lines it has (found by the first
// pass) and each line by its position, read when the conversion reaches it.
struct Statement {
  int size = 0;
  std::function<StatementLine(int index)> line;  // index 0 .. size - 1
};

// The conversion every statement member shares. Stages INPA, opens the statement through
// `open` (the first pass: period labels and gauge), then converts each line: the date
// must be a real dd/mm/yyyy date and the amount a number, or the run stops at that line;
// the causal is looked up among the Banche rows of the key; a mapped line writes its main
// movement and, as the rules and the row ask, a commission and a cash counter-entry.
void convertStatement(RunContext& ctx, const StatementRules& rules, const std::function<Statement()>& open);

// A statement amount as the regional number rule reads it: blanks around, an optional sign,
// digits, "," before the decimals; "." may group thousands only in groups of three
// ("1.220,00"), so "1220.50" is refused instead of read as 122050. The "1,5E20" form of a
// workbook number is read too. Rounded to 1/10000, halves to even.
std::optional<Money> parseStatementAmount(const QString& text);

// Helpers for members that do not follow the shared conversion.
QString banksStartStatus();                     // "Attendere raccolta dati......"
void endWithoutMovements(RunContext& ctx);      // "Nessun movimento nel file."
void endNormally(RunContext& ctx, int unmapped);
// The run error of a stop at a row or line: `message` shown, the final status naming it.
RunError stopAt(int number, const QString& message);

}  // namespace creavelt
