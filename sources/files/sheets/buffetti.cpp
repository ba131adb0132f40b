// "BUFFETTI XLS": one invoice line per row, the rows of one invoice consecutive. Each
// invoice is gathered in the staging tables TmpFat (the invoice) and TmpIva (its VAT
// groups) and written when the next invoice starts and after the last row.

#include <QSqlQuery>
#include <QVariant>

#include "app/brevanta.h"
#include "app/run_context.h"
#include "app/sql.h"
#include "journal/sales_run.h"
#include "sources/files/converters.h"
#include "sources/files/sheets/sheet_cells.h"
#include "sources/files/sheets/sheet_outcome.h"
#include "sources/files/workbook/workbook.h"

namespace creavelt {

namespace {

constexpr int kFirstRow = 6;
enum Column {
  kKey = 1,
  kDate = 2,
  kNumber = 3,
  kKind = 4,
  kCustomer = 6,
  kAddress = 7,
  kCity = 8,
  kProvince = 9,
  kPostcode = 10,
  kVatNumber = 12,
  kFiscalCode = 13,
  kTaxable = 20,
  kTax = 21,
};
const QString kInvoiceKind = QStringLiteral("Fattura");
const QString kPrefix = QStringLiteral("Fattura n. ");

QVariant money(Money m) { return QVariant::fromValue<qlonglong>(m.raw()); }
Money moneyOf(const QVariant& v) { return Money::fromRaw(v.toLongLong()); }

class BuffettiSheet {
 public:
  explicit BuffettiSheet(RunContext& ctx) : ctx_(ctx), db_(ctx.brevanta().db()) {}

  void run() {
    SalesRun run(ctx_, QStringLiteral("Attendere raccolta dati......"));
    // The invoices are written by then: a report that fails to print is only told.
    run.setReportGuarded(true);
    // The log and the journal first: a run that cannot read its workbook must not leave
    // the files of an earlier run looking like its own.
    SheetLog log(ctx_);
    HeaderOptions header;
    header.variant = HeaderVariant::PlainBlank;
    run.openJournal(header);
    const Workbook book(chosenWorkbookPath(ctx_));
    emptyStaging();

    survey(book);
    // One transaction for the whole pass: the staging tables are scratch space of this
    // run, and a commit per line would cost a disk flush per line.
    Transaction tx(db_);
    QString previous;
    for (int row = kFirstRow; !book.text(row, kKey).isEmpty(); ++row) {
      if (book.text(row, kKind) == kInvoiceKind) {
        const QString number = book.text(row, kNumber);
        if (number != previous && held_) writeInvoice(run);
        previous = number;
        addLine(run, log, book, row, number);
      }
      ctx_.stepGauge();
    }
    if (held_) writeInvoice(run);
    tx.commit();
    log.finish(run);
  }

 private:
  void survey(const Workbook& book) {
    QString first, last;
    int rows = 0;
    bool seenInvoice = false;
    for (int row = kFirstRow; !book.text(row, kKey).isEmpty(); ++row, ++rows) {
      if (book.text(row, kKind) != kInvoiceKind) continue;
      // The first invoice row gives the first label even when its date cell is empty.
      const QString date = book.text(row, kDate);
      if (!seenInvoice) first = date;
      seenInvoice = true;
      last = date;
    }
    ctx_.setPeriodLabels(first, last);
    ctx_.setGaugeMaximum(rows);
    ctx_.setGaugePosition(0);
  }

  void emptyStaging() {
    ctx_.brevanta().emptyTable(QStringLiteral("TmpFat"));
    ctx_.brevanta().emptyTable(QStringLiteral("TmpIva"));
    held_ = false;
  }

