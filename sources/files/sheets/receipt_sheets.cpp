// The workbook layouts with one sales document per row: "EXCEL" (Ortelva and its Q_FE form
// Polivalente), "Excel 2.0" (Excel2) and "DARVET" (Darvet). One engine reads them all from
// the table of sheet_layouts.cpp.

#include <QHash>
#include <QStringList>
#include <QSqlQuery>

#include "app/brevanta.h"
#include "app/config.h"
#include "app/run_context.h"
#include "app/sql.h"
#include "base/number.h"
#include "journal/sales_run.h"
#include "sources/files/converters.h"
#include "sources/files/sheets/sheet_cells.h"
#include "sources/files/sheets/sheet_layout.h"
#include "sources/files/sheets/sheet_outcome.h"
#include "sources/files/workbook/workbook.h"

namespace creavelt {

namespace {

const QString kProcessing = QStringLiteral("Elaborazione data ");

// PARTITA by CONTABILE: the revenue account of an accounting VAT code (first row wins).
QHash<QString, QString> partitaByContabile(Brevanta& brevanta) {
  QHash<QString, QString> out;
  // Rows are read in rowid order and contains() skips later duplicates, so a CONTABILE listed
  // twice keeps the PARTITA of its earliest row.
  QSqlQuery q = execSql(brevanta.db(), QStringLiteral("SELECT CONTABILE, PARTITA FROM Raccordo ORDER BY rowid"));
  while (q.next()) {
    const QString contabile = q.value(0).toString();
    if (!out.contains(contabile)) out.insert(contabile, q.value(1).toString());
  }
  return out;
}

// Excel2's tax of a line: round(taxable x rate + 0,01) / 100, the rate in percent. Unlike
// taxAtRate, a hundredth of a cent is added before the rounding to whole cents (halves to
// the even neighbour), so an exact half cent always goes up.
Money taxAtRateBiasedUp(Money taxable, std::int64_t rate) {
  // Example: a taxable of 10,05 at 10 gives 100,50; the added 0,01 makes 100,51, which rounds to
  // 101, and dividing the raw value by 100 gives 1,01. Without the bias, 100,50 would round to
  // even, 100, giving 1,00.
  const Money hundredths = (taxable * rate + Money::fromCents(1)).roundHalfEven(0);
  return Money::fromRaw(hundredths.raw() / 100);
}

// The rate of a line whose tax is given: round(tax / taxable x 100), halves to even.
std::int64_t impliedRate(Money taxable, Money tax) {
  // Example: a tax of 22 on a taxable of 100 gives 2200 / 100 = 22. The only caller skips lines
  // whose taxable is zero or less, so the divisor is never zero.
  return divideRounded(static_cast<__int128>(tax.raw()) * 100, taxable.raw(), Rounding::HalfEven);
}

// Converts a workbook with one document per row, driven entirely by the SheetLayout it is given.
// Each row's VAT lines go through the run's staging table and become the document's groups,
// customer data and, for ordinary accounting, its counter entries.
class ReceiptSheet {
 public:
  ReceiptSheet(RunContext& ctx, const SheetLayout& layout) : ctx_(ctx), layout_(layout) {}

  void run() {
    SalesRun run(ctx_, QStringLiteral("Attendere raccolta dati......"));
    Config& config = ctx_.config();
    defaultActivity_ = run.invoiceActivity();
    contoIvaDefault_ = config.text(u"ContoIvaDefault");
    // partita_ is filled only for this rule; fillCounterEntries reads it only under the same rule.
    if (layout_.counterAccounts == CounterAccountRule::PartitaOfCode) {
      partita_ = partitaByContabile(ctx_.brevanta());
    }
    // The log and the journal first: a run that cannot read its workbook must not leave
    // the files of an earlier run looking like its own.
    SheetLog log(ctx_);
    HeaderOptions header;
    header.variant = layout_.header;
    run.openJournal(header);
    const Workbook book(chosenWorkbookPath(ctx_));

    // The survey pass runs before conversion so that the period labels and the gauge maximum are
    // set first.
    survey(book);
    // Reading stops at the first row whose key column is empty; any rows below that gap are never
    // converted.
    for (int row = kFirstRow; !book.text(row, layout_.keyColumn).isEmpty(); ++row) {
      convertRow(run, log, book, row);
      ctx_.stepGauge();
    }
    log.finish(run);
  }

 private:
  // Row 1 is never read by either pass.
  static constexpr int kFirstRow = 2;

