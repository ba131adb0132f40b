// "DANEA": the XML export Documenti.DefXml, read line by line (one element per line).
//
// Inside a document the payments come before the rows: from <Payments> on, <Total> and
// <VatCode> belong to the rows and <Date> to the payments; every other element keeps its
// meaning wherever it stands.

#include <optional>

#include "app/config.h"
#include "app/run_context.h"
#include "base/number.h"
#include "journal/sales_run.h"
#include "sources/files/converters.h"
#include "sources/files/exports/export_common.h"
#include "sources/files/exports/text_input.h"

namespace creavelt {

namespace {

// The document being read (the staging invoice).
struct DaneaDocument {
  int line = 0;  // of <Document>
  std::int64_t number = 0;
  QDate date;
  Money withholding;
  QString type;
  Money taxable;  // TotalWithoutTax
  Money tax;      // VatAmount
  QString name, address, city, province;
  QString vatNumber, fiscalCode;
  bool paid = false;
  QString costCodeText;
  std::int64_t costCodeNumber = 0;
  Money costAmount;
  bool inPayments = false;
};

// The row being read.
struct DaneaRow {
  bool present = false;
  Money total;
  QString vatCodeText;
  std::int64_t vatCodeNumber = 0;
};

// (units / den) in 1/10000 brought to cents, halves away from zero, in one exact step.
Money centsOf(__int128 units, std::int64_t den) {
  return Money::fromCents(divideRounded(units, static_cast<__int128>(den) * 100, Rounding::HalfAwayFromZero));
}

QString twoDigits(std::int64_t n) { return QString::fromLatin1(formatNumber(n, "00")); }

// "2015-03-05" shown as "05/03/2015".
QString labelOfIsoText(const QString& iso) {
  if (iso.size() < 10) return iso;
  return iso.mid(8, 2) + u'/' + iso.mid(5, 2) + u'/' + iso.left(4);
}

class DaneaReader {
 public:
  DaneaReader(RunContext& ctx, SalesRun& run, const TextSource& source)
      : ctx_(ctx), run_(run), source_(source), file_(source.fileName()) {
    Config& config = ctx.config();
    activity_ = run.invoiceActivity();
    ordinaria_ = ctx.selection().contabilitaOrdinaria;
    pagato_ = config.flag(u"Pagato");
    causale_ = config.text(u"CausaleIncasso").left(3);
    contoIvaDefault_ = config.text(u"ContoIvaDefault");
    const QString invoices = ctx.selection().serieFatture.trimmed();
    const QString notes = ctx.selection().serieNote.trimmed();
    if (!invoices.isEmpty() && !notes.isEmpty()) {
      invoiceSeries_ = invoices;
      noteSeries_ = notes;
    }
  }

  void run() {
    for (LineReader r(source_); r.next();) {
      line_ = r.index() + 1;
      readLine(r.text().trimmed());
      ctx_.stepGauge();
    }
    if (doc_) {
      throw sourceError({file_, doc_->line, QStringLiteral("Document")},
                        QStringLiteral("il documento non è chiuso da </Document>: il file è incompleto."));
    }
  }

 private:
  SourcePlace place(const QString& field) const { return {file_, line_, field}; }
  Money amount(const QString& value, const QString& field) const { return amountDot(value, place(field)); }

  bool is(const QString& line, QStringView tag) const { return opensElement(line, tag); }

