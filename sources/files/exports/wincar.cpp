// "WINCAR": one fixed-position record per document, "FI" for an invoice and "NC" for a
// credit note, each with up to five VAT groups.
//
// The records are put in order of their identifier first (positions 3-14), and for one
// identifier "FI" before "NC", letter case ignored. The order is made in memory (see
// sortedDocuments): nothing is left in the output folder but the output files.

#include <algorithm>
#include <array>
#include <optional>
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

bool isDocumentRecord(const QString& line) { return line.startsWith(u"FI") || line.startsWith(u"NC"); }

// A record shorter than this ends the run when it is read: its last field ends here.
constexpr int kRecordLength = 390;

// A document record in the order of the run. Its sort text is the line with the identifier
// (3-14) put before the type (1-2), compared ignoring letter case; records with the same sort
// text keep their order in the file. Only the first units of the sort text are kept, and the
// record is read again from the source when two records agree on all of them, so that the
// order costs a few bytes per record and not a copy of the file.
constexpr int kKeyUnits = 16;
struct SortedLine {
  std::array<char16_t, kKeyUnits> key{};
  int keyLength = 0;
  bool keyIsWhole = false;  // the sort text has no more units than the key
  int index = 0;            // of the line in the file, from 0
  qsizetype offset = 0;     // of the line in the source
};

QString sortTextOf(const QString& line) { return line.mid(2, 12) + line.left(2) + line.mid(14); }

SortedLine sortedLineOf(const QString& line, int index, qsizetype offset) {
  SortedLine s;
  const QString head = (line.mid(2, 12) + line.left(2) + line.mid(14, kKeyUnits)).left(kKeyUnits);
  std::copy(head.utf16(), head.utf16() + head.size(), s.key.begin());
  s.keyLength = static_cast<int>(head.size());
  s.keyIsWhole = line.size() <= kKeyUnits;  // the sort text is the line's units in another order
  s.index = index;
  s.offset = offset;
  return s;
}

class SortOrder {
 public:
  explicit SortOrder(const TextSource& source) : source_(source) {}
  bool operator()(const SortedLine& a, const SortedLine& b) const {
    const int c = compare(a, b);
    return c < 0 || (c == 0 && a.index < b.index);
  }

 private:
  int compare(const SortedLine& a, const SortedLine& b) const {
    const QStringView ka(a.key.data(), a.keyLength);
    const QStringView kb(b.key.data(), b.keyLength);
    const int c = ka.compare(kb, Qt::CaseInsensitive);
    // A key that ends inside a surrogate pair cannot decide alone: the pair folds as one.
    const bool cutPair = ka.back().isHighSurrogate() || kb.back().isHighSurrogate();
    if ((c != 0 && !cutPair) || (c == 0 && a.keyIsWhole && b.keyIsWhole)) return c;
    return sortTextOf(source_.lineAt(a.offset)).compare(sortTextOf(source_.lineAt(b.offset)), Qt::CaseInsensitive);
  }
  const TextSource& source_;
};

// The document records in the order of the run. A record too short for its last field stops
// the run when it is reached, so of those only the first in the order is kept: nothing after
// it is ever read. Every other line only moves the gauge.
std::vector<SortedLine> sortedDocuments(RunContext& ctx, const TextSource& source) {
  const SortOrder order(source);
  std::vector<SortedLine> lines;
  std::optional<SortedLine> firstShort;
  for (LineReader r(source); r.next();) {
    if (!isDocumentRecord(r.text())) {
      ctx.stepGauge();
      continue;
    }
    const SortedLine line = sortedLineOf(r.text(), r.index(), r.offset());
    if (r.text().size() >= kRecordLength) {
      lines.push_back(line);
    } else if (!firstShort || order(line, *firstShort)) {
      firstShort = line;
    }
  }
  std::sort(lines.begin(), lines.end(), order);
  if (firstShort) {
    const auto at = std::upper_bound(lines.begin(), lines.end(), *firstShort, order);
    lines.erase(at, lines.end());
    lines.push_back(*firstShort);
  }
  return lines;
}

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
  requireRecordsOfKind(source, source.anyLine(isDocumentRecord), QStringLiteral("WINCAR"),
                       QStringLiteral("record FI (fattura) o NC (nota di credito)"));

  ctx.setStatus(QStringLiteral("Ordinamento documenti..."));
  ctx.setGaugeMaximum(source.lineCount());
  const std::vector<SortedLine> lines = sortedDocuments(ctx, source);

  run.openJournal(headerOf(HeaderVariant::Short));
  const QString activity = run.invoiceActivity();

  QDate first;
  QDate last;
  for (const SortedLine& sorted : lines) {
    const QString line = source.lineAt(sorted.offset);
    const bool invoice = line.startsWith(u"FI");
    const FixedRecord r(line, file, sorted.index);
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
