// "TS GAMMA": fixed-position records, "TESTA" for a document and "CORPO" for each of its
// VAT lines. Only records whose characters 12-13 are "00" take part.

#include <optional>

#include "app/run_context.h"
#include "base/dates.h"
#include "journal/sales_run.h"
#include "sources/files/converters.h"
#include "sources/files/exports/export_common.h"
#include "sources/files/exports/text_input.h"

namespace creavelt {

namespace {

// For example, a line starting "TESTA" counts only if its characters at index 11 and 12 are "00".
bool isUsed(const QString& line, QStringView type) { return line.startsWith(type) && line.mid(11, 2) == u"00"; }

// "150305" (yymmdd) is 05/03/2015.
QDate rebuiltDate(const FixedRecord& r) {
  const QString yymmdd = r.at(189, 194, QStringLiteral("data documento"));
  // The century is always fixed as 20, so a yy of 99 becomes 2099.
  const QString text = yymmdd.mid(4, 2) + u'/' + yymmdd.mid(2, 2) + QStringLiteral("/20") + yymmdd.left(2);
  return dayMonthYear(text, r.place(QStringLiteral("data documento")));
}

// Holds a read TESTA and the line it came from, so errors can point to it, until its CORPO records
// have been staged.
struct HeldDocument {
  int line = 0;
  JournalDocument doc;
};

HeldDocument readHead(const FixedRecord& r, const QString& activity) {
  HeldDocument held;
  held.line = r.line();
  JournalDocument& doc = held.doc;
  doc.number = documentNumberText(Money::fromUnits(r.whole(12, 19, QStringLiteral("numero documento"))));
  doc.date = rebuiltDate(r);
  doc.documentTotal = r.cents(765, 776, QStringLiteral("totale documento"));
  doc.taxableTotal = r.cents(778, 789, QStringLiteral("totale imponibile"));
  // The tax total is derived rather than read. For example, a total of 122.00 and a taxable of
  // 100.00 give a tax of 22.00.
  doc.taxTotal = doc.documentTotal - doc.taxableTotal;
  doc.activity = activity;
  CustomerData& c = doc.customer;
  c.name = r.at(25, 56, QStringLiteral("ragione sociale")).trimmed();
  c.address = r.at(57, 88, QStringLiteral("indirizzo")).trimmed();
  c.postcode = numericPostcode(r.at(89, 93, QStringLiteral("CAP")));
  c.city = r.at(94, 118, QStringLiteral("località")).trimmed();
  c.province = r.at(119, 120, QStringLiteral("provincia")).trimmed();
  c.vatNumber = r.at(121, 131, QStringLiteral("partita Iva")).trimmed();
  c.fiscalCode = r.at(132, 147, QStringLiteral("codice fiscale")).trimmed();
  c.naturalPerson = naturalPersonStandard(c.fiscalCode);
  return held;
}

// Staging keyed by the two-digit rate; the tax of a key is computed anew from its summed
// taxable each time (rounded to cents, halves away from zero).
void addLine(SalesRun& run, const FixedRecord& r) {
  // The VAT key text and the rate are read from the same two characters, so "22" is both the key
  // and 22 percent.
  const Money taxable = r.cents(152, 164, QStringLiteral("imponibile"));
  const QString key = r.at(208, 209, QStringLiteral("aliquota Iva"));
  const std::int64_t rate = r.whole(208, 209, QStringLiteral("aliquota Iva"));
  // The taxable is added with zero tax first, then the group's tax is topped up to the tax of its
  // running sum. With 100.00 and then 50.00 at 22, the group goes from 22.00 to 33.00, so the
  // second line adds 11.00. This avoids summing separately rounded taxes, and __int128 keeps the
  // product from overflowing.
  run.staging().add(key, taxable, Money());
  for (const VatGroup& g : run.staging().groups()) {
    if (g.code != key) continue;
    const Money tax = Money::fromCents(divideRounded(static_cast<__int128>(g.taxable.raw()) * rate, 100 * 100,
                                                     Rounding::HalfAwayFromZero));
    run.staging().add(key, Money(), tax - g.tax);
    break;
  }
}

// takeStagedGroups moves the staging into the document, tagged with the file and the TESTA line.
void writeDocument(SalesRun& run, HeldDocument& held, const QString& file) {
  JournalDocument& doc = held.doc;
  takeStagedGroups(run, doc, documentRef(doc, file, held.line));
  run.addToRiepilogo(doc.vatGroups, +1);  // no credit notes in this export
  run.write(doc, CounterRecordRule::Always);
}

}  // namespace

// Checks that the file has TESTA or CORPO records, then surveys the period and document count in a
// first pass. A second pass builds and writes the documents.
void Agricola(RunContext& ctx) {
  SalesRun run(ctx, QStringLiteral("Attendere raccolta dati......"));
  const TextSource source = TextSource::open(sourcePathSetting(ctx));
  const QString file = source.fileName();
  requireRecordsOfKind(
      source, source.anyLine([](const QString& l) { return l.startsWith(u"TESTA") || l.startsWith(u"CORPO"); }),
      QStringLiteral("TS GAMMA"), QStringLiteral("record TESTA o CORPO"));

  DateSpan span;
  int documents = 0;
  // The first pass only collects the dates of used TESTA records for the period labels and counts
  // them for the gauge.
  for (LineReader r(source); r.next();) {
    if (!isUsed(r.text(), u"TESTA")) continue;
    span.see(formatDate(rebuiltDate(FixedRecord(source, r))));
    ++documents;
  }
  ctx.setPeriodLabels(span.first, span.last);
  ctx.setGaugeMaximum(documents);

  run.openJournal(headerOf(HeaderVariant::PlainBlank));
  const QString activity = run.invoiceActivity();

  std::optional<HeldDocument> held;
  // afterLine records whether a CORPO has been seen since the current TESTA.
  bool afterLine = false;
  for (LineReader reader(source); reader.next();) {
    const QString& line = reader.text();
    const FixedRecord r(source, reader);
    if (isUsed(line, u"TESTA")) {
      // A held TESTA with no CORPO before the next TESTA is replaced without being written or
      // counted on the gauge.
      if (held && afterLine) {
        writeDocument(run, *held, file);
        ctx.stepGauge();
      }
      held = readHead(r, activity);
      ctx.setStatus(QStringLiteral("Data %1 n. %2").arg(formatDate(held->doc.date), held->doc.number.trimmed()));
      run.staging().clear();
      afterLine = false;
    } else if (isUsed(line, u"CORPO")) {
      afterLine = true;
      // A CORPO before any TESTA is skipped, since there is no document to stage it into.
      if (held) addLine(run, r);
    }
  }
  // The last held document is written whether or not CORPO records followed it.
  if (held) writeDocument(run, *held, file);
  // The gauge is set straight to the count because skipped documents and the last one never
  // stepped it.
  ctx.setGaugePosition(documents);
  run.finish();
}

}  // namespace creavelt