  void survey(const Workbook& book) {
    QString first, last;
    int rows = 0;
    for (int row = kFirstRow; !book.text(row, layout_.keyColumn).isEmpty(); ++row, ++rows) {
      const QString text = book.text(row, layout_.surveyColumn);
      // The labels come from the first and last rows in sheet order, not from the earliest and
      // latest values.
      if (rows == 0) first = text;
      last = text;
    }
    ctx_.setPeriodLabels(first, last);
    ctx_.setGaugeMaximum(rows);
    ctx_.setGaugePosition(0);
  }

  void convertRow(SalesRun& run, SheetLog& log, const Workbook& book, int row) {
    QString dateText = book.text(row, layout_.dateColumn);
    // The rebuilt text feeds both the date check and the WithoutYear number rule below.
    if (layout_.eightDigitDate) dateText = rebuildEightDigitDate(dateText);
    const SheetDate date = checkSheetDate(dateText);

    JournalDocument doc;
    const QString numberCell = book.text(row, layout_.numberColumn);
    QString logNumber = numberCell;
    switch (layout_.numberRule) {
      case DocumentNumberRule::AsText:
        doc.number = numberCell;
        break;
      case DocumentNumberRule::BeforeSlash:
        doc.number = numberCell.section(u'/', 0, 0);
        break;
      case DocumentNumberRule::WithoutYear: {
        // The year is taken as characters 7 to 10 of the date text. Every occurrence of it is
        // removed from the number, and the log then shows the stripped number rather than the
        // cell.
        const QString year = dateText.mid(6, 4);
        QString digits = numberCell;
        if (!year.isEmpty()) digits.remove(year);
        doc.number = wholeNumberText(digits);
        logNumber = doc.number;
        break;
      }
    }
    const QString prefix = QString::fromLatin1(layout_.errorPrefix);
    const QString docRef = QStringLiteral("%1%2 (riga %3)").arg(prefix, logNumber, QString::number(row));

    // A row with a bad date is still converted in full, so errors in its other cells are also
    // logged.
    if (!date.valid()) {
      log.error(logSubject(prefix, logNumber, row) + QStringLiteral(": Data non valida"));
    } else {
      ctx_.setStatus(kProcessing + date.text);
    }
    doc.date = date.date;

    stageLines(run, book, row, date.text, docRef);
    for (const VatGroup& g : run.staging().groups()) {
      // The journal keeps only the first two characters of each staged code, while the totals add
      // up every group.
      doc.vatGroups.push_back(VatGroup{g.code.left(2), g.taxable, g.tax});
      doc.taxableTotal += g.taxable;
      doc.taxTotal += g.tax;
    }
    run.addToRiepilogo(doc.vatGroups, +1);

    // A layout without a total column gets taxable plus tax as the document total.
    doc.documentTotal = layout_.totalColumn ? readAmount(book, row, layout_.totalColumn, layout_.amounts)
                                            : doc.taxableTotal + doc.taxTotal;
    doc.activity = activity(book, row);
    fillCustomer(doc.customer, log, book, row, logSubject(prefix, logNumber, row));
    if (ctx_.selection().contabilitaOrdinaria) fillCounterEntries(run, doc);

    // A row in error is still read through (its cells may hold more errors), but the
    // journal it would go to is dropped at the end.
    if (date.valid()) run.write(doc, CounterRecordRule::OrdinaryOnly);
  }

  void stageLines(SalesRun& run, const Workbook& book, int row, const QString& dateText, const QString& docRef) {
    run.staging().clear();
    for (const VatLineSpec& line : layout_.lines) {
      // An empty suffix leaves the status unchanged, so only lines that declare a suffix report
      // progress.
      if (*line.statusSuffix) ctx_.setStatus(kProcessing + dateText + QString::fromLatin1(line.statusSuffix));
      Money taxable = line.taxableColumn ? readAmount(book, row, line.taxableColumn, layout_.amounts)
                                         : line.fixedTaxable;
      // The deduction is applied before the check below, so a line it brings to zero or below adds
      // no group at all.
      taxable -= line.deduct;
      const Money taxRead = line.taxColumn ? readAmount(book, row, line.taxColumn, layout_.amounts) : Money();
      if (taxable <= Money()) continue;

      switch (line.kind) {
        case VatLineKind::RateCode: {
          const QString code = book.text(row, line.codeColumn);
          // For rate codes the tax cell is ignored and the tax is computed instead. A code that is
          // not a whole number, or one above 50, is taxed at 0.
          std::int64_t rate = parseWholeNumber(code).value_or(0);
          if (rate > 50) rate = 0;
          run.staging().add(code, taxable, taxAtRateBiasedUp(taxable, rate));
          break;
        }
        case VatLineKind::RaccordoKey:
          // The layout's fixed Raccordo key is mapped with no fallback, and the tax is taken as
          // read from the sheet.
          run.staging().add(run.vatCode(QString::fromLatin1(line.raccordoKey), VatFallback::None, docRef), taxable,
                            taxRead);
          break;
        case VatLineKind::ImpliedRate: {
          const QString rateKey = QString::number(impliedRate(taxable, taxRead));
          const RaccordoRow* mapped = run.raccordo(rateKey);
          // If the implied rate has no Raccordo row, or its CONTABILE is blank, the code for key
          // "1" is used instead.
          const QString code = (mapped && !mapped->contabile.trimmed().isEmpty())
                                   ? mapped->contabile
                                   : run.vatCode(QStringLiteral("1"), VatFallback::None, docRef);
          run.staging().add(code, taxable, taxRead);
          break;
        }
      }
    }
  }

