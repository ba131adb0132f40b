/*
 * Splits one Windent customer text, upper-cased, into a customer record by cutting on " - ": the
 * name comes before the first separator, the address before the second, and the place after it.
 * The fiscal code is read separately as everything after the first "FISC. ", and the
 * natural-person flag is derived from it last.
 */
#include "sources/files/exports/windent_customer.h"

namespace creavelt {

CustomerData parseWindentCustomer(const QString& raw) {
  const QString separator = QStringLiteral(" - ");
  const QString text = raw.trimmed().toUpper();
  CustomerData c;
  c.postcode = QStringLiteral("00000");

  const qsizetype firstSep = text.indexOf(separator);
  c.name = (firstSep < 0 ? text : text.left(firstSep)).trimmed();

  // "FISC. " closes both "COD. FISC. " and "C. FISC. ".
  const qsizetype fisc = text.indexOf(QStringLiteral("FISC. "));
  if (fisc >= 0) c.fiscalCode = text.mid(fisc + 6).trimmed();

  if (firstSep >= 0) {
    const QString afterName = text.mid(firstSep + separator.size());
    const qsizetype secondSep = afterName.indexOf(separator);
    c.address = (secondSep < 0 ? afterName : afterName.left(secondSep)).trimmed();
    if (secondSep >= 0) {
      QString place = afterName.mid(secondSep + separator.size());
      const qsizetype code = place.indexOf(QStringLiteral("COD. FISC."));
      // The place is cut before "COD. FISC." so the fiscal code text does not end up in the city.
      if (code >= 0) place = place.left(code);
      place = place.trimmed();
      // "CITY (PR)": the province is the two letters in brackets at the end.
      if (place.size() >= 4 && place.endsWith(u')') && place[place.size() - 4] == u'(') {
        // For example, "ROMA (RM)" gives province "RM"; chop(4) leaves "ROMA ", which is then
        // trimmed to the city "ROMA".
        c.province = place.mid(place.size() - 3, 2);
        place.chop(4);
      }
      c.city = place.trimmed();
    }
  }
  c.naturalPerson = naturalPersonStandard(c.fiscalCode);
  return c;
}

}  // namespace creavelt
