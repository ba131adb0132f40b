/*
 * Checks the invoices staged from one folder: whether they come from more than one issuer, which
 * numbers repeat, and the order they are written in. markDuplicates sets duplicata on each repeat
 * and builds the report, and writingOrder returns positions by date, then by number.
 */
#include "einvoice/invoice_batch.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

#include "base/dates.h"

namespace creavelt {

QString mixedIssuersWarning() {
  return QStringLiteral("Attenzione!! Nella cartella sono presenti fatture xml emesse da cessionari diversi.");
}

QString duplicateReportHead() {
  return QStringLiteral(
             "Attenzione!! Nella cartella sono presenti fatture xml aventi numero duplicato o serie "
             "fatturazione differenti:\r\n") +
         QString(112, u'-');
}

bool hasMixedIssuers(const std::vector<StagedInvoice>& invoices) {
  for (const StagedInvoice& inv : invoices) {
    // An empty vector never enters the loop, so front() is never reached and the result is false.
    if (inv.issuerId != invoices.front().issuerId) return true;
  }
  return false;
}

QString markDuplicates(std::vector<StagedInvoice>& invoices) {
  std::unordered_set<QString> seen;
  seen.reserve(invoices.size());
  QString lines;
  for (StagedInvoice& inv : invoices) {
    // The first invoice with a number stays unmarked; only later ones are flagged: for numbers 5,
    // 7, 5 only the third is.
    if (!seen.insert(inv.numFat).second) {
      inv.duplicata = true;
      lines += QStringLiteral("\r\n") + inv.fileXml + QStringLiteral(" => num. ") + inv.numFat +
               QStringLiteral(" del ") + formatDate(inv.dataFat);
    }
  }
  return lines.isEmpty() ? QString() : duplicateReportHead() + lines;
}

bool numFatLess(const QString& a, const QString& b) {
  // Shorter digit texts are smaller numbers because leading zeros are already stripped: "9" comes
  // before "10", where a plain text comparison would put "10" first.
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

std::vector<std::size_t> writingOrder(const std::vector<StagedInvoice>& invoices) {
  std::vector<std::size_t> order(invoices.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Stable sorting keeps the folder order among invoices with the same date and number.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const StagedInvoice& x = invoices[a];
    const StagedInvoice& y = invoices[b];
    if (x.dataFat != y.dataFat) return x.dataFat < y.dataFat;
    return numFatLess(x.numFat, y.numFat);
  });
  return order;
}

}  // namespace creavelt
