#pragma once

#include <QChar>
#include <QString>

namespace creavelt {

// The Italian tax codes of a customer: the 11-digit VAT number (partita IVA) and the
// 16-character fiscal code (codice fiscale). Both checks are pure functions.
//
// Beware the opposite senses, kept because every caller is written against them:
// PartitaIva answers true when the code is WRONG, CodFisc answers true when it is RIGHT.
bool PartitaIva(const QString& code);
bool CodFisc(const QString& code);

// How a workbook layout tells a fiscal code from a VAT number.
enum class FiscalCodeTest {
  // Not empty, not "0", and not a whole number (of any length) other than zero.
  WholeText,
  // Not empty, and its first three characters are not a whole number other than zero.
  FirstThree,
};

// A customer's tax code as the journal's customer record takes it.
struct CustomerTaxCode {
  QString vatNumber;
  QString fiscalCode;
  QChar naturalPerson = u'N';
  // Empty when the code passes its check, else ": Codice Fiscale errato" or
  // ": Partita Iva errata" (the tail of the warning line of ERRORI.TXT).
  QString warning;
};

// The tax-code cell of a document row as the customer record gets it: upper-cased, blanks
// removed, told apart by `test`, a 10-character VAT number given its leading "0", and
// checked. A wrong code is still written as read; it only yields the warning.
CustomerTaxCode classifyTaxCode(const QString& cell, FiscalCodeTest test);

// Upper-case with every blank removed: how every workbook member reads a tax code.
QString compactTaxCode(const QString& cell);

}  // namespace creavelt
