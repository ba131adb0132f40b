#pragma once

#include <vector>

#include <QString>

#include "base/money.h"

namespace creavelt {

class Brevanta;

struct RiepilogoRow {
  QString iva;
  Money imponibile;
  Money imposta;
};

// The rows of one VAT liability class, as the report prints them under one group header.
struct RiepilogoGroup {
  QString flag;
  std::vector<RiepilogoRow> rows;
  Money imponibile;  // the group's subtotals
  Money imposta;
};

struct RiepilogoData {
  std::vector<RiepilogoGroup> groups;
  Money imponibile;  // the run's totals
  Money imposta;
};

// The caption of a group: "S" split payment, "D" deferred, anything else (compared exactly,
// so "s" too) immediate.
QString groupCaption(const QString& flag);

// Reads Riepilogo ordered by Flag, then Iva, as text; a new group starts whenever Flag
// changes.
RiepilogoData readRiepilogo(Brevanta& brevanta);

}  // namespace creavelt
