// "MAESTRO PRO": the sales tables vendite (one row per document) and arcart_v (its lines)
// under the alias Velt.

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "app/aliases.h"
#include "app/config.h"
#include "app/run_context.h"
#include "base/dates.h"
#include "base/run_error.h"
#include "base/number.h"
#include "journal/sales_run.h"
#include "sources/db/converters.h"
#include "sources/db/source_access.h"

namespace creavelt {

namespace {

// The documents of the selection. The document date datafat is day/month/year text: the
// month and number modes match it by its tail; the date mode reads every document and
// keeps those of the range (inPeriod).
struct DocumentsFilter {
  QString where;
  SourceParams params;
  QStringList select() const { return {QStringLiteral("select * from vendite"), where}; }
};

DocumentsFilter documentsFilter(RunContext& ctx) {
  const Selection& sel = ctx.selection();
  QString filter;
  SourceParams params;
  switch (sel.criterion) {
    case Criterion::Month:
      filter = QStringLiteral("WHERE datafat LIKE :Periodo");
      params = {{QStringLiteral("Periodo"),
                 QStringLiteral("%/") + QString::fromLatin1(formatNumber(std::int64_t{sel.month}, "00")) + u'/' +
                     QString::number(sel.year())}};
      break;
    case Criterion::Number:
      filter = QStringLiteral("WHERE datafat LIKE :Periodo AND numfat>=:Da AND numfat<=:A");
      params = {{QStringLiteral("Periodo"), QStringLiteral("%/") + QString::number(sel.year())},
                {QStringLiteral("Da"), numberFrom(ctx)},
                {QStringLiteral("A"), numberTo(ctx)}};
      break;
    case Criterion::Date:
      filter = QStringLiteral("WHERE numreg>0");
      break;
  }
  return {filter, params};
}

// Which document a message is about: the label is made only for a message, not for every
// document read.
struct DocumentRef {
  const QString& number;
  const QString& date;
  QString label() const { return documentLabel(number, date); }
};

// The selection's documents by their NumReg: how many there are, and the whole NumReg
// values among them, ascending and each once. One reading of the documents serves both the
// gauge and the choice of lines.
struct SelectedDocuments {
  int count = 0;
  std::vector<qint64> numRegs;
};

SelectedDocuments selectedDocuments(const QSqlDatabase& db, const DocumentsFilter& filter) {
  SelectedDocuments selected;
  SourceQuery q(db, {QStringLiteral("select numreg from vendite"), filter.where}, filter.params);
  const SourceQuery::Field numRegField = q.field(QStringLiteral("numreg"));
  while (q.next()) {
    ++selected.count;
    // A NumReg that is not whole has no lines: its document stops the run when it is read.
    if (const auto numReg = q.whole(numRegField)) selected.numRegs.push_back(*numReg);
  }
  std::sort(selected.numRegs.begin(), selected.numRegs.end());
  selected.numRegs.erase(std::unique(selected.numRegs.begin(), selected.numRegs.end()), selected.numRegs.end());
  return selected;
}

// The lines of every document of the selection, read in one query (not one per document):
// each document's lines summed by rate, in rate order, as a list of VAT groups beside the
// selection's NumReg. A document's VAT groups: each rate's sum with its tax at that rate,
// the two-digit rate as the key. The query reads the lines of the span of NumReg the
// selection covers in NumReg order, walking the selection's own NumReg beside them (a
// month's documents are nearly always one run of registrations), and adds them up here:
// a plain walk of the lines' index costs the database far less than its grouping.
class LinesByDocument {
 public:
  explicit LinesByDocument(const QSqlDatabase& db, std::vector<qint64> numRegs) : numRegs_(std::move(numRegs)) {
    const std::vector<qint64>& wanted = numRegs_;
    firstGroup_.assign(wanted.size() + 1, 0);
    if (wanted.empty()) return;
    SourceQuery q(db,
                  {QStringLiteral("select numreg,iva,importo from arcart_v"),
                   QStringLiteral("where numreg>=:Da and numreg<=:A"), QStringLiteral("order by numreg,iva,importo")},
                  {{QStringLiteral("Da"), wanted.front()}, {QStringLiteral("A"), wanted.back()}});
    const SourceQuery::Field numRegField = q.field(QStringLiteral("numreg"));
    const SourceQuery::Field rateField = q.field(QStringLiteral("iva"));
    const SourceQuery::Field amountField = q.field(QStringLiteral("importo"));
    // Each line of the selection as its document's place among the NumReg, its rate and its
    // sum; lines of one document and rate are added into one as they follow each other.
    struct Line {
      std::size_t document;
      Money rate;
      FieldSum amount;
    };
    std::vector<Line> lines;
    lines.reserve(wanted.size() * 3);
    bool ordered = true;
    auto next = wanted.begin();
    while (q.next()) {
      const auto numReg = q.whole(numRegField);
      if (!numReg) continue;  // no document has it: the documents' NumReg is checked whole
      if (next != wanted.begin() && *numReg < *(next - 1)) next = wanted.begin();  // read out of order
      next = std::lower_bound(next, wanted.end(), *numReg);
      if (next == wanted.end() || *next != *numReg) continue;  // a document outside the selection
      const auto document = static_cast<std::size_t>(next - wanted.begin());
      const Money rate = q.money(rateField);
      if (!lines.empty() && lines.back().document == document && lines.back().rate == rate) {
        q.addTo(amountField, lines.back().amount);
        continue;
      }
      ordered = ordered && (lines.empty() || lines.back().document <= document);
      lines.push_back({document, rate, {}});
      q.addTo(amountField, lines.back().amount);
    }
    // A database that orders NumReg otherwise (as text) still gives each document's lines
    // together: they are put in the selection's order, each document's as read.
    if (!ordered) {
      std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.document < b.document; });
    }
    groups_.reserve(lines.size());
    std::size_t document = 0;
    for (const Line& line : lines) {
      while (document < line.document) firstGroup_[++document] = groups_.size();
      groups_.push_back({line.rate, line.amount.value()});
      firstGroup_[document + 1] = groups_.size();
    }
    while (document < wanted.size()) firstGroup_[++document] = groups_.size();
  }

