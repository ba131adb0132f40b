// "WINCAR": one fixed-position record per document, "FI" for an invoice and "NC" for a
// credit note, each with up to five VAT groups.
//
// The records are put in order of their identifier first (positions 3-14), and for one
// identifier "FI" before "NC", letter case ignored. The order is made in memory: nothing
// is left in the output folder but the output files.

#include <algorithm>
#include <vector>

#include "app/run_context.h"
#include "base/dates.h"
#include "journal/sales_run.h"
#include "sources/files/converters.h"
#include "sources/files/exports/export_common.h"
#include "sources/files/exports/text_input.h"

namespace creavelt {

namespace {

constexpr int kGroups = 5;

struct SortedLine {
  QString sortText;  // identifier + type + the rest
  int index = 0;     // in the file
};

std::vector<SortedLine> sortedLines(const TextSource& source) {
  std::vector<SortedLine> lines;
  lines.reserve(source.lineCount());
  for (int i = 0; i < source.lineCount(); ++i) {
    const QString& l = source.line(i);
    lines.push_back({l.mid(2, 12) + l.left(2) + l.mid(14), i});
  }
  std::stable_sort(lines.begin(), lines.end(), [](const SortedLine& a, const SortedLine& b) {
    return a.sortText.compare(b.sortText, Qt::CaseInsensitive) < 0;
  });
  return lines;
}

bool isDocumentRecord(const QString& line) { return line.startsWith(u"FI") || line.startsWith(u"NC"); }

// The date at 15-24: day-month-year, or year-month-day when it starts with the year.
QDate recordDate(const FixedRecord& r) {
  const QString field = QStringLiteral("data documento");
  const QString text = r.at(15, 24, field).trimmed();
  if (text.size() == 10 && text[4] == u'-') return isoDate(text, r.place(field));
  return dayMonthYear(text, r.place(field));
}

}  // namespace

void Wincar(RunContext& ctx) {
  SalesRun run(ctx, QStringLiteral("Attendere raccolta dati......"));
  const TextSource source = TextSource::open(sourcePathSetting(ctx));
  const QString file = source.fileName();
  requireRecordsOfKind(source,
                       std::any_of(source.lines().begin(), source.lines().end(), [](const QString& l) { return isDocumentRecord(l); }),
                       QStringLiteral("WINCAR"), QStringLiteral("record FI (fattura) o NC (nota di credito)"));

  ctx.setStatus(QStringLiteral("Ordinamento documenti..."));
  const std::vector<SortedLine> lines = sortedLines(source);
  ctx.setGaugeMaximum(static_cast<int>(lines.size()));

  run.openJournal(headerOf(HeaderVariant::Short));
  const QString activity = run.invoiceActivity();

  QDate first;
  QDate last;
  for (const SortedLine& sorted : lines) {
    const QString& line = source.line(sorted.index);
    const bool invoice = line.startsWith(u"FI");
    if (!isDocumentRecord(line)) {
      ctx.stepGauge();
      continue;
    }
    const FixedRecord r(source, sorted.index);
    const int sign = invoice ? +1 : -1;

    JournalDocument doc;
    doc.number = documentNumberText(Money::fromUnits(r.whole(3, 12, QStringLiteral("numero documento"))));
    doc.date = recordDate(r);
    ctx.setStatus(QStringLiteral("Data ") + formatDate(doc.date));
    if (!first.isValid() || doc.date < first) first = doc.date;
    if (!last.isValid() || doc.date > last) last = doc.date;
    doc.isCreditNote = !invoice;
    const bool split = r.whole(25, 31, QStringLiteral("esigibilità")) == 905;
    doc.liability = split ? (invoice ? u'J' : u'K') : u'N';
    doc.activity = activity;

    run.staging().clear();
    for (int k = 1; k <= kGroups; ++k) {
      const QString n = QString::number(k);
      // An unused slot may be written as zero or left blank: either way no group.
      const QString taxableField = QStringLiteral("imponibile ") + n;
      if (r.at(255 + 10 * k, 264 + 10 * k, taxableField).trimmed().isEmpty()) continue;
      const Money taxable = r.amount(255 + 10 * k, 264 + 10 * k, taxableField);
      if (taxable.isZero()) continue;
      const Money tax = r.amount(305 + 10 * k, 314 + 10 * k, QStringLiteral("imposta ") + n);
      const QString key = r.at(210 + 10 * k, 211 + 10 * k, QStringLiteral("codice Iva ") + n);
      run.staging().add(key, taxable, tax);
    }
    takeStagedGroups(run, doc, documentRef(doc, file, r.line()));
    doc.taxableTotal = run.staging().taxableSum();
    doc.taxTotal = run.staging().taxSum();
    doc.documentTotal = r.amount(365, 374, QStringLiteral("totale documento"));

    CustomerData& c = doc.customer;
    c.name = r.at(32, 63, QStringLiteral("ragione sociale")).trimmed();
    c.address = r.at(72, 101, QStringLiteral("indirizzo")).trimmed();
    c.city = r.at(102, 126, QStringLiteral("località")).trimmed();
    c.postcode = numericPostcode(r.at(132, 136, QStringLiteral("CAP")));
    c.province = r.at(137, 138, QStringLiteral("provincia")).trimmed();
    c.vatNumber = r.at(139, 149, QStringLiteral("partita Iva")).trimmed();
    c.fiscalCode = r.at(375, 390, QStringLiteral("codice fiscale")).trimmed();
    c.naturalPerson = naturalPersonStandard(c.fiscalCode);

    run.addToRiepilogo(doc.vatGroups, sign);
    run.write(doc, CounterRecordRule::Always);
    ctx.stepGauge();
  }
  if (first.isValid()) ctx.setPeriodLabels(first, last);
  run.finish();
}

}  // namespace creavelt
