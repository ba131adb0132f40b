// "WREV OM": the file dati.txt, document lines "TD" each followed by its VAT lines "DD",
// fields separated by ";".

#include <optional>

#include "app/run_context.h"
#include "base/dates.h"
#include "base/number.h"
#include "journal/sales_run.h"
#include "sources/files/converters.h"
#include "sources/files/exports/export_common.h"
#include "sources/files/exports/text_input.h"

namespace creavelt {

namespace {

constexpr int kDocumentFields = 24;
constexpr int kVatFields = 8;

// One line of dati.txt split into its fields, numbered from 1 as the layout numbers them.
class FieldLine {
 public:
  FieldLine(const TextSource& source, const LineReader& reader, int required)
      : fields_(reader.text().split(u';')), file_(source.fileName()), line_(reader.index() + 1) {
    if (fields_.size() < required) {
      throw sourceError({file_, line_, {}}, QStringLiteral("la riga ha %1 campi, ne servono %2.")
                                                .arg(fields_.size())
                                                .arg(required));
    }
  }
  const QString& operator[](int n) const { return fields_[n - 1]; }
  SourcePlace place(int n) const { return {file_, line_, QString::number(n)}; }
  Money amount(int n) const { return amountDot(fields_[n - 1], place(n)); }
  int line() const { return line_; }

 private:
  QStringList fields_;
  QString file_;
  int line_;
};

// A document line, converted when it is read so that an error names its line.
struct HeldDocument {
  int line = 0;
  JournalDocument doc;
};

HeldDocument readDocumentLine(const FieldLine& f, const QString& activity) {
  HeldDocument held;
  held.line = f.line();
  JournalDocument& doc = held.doc;
  doc.number = documentNumberText(f.amount(2));
  doc.date = dayMonthYear(f[3], f.place(3));
  doc.taxableTotal = f.amount(6) + f.amount(8);
  doc.taxTotal = f.amount(7);
  doc.documentTotal = f.amount(11);
  doc.activity = activity;
  CustomerData& c = doc.customer;
  c.name = (f[13] + u' ' + f[14]).trimmed();
  c.address = f[19];
  c.city = f[20];
  c.postcode = numericPostcode(f[21]);
  c.province = f[22];
  c.fiscalCode = f[23];
  c.vatNumber = f[24];
  c.naturalPerson = naturalPersonStandard(c.fiscalCode);
  return held;
}

// The tax of a VAT line at its rate; a "rate" above 40 is a code, not a rate, and bears none.
Money taxUnlessCode(Money taxable, Money rate) {
  if (rate > Money::fromUnits(40)) return Money();
  return taxAtRate(taxable, rate);
}

void writeDocument(SalesRun& run, HeldDocument& held, const QString& file) {
  JournalDocument& doc = held.doc;
  takeStagedGroups(run, doc, documentRef(doc, file, held.line));
  run.addToRiepilogo(doc.vatGroups, +1);
  run.write(doc, CounterRecordRule::Always);
}

}  // namespace

void Quillar(RunContext& ctx) {
  SalesRun run(ctx, QStringLiteral("Attendere raccolta dati......"));
  const TextSource source = TextSource::open(fileInOutputFolder(ctx, QStringLiteral("dati.txt")));
  const QString file = source.fileName();
  requireRecordsOfKind(source, source.anyLine([](const QString& l) { return l.startsWith(u"TD"); }),
                       QStringLiteral("WREV OM"), QStringLiteral("righe documento TD"));

  // Survey: the gauge counts lines; the document dates bound the period.
  ctx.setGaugeMaximum(source.lineCount());
  DateSpan span;
  for (LineReader r(source); r.next();) {
    const QString& line = r.text();
    if (!line.startsWith(u"TD")) continue;
    const QStringList fields = line.split(u';');
    if (fields.size() >= 3) span.see(fields[2].trimmed());
  }
  ctx.setPeriodLabels(span.first, span.last);

  run.openJournal(headerOf(HeaderVariant::Plain));
  const QString activity = run.invoiceActivity();

  std::optional<HeldDocument> held;
  // A document is complete when its VAT lines are followed by the next document line; a
  // document line followed directly by another one is replaced by it. Lines of other
  // types do not count as either.
  bool afterVatLine = false;
  for (LineReader reader(source); reader.next();) {
    const QString& line = reader.text();
    if (line.startsWith(u"TD")) {
      if (held && afterVatLine) writeDocument(run, *held, file);
      const FieldLine f(source, reader, kDocumentFields);
      ctx.setStatus(QStringLiteral("Data ") + f[3]);
      held = readDocumentLine(f, activity);
      run.staging().clear();
      afterVatLine = false;
    } else if (line.startsWith(u"DD")) {
      afterVatLine = true;
      const FieldLine f(source, reader, kVatFields);
      const std::optional<std::int64_t> progressive = parseWholeNumber(f[2]);
      if (!held || f[8].trimmed().isEmpty() || !progressive || *progressive <= 0) {
        ctx.stepGauge();
        continue;
      }
      const Money taxable = f.amount(7);
      const Money tax = taxUnlessCode(taxable, f.amount(8));
      const QString key = f[3].startsWith(u"Comm") ? QStringLiteral("01") : f[8].trimmed().left(2);
      run.staging().add(key, taxable, tax);
    }
    ctx.stepGauge();
  }
  if (held) writeDocument(run, *held, file);
  run.finish();
}

}  // namespace creavelt