  void stage(SalesRun& run, qint64 numReg, const DocumentRef& ref) const {
    run.staging().clear();
    const std::optional<std::size_t> document = placeOf(numReg);
    if (!document || firstGroup_[*document] == firstGroup_[*document + 1]) {
      stopWithoutLines(ref.label(), QStringLiteral("arcart_v"), QStringLiteral("righe con il suo NumReg"));
    }
    for (std::size_t i = firstGroup_[*document]; i < firstGroup_[*document + 1]; ++i) {
      const RateSum& group = groups_[i];
      run.staging().add(codeOf(run, group.rate, ref), group.amount, taxAtRate(group.amount, group.rate));
    }
  }

 private:
  struct RateSum {
    Money rate;
    Money amount;
  };
  // A document's place among the NumReg, or none (a document written to the database after
  // the selection was read). Where the NumReg run without gaps up to it, the place is its
  // distance from the first; otherwise it is before that.
  std::optional<std::size_t> placeOf(qint64 numReg) const {
    if (numRegs_.empty() || numReg < numRegs_.front()) return std::nullopt;
    const quint64 distance = static_cast<quint64>(numReg) - static_cast<quint64>(numRegs_.front());
    const std::size_t guess = static_cast<std::size_t>(std::min<quint64>(distance, numRegs_.size() - 1));
    if (numRegs_[guess] == numReg) return guess;
    const auto found = std::lower_bound(numRegs_.begin(), numRegs_.begin() + static_cast<std::ptrdiff_t>(guess), numReg);
    if (*found != numReg) return std::nullopt;
    return static_cast<std::size_t>(found - numRegs_.begin());
  }
  // A rate's VAT code: with the two-digit key as its fallback the mapping records nothing, so
  // each rate is looked up once per run.
  const QString& codeOf(SalesRun& run, Money rate, const DocumentRef& ref) const {
    for (const auto& [known, code] : codes_)
      if (known == rate) return code;
    codes_.emplace_back(rate, run.vatCode(formatNumberQ(rate, "00"), VatFallback::TwoDigitKey, ref.label()));
    return codes_.back().second;
  }

  std::vector<qint64> numRegs_;           // the selection's, ascending, each once
  std::vector<std::size_t> firstGroup_;   // by place among them: where its groups start, and one past the last
  std::vector<RateSum> groups_;
  mutable std::vector<std::pair<Money, QString>> codes_;
};

// The postcode as five digits: a whole number zero-padded (a code of up to five digits is
// that already, padded on the left), anything else read as a number, 0 when it is none.
QString postcodeOf(const QString& text) {
  if (!text.isEmpty() && text.size() <= 5 &&
      std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
    return QString(5 - text.size(), u'0') + text;
  }
  return QString::fromLatin1(formatNumber(wholeOf(QVariant(text)).value_or(0), "00000"));
}

// The documents' fields, found once, in the order a document reads them (so a missing one
// is named as it would be met).
struct DocumentFields {
  DocumentFields(SourceQuery& q, bool pagato)
      : dataFat(q.field(QStringLiteral("DataFat"))),
        numFat(q.field(QStringLiteral("NumFat"))),
        tipo(q.field(QStringLiteral("Tipo"))),
        numReg(q.field(QStringLiteral("NumReg"))),
        imponibile(q.field(QStringLiteral("Imponibile"))),
        imposta(q.field(QStringLiteral("Imposta"))),
        totale(q.field(QStringLiteral("Totale"))),
        cliente(q.field(QStringLiteral("Cliente"))),
        pivaCf(q.field(QStringLiteral("PIvaCf"))),
        codFisc(q.field(QStringLiteral("CodFisc"))),
        indirizzo(q.field(QStringLiteral("Indirizzo"))),
        citta(q.field(QStringLiteral("Citta"))),
        cap(q.field(QStringLiteral("Cap"))),
        dataDoc(pagato ? q.field(QStringLiteral("DataDoc")) : SourceQuery::Field{}) {}
  SourceQuery::Field dataFat, numFat, tipo, numReg, imponibile, imposta, totale;
  SourceQuery::Field cliente, pivaCf, codFisc, indirizzo, citta, cap, dataDoc;
};

