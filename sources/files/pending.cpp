// Export types whose converter is not built yet: each says so as a run error.

#include "sources/files/converters.h"

#include "app/run_context.h"
#include "base/run_error.h"

namespace creavelt {

void Ortelva(RunContext&) { throw notYetAvailable(QStringLiteral("EXCEL")); }
void Polivalente(RunContext&) { throw notYetAvailable(QStringLiteral("EXCEL")); }
void Excel2(RunContext&) { throw notYetAvailable(QStringLiteral("Excel 2.0")); }
void Darvet(RunContext&) { throw notYetAvailable(QStringLiteral("DARVET")); }
void Buffetti(RunContext&) { throw notYetAvailable(QStringLiteral("BUFFETTI XLS")); }

}  // namespace creavelt
