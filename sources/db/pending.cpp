// Export types whose converter is not built yet: each says so as a run error.

#include "sources/db/converters.h"

#include "app/run_context.h"
#include "base/run_error.h"

namespace creavelt {

void MaestroPro(RunContext&) { throw notYetAvailable(QStringLiteral("MAESTRO PRO")); }
void rxMSDE(RunContext&) { throw notYetAvailable(QStringLiteral("rxMSDE")); }
void Dimer(RunContext&) { throw notYetAvailable(QStringLiteral("DIMER")); }
void Wil2(RunContext&) { throw notYetAvailable(QStringLiteral("MMB WIL")); }
void ProMEK(RunContext&) { throw notYetAvailable(QStringLiteral("ProMEK")); }
void Norvane(RunContext&) { throw notYetAvailable(QStringLiteral("NORVANE")); }
void Sisor(RunContext&) { throw notYetAvailable(QStringLiteral("SISORDAW_TS")); }
void ProMEK_TS(RunContext&) { throw notYetAvailable(QStringLiteral("ProMEK_TS")); }
void Tesmora(RunContext&) { throw notYetAvailable(QStringLiteral("TESMORA")); }
void AdHoc(RunContext&) { throw notYetAvailable(QStringLiteral("ADHOC")); }

}  // namespace creavelt