  void readLine(const QString& line) {
    if (is(line, u"Document")) {
      doc_.emplace();
      doc_->line = line_;
      run_.staging().clear();
      return;
    }
    if (!doc_) {
      if (is(line, u"Name")) ctx_.config().set(u"Utente", lineElementValue(line));
      return;
    }
    DaneaDocument& d = *doc_;
    const QString value = lineElementValue(line);
    if (is(line, u"Paid")) {
      d.paid = value == u"true";
    } else if (is(line, u"/Document")) {
      endDocument();
      doc_.reset();
    } else if (is(line, u"Payments")) {
      d.inPayments = true;
    } else if (is(line, u"Row")) {
      row_ = DaneaRow{};
    } else if (is(line, u"/Row")) {
      endRow();
    } else if (d.inPayments && is(line, u"Total")) {
      row_.present = true;
      row_.total = amount(value, QStringLiteral("Total"));
    } else if (d.inPayments && is(line, u"VatCode")) {
      row_.present = true;
      row_.vatCodeText = value;
      row_.vatCodeNumber = parseWholeNumber(value).value_or(0);
    } else if (is(line, u"Number")) {
      d.number = wholeNumber(value, place(QStringLiteral("Number")));
    } else if (is(line, u"Date")) {
      // From <Payments> on, dates are due dates of the instalments, not the document's.
      if (!d.inPayments) d.date = isoDate(value, place(QStringLiteral("Date")));
    } else if (is(line, u"WithholdingTaxAmount")) {
      d.withholding = amount(value, QStringLiteral("WithholdingTaxAmount"));
    } else if (is(line, u"DocumentType")) {
      d.type = value;
    } else if (is(line, u"PricesIncludeVat")) {
      pricesIncludeVat_ = value == u"true";
    } else if (is(line, u"TotalWithoutTax")) {
      d.taxable = amount(value, QStringLiteral("TotalWithoutTax"));
    } else if (is(line, u"VatAmount")) {
      d.tax = amount(value, QStringLiteral("VatAmount"));
    } else if (is(line, u"Total")) {
      amount(value, QStringLiteral("Total"));  // the document's own total is not used, but must read
    } else if (is(line, u"CustomerName")) {
      d.name = value.toUpper();
    } else if (is(line, u"CustomerAddress")) {
      d.address = value.toUpper();
    } else if (is(line, u"CustomerCity")) {
      d.city = value.toUpper();
    } else if (is(line, u"CustomerProvince")) {
      d.province = value.toUpper();
    } else if (is(line, u"CustomerVatCode") || is(line, u"CustomerFiscalCode")) {
      // Programs put a VAT number in either tag: a code that starts with a digit is one.
      const QString code = value.trimmed();
      if (code.isEmpty()) return;
      (code[0].isDigit() ? d.vatNumber : d.fiscalCode) = code;
    } else if (is(line, u"CostVatCode")) {
      if (!value.isEmpty()) {
        d.costCodeText = value;
        d.costCodeNumber = parseWholeNumber(QString(value).replace(u'X', u'A')).value_or(0);
      }
    } else if (is(line, u"CostAmount")) {
      d.costAmount = amount(value, QStringLiteral("CostAmount"));
    }
  }

  // The accounting code of a source VAT code: Raccordo's, else the code's number as two digits.
  QString codeOf(const QString& text, std::int64_t number) const {
    const RaccordoRow* row = run_.raccordo(text);
    if (row && !row->contabile.trimmed().isEmpty()) return row->contabile;
    return twoDigits(number);
  }

  void endRow() {
    if (!row_.present) return;
    run_.staging().add(codeOf(row_.vatCodeText, row_.vatCodeNumber), row_.total, Money());
    row_ = DaneaRow{};
  }

  // +1 invoice, -1 credit note, 0 not converted.
  int signOf(const QString& type) const {
    if (!invoiceSeries_.isEmpty()) {
      if (type == invoiceSeries_) return +1;
      if (type == noteSeries_) return -1;
      return 0;
    }
    return type == u"I" || type == u"F" ? +1 : -1;
  }

