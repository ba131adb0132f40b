// "FATTURE SDI": a folder of electronic invoices, plain or signed, becomes FT.DAT and FT.PDF.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <type_traits>

#include <QDir>

#include "app/config.h"
#include "app/run_context.h"
#include "base/dates.h"
#include "base/run_error.h"
#include "base/text.h"
#include "einvoice/converters.h"
#include "einvoice/invoice_batch.h"
#include "einvoice/pkcs7.h"
#include "journal/journal_document.h"
#include "journal/sales_run.h"

namespace creavelt {
namespace {

QByteArray readWholeFile(const std::filesystem::path& path, const QString& name) {
  std::ifstream in(path, std::ios::binary);
  QByteArray bytes;
  if (in) {
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size >= 0 && size < (std::streamoff(1) << 30)) {
      bytes.resize(static_cast<qsizetype>(size));
      in.read(bytes.data(), size);
      if (in.gcount() == size) return bytes;
    }
  }
  throw RunError(QStringLiteral("File %1: impossibile leggerlo.").arg(name));
}

QByteArray readInvoiceFile(const std::filesystem::path& path, const QString& name) {
  if (name.right(3).toUpper() == u"P7M") {
    try {
      return ExtractPKCS7Content(readWholeFile(path, name));
    } catch (const EOpenSSL& e) {
      throw RunError(QStringLiteral("File %1: file firmato non leggibile (%2).").arg(name, e.step()), e.errorText());
    }
  }
  return readWholeFile(path, name);
}

// A file of the folder: its name as listed and shown, and the path it is opened by.
struct FolderFile {
  QString name;
  std::filesystem::path path;
};

// A file name as the user sees it. A name that is not valid in the system's encoding (a
// folder copied from an old system) is shown with replacement characters, while the file
// is still opened by its own bytes.
QString displayName(const std::filesystem::path& name) {
  if constexpr (std::is_same_v<std::filesystem::path::value_type, char>) {
    return QString::fromUtf8(name.native());
  } else {
    return QString::fromStdU16String(name.u16string());
  }
}

// The folder's files named like "*.xml*" (plain .xml and signed .xml.p7m, any letter case),
// in alphabetical order regardless of case, as the folder list shows them. Hidden files
// (a leading dot: the resource forks a Mac leaves beside copied files) are not listed.
std::vector<FolderFile> invoiceFiles(const QString& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path dir(folder.toStdU16String());
  if (!fs::is_directory(dir, ec)) throw RunError(QStringLiteral("La cartella delle fatture %1 non esiste.").arg(folder));
  std::vector<FolderFile> files;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code entryError;  // an entry that cannot be examined is simply not an invoice file
    if (!it->is_regular_file(entryError)) continue;
    const QString name = displayName(it->path().filename());
    if (!name.startsWith(u'.') && name.contains(QLatin1String(".xml"), Qt::CaseInsensitive)) {
      files.push_back({name, it->path()});
    }
  }
  if (ec) {
    throw RunError(QStringLiteral("Impossibile leggere la cartella delle fatture %1: %2")
                       .arg(folder, QString::fromStdString(ec.message())));
  }
  std::sort(files.begin(), files.end(), [](const FolderFile& a, const FolderFile& b) {
    const int c = a.name.compare(b.name, Qt::CaseInsensitive);
    if (c != 0) return c < 0;
    if (a.name != b.name) return a.name < b.name;
    return a.path.native() < b.path.native();  // two names shown alike
  });
  return files;
}

StagedFolder stageFolder(RunContext& ctx, const QString& folder) {
  const std::vector<FolderFile> files = invoiceFiles(folder);
  ctx.setGaugeMaximum(static_cast<int>(files.size()));
  ctx.setGaugePosition(0);
  ctx.setGaugeState(GaugeState::Checking);

  const QDir dir(folder);
  StagedFolder staged;
  InvoiceParser parser;
  for (int i = 0; i < static_cast<int>(files.size()); ++i) {
    const FolderFile& file = files[static_cast<std::size_t>(i)];
    ctx.setStatus(QDir::toNativeSeparators(dir.filePath(file.name)));
    ParsedFile parsed = ParseXML(parser, readInvoiceFile(file.path, file.name), file.name, i);
    if (!parsed.isInvoice) {
      staged.skipped << file.name;
    } else {
      for (StagedInvoice& inv : parsed.invoices) staged.invoices.push_back(std::move(inv));
    }
    ctx.stepGauge();
  }
  return staged;
}

// The liability code of the document record.
QChar liabilityCode(const QString& esigibilita, bool creditNote) {
  if (esigibilita == u"S") return creditNote ? u'K' : u'J';
  if (esigibilita == u"D") return creditNote ? u'C' : u'S';
  return u'N';
}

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

JournalDocument buildDocument(SalesRun& run, const StagedInvoice& inv, const QString& activity, bool ordinaria) {
  JournalDocument doc;
  doc.number = inv.numFat.right(6).trimmed();
  doc.date = inv.dataFat;
  doc.isCreditNote = inv.tipoDoc == u"TD04";
  const int sign = doc.isCreditNote ? -1 : 1;
  doc.liability = liabilityCode(inv.esigibilita, doc.isCreditNote);

  const QString ref = QStringLiteral("%1 (%2)").arg(doc.number, inv.fileXml);
  for (const StagedVat& row : inv.vat) {
    const QString code = run.vatCode(row.civa, VatFallback::TwoDigitKey, ref);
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

  CustomerData& c = doc.customer;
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
  return doc;
}

}  // namespace

void FattSDI(RunContext& ctx) {
  Config& config = ctx.config();
  // The files of an earlier run go first: a run that stops must not leave them looking new.
  ctx.output().removeStale(QStringLiteral("FT.DAT"));
  ctx.output().removeStale(QStringLiteral("FT.PDF"));

  StagedFolder staged = stageFolder(ctx, config.text(u"StringaSQL"));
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

  sortForWriting(invoices);
  if (!invoices.empty()) ctx.setPeriodLabels(invoices.front().dataFat, invoices.back().dataFat);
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

  const QString activity = config.text(u"Attivita_F").left(1);
  const bool ordinaria = ctx.selection().contabilitaOrdinaria;
  for (const StagedInvoice& inv : invoices) {
    JournalDocument doc = buildDocument(run, inv, activity, ordinaria);
    ctx.setStatus(QStringLiteral("Documento ") + doc.number + QStringLiteral(" del ") + formatDate(inv.dataFat));
    run.write(doc, CounterRecordRule::Always);
    ctx.stepGauge();
  }

  if (!staged.skipped.isEmpty()) {
    ctx.warning(QStringLiteral("File della cartella che non sono fatture elettroniche, non importati:\n") +
                staged.skipped.join(u'\n'));
  }
  run.finish(QStringLiteral("Pronto"), false);
}

}  // namespace creavelt
