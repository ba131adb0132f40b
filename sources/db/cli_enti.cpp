/*
 * Builds a document's customer from the cli_enti columns carried by the documents query, each text
 * trimmed.
 */
#include "sources/db/cli_enti.h"

namespace creavelt {

CustomerData cliEntiCustomer(SourceQuery& docs) {
  auto field = [&](const char* name) { return textOf(docs.value(QString::fromLatin1(name))); };
  CustomerData c;
  c.name = field("clragsoc").trimmed() + u' ' + field("clragso2").trimmed();
  const QString fiscal = field("clcodfis");
  const QString vat = field("clpariva");
  // Only when both fiscal code and VAT number are blank does the customer code stand in as the VAT
  // number.
  c.vatNumber = fiscal.trimmed().isEmpty() && vat.trimmed().isEmpty() ? field("clcodcli").trimmed() : vat.trimmed();
  c.fiscalCode = fiscal.trimmed();
  c.address = field("clindiri").trimmed();
  c.city = field("cllocali").trimmed();
  c.postcode = field("cl___cap").trimmed().left(5);
  c.province = field("clprovin").trimmed();
  c.naturalPerson = naturalPersonStandard(fiscal);
  return c;
}

}  // namespace creavelt
