// Export types whose converter is not built yet: each says so as a run error.

#include "einvoice/converters.h"

#include "app/run_context.h"
#include "base/run_error.h"

namespace creavelt {

void FattSDI(RunContext&) { throw notYetAvailable(QStringLiteral("FATTURE SDI")); }

}  // namespace creavelt
