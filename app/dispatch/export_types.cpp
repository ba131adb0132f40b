#include "app/dispatch/export_types.h"

#include "app/run_context.h"
#include "bank/converters.h"
#include "einvoice/converters.h"
#include "sources/db/converters.h"
#include "sources/files/converters.h"

namespace creavelt {
namespace {

// "EXCEL" runs one of two converters, chosen by the check box at the moment of the run.
void excel(RunContext& ctx) {
  if (ctx.selection().polivalente) {
    Polivalente(ctx);
  } else {
    Ortelva(ctx);
  }
}

}  // namespace

const std::vector<ExportType>& exportTypes() {
  using D = DialogFilter;
  using H = HandOver;
  static const std::vector<ExportType> rows = {
      {"MAESTRO PRO", D::None, H::None, MaestroPro, nullptr},
      {"rxMSDE", D::None, H::None, rxMSDE, nullptr},
      {"DIMER", D::None, H::None, Dimer, nullptr},
      {"MMB WIL", D::None, H::None, Wil2, nullptr},
      {"ProMEK", D::None, H::None, ProMEK, nullptr},
      {"DANEA", D::None, H::None, Danea, nullptr},
      {"WREV OM", D::None, H::None, Quillar, nullptr},
      {"TS GAMMA", D::None, H::None, Agricola, nullptr},
      {"WINCAR", D::None, H::None, Wincar, nullptr},
      {"NORVANE", D::None, H::None, Norvane, nullptr},
      {"SISORDAW_TS", D::None, H::None, Sisor, nullptr},
      {"ProMEK_TS", D::None, H::None, ProMEK_TS, nullptr},
      {"TESMORA", D::None, H::None, Tesmora, nullptr},
      {"ADHOC", D::None, H::None, AdHoc, nullptr},
      {"EXCEL", D::Workbook, H::StoredPath, excel, nullptr},
      {"Excel 2.0", D::Workbook, H::StoredPath, Excel2, nullptr},
      {"UNICREDIT XLS", D::Workbook, H::Argument, nullptr, UnicreditXLS},
      {"UNIPOL XLS", D::Workbook, H::Argument, nullptr, UnipolXLS},
      {"CREDEM CSV", D::DataFile, H::Argument, nullptr, CredemCSV},
      {"DON RIZZO CSV", D::DataFile, H::Argument, nullptr, DonRizzoCSV},
      {"SETEFI XLS", D::Workbook, H::Argument, nullptr, SetefiXLS},
      {"CREVAL CSV", D::DataFile, H::Argument, nullptr, CrevalCSV},
      {"MPS EXPORT CSV", D::DataFile, H::Argument, nullptr, MpsCSV},
      {"HBG XLS", D::Workbook, H::Argument, nullptr, HbgXLS},
      {"HBG TICKET XLS", D::Workbook, H::Argument, nullptr, HbgTicketXLS},
      {"SELLA XLS", D::Workbook, H::Argument, nullptr, SellaXLS},
      {"SAN CATALDO TXT", D::CbiText, H::Argument, nullptr, SanCataldoTXT},
      {"TALENTO XLS", D::Workbook, H::Argument, nullptr, TalentoXLS},
      {"MYPOS XLS", D::Workbook, H::Argument, nullptr, MyPosXLS},
      {"INTESA XLS", D::Workbook, H::Argument, nullptr, IntesaXLS},
      {"BANCOPOSTA CSV", D::DataFile, H::Argument, nullptr, PosteCSV},
      {"Windent XML", D::XmlFile, H::StoredPath, WindentXML, nullptr},
      {"DARVET", D::Workbook, H::StoredPath, Darvet, nullptr},
      {"BUFFETTI XLS", D::Workbook, H::StoredPath, Buffetti, nullptr},
      {"MPS XLS", D::Workbook, H::Argument, nullptr, MPSXLS},
      {"PAYPAL CSV", D::DataFile, H::Argument, nullptr, PayPalCSV},
      {"FATTURE SDI", D::Invoices, H::StoredFolder, FattSDI, nullptr},
  };
  return rows;
}

const ExportType* findExportType(const QString& key) {
  for (const auto& row : exportTypes()) {
    if (row.key == key) return &row;
  }
  return nullptr;
}

namespace {
struct FilterText {
  const char* description;
  const char* pattern;
};
FilterText filterText(DialogFilter f) {
  switch (f) {
    case DialogFilter::Workbook: return {"Foglio Excel", "*.xls*"};
    case DialogFilter::DataFile: return {"Foglio Dati", "*.csv"};
    case DialogFilter::CbiText: return {"Export Cbi", "*.txt"};
    case DialogFilter::XmlFile: return {"File Dati XML", "*.xml"};
    case DialogFilter::Invoices: return {"Fatture Elettroniche", "*.xml*"};
    case DialogFilter::None: break;
  }
  return {"", ""};
}
}  // namespace

QString dialogFilterText(DialogFilter filter) {
  if (filter == DialogFilter::None) return {};
  const auto t = filterText(filter);
  return QString::fromUtf8(t.description) + u'|' + QString::fromUtf8(t.pattern);
}

QString dialogFilterQt(DialogFilter filter) {
  if (filter == DialogFilter::None) return {};
  const auto t = filterText(filter);
  return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(t.description), QString::fromUtf8(t.pattern));
}

}  // namespace creavelt