  QString activity(const Workbook& book, int row) const {
    switch (layout_.activity) {
      case ActivityRule::CellOrSetting: {
        // Column 3 is read whatever the layout; an empty cell falls back to the invoice activity
        // from the run.
        const QString cell = book.text(row, 3);
        return cell.isEmpty() ? defaultActivity_ : activityDigit(cell);
      }
      case ActivityRule::Setting:
        return defaultActivity_;
      case ActivityRule::FixedA:
        break;
    }
    // FixedA, and any value the switch does not return for, gives activity "A".
    return QStringLiteral("A");
  }

  void fillCustomer(CustomerData& c, SheetLog& log, const Workbook& book, int row, const QString& logRef) {
    QStringList name;
    for (int column : layout_.nameColumns) name << book.text(row, column).trimmed().toUpper();
    c.name = name.join(u' ');
    // Column 0 means the layout lacks that field, which then stays empty. Unlike the name, these
    // cells are not trimmed.
    auto upper = [&](int column) { return column ? book.text(row, column).toUpper() : QString(); };
    c.address = upper(layout_.addressColumn);
    c.city = upper(layout_.cityColumn);
    c.postcode = upper(layout_.postcodeColumn);
    c.province = upper(layout_.provinceColumn);

    if (layout_.taxRule == CustomerTaxRule::FiscalAndVat) {
      const FiscalAndVat codes =
          readFiscalAndVat(book.text(row, layout_.fiscalCodeColumn), book.text(row, layout_.vatNumberColumn));
      c.fiscalCode = codes.fiscalCode;
      c.vatNumber = codes.vatNumber;
      c.naturalPerson = naturalPersonNoLeadingZeroRule(c.fiscalCode);
      return;
    }
    // A single tax-code cell is split into a VAT number or a fiscal code by classifyTaxCode. Its
    // warning, if any, is logged under the row's subject.
    const CustomerTaxCode code = classifyTaxCode(book.text(row, layout_.taxCodeColumn), layout_.fiscalCodeTest);
    c.vatNumber = code.vatNumber;
    c.fiscalCode = code.fiscalCode;
    c.naturalPerson = code.naturalPerson;
    if (!code.warning.isEmpty()) log.warning(logRef + code.warning);
  }

  void fillCounterEntries(SalesRun& run, JournalDocument& doc) const {
    // Each staged group gives one counter entry for its taxable amount, in staging order.
    for (const VatGroup& g : run.staging().groups()) {
      CounterEntry e;
      e.amount = g.taxable;
      if (layout_.counterAccounts == CounterAccountRule::PartitaOfCode) {
        // QHash::value returns an empty account for a code not found in Raccordo's CONTABILE
        // column.
        e.account = partita_.value(g.code);
        e.code = g.code.left(2);
      } else {
        // The staging key is already an accounting code; a code Raccordo does not list
        // again stands for itself.
        const RaccordoRow* mapped = run.raccordo(g.code);
        e.account = contoIvaDefault_;
        e.code = (mapped && !mapped->contabile.trimmed().isEmpty() ? mapped->contabile : g.code).left(2);
      }
      doc.counterEntries.push_back(e);
    }
  }

  RunContext& ctx_;
  const SheetLayout& layout_;
  QString defaultActivity_;
  QString contoIvaDefault_;
  // Maps CONTABILE to PARTITA, loaded in run() only for the PartitaOfCode rule.
  QHash<QString, QString> partita_;
};

}  // namespace

// Each entry point pairs the shared engine with its own layout from the table.
void Ortelva(RunContext& ctx) { ReceiptSheet(ctx, ortelvaLayout()).run(); }
void Polivalente(RunContext& ctx) { ReceiptSheet(ctx, polivalenteLayout()).run(); }
void Excel2(RunContext& ctx) { ReceiptSheet(ctx, excel2Layout()).run(); }
void Darvet(RunContext& ctx) { ReceiptSheet(ctx, darvetLayout()).run(); }

}  // namespace creavelt
