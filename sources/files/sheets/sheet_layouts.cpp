/*
 * Holds the fixed SheetLayout tables of the four one-document-per-row workbook layouts and the
 * small builders that fill their VAT lines. Each accessor builds its table once, on first call, as
 * a function-local static and returns a reference that stays valid for the rest of the program.
 * The builders set only the fields their line kind reads and leave the rest at the VatLineSpec
 * defaults.
 */
#include "sources/files/sheets/sheet_layout.h"

namespace creavelt {

namespace {
// DARVET's fixed part of every invoice, billed under its own VAT key.
constexpr Money kDarvetFixed = Money::fromCents(1020);

VatLineSpec rateCodeLine(int taxableColumn, int codeColumn, const char* statusSuffix) {
  VatLineSpec l;
  l.kind = VatLineKind::RateCode;
  l.taxableColumn = taxableColumn;
  l.codeColumn = codeColumn;
  l.statusSuffix = statusSuffix;
  return l;
}

// A taxColumn of 0 leaves the tax unread, so the line's tax is 0.
VatLineSpec raccordoLine(const char* key, int taxableColumn, int taxColumn = 0, const char* statusSuffix = "") {
  VatLineSpec l;
  l.kind = VatLineKind::RaccordoKey;
  l.raccordoKey = key;
  l.taxableColumn = taxableColumn;
  l.taxColumn = taxColumn;
  l.statusSuffix = statusSuffix;
  return l;
}

VatLineSpec impliedRateLine(int taxableColumn, int taxColumn) {
  VatLineSpec l;
  l.kind = VatLineKind::ImpliedRate;
  l.taxableColumn = taxableColumn;
  l.taxColumn = taxColumn;
  return l;
}

VatLineSpec withDeduction(VatLineSpec l, Money deduct) {
  l.deduct = deduct;
  return l;
}

// Taxable column 0 makes the line use fixedTaxable instead of a cell.
VatLineSpec fixedLine(const char* key, Money taxable) {
  VatLineSpec l = raccordoLine(key, 0);
  l.fixedTaxable = taxable;
  return l;
}
}  // namespace

// "Excel 2.0"
const SheetLayout& excel2Layout() {
  // Designated initializers must keep SheetLayout's member order. Five lines: rate-code pairs with
  // taxable 7 and code 6, 9 and 8, 11 and 10, then keys "1" and "2" on columns 12 and 13, taxed 0.
  static const SheetLayout layout{
      .keyColumn = 1,
      .surveyColumn = 1,
      .dateColumn = 1,
      .eightDigitDate = false,
      .numberColumn = 2,
      .numberRule = DocumentNumberRule::AsText,
      .errorPrefix = "Ricevuta n. ",
      .amounts = AmountStyle::DotMeansComma,
      .lines = {rateCodeLine(7, 6, " aliquota 1"), rateCodeLine(9, 8, " aliquota 2"),
                rateCodeLine(11, 10, " aliquota 3"), raccordoLine("1", 12, 0, " aliquota 4"),
                raccordoLine("2", 13, 0, " aliquota 5")},
      .totalColumn = 14,
      .activity = ActivityRule::CellOrSetting,
      .taxRule = CustomerTaxRule::OneCode,
      .fiscalCodeTest = FiscalCodeTest::FirstThree,
      .taxCodeColumn = 5,
      .fiscalCodeColumn = 0,
      .vatNumberColumn = 0,
      .nameColumns = {4},
      .addressColumn = 0,
      .cityColumn = 0,
      .postcodeColumn = 0,
      .provinceColumn = 0,
      .counterAccounts = CounterAccountRule::PartitaOfCode,
      .header = HeaderVariant::Range,
  };
  return layout;
}

// "EXCEL"
const SheetLayout& ortelvaLayout() {
  // Only two key lines, on taxable columns 6 and 7 with no tax column, so their tax is 0; column 8
  // holds the document total.
  static const SheetLayout layout{
      .keyColumn = 1,
      .surveyColumn = 1,
      .dateColumn = 1,
      .eightDigitDate = false,
      .numberColumn = 2,
      .numberRule = DocumentNumberRule::AsText,
      .errorPrefix = "Ricevuta n. ",
      // Clients type "12,50" as often as "12.50": both convert.
      .amounts = AmountStyle::EitherSeparator,
      .lines = {raccordoLine("1", 6), raccordoLine("2", 7)},
      .totalColumn = 8,
      .activity = ActivityRule::CellOrSetting,
      .taxRule = CustomerTaxRule::OneCode,
      .fiscalCodeTest = FiscalCodeTest::WholeText,
      .taxCodeColumn = 5,
      .fiscalCodeColumn = 0,
      .vatNumberColumn = 0,
      .nameColumns = {4},
      .addressColumn = 0,
      .cityColumn = 0,
      .postcodeColumn = 0,
      .provinceColumn = 0,
      .counterAccounts = CounterAccountRule::ContoIvaDefault,
      .header = HeaderVariant::Range,
  };
  return layout;
}

// "EXCEL" with "Modello Comunicazione Polivalente Q_FE " checked
const SheetLayout& polivalenteLayout() {
  // Key, period labels and date all come from column 28, whose eight-digit text gets its slashes
  // back. The single implied-rate line, taxable 31 and tax 32, gets rate 22 when they read 100 and
  // 22. totalColumn 0 makes the total taxable plus tax.
  static const SheetLayout layout{
      .keyColumn = 28,
      .surveyColumn = 28,
      .dateColumn = 28,
      .eightDigitDate = true,
      .numberColumn = 30,
      .numberRule = DocumentNumberRule::BeforeSlash,
      .errorPrefix = "Ricevuta n. ",
      .amounts = AmountStyle::DecimalComma,
      .lines = {impliedRateLine(31, 32)},
      .totalColumn = 0,
      .activity = ActivityRule::Setting,
      .taxRule = CustomerTaxRule::OneCode,
      .fiscalCodeTest = FiscalCodeTest::WholeText,
      .taxCodeColumn = 8,
      .fiscalCodeColumn = 0,
      .vatNumberColumn = 0,
      .nameColumns = {9, 10},
      .addressColumn = 0,
      .cityColumn = 0,
      .postcodeColumn = 0,
      .provinceColumn = 0,
      .counterAccounts = CounterAccountRule::ContoIvaDefault,
      .header = HeaderVariant::Plain,
  };
  return layout;
}

// "DARVET"
const SheetLayout& darvetLayout() {
  // The first line takes kDarvetFixed off the taxable of column 26, and the second bills that same
  // amount under key "2". A row whose column 26 reads T thus splits into T minus the fixed part
  // under key "1" and the fixed part under key "2". Fiscal code and VAT number come from separate
  // cells 7 and 8, and the address from columns 9 to 12.
  static const SheetLayout layout{
      .keyColumn = 1,
      .surveyColumn = 4,
      .dateColumn = 4,
      .eightDigitDate = false,
      .numberColumn = 3,
      .numberRule = DocumentNumberRule::WithoutYear,
      .errorPrefix = "Fattura n. ",
      .amounts = AmountStyle::DecimalComma,
      .lines = {withDeduction(raccordoLine("1", 26, 27), kDarvetFixed), fixedLine("2", kDarvetFixed)},
      .totalColumn = 28,
      .activity = ActivityRule::FixedA,
      .taxRule = CustomerTaxRule::FiscalAndVat,
      .fiscalCodeTest = FiscalCodeTest::WholeText,
      .taxCodeColumn = 0,
      .fiscalCodeColumn = 7,
      .vatNumberColumn = 8,
      .nameColumns = {5, 6},
      .addressColumn = 9,
      .cityColumn = 11,
      .postcodeColumn = 10,
      .provinceColumn = 12,
      .counterAccounts = CounterAccountRule::ContoIvaDefault,
      .header = HeaderVariant::PlainBlank,
  };
  return layout;
}

}  // namespace creavelt
