#pragma once

#include <vector>

#include <QString>
#include <QStringList>

namespace creavelt {

// The file-type filter of the open-file dialog "Documenti".
enum class DialogFilter { None, Workbook, DataFile, CbiText, XmlFile, Invoices };

// How the chosen location reaches the converter.
enum class HandOver {
  None,          // no dialog
  Argument,      // the path is passed to the converter (bank converters)
  StoredPath,    // the path is stored in StringaSQL first
  StoredFolder,  // the folder of the chosen file is stored in StringaSQL ("FATTURE SDI")
};

// How a bank member reads its statement.
enum class BankReader {
  None,        // not a bank member
  LayoutRow,   // through its row of the workbook layout table (bank/workbook_members.cpp), by key
  OwnReader,   // a reader of its own (a text layout, a workbook read by sections)
};

// What the selection page and the settings pages show for an export type, and so what a
// run of it reads from them.
struct ExportTypeView {
  // " Periodo Estrazione " instead of " Criterio Estrazione ": the converter reports the period
  // in the two date labels, which are also the period heading of the summary and the mail.
  bool periodoEstrazione = false;
  bool contabilitaOrdinaria = false;  // check box "Contabilità Ordinaria"
  bool polivalente = false;           // check box "Modello Comunicazione Polivalente Q_FE "
  bool serie = false;                 // the DANEA series fields of " Configurazione"
  QStringList registers;              // entries of the "Registro" lists; empty: no lists
  QString attivitaFattureCaption = QStringLiteral("Attività Fatture");
  QString attivitaNoteCaption = QStringLiteral("Attività Note di Credito");
};

// One export type, described once: everything the lists, the dialog, the pages and the run
// need to know about it. The converter each key runs is bound in app/dispatch, which sits
// above the converter folders.
struct ExportType {
  QString key;
  int listPlace = 0;            // position in the " Tipo Esportazione " list
  bool defaultList = false;     // also offered by "Esportazione Predefinita"
  DialogFilter dialog = DialogFilter::None;
  HandOver handOver = HandOver::None;
  BankReader bank = BankReader::None;
  ExportTypeView view;
};

// The 37 rows in the order the dispatcher tests them (and `creavelt-cli types` lists them).
const std::vector<ExportType>& exportTypes();
const ExportType* findExportType(const QString& key);  // exact, case-sensitive

// The view of a key; an unknown key (or none) shows " Criterio Estrazione " without registers.
ExportTypeView exportTypeView(const QString& key);

// The keys of the " Tipo Esportazione " list, of "Esportazione Predefinita" and of the bank
// list of "Raccordo Banche/Contabilità", each in its list's order.
const QStringList& selectionListKeys();
const QStringList& defaultListKeys();
const QStringList& bankKeys();

// The dialog filter text, "Foglio Excel|*.xls*" and so on.
QString dialogFilterText(DialogFilter filter);
// The same as Qt wants it: "Foglio Excel (*.xls*)".
QString dialogFilterQt(DialogFilter filter);

}  // namespace creavelt
