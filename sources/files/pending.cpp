// Export types whose converter is not built yet: each says so as a run error.

#include "sources/files/converters.h"

#include "app/run_context.h"
#include "base/run_error.h"

namespace creavelt {

void Danea(RunContext&) { throw notYetAvailable(QStringLiteral("DANEA")); }
void Quillar(RunContext&) { throw notYetAvailable(QStringLiteral("WREV OM")); }
void Agricola(RunContext&) { throw notYetAvailable(QStringLiteral("TS GAMMA")); }
void Wincar(RunContext&) { throw notYetAvailable(QStringLiteral("WINCAR")); }
void Ortelva(RunContext&) { throw notYetAvailable(QStringLiteral("EXCEL")); }
void Polivalente(RunContext&) { throw notYetAvailable(QStringLiteral("EXCEL")); }
void Excel2(RunContext&) { throw notYetAvailable(QStringLiteral("Excel 2.0")); }
void WindentXML(RunContext&) { throw notYetAvailable(QStringLiteral("Windent XML")); }
void Darvet(RunContext&) { throw notYetAvailable(QStringLiteral("DARVET")); }
void Buffetti(RunContext&) { throw notYetAvailable(QStringLiteral("BUFFETTI XLS")); }

}  // namespace creavelt
