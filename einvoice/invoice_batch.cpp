#include "einvoice/invoice_batch.h"

#include <algorithm>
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
    if (inv.issuerId != invoices.front().issuerId) return true;
  }
  return false;
}

QString markDuplicates(std::vector<StagedInvoice>& invoices) {
  std::unordered_set<QString> seen;
  seen.reserve(invoices.size());
  QString lines;
  for (StagedInvoice& inv : invoices) {
    if (!seen.insert(inv.numFat).second) {
      inv.duplicata = true;
      lines += QStringLiteral("\r\n") + inv.fileXml + QStringLiteral(" => num. ") + inv.numFat +
               QStringLiteral(" del ") + formatDate(inv.dataFat);
    }
  }
  return lines.isEmpty() ? QString() : duplicateReportHead() + lines;
}

bool numFatLess(const QString& a, const QString& b) {
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

void sortForWriting(std::vector<StagedInvoice>& invoices) {
  std::stable_sort(invoices.begin(), invoices.end(), [](const StagedInvoice& x, const StagedInvoice& y) {
    if (x.dataFat != y.dataFat) return x.dataFat < y.dataFat;
    return numFatLess(x.numFat, y.numFat);
  });
}

}  // namespace creavelt
