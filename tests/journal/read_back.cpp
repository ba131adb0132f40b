/*
 * Decodes written journal records with the journal readers and checks every field against the
 * JournalDocument or CustomerData it was written from. The checks use EXPECT, so one run reports
 * every mismatching field. Each expected value is built the way the writer stores it: amounts are
 * rounded half away to two decimals, and text is cut to the field width with trailing blanks
 * dropped. Unused repeated slots must hold their default code and empty amounts. Repeated fields
 * are looked up by name plus a slot number starting at 1.
 */
#include "read_back.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "journal/journal_reader.h"

namespace creavelt::test {
namespace {

Money cents(Money m) { return m.roundHalfAway(2); }

// The text a Text(n) field keeps of a value: its first n characters, trailing blanks gone.
QString cut(const QString& value, int width) {
  // For example, "Rossi Mario" with width 6 keeps "Rossi " and the loop chops it to "Rossi";
  // leading blanks stay.
  QString t = fromCp1252(toCp1252(value).substr(0, static_cast<std::size_t>(width)));
  while (t.endsWith(u' ')) t.chop(1);
  return t;
}

const DecodedField& field(const DecodedRecord& r, const std::string& name) {
  // A missing field still fails the test through EXPECT_NE, and the static empty field lets the
  // later comparisons run instead of dereferencing null.
  static const DecodedField none;
  const DecodedField* f = r.field(name);
  EXPECT_NE(f, nullptr) << name;
  return f ? *f : none;
}

std::string nth(const char* name, int k) { return std::string(name) + " " + std::to_string(k); }

DecodedRecord read(const RecordLayout& layout, const std::string& record) {
  // The record length must equal the layout length exactly. A non-empty problem text fails the
  // test, but the decoded record is still returned so the field checks go on.
  EXPECT_EQ(static_cast<int>(record.size()), layout.length());
  DecodedRecord r = decodeRecord(layout, record);
  EXPECT_TRUE(r.problem.isEmpty()) << r.problem.toStdString();
  return r;
}

}  // namespace

void expectDocumentReadsBack(const std::string& record, const JournalDocument& doc, const QString& withholdingCode) {
  const DecodedRecord r = read(journalDocumentLayout(), record);
  EXPECT_EQ(field(r, "Numero documento").value, doc.number.trimmed());
  EXPECT_EQ(field(r, "Data documento").date, doc.date);
  EXPECT_EQ(field(r, "Tipo documento").written, doc.isCreditNote ? QStringLiteral("C  ") : QStringLiteral("   "));
  std::vector<VatGroup> groups = doc.vatGroups;
  // A nonzero withholding is added as one more group after the VAT groups, carrying the given
  // code; with four VAT groups it lands in slot 5, and slots past 5 are never checked.
  if (!doc.withholding.isZero()) groups.push_back({withholdingCode, doc.withholding, Money()});
  for (int k = 1; k <= 5; ++k) {
    SCOPED_TRACE(k);
    const bool used = k <= static_cast<int>(groups.size());
    // Slots past the used groups must read code "00" with amounts equal to a rounded default
    // Money.
    const VatGroup g = used ? groups[static_cast<std::size_t>(k - 1)] : VatGroup{QStringLiteral("00"), {}, {}};
    EXPECT_EQ(field(r, nth("Codice Iva", k)).value, g.code);
    EXPECT_EQ(field(r, nth("Imposta", k)).amount, cents(g.tax));
    EXPECT_EQ(field(r, nth("Imponibile", k)).amount, cents(g.taxable));
  }
  EXPECT_EQ(field(r, "Totale imponibile").amount, cents(doc.taxableTotal));
  EXPECT_EQ(field(r, "Totale imposta").amount, cents(doc.taxTotal));
  EXPECT_EQ(field(r, "Totale documento").amount, cents(doc.documentTotal));
  // Only the first character of the activity is expected in this record.
  EXPECT_EQ(field(r, "Attività").value, cut(doc.activity, 1));
  EXPECT_EQ(field(r, "Sezionale").value, doc.section);
  EXPECT_EQ(field(r, "Esigibilità Iva").value, QString(doc.liability));
  EXPECT_EQ(field(r, "Ritenuta").amount, cents(doc.withholding));
}

void expectCustomerReadsBack(const std::string& record, const CustomerData& c) {
  const DecodedRecord r = read(journalCustomerLayout(), record);
  EXPECT_EQ(field(r, "Ragione sociale").value, cut(c.name, 30));
  EXPECT_EQ(field(r, "Partita Iva").value, cut(c.vatNumber, 11));
  EXPECT_EQ(field(r, "Codice fiscale").value, cut(c.fiscalCode, 16));
  EXPECT_EQ(field(r, "Indirizzo").value, cut(c.address, 30));
  EXPECT_EQ(field(r, "Città").value, cut(c.city, 25));
  EXPECT_EQ(field(r, "CAP").value, cut(c.postcode, 5));
  EXPECT_EQ(field(r, "Provincia").value, cut(c.province, 2));
  EXPECT_EQ(field(r, "Persona fisica").written, QString(c.naturalPerson));
}

void expectCounterReadsBack(const std::string& record, const JournalDocument& doc) {
  const DecodedRecord r = read(journalCounterLayout(), record);
  for (int k = 1; k <= 10; ++k) {
    SCOPED_TRACE(k);
    const bool used = k <= static_cast<int>(doc.counterEntries.size());
    const CounterEntry e = used ? doc.counterEntries[static_cast<std::size_t>(k - 1)] : CounterEntry{};
    EXPECT_EQ(field(r, nth("Conto", k)).value, e.account);
    EXPECT_EQ(field(r, nth("Codice Iva", k)).value, e.code);
    // An unused counter slot must decode with no amount at all rather than zero, while a used slot
    // carries its rounded amount; all ten slots are checked.
    EXPECT_EQ(field(r, nth("Importo", k)).amount, used ? std::optional<Money>(cents(e.amount)) : std::nullopt);
  }
  // Without a collection, both the causale and the date must read empty.
  EXPECT_EQ(field(r, "Causale incasso").value, doc.collection ? cut(doc.collection->causale, 3) : QString());
  EXPECT_EQ(field(r, "Data incasso").date, doc.collection ? doc.collection->date : QDate());
}

void expectFattcogeReadsBack(const std::string& record, const JournalDocument& doc) {
  const DecodedRecord r = read(fattcogeLayout(), record);
  const CustomerData& c = doc.customer;
  // This record stores customer text trimmed and upper-cased, so the expected value does the same
  // before cutting; the widths differ from the customer record (32 for the name, 20 for the city).
  EXPECT_EQ(field(r, "Ragione sociale").value, cut(c.name.trimmed().toUpper(), 32));
  EXPECT_EQ(field(r, "Indirizzo").value, cut(c.address.trimmed().toUpper(), 30));
  EXPECT_EQ(field(r, "CAP").value, cut(c.postcode.trimmed().toUpper(), 5));
  EXPECT_EQ(field(r, "Città").value, cut(c.city.trimmed().toUpper(), 20));
  EXPECT_EQ(field(r, "Provincia").value, cut(c.province.trimmed().toUpper(), 2));
  EXPECT_EQ(field(r, "Persona fisica").value, c.naturalPerson == u'S' ? QStringLiteral("SI") : QStringLiteral("NO"));
  EXPECT_EQ(field(r, "Codice fiscale").value, cut(c.fiscalCode.trimmed().toUpper(), 16));
  EXPECT_EQ(field(r, "Partita Iva").value, cut(c.vatNumber.trimmed().toUpper(), 11));
  // Activity and number are compared as integers, so leading zeros or blanks in either one do not
  // matter.
  EXPECT_EQ(field(r, "Attività").value.toInt(), doc.activity.toInt());
  EXPECT_EQ(field(r, "Numero documento").value.toInt(), doc.number.toInt());
  EXPECT_EQ(field(r, "Data documento").date, doc.date);
  for (int k = 1; k <= 5; ++k) {
    SCOPED_TRACE(k);
    const bool used = k <= static_cast<int>(doc.vatGroups.size());
    // Unused VAT slots here default to the three-character code "000", not the "00" of the
    // document record.
    const VatGroup g = used ? doc.vatGroups[static_cast<std::size_t>(k - 1)] : VatGroup{QStringLiteral("000"), {}, {}};
    EXPECT_EQ(field(r, nth("Imponibile", k)).amount, cents(g.taxable));
    EXPECT_EQ(field(r, nth("Codice Iva", k)).value, g.code);
    EXPECT_EQ(field(r, nth("Imposta", k)).amount, cents(g.tax));
  }
  EXPECT_EQ(field(r, "Totale documento").amount, cents(doc.documentTotal));
  for (int k = 1; k <= 5; ++k) {
    SCOPED_TRACE(k);
    const bool used = k <= static_cast<int>(doc.counterEntries.size());
    // Only five counter entries fit in this record; an unused slot must read account "0000000".
    const CounterEntry e = used ? doc.counterEntries[static_cast<std::size_t>(k - 1)]
                                : CounterEntry{QStringLiteral("0000000"), {}, {}};
    EXPECT_EQ(field(r, nth("Conto", k)).value, cut(e.account, 7));
    EXPECT_EQ(field(r, nth("Importo", k)).amount, cents(e.amount));
  }
}

}  // namespace creavelt::test