  void addLine(SalesRun& run, SheetLog& log, const Workbook& book, int row, const QString& number) {
    const FiscalAndVat codes = readFiscalAndVat(book.text(row, kFiscalCode), book.text(row, kVatNumber));
    const SheetDate date = checkSheetDate(book.text(row, kDate));
    if (!date.valid()) {
      log.error(logSubject(kPrefix, number, row) + QStringLiteral(": Data non valida"));
    } else {
      ctx_.setStatus(QStringLiteral("Elaborazione data ") + date.text);
    }

    if (!held_) {
      auto cell = [&](int column) { return book.text(row, column).trimmed().toUpper(); };
      execSql(db_,
              QStringLiteral("INSERT INTO TmpFat (NumFat, DataFat, Cliente, PIvaCf, CodFisc, Indirizzo, Citta, Cap, "
                             "Prov, Imponibile, Imposta, Totale) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0)"),
              {QString(number).remove(QStringLiteral("-FE")).trimmed(),
               date.valid() ? QVariant(date.date.toString(Qt::ISODate)) : QVariant(), cell(kCustomer),
               codes.vatNumber, codes.fiscalCode, cell(kAddress), cell(kCity), cell(kPostcode), cell(kProvince)});
      held_ = true;
    }

    const Money taxable = readAmount(book, row, kTaxable, AmountStyle::DecimalComma);
    const Money tax = readAmount(book, row, kTax, AmountStyle::DecimalComma);
    if (taxable <= Money()) return;
    // The rate the line implies, in whole percent; a line without tax is exempt ("X15").
    const std::int64_t rate = divideRounded(static_cast<__int128>(tax.raw()) * 100, taxable.raw(), Rounding::HalfEven);
    const QString rateKey = rate == 0 ? QStringLiteral("X15") : QString::number(rate);
    const QString docRef = QStringLiteral("%1%2 (riga %3)").arg(kPrefix, number, QString::number(row));
    const QString code = run.vatCode(rateKey, VatFallback::None, docRef);

    const QVariant existing = scalarSql(db_, QStringLiteral("SELECT rowid FROM TmpIva WHERE CIva = ?"), {code});
    if (existing.isValid()) {
      execSql(db_, QStringLiteral("UPDATE TmpIva SET Totale = Totale + ?, Importo = Importo + ? WHERE rowid = ?"),
              {money(taxable), money(tax), existing});
    } else {
      execSql(db_, QStringLiteral("INSERT INTO TmpIva (CIva, Totale, Importo) VALUES (?, ?, ?)"),
              {code, money(taxable), money(tax)});
    }
    execSql(db_,
            QStringLiteral("UPDATE TmpFat SET Imponibile = Imponibile + ?, Imposta = Imposta + ?, "
                           "Totale = Totale + ?"),
            {money(taxable), money(tax), money(taxable + tax)});
  }

  void writeInvoice(SalesRun& run) {
    JournalDocument doc;
    QSqlQuery fat = execSql(db_, QStringLiteral("SELECT NumFat, DataFat, Cliente, PIvaCf, CodFisc, Indirizzo, "
                                                "Citta, Cap, Prov, Imponibile, Imposta, Totale FROM TmpFat"));
    if (!fat.next()) return;
    doc.number = wholeNumberText(fat.value(0).toString().remove(QStringLiteral("-FE")));
    doc.date = QDate::fromString(fat.value(1).toString(), Qt::ISODate);
    CustomerData& c = doc.customer;
    c.name = fat.value(2).toString();
    c.vatNumber = fat.value(3).toString();
    c.fiscalCode = fat.value(4).toString();
    c.address = fat.value(5).toString();
    c.city = fat.value(6).toString();
    c.postcode = fat.value(7).toString();
    c.province = fat.value(8).toString();
    c.naturalPerson = naturalPersonNoLeadingZeroRule(c.fiscalCode);
    doc.taxableTotal = moneyOf(fat.value(9));
    doc.taxTotal = moneyOf(fat.value(10));
    doc.documentTotal = moneyOf(fat.value(11));
    doc.activity = QStringLiteral("A");

    QSqlQuery iva = execSql(db_, QStringLiteral("SELECT CIva, Totale, Importo FROM TmpIva ORDER BY rowid"));
    while (iva.next()) {
      doc.vatGroups.push_back(VatGroup{iva.value(0).toString().left(2), moneyOf(iva.value(1)), moneyOf(iva.value(2))});
    }
    run.addToRiepilogo(doc.vatGroups, +1);
    // An invoice with a date in error is already in ERRORI.TXT; its journal is dropped.
    if (doc.date.isValid()) run.write(doc, CounterRecordRule::CollectionOnly);
    emptyStaging();
  }

  RunContext& ctx_;
  QSqlDatabase db_;
  bool held_ = false;  // TmpFat holds the invoice being gathered
};

}  // namespace

void Buffetti(RunContext& ctx) { BuffettiSheet(ctx).run(); }

}  // namespace creavelt
