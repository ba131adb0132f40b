#pragma once

#include <QString>

#include "app/selection.h"

namespace creavelt::bench {

// The month mode's selection of `month` of `year`: the period of the generated sources.
inline Selection monthOf(int month, int year) {
  Selection sel;
  sel.criterion = Criterion::Month;
  sel.month = month;
  sel.monthYear = QString::number(year);
  return sel;
}

}  // namespace creavelt::bench