CustomerData customerOf(SourceQuery& docs, const DocumentFields& f) {
  CustomerData c;
  c.name = docs.text(f.cliente).trimmed();
  c.vatNumber = docs.text(f.pivaCf);
  c.fiscalCode = docs.text(f.codFisc);
  c.address = docs.text(f.indirizzo).trimmed();
  c.city = docs.text(f.citta).trimmed();
  c.postcode = postcodeOf(docs.text(f.cap).trimmed());
  c.naturalPerson = naturalPersonStandard(c.fiscalCode);
  return c;
}

qint64 wholeField(SourceQuery& docs, SourceQuery::Field field, const QString& name, const DocumentRef& ref) {
  const auto value = docs.whole(field);
  if (!value) throw RunError(ref.label() + QStringLiteral(": %1 non è un numero intero.").arg(name));
  return *value;
}

QDate dateField(const QVariant& value, const QString& field, const DocumentRef& ref) {
  if (const std::optional<QDate> date = dateOf(value)) return *date;
  return requireDate(value, field, ref.label());  // names the document and the value
}

}  // namespace

std::vector<SourceTable> maestroProTables() {
  // Each index covers a query's order, so neither query sorts: the documents by
  // datafat,numfat; the lines grouped by numreg,iva, their amounts read from the index itself.
  return {{QStringLiteral("vendite"), {QStringLiteral("datafat,numfat"), QStringLiteral("numfat")}},
          {QStringLiteral("arcart_v"), {QStringLiteral("numreg,iva,importo")}}};
}

void MaestroPro(RunContext& ctx) {
  QSqlDatabase db = connectAlias(ctx.brevanta(), QStringLiteral("Velt"), maestroProTables());
  SalesRun run(ctx, QStringLiteral("Attendere raccolta dati......"));
  run.openJournal({HeaderVariant::Plain});
  const Selection& sel = ctx.selection();
  const Config& config = ctx.config();
  const bool pagato = config.flag(u"Pagato");
  const QString causale = config.text(u"CausaleIncasso").left(3);

  const DocumentsFilter filter = documentsFilter(ctx);
  std::optional<std::pair<QDate, QDate>> range;
  if (sel.criterion == Criterion::Date) range = dateRange(ctx);
  SelectedDocuments selected = selectedDocuments(db, filter);
  ctx.setGaugeMaximum(selected.count);
  const LinesByDocument lines(db, std::move(selected.numRegs));
  SourceQuery docs(db, filter.select() + QStringList{QStringLiteral("order by datafat,numfat")}, filter.params);

  std::optional<DocumentFields> f;
  while (docs.next()) {
    if (!f) {
      // The fields found, the documents are read on while each is written.
      f.emplace(docs, pagato);
      docs.readAhead();
    }
    const QString dataFat = docs.text(f->dataFat);
    const QString numFat = docs.text(f->numFat);
    const DocumentRef ref{numFat, dataFat};
    JournalDocument doc;
    doc.date = dateField(dataFat, QStringLiteral("DataFat"), ref);
    if (range && (doc.date < range->first || doc.date > range->second)) {
      ctx.stepGauge();
      continue;
    }
    ctx.setStatus(sel.criterion == Criterion::Number ? QStringLiteral("Elaborazione numero ") + numFat
                                                     : QStringLiteral("Elaborazione data ") + dataFat);
    doc.isCreditNote = docs.text(f->tipo).trimmed() != u"F";
    lines.stage(run, wholeField(docs, f->numReg, QStringLiteral("NumReg"), ref), ref);
    doc.taxableTotal = docs.money(f->imponibile);
    doc.taxTotal = docs.money(f->imposta);
    doc.documentTotal = docs.money(f->totale);
    run.staging().agreeTotals(doc.taxableTotal, doc.taxTotal);
    doc.vatGroups = run.staging().groups();
    run.addToRiepilogo(doc.vatGroups, SalesRun::documentSign(doc.isCreditNote));

    doc.number = QString::number(wholeField(docs, f->numFat, QStringLiteral("NumFat"), ref));
    doc.activity = run.activityByKind(doc.isCreditNote);
    doc.liability = u'N';
    doc.customer = customerOf(docs, *f);
    if (pagato) doc.collection = Collection{causale, dateField(docs.value(f->dataDoc), QStringLiteral("DataDoc"), ref)};
    run.write(doc, CounterRecordRule::CollectionOnly);
    ctx.stepGauge();
  }
  run.finish();
}

}  // namespace creavelt
