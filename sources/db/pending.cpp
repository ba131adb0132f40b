// Export types whose converter is not built yet: each says so as a run error.

#include "sources/db/converters.h"

#include "app/run_context.h"
#include "base/run_error.h"

namespace creavelt {

void rxMSDE(RunContext&) { throw notYetAvailable(QStringLiteral("rxMSDE")); }
void Wil2(RunContext&) { throw notYetAvailable(QStringLiteral("MMB WIL")); }
void Norvane(RunContext&) { throw notYetAvailable(QStringLiteral("NORVANE")); }
void Sisor(RunContext&) { throw notYetAvailable(QStringLiteral("SISORDAW_TS")); }
void ProMEK_TS(RunContext&) { throw notYetAvailable(QStringLiteral("ProMEK_TS")); }

}  // namespace creavelt
