// "FATTURE SDI": a folder of electronic invoices, plain or signed, becomes FT.DAT and FT.PDF.

#include <algorithm>

#include <QDir>

#include "app/config.h"
#include "app/run_context.h"
#include "base/dates.h"
#include "base/run_error.h"
#include "base/text.h"
#include "einvoice/converters.h"
#include "einvoice/folder_staging.h"
#include "einvoice/invoice_batch.h"
#include "einvoice/invoice_sources.h"
#include "journal/journal_document.h"
#include "journal/sales_run.h"

namespace creavelt {
namespace {

// The customer's identifier is a VAT number when it begins with "0" or is made of 11
// digits (a company's fiscal code is its VAT number); otherwise a fiscal code.
bool isVatNumber(const QString& code) {
  if (code.startsWith(u'0')) return true;
  if (code.size() != 11) return false;
  for (QChar c : code) {
    if (c < u'0' || c > u'9') return false;
  }
  return true;
}

// The customer record of an invoice, made where the invoice is read (on its worker). The
// fields it is made of are read by nothing else: they go now, on the worker too, instead of
// with the whole folder at the end.
CustomerData takeCustomer(StagedInvoice& inv) {
  CustomerData c;
  c.name = inv.cliente.trimmed().toUpper();
  c.address = inv.indirizzo.trimmed().toUpper();
  c.city = inv.citta.trimmed().toUpper();
  c.postcode = inv.cap.trimmed().toUpper();
  c.province = inv.prov.trimmed().toUpper();
  const QString code = inv.codFisc.trimmed().toUpper();
  if (isVatNumber(code)) {
    c.vatNumber = code;
  } else {
    c.fiscalCode = code;
  }
  c.naturalPerson = naturalPersonNoLeadingZeroRule(c.fiscalCode);
  for (QString* raw : {&inv.cliente, &inv.indirizzo, &inv.citta, &inv.cap, &inv.prov, &inv.codFisc}) *raw = QString();
  return c;
}

// Every invoice of the folder and of its archives, staged in list order.
StagedFolder stageFolder(RunContext& ctx, const QString& folder, int workers) {
  const std::vector<InvoiceSource> sources = listInvoiceSources(folder);
  ctx.setGaugeMaximum(static_cast<int>(sources.size()));
  ctx.setGaugePosition(0);
  ctx.setGaugeState(GaugeState::Checking);

  const QDir dir(folder);
  StagedFolder staged;
  staged.invoices.reserve(sources.size());  // most files hold one invoice
  const auto prepare = [](StagedInvoice& inv) { inv.customer = takeCustomer(inv); };
  stageSources(sources, workers, prepare, [&](std::size_t i, StagedItem& item) {
    ctx.setStatus(QDir::toNativeSeparators(dir.filePath(sources[i].name)));
    if (item.error) std::rethrow_exception(item.error);
    for (auto& [name, parsed] : item.files) {
      if (!parsed.isInvoice) {
        staged.skipped << name;
      } else {
        for (StagedInvoice& inv : parsed.invoices) staged.invoices.push_back(std::move(inv));
      }
    }
    ctx.stepGauge();
  });
  return staged;
}

// The liability code of the document record.
QChar liabilityCode(const QString& esigibilita, bool creditNote) {
  if (esigibilita == u"S") return creditNote ? u'K' : u'J';
  if (esigibilita == u"D") return creditNote ? u'C' : u'S';
  return u'N';
}

JournalDocument buildDocument(SalesRun& run, StagedInvoice& inv, const QString& activity, bool ordinaria) {
  JournalDocument doc;
  doc.number = inv.numFat.right(6).trimmed();
  doc.date = inv.dataFat;
  doc.isCreditNote = inv.tipoDoc == u"TD04";
  const int sign = doc.isCreditNote ? -1 : 1;
  doc.liability = liabilityCode(inv.esigibilita, doc.isCreditNote);

  for (const StagedVat& row : inv.vat) {
    // With the two-digit key as its fallback a missing mapping is not recorded: the
    // document's name is not needed.
    const QString code = run.vatCode(row.civa, VatFallback::TwoDigitKey, QString());
    const VatGroup group{code, row.importo, row.imposta};
    doc.vatGroups.push_back(group);
    run.addToRiepilogo({group}, sign, row.flag);
    doc.taxableTotal += row.importo;
    doc.taxTotal += row.imposta;
    if (ordinaria) {
      const RaccordoRow* raccordo = run.raccordo(row.civa);
      doc.counterEntries.push_back(CounterEntry{raccordo ? raccordo->partita : QString(), code, row.importo});
    }
  }
  // The writer adds the withholding as one more VAT group, outside the totals and Riepilogo.
  doc.withholding = inv.ritenuta;
  doc.documentTotal = inv.totale;
  doc.activity = activity;

  doc.customer = std::move(inv.customer);
  return doc;
}

}  // namespace

void FattSDI(RunContext& ctx) { FattSDI(ctx, defaultInvoiceWorkers()); }

void FattSDI(RunContext& ctx, int workers) {
  Config& config = ctx.config();
  // The files of an earlier run go first: a run that stops must not leave them looking new.
  ctx.output().removeStale(QStringLiteral("FT.DAT"));
  ctx.output().removeStale(QStringLiteral("FT.PDF"));

  StagedFolder staged = stageFolder(ctx, config.text(u"StringaSQL"), workers);
  std::vector<StagedInvoice>& invoices = staged.invoices;

  // One issuer's invoices with distinct numbers, or nothing is written.
  if (hasMixedIssuers(invoices)) {
    ctx.warning(mixedIssuersWarning());
    throw RunError::alreadyReported(QStringLiteral("Pronto"));
  }
  const QString duplicates = markDuplicates(invoices);
  if (!duplicates.isEmpty()) {
    ctx.warning(duplicates);
    throw RunError::alreadyReported(QStringLiteral("Pronto"));
  }

  const std::vector<std::size_t> order = writingOrder(invoices);
  if (!order.empty()) ctx.setPeriodLabels(invoices[order.front()].dataFat, invoices[order.back()].dataFat);
  ctx.setGaugePosition(0);
  ctx.setGaugeMaximum(static_cast<int>(invoices.size()));
  ctx.setGaugeState(GaugeState::Working);

  SalesRun run(ctx, QStringLiteral("Attendere raccolta dati......"));
  HeaderOptions header;
  header.variant = HeaderVariant::Withholding;
  header.withholdingAccount = config.text(u"ContoRitenuta");
  header.withholdingCode = Formatta(config.text(u"CodiceIvaRitenuta"), 2);
  header.headerCode = QStringLiteral("054055");
  run.openJournal(header);

  const QString activity = run.invoiceActivity();
  const bool ordinaria = ctx.selection().contabilitaOrdinaria;
  for (std::size_t i : order) {
    StagedInvoice& inv = invoices[i];
    JournalDocument doc = buildDocument(run, inv, activity, ordinaria);
    ctx.setStatus(documentLabel(doc.number, formatDate(inv.dataFat)));
    run.write(doc, CounterRecordRule::Always);
    ctx.stepGauge();
  }

  // The rows are written: their memory goes before the summary report is painted, which
  // needs as much again for a moment.
  std::vector<StagedInvoice>().swap(invoices);

  if (!staged.skipped.isEmpty()) {
    ctx.warning(QStringLiteral("File della cartella che non sono fatture elettroniche, non importati:\n") +
                staged.skipped.join(u'\n'));
  }
  run.finish(QStringLiteral("Pronto"), false);
}

}  // namespace creavelt
