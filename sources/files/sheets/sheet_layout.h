#pragma once

#include <vector>

#include "base/money.h"
#include "journal/journal_writer.h"
#include "sources/files/sheets/sheet_cells.h"
#include "sources/files/taxcodes.h"

namespace creavelt {

// The workbook layouts that hold one sales document per row ("EXCEL", its Q_FE form,
// "Excel 2.0", "DARVET"). They differ only in the data of this table; one engine
// (receipt_sheets.cpp) reads them all. Columns count from 1; 0 means "not read".

// Where a VAT line's staging key and tax come from.
enum class VatLineKind {
  // The key is the text of the code cell; the tax is computed from it as a rate.
  RateCode,
  // The key is CONTABILE of the Raccordo row whose IVA is `raccordoKey`; the tax is read
  // from `taxColumn`, or 0.
  RaccordoKey,
  // The key is CONTABILE of the Raccordo row whose IVA is the rate implied by the tax
  // cell, round(tax / taxable x 100), or of the row "1" when that rate has no code.
  ImpliedRate,
};

struct VatLineSpec {
  VatLineKind kind = VatLineKind::RaccordoKey;
  int taxableColumn = 0;       // 0: the taxable is `fixedTaxable`
  int codeColumn = 0;          // RateCode
  int taxColumn = 0;           // RaccordoKey, ImpliedRate
  const char* raccordoKey = "";
  Money deduct;                // taken off the taxable read
  Money fixedTaxable;
  const char* statusSuffix = "";  // appended to "Elaborazione data <date>" before the line
};

enum class DocumentNumberRule {
  AsText,         // the cell as read
  BeforeSlash,    // the text before the first "/"
  WithoutYear,    // every occurrence of the date's year removed, then a whole number
};

enum class ActivityRule { CellOrSetting, Setting, FixedA };

enum class CustomerTaxRule {
  OneCode,         // one tax-code cell told apart by FiscalCodeTest, checked, warned
  FiscalAndVat,    // a fiscal-code cell and a VAT-number cell, cleared when equal, unchecked
};

enum class CounterAccountRule {
  PartitaOfCode,      // account PARTITA of the Raccordo row whose CONTABILE is the key
  ContoIvaDefault,    // account ContoIvaDefault, code CONTABILE of the row whose IVA is the key
};

struct SheetLayout {
  int keyColumn;               // the data end at the first row whose key cell is empty
  int surveyColumn;            // the period labels: its first and last text
  int dateColumn;
  bool eightDigitDate;         // "ddmmyyyy" rebuilt as "dd/mm/yyyy" before the check
  int numberColumn;
  DocumentNumberRule numberRule;
  const char* errorPrefix;     // "Ricevuta n. " or "Fattura n. "
  AmountStyle amounts;
  std::vector<VatLineSpec> lines;
  int totalColumn;             // 0: taxable total + tax total
  ActivityRule activity;
  CustomerTaxRule taxRule;
  FiscalCodeTest fiscalCodeTest;  // OneCode
  int taxCodeColumn;              // OneCode
  int fiscalCodeColumn;           // FiscalAndVat
  int vatNumberColumn;            // FiscalAndVat
  std::vector<int> nameColumns;   // joined by " ", each trimmed and upper-cased
  int addressColumn, cityColumn, postcodeColumn, provinceColumn;
  CounterAccountRule counterAccounts;
  HeaderVariant header;
};

const SheetLayout& ortelvaLayout();
const SheetLayout& polivalenteLayout();
const SheetLayout& excel2Layout();
const SheetLayout& darvetLayout();

}  // namespace creavelt
