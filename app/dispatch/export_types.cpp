/*
 * Maps each export type key to the function that runs it, in one static table built on first use.
 * converterOf looks the row's key up there. Statement-file types fill only the second slot, which
 * receives the chosen file; the others fill only the first.
 */
#include "app/dispatch/export_types.h"

#include <map>

#include "app/run_context.h"
#include "base/run_error.h"
#include "bank/converters.h"
#include "einvoice/converters.h"
#include "sources/db/converters.h"
#include "sources/files/converters.h"

namespace creavelt {
namespace {

// "EXCEL" runs one of two converters, chosen by the check box at the moment of the run.
void excel(RunContext& ctx) {
  // Read from the selection at run time, so the same key can run either converter.
  if (ctx.selection().polivalente) {
    Polivalente(ctx);
  } else {
    Ortelva(ctx);
  }
}

const std::map<QString, Converter>& converters() {
  // Keys must match those of exportTypes() exactly, case included; a row whose key is missing here
  // makes converterOf throw.
  static const std::map<QString, Converter> table = {
      {"MAESTRO PRO", {MaestroPro}},
      {"rxMSDE", {rxMSDE}},
      {"DIMER", {Dimer}},
      {"MMB WIL", {Wil2}},
      {"ProMEK", {ProMEK}},
      {"DANEA", {Danea}},
      {"WREV OM", {Quillar}},
      {"TS GAMMA", {Agricola}},
      {"WINCAR", {Wincar}},
      {"NORVANE", {Norvane}},
      {"SISORDAW_TS", {Sisor}},
      {"ProMEK_TS", {ProMEK_TS}},
      {"TESMORA", {Tesmora}},
      {"ADHOC", {AdHoc}},
      {"EXCEL", {excel}},
      {"Excel 2.0", {Excel2}},
      {"UNICREDIT XLS", {nullptr, UnicreditXLS}},
      {"UNIPOL XLS", {nullptr, UnipolXLS}},
      {"CREDEM CSV", {nullptr, CredemCSV}},
      {"DON RIZZO CSV", {nullptr, DonRizzoCSV}},
      {"SETEFI XLS", {nullptr, SetefiXLS}},
      {"CREVAL CSV", {nullptr, CrevalCSV}},
      {"MPS EXPORT CSV", {nullptr, MpsCSV}},
      {"HBG XLS", {nullptr, HbgXLS}},
      {"HBG TICKET XLS", {nullptr, HbgTicketXLS}},
      {"SELLA XLS", {nullptr, SellaXLS}},
      {"SAN CATALDO TXT", {nullptr, SanCataldoTXT}},
      {"TALENTO XLS", {nullptr, TalentoXLS}},
      {"MYPOS XLS", {nullptr, MyPosXLS}},
      {"INTESA XLS", {nullptr, IntesaXLS}},
      {"BANCOPOSTA CSV", {nullptr, PosteCSV}},
      {"Windent XML", {WindentXML}},
      {"DARVET", {Darvet}},
      {"BUFFETTI XLS", {Buffetti}},
      {"MPS XLS", {nullptr, MPSXLS}},
      {"PAYPAL CSV", {nullptr, PayPalCSV}},
      {"FATTURE SDI", {FattSDI}},
  };
  return table;
}

}  // namespace

const Converter& converterOf(const ExportType& row) {
  const auto it = converters().find(row.key);
  if (it == converters().end()) {
    throw RunError(QStringLiteral("Tipo esportazione senza conversione: %1").arg(row.key));
  }
  return it->second;
}

}  // namespace creavelt
