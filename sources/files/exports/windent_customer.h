#pragma once

#include <QString>

#include "journal/journal_document.h"

namespace creavelt {

// The customer text of a Windent report:
//   NAME - ADDRESS - CITY (PR) Cod. Fisc. CODE
// upper-cased into the customer record: no VAT number, postcode "00000", natural person by
// the standard test on the fiscal code. A part that is missing stays empty.
CustomerData parseWindentCustomer(const QString& text);

}  // namespace creavelt
