// Export types whose converter is not built yet: each says so as a run error.

#include "bank/converters.h"

#include "app/run_context.h"
#include "base/run_error.h"

namespace creavelt {

// No argument is read: context, status and output are left as they were, and the run ends with the
// error alone.
void UnicreditXLS(RunContext&, const QString&) { throw notYetAvailable(QStringLiteral("UNICREDIT XLS")); }
void UnipolXLS(RunContext&, const QString&) { throw notYetAvailable(QStringLiteral("UNIPOL XLS")); }
void CredemCSV(RunContext&, const QString&) { throw notYetAvailable(QStringLiteral("CREDEM CSV")); }
void DonRizzoCSV(RunContext&, const QString&) { throw notYetAvailable(QStringLiteral("DON RIZZO CSV")); }
void SetefiXLS(RunContext&, const QString&) { throw notYetAvailable(QStringLiteral("SETEFI XLS")); }
void CrevalCSV(RunContext&, const QString&) { throw notYetAvailable(QStringLiteral("CREVAL CSV")); }
void MpsCSV(RunContext&, const QString&) { throw notYetAvailable(QStringLiteral("MPS EXPORT CSV")); }
void HbgXLS(RunContext&, const QString&) { throw notYetAvailable(QStringLiteral("HBG XLS")); }
void HbgTicketXLS(RunContext&, const QString&) { throw notYetAvailable(QStringLiteral("HBG TICKET XLS")); }
void SellaXLS(RunContext&, const QString&) { throw notYetAvailable(QStringLiteral("SELLA XLS")); }
void SanCataldoTXT(RunContext&, const QString&) { throw notYetAvailable(QStringLiteral("SAN CATALDO TXT")); }
void TalentoXLS(RunContext&, const QString&) { throw notYetAvailable(QStringLiteral("TALENTO XLS")); }
void MyPosXLS(RunContext&, const QString&) { throw notYetAvailable(QStringLiteral("MYPOS XLS")); }
void IntesaXLS(RunContext&, const QString&) { throw notYetAvailable(QStringLiteral("INTESA XLS")); }
void PosteCSV(RunContext&, const QString&) { throw notYetAvailable(QStringLiteral("BANCOPOSTA CSV")); }
void MPSXLS(RunContext&, const QString&) { throw notYetAvailable(QStringLiteral("MPS XLS")); }
// Each key given to notYetAvailable is the same text that converters.h pairs with its function, so
// the error names the export type that was chosen.
void PayPalCSV(RunContext&, const QString&) { throw notYetAvailable(QStringLiteral("PAYPAL CSV")); }

}  // namespace creavelt
