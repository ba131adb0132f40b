/*
 * Holds the fixed table of export types and the key lists built from it. Each row gives a key, its
 * place in the selection list, whether the default list offers it, the file dialog, how the chosen
 * path is handed over, the bank reader and a view of which window controls apply. The rows are
 * built once. Lookups scan them by exact key, and each key list filters the rows and then sorts
 * them by list place, so the order of the vector itself does not matter.
 */
#include "app/export_types.h"

#include <algorithm>

namespace creavelt {

namespace {

// The views, by what the converter reads from the window.
ExportTypeView chosenPeriod() {  // a database source: the user chooses the period
  // Sets only polivalente; every other field keeps its default.
  ExportTypeView v;
  v.polivalente = true;
  return v;
}
ExportTypeView withRegisters(QStringList entries) {
  ExportTypeView v = chosenPeriod();
  v.registers = std::move(entries);
  return v;
}
ExportTypeView reportedPeriod(bool ordinaria, bool polivalente) {  // the converter finds the period
  ExportTypeView v;
  v.periodoEstrazione = true;
  v.contabilitaOrdinaria = ordinaria;
  v.polivalente = polivalente;
  return v;
}

ExportTypeView rxMsdeView() {
  // The empty first entry comes before registers 1 and 2.
  ExportTypeView v = withRegisters({QString(), QStringLiteral("1"), QStringLiteral("2")});
  v.attivitaFattureCaption = QStringLiteral("Attività Registro 1");
  v.attivitaNoteCaption = QStringLiteral("Attività Registro 2");
  return v;
}

ExportTypeView daneaView() {
  ExportTypeView v = reportedPeriod(true, true);
  v.serie = true;
  return v;
}

std::vector<ExportType> buildRows() {
  using D = DialogFilter;
  using H = HandOver;
  using B = BankReader;
  const ExportTypeView database = chosenPeriod();
  const ExportTypeView sheet = reportedPeriod(true, true);       // the ordinary-books sheets
  const ExportTypeView exportFile = reportedPeriod(false, false);  // export files of one layout
  // Built exactly like exportFile but kept under its own name.
  const ExportTypeView bank = reportedPeriod(false, false);
  // place: position in the " Tipo Esportazione " list; the next flag: offered by "Esportazione
  // Predefinita" too, which has always lacked the last three keys of that list.
  std::vector<ExportType> rows = {
      {"MAESTRO PRO", 0, true, D::None, H::None, B::None, database},
      {"rxMSDE", 1, true, D::None, H::None, B::None, rxMsdeView()},
      {"DIMER", 2, true, D::None, H::None, B::None, reportedPeriod(false, true)},
      {"MMB WIL", 3, true, D::None, H::None, B::None, database},
      {"ProMEK", 4, true, D::None, H::None, B::None, database},
      {"DANEA", 6, true, D::None, H::None, B::None, daneaView()},
      {"WREV OM", 7, true, D::None, H::None, B::None, exportFile},
      {"TS GAMMA", 15, true, D::None, H::None, B::None, exportFile},
      {"WINCAR", 16, true, D::None, H::None, B::None, exportFile},
      {"NORVANE", 8, true, D::None, H::None, B::None, database},
      {"SISORDAW_TS", 9, true, D::None, H::None, B::None, database},
      {"ProMEK_TS", 5, true, D::None, H::None, B::None, database},
      {"TESMORA", 10, true, D::None, H::None, B::None, withRegisters({QStringLiteral("A"), QStringLiteral("B")})},
      {"ADHOC", 13, true, D::None, H::None, B::None, database},
      {"EXCEL", 11, true, D::Workbook, H::StoredPath, B::None, sheet},
      {"Excel 2.0", 12, true, D::Workbook, H::StoredPath, B::None, sheet},
      {"UNICREDIT XLS", 20, true, D::Workbook, H::Argument, B::LayoutRow, bank},
      {"UNIPOL XLS", 21, true, D::Workbook, H::Argument, B::LayoutRow, bank},
      {"CREDEM CSV", 22, true, D::DataFile, H::Argument, B::LayoutRow, bank},
      {"DON RIZZO CSV", 24, true, D::DataFile, H::Argument, B::LayoutRow, bank},
      {"SETEFI XLS", 25, true, D::Workbook, H::Argument, B::LayoutRow, bank},
      {"CREVAL CSV", 23, true, D::DataFile, H::Argument, B::LayoutRow, bank},
      {"MPS EXPORT CSV", 26, true, D::DataFile, H::Argument, B::LayoutRow, bank},
      {"HBG XLS", 27, true, D::Workbook, H::Argument, B::LayoutRow, bank},
      {"HBG TICKET XLS", 28, true, D::Workbook, H::Argument, B::LayoutRow, bank},
      {"SELLA XLS", 29, true, D::Workbook, H::Argument, B::LayoutRow, bank},
      {"SAN CATALDO TXT", 30, true, D::CbiText, H::Argument, B::OwnReader, bank},
      {"TALENTO XLS", 31, true, D::Workbook, H::Argument, B::OwnReader, bank},
      {"MYPOS XLS", 33, true, D::Workbook, H::Argument, B::LayoutRow, bank},
      {"INTESA XLS", 32, true, D::Workbook, H::Argument, B::LayoutRow, bank},
      {"BANCOPOSTA CSV", 34, false, D::DataFile, H::Argument, B::LayoutRow, bank},
      {"Windent XML", 14, true, D::XmlFile, H::StoredPath, B::None, exportFile},
      {"DARVET", 17, true, D::Workbook, H::StoredPath, B::None, sheet},
      {"BUFFETTI XLS", 18, true, D::Workbook, H::StoredPath, B::None, sheet},
      {"MPS XLS", 35, false, D::Workbook, H::Argument, B::LayoutRow, bank},
      {"PAYPAL CSV", 36, false, D::DataFile, H::Argument, B::OwnReader, bank},
      {"FATTURE SDI", 19, true, D::Invoices, H::StoredFolder, B::None, reportedPeriod(true, false)},
  };
  return rows;
}

// Keeps pointers into the static rows, which stay valid, and orders them by listPlace. The places
// run from 0 to 36 with no repeats, so the resulting order is fully determined.
QStringList keysInListOrder(bool (*take)(const ExportType&)) {
  std::vector<const ExportType*> picked;
  for (const ExportType& row : exportTypes()) {
    if (take(row)) picked.push_back(&row);
  }
  std::sort(picked.begin(), picked.end(), [](const ExportType* a, const ExportType* b) { return a->listPlace < b->listPlace; });
  QStringList keys;
  for (const ExportType* row : picked) keys << row->key;
  return keys;
}

}  // namespace

const std::vector<ExportType>& exportTypes() {
  // Built once on first call, as a function-local static.
  static const std::vector<ExportType> rows = buildRows();
  return rows;
}

const ExportType* findExportType(const QString& key) {
  for (const ExportType& row : exportTypes()) {
    if (row.key == key) return &row;
  }
  return nullptr;
}

ExportTypeView exportTypeView(const QString& key) {
  const ExportType* row = findExportType(key);
  // An unknown key falls back to the database view.
  return row ? row->view : chosenPeriod();
}

const QStringList& selectionListKeys() {
  static const QStringList keys = keysInListOrder([](const ExportType&) { return true; });
  return keys;
}

const QStringList& defaultListKeys() {
  // Leaves out the three rows whose defaultList is false, those at places 34, 35 and 36.
  static const QStringList keys = keysInListOrder([](const ExportType& row) { return row.defaultList; });
  return keys;
}

const QStringList& bankKeys() {
  // Every row with a bank reader, whether LayoutRow or OwnReader.
  static const QStringList keys = keysInListOrder([](const ExportType& row) { return row.bank != BankReader::None; });
  return keys;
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
    case DialogFilter::Invoices: return {"Fatture Elettroniche", "*.xml* *.zip"};
    case DialogFilter::None: break;
  }
  // None, and any value not listed, gives empty texts.
  return {"", ""};
}
}  // namespace

QString dialogFilterText(DialogFilter filter) {
  if (filter == DialogFilter::None) return {};
  const auto t = filterText(filter);
  // Gives "description|pattern", for example "Foglio Dati|*.csv".
  return QString::fromUtf8(t.description) + u'|' + QString::fromUtf8(t.pattern);
}

QString dialogFilterQt(DialogFilter filter) {
  if (filter == DialogFilter::None) return {};
  const auto t = filterText(filter);
  // Gives Qt's "description (patterns)" form, for example "Fatture Elettroniche (*.xml* *.zip)",
  // where spaces separate the patterns.
  return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(t.description), QString::fromUtf8(t.pattern));
}

}  // namespace creavelt
