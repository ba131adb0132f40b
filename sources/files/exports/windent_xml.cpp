// "Windent XML": a report saved as XML, one text box per line. Text box "_U6" starts a
// document (its number), "_U7" is the date, "_U8" the amount, "_U9" the customer text.
// Every document is a VAT-exempt invoice.

#include <optional>

#include "app/run_context.h"
#include "base/dates.h"
#include "journal/sales_run.h"
#include "sources/files/converters.h"
#include "sources/files/exports/export_common.h"
#include "sources/files/exports/text_input.h"
#include "sources/files/exports/windent_customer.h"

namespace creavelt {

namespace {

// The id of a text box line ("_U6"), or an empty text for other lines.
QString textBoxId(const QString& line) {
  if (!line.trimmed().startsWith(u"<xfrx:textbox")) return {};
  qsizetype at = line.indexOf(u"uniqueid=");
  if (at < 0) return {};
  at += 9;
  if (at < line.size() && (line[at] == u'"' || line[at] == u'\'')) ++at;
  qsizetype end = at;
  while (end < line.size() && line[end] != u' ' && line[end] != u'"' && line[end] != u'\'' && line[end] != u'>') ++end;
  return line.mid(at, end - at);
}

// The text of a text box: the element's text, without the closing tag.
QString textBoxValue(const QString& line) { return lineElementValue(line); }

// The first ten characters with "/" between the parts: "05-03-2015" is "05/03/2015"; a date
// written year first ("2015-03-05") is turned around to the same form.
QString dateText(const QString& value) {
  QString date = value.trimmed().left(10).replace(u'-', u'/');
  if (date.size() == 10 && date[4] == u'/' && date[7] == u'/') {
    date = date.mid(8, 2) + u'/' + date.mid(5, 2) + u'/' + date.left(4);
  }
  return date;
}

struct WindentDocument {
  int line = 0;
  QString numberText;
  QString dateText;
  int dateLine = 0;
  QString amountText;
  int amountLine = 0;
  QString customerText;
};

const Money kStampThreshold = Money::fromUnits(77);
const Money kStampDuty = Money::fromUnits(2);

void writeDocument(SalesRun& run, const WindentDocument& d, const QString& file, const QString& activity) {
  JournalDocument doc;
  doc.number = documentNumberText(amountItalian(d.numberText, {file, d.line, QStringLiteral("numero documento")}));
  doc.date = dayMonthYear(d.dateText, {file, d.dateLine ? d.dateLine : d.line, QStringLiteral("data documento")});
  const Money amount =
      amountItalian(QString(d.amountText).remove(u'.'), {file, d.amountLine ? d.amountLine : d.line, QStringLiteral("importo")});
  const QString ref = documentRef(doc, file, d.line);

  // Above 77,00 the 2,00 of the stamp duty is a group of its own.
  const bool stamp = amount > kStampThreshold;
  run.staging().clear();
  run.staging().add(QStringLiteral("0"), stamp ? amount - kStampDuty : amount, Money());
  if (stamp) run.staging().add(QStringLiteral("00"), kStampDuty, Money());
  takeStagedGroups(run, doc, ref);
  run.addToRiepilogo(doc.vatGroups, +1);

  doc.taxableTotal = amount;
  doc.taxTotal = Money();
  doc.documentTotal = amount;
  doc.activity = activity;
  doc.customer = parseWindentCustomer(d.customerText);
  run.write(doc, CounterRecordRule::Always);
}

}  // namespace

void WindentXML(RunContext& ctx) {
  SalesRun run(ctx, QStringLiteral("Attendere raccolta dati......"));
  const TextSource source = TextSource::open(sourcePathSetting(ctx));
  const QString file = source.fileName();

  int documents = 0;
  DateSpan span;
  for (LineReader r(source); r.next();) {
    const QString id = textBoxId(r.text());
    if (id == u"_U6") ++documents;
    if (id == u"_U7") span.see(dateText(textBoxValue(r.text())));
  }
  requireRecordsOfKind(source, documents > 0, QStringLiteral("Windent XML"),
                       QStringLiteral("caselle di testo _U6 (numero documento)"));
  ctx.setGaugeMaximum(documents);
  ctx.setPeriodLabels(span.first, span.last);

  run.openJournal(headerOf(HeaderVariant::Plain));
  const QString activity = run.invoiceActivity();

  std::optional<WindentDocument> doc;
  for (LineReader reader(source); reader.next();) {
    const QString& line = reader.text();
    const int i = reader.index();
    const QString id = textBoxId(line);
    if (id.isEmpty()) continue;
    if (id == u"_U6") {
      if (doc) {
        writeDocument(run, *doc, file, activity);
        ctx.stepGauge();
      }
      doc.emplace();
      doc->line = i + 1;
      doc->numberText = textBoxValue(line);
    } else if (!doc) {
      continue;  // text boxes before the first document belong to the page heading
    } else if (id == u"_U7") {
      doc->dateText = dateText(textBoxValue(line));
      doc->dateLine = i + 1;
      ctx.setStatus(QStringLiteral("Elaborazione data ") + doc->dateText);
    } else if (id == u"_U8") {
      doc->amountText = textBoxValue(line);
      doc->amountLine = i + 1;
    } else if (id == u"_U9") {
      doc->customerText = textBoxValue(line);
    }
  }
  if (doc) {
    writeDocument(run, *doc, file, activity);
    ctx.stepGauge();
  }
  run.finish();
}

}  // namespace creavelt
