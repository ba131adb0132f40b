#pragma once

#include <vector>

#include <QString>
#include <QStringList>

#include "einvoice/invoice_reader.h"

namespace creavelt {

// The invoices of one folder, staged in folder order, and the files that were not invoices.
struct StagedFolder {
  std::vector<StagedInvoice> invoices;
  QStringList skipped;  // files whose document element is not an electronic invoice
};

// The warning of a folder that mixes issuers.
QString mixedIssuersWarning();
// The head of the repeated-numbers report: its text, CR LF and 112 dashes.
QString duplicateReportHead();

// True when the invoices come from more than one issuer.
bool hasMixedIssuers(const std::vector<StagedInvoice>& invoices);

// Marks every invoice whose number an earlier one of the folder already has (Duplicata)
// and returns the report: the head, then per repeated invoice CR LF, its file, " => num. ",
// its number, " del " and its date. Empty when every number is distinct. Invoices of two
// series with the same digits (12/A and 12/B) count as repeated: the number keeps only
// its digits.
QString markDuplicates(std::vector<StagedInvoice>& invoices);

// Whole-number order of two NumFat digit texts of any length.
bool numFatLess(const QString& a, const QString& b);

// The writing order, as positions in `invoices`: by date, then by number; the folder order
// among equals. Positions rather than a sorted copy: a folder's rows are moved nowhere.
std::vector<std::size_t> writingOrder(const std::vector<StagedInvoice>& invoices);

}  // namespace creavelt
