#pragma once

#include "journal/journal_document.h"
#include "sources/db/source_access.h"

namespace creavelt {

// The customer of the Tesmora and AdHoc sources, from the cli_enti columns of the
// documents query. A customer with neither fiscal code nor VAT number shows its customer
// code as VAT number.
CustomerData cliEntiCustomer(SourceQuery& docs);

}  // namespace creavelt