  void endDocument() {
    DaneaDocument& d = *doc_;
    if (!d.costAmount.isZero()) run_.staging().add(codeOf(d.costCodeText, d.costCodeNumber), d.costAmount, Money());
    const int sign = signOf(d.type);
    if (sign == 0) return;
    if (!d.date.isValid()) {
      throw sourceError({file_, d.line, QStringLiteral("Date")}, QStringLiteral("il documento non ha la data."));
    }

    JournalDocument doc;
    Money taxableSum;
    std::vector<VatGroup> staged;
    for (const VatGroup& g : run_.staging().groups()) {
      const Money gross = g.taxable.abs();
      std::int64_t rate = parseWholeNumber(g.code).value_or(0);
      if (rate > 49) rate = 0;
      VatGroup group{g.code, gross, Money()};
      if (pricesIncludeVat_) {
        group.taxable = centsOf(static_cast<__int128>(gross.raw()) * 100, 100 + rate);
        group.tax = gross - group.taxable;
      } else {
        group.tax = centsOf(static_cast<__int128>(gross.raw()) * rate, 100);
      }
      if (group.taxable.isZero()) continue;
      staged.push_back(group);
      taxableSum += group.taxable * sign;
    }
    run_.addToRiepilogo(staged, sign);

    doc.number = documentNumberText(Money::fromUnits(d.number));
    doc.date = d.date;
    doc.isCreditNote = sign < 0;
    doc.vatGroups = staged;
    doc.taxableTotal = taxableSum.abs();
    doc.documentTotal = d.taxable.abs() + d.tax.abs();
    doc.taxTotal = doc.documentTotal - doc.taxableTotal;
    doc.withholding = d.withholding;  // the writer adds it as the group CodiceIvaRitenuta
    doc.activity = activity_;
    doc.customer.name = d.name;
    doc.customer.address = d.address;
    doc.customer.city = d.city;
    doc.customer.province = d.province;
    doc.customer.vatNumber = d.vatNumber;
    doc.customer.fiscalCode = d.fiscalCode;
    doc.customer.naturalPerson = naturalPersonStandard(d.fiscalCode);

    // The counter-entry record: the revenue accounts in ordinary accounting, the collection
    // when the document itself says it was paid.
    doc.writeCounterRecord = ordinaria_ || pagato_;
    if (ordinaria_) {
      for (const VatGroup& g : staged) doc.counterEntries.push_back({contoIvaDefault_, g.code, g.taxable});
    }
    if (d.paid) doc.collection = Collection{causale_, d.date};
    run_.journal().WriteDocument(doc);
  }

  RunContext& ctx_;
  SalesRun& run_;
  const TextSource& source_;
  QString file_;
  int line_ = 0;
  QString activity_;
  bool ordinaria_ = false;
  bool pagato_ = false;
  QString causale_;
  QString contoIvaDefault_;
  QString invoiceSeries_;  // both empty unless both series are set
  QString noteSeries_;
  bool pricesIncludeVat_ = true;  // a new document does not reset it
  std::optional<DaneaDocument> doc_;
  DaneaRow row_;
};

}  // namespace

void Danea(RunContext& ctx) {
  SalesRun run(ctx, QStringLiteral("Attendere raccolta dati......"));
  const TextSource source = TextSource::open(fileInOutputFolder(ctx, QStringLiteral("Documenti.DefXml")));
  requireRecordsOfKind(source, source.anyLine([](const QString& l) { return opensElement(l, u"Document"); }),
                       QStringLiteral("DANEA"), QStringLiteral("elementi <Document>"));

  // Survey: the first <Date> starts the period, each later one not before it ends it.
  QString from;
  QString to;
  bool first = true;
  for (LineReader r(source); r.next();) {
    const QString line = r.text().trimmed();
    if (!line.startsWith(u"<Date>")) continue;
    const QString date = lineElementValue(line).trimmed();
    if (first) {
      from = date;
      first = false;
    } else if (!date.isEmpty() && date >= from) {
      to = date;
    }
  }
  if (to.isEmpty()) to = from;
  ctx.setPeriodLabels(labelOfIsoText(from), labelOfIsoText(to));
  ctx.setGaugeMaximum(source.lineCount());

  Config& config = ctx.config();
  HeaderOptions header;
  header.variant = HeaderVariant::Withholding;
  header.withholdingAccount = config.text(u"ContoRitenuta");
  header.withholdingCode = config.text(u"CodiceIvaRitenuta");
  header.headerCode = QStringLiteral("000000");
  run.openJournal(header);

  DaneaReader(ctx, run, source).run();
  run.finish();
}

}  // namespace creavelt
