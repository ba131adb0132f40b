/*
 * Tests the FATTURE SDI conversion run inside the test process. The FattSdiTest fixture gives each
 * test fresh data, output and invoice folders, sets the configuration, and loads the Raccordo rows
 * that map VAT rates to account codes. Its run() calls dispatchRun with a callback that answers
 * every folder request with the invoice folder. Tests fill that folder with generated, fixture or
 * signed invoices, or with zip archives, then compare FT.DAT record by record with strings built
 * from the fixed-width helpers. They also check the Riepilogo table and what the RecordingSink
 * caught, and the last two tests call listInvoiceSources directly.
 */
#include <filesystem>
#include <fstream>

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/brevanta.h"
#include "app/dispatch/dispatcher.h"
#include "app/run_context.h"
#include "app/sql.h"
#include "base/run_error.h"
#include "einvoice/converters.h"
#include "einvoice/invoice_sources.h"
#include "base/money.h"
#include "tests/einvoice/invoice_xml.h"
#include "tests/einvoice/test_support.h"
#include "tests/einvoice/zip_writer.h"

namespace creavelt {
namespace {

using testing::dataFile;
using testing::InvoiceSpec;
using testing::invoiceXml;
using testing::readAll;
using testing::RecordingSink;
using testing::SignedForm;
using testing::Signer;
using testing::SummaryBlock;
using testing::writeAll;

// Field helpers for writing expected records out by hand.
std::string sp(int n) { return std::string(n, ' '); }
// Pads s on the right to width n. s must be no longer than n, because the difference becomes the
// count handed to sp. Example: L("RAVENNA", 25) gives the seven letters followed by 18 spaces.
std::string L(const std::string& s, int n) { return s + sp(n - static_cast<int>(s.size())); }
// Right-aligns s in width n: R("3", 6) gives five spaces then "3", which is how a document number
// is written.
std::string R(const std::string& s, int n) { return sp(n - static_cast<int>(s.size())) + s; }
// Amounts are 13 wide, right-aligned, with a decimal comma: amt("22,00") is eight spaces followed
// by "22,00".
std::string amt(const std::string& s) { return R(s, 13); }
const std::string kZero = amt("0,00");

// Run date for every fixture run; it appears as "15/01/2024" at the start of kHeader. kHeader
// totals 283 bytes: 16 + 63 + 9 + 28 + 12 + 4 + 2 + 1 + 122 + 18 + 6 + 2.
const QDate kToday(2024, 1, 15);

// The header of every run below: ContoRitenuta 2510001, CodiceIvaRitenuta 99, Protocollo 1.
const std::string kHeader = "******15/01/2024" + sp(63) + L("2510001", 9) + sp(28) + sp(6) + sp(6) + "N 1N" + "99" +
                            "1" + sp(122) + std::string(18, '0') + "054055" + "00";

// The counter-entry record without revenue accounts and without collection.
const std::string kBareCounter = "BBBBBB" + sp(240) + sp(13) + sp(20);

// Each test gets its own Brevanta over a fresh data folder, so settings and table rows written by
// one test never reach the next.
class FattSdiTest : public ::testing::Test {
 protected:
  // Pagato off makes every counter-entry record kBareCounter. Raccordo is emptied before the
  // inserts, so only two mappings exist: rate 22 to code 20 with partita 580001, and rate 10 to
  // code 10 with partita 580002. These two-digit codes are the ones read in the document records.
  void SetUp() override {
    brevanta_ = std::make_unique<Brevanta>(data_.path());
    Config& c = brevanta_->config();
    c.set(u"Modello", QStringLiteral("FATTURE SDI"));
    c.set(u"Percorso", out_.path() + u'/');
    c.set(u"ContoRitenuta", QStringLiteral("2510001"));
    c.set(u"CodiceIvaRitenuta", QStringLiteral("99"));
    c.set(u"Protocollo", QStringLiteral("1"));
    c.set(u"Attivita_F", QStringLiteral("1"));
    c.set(u"Attivita_N", QStringLiteral("2"));
    c.setFlag(u"Pagato", false);
    execSql(brevanta_->db(), QStringLiteral("DELETE FROM Raccordo"));
    execSql(brevanta_->db(), QStringLiteral("INSERT INTO Raccordo (IVA, CONTABILE, PARTITA) VALUES ('22', '20', '580001')"));
    execSql(brevanta_->db(), QStringLiteral("INSERT INTO Raccordo (IVA, CONTABILE, PARTITA) VALUES ('10', '10', '580002')"));
  }

  QString folder() const { return invoices_.path(); }
  void put(const QString& name, const QByteArray& bytes) { writeAll(invoices_.filePath(name), bytes); }
  void copyFixture(const QString& name) { put(name, readAll(dataFile(name))); }

  // The folder callback ignores the export type and returns dir, or the invoice folder when dir is
  // empty. ordinaria selects ordinary accounting, which in these tests turns the counter-entry
  // record into one entry per summary block.
  DispatchOutcome run(bool ordinaria = false, const QString& dir = {}) {
    Selection sel = Selection::defaults(kToday);
    sel.contabilitaOrdinaria = ordinaria;
    const QString chosen = dir.isEmpty() ? folder() : dir;
    return dispatchRun(*brevanta_, sel, sink_, [&](const ExportType&) { return std::optional<QString>(chosen); },
                        kToday);
  }

  // FT.DAT as CP1252 records without their CR LF; fails when a record lacks it.
  std::vector<std::string> ftDat() const {
    // An empty or absent file yields no records. A trailing fragment without CR LF records a
    // failure and is dropped, so the callers' size checks fail as well.
    const QByteArray bytes = readAll(out_.filePath(QStringLiteral("FT.DAT")));
    std::vector<std::string> records;
    qsizetype start = 0;
    while (start < bytes.size()) {
      const qsizetype end = bytes.indexOf("\r\n", start);
      EXPECT_GE(end, 0) << "record without CR LF";
      if (end < 0) break;
      records.emplace_back(bytes.constData() + start, end - start);
      start = end + 2;
    }
    return records;
  }
  bool outputExists(const char* name) const { return QFile::exists(out_.filePath(QString::fromLatin1(name))); }

  // Riepilogo as "Iva|Flag|Imponibile|Imposta" rows, by Flag then Iva.
  QStringList riepilogo() const {
    QStringList rows;
    // Amounts are stored as raw integers and shown through Money's debugText, e.g. "386.56", or
    // "0" for a zero sum as in the credit-note test.
    QSqlQuery q = execSql(brevanta_->db(), QStringLiteral("SELECT Iva, Flag, Imponibile, Imposta FROM Riepilogo ORDER BY Flag, Iva"));
    while (q.next()) {
      rows << QStringLiteral("%1|%2|%3|%4")
                  .arg(q.value(0).toString(), q.value(1).toString(),
                       QString::fromStdString(Money::fromRaw(q.value(2).toLongLong()).debugText()),
                       QString::fromStdString(Money::fromRaw(q.value(3).toLongLong()).debugText()));
    }
    return rows;
  }

  QTemporaryDir data_, out_, invoices_;
  std::unique_ptr<Brevanta> brevanta_;
  RecordingSink sink_;
};

// One Signer for the whole test binary, built on first use; initialization of a function-local
// static is thread-safe.
Signer& signer() {
  static Signer s;
  return s;
}

// The duplicate warning opens with this heading, a CR LF and 112 dashes. Each repeated invoice
// then follows on its own CR LF line as "name => num. N del date".
QString duplicateHead() {
  return QStringLiteral(
             "Attenzione!! Nella cartella sono presenti fatture xml aventi numero duplicato o serie "
             "fatturazione differenti:\r\n") +
         QString(112, u'-');
}

TEST_F(FattSdiTest, RealFolderWithSignedInvoiceWithholdingSplitPaymentAndAReceipt) {
  copyFixture(QStringLiteral("IT02182030391_31.xml.p7m"));
  copyFixture(QStringLiteral("IT02182030391_32.xml"));
  put(QStringLiteral("IT02182030391_32_RC_001.xml"), readAll(dataFile(QStringLiteral("receipt_RC.xml"))));
  // Neither listed nor read: a file of another kind and a hidden resource fork left by a Mac.
  put(QStringLiteral("note.txt"), "appunti");
  put(QStringLiteral("._IT02182030391_32.xml"), QByteArray("\0\5\26\7", 4));

  // The hidden "._" file and note.txt give the run nothing to read, so only the three XML files
  // count.
  const DispatchOutcome outcome = run();
  ASSERT_TRUE(outcome.succeeded) << (sink_.messages.empty() ? "" : sink_.messages.back().text.toStdString());
  EXPECT_EQ(outcome.finalStatus, QStringLiteral("Pronto"));

  // Invoices 3 and 4 (27/01/2017, one file, two bodies) come before invoice 2 (08/06/2018).
  const auto doc = [](const char* no, const char* date, const std::string& codes, const std::string& taxes,
                      const std::string& taxables, const char* taxable, const char* tax, const char* total,
                      const char* withholding) {
    // A 444-byte document record. Positions: number 0-5, date 6-15, kind 23-25, five two-digit
    // codes 26-35, five taxes 36-100, five taxables 101-165, taxable and tax totals 166-191,
    // document total 283, '1' at 316, liability code 332, withholding 340-352.
    return R(no, 6) + date + sp(7) + "   " + codes + taxes + taxables + amt(taxable) + amt(tax) + sp(26) +
           kZero + kZero + kZero + kZero + kZero + amt(total) + kZero + sp(7) + "1" + sp(3) + sp(12) + "J" + sp(7) +
           amt(withholding) + sp(91);
  };
  // Codes "2099000000": Raccordo maps rate 22 to 20, and the withholding takes CodiceIvaRitenuta
  // 99. Its 27,55 sits in the second taxable slot with zero tax, and the three unused slots read
  // "00". The total is 143,28 + 31,52 = 174,80.
  const std::string withholdingDoc3 =
      doc("3", "27/01/2017", "2099000000", amt("31,52") + kZero + kZero + kZero + kZero,
          amt("143,28") + amt("27,55") + kZero + kZero + kZero, "143,28", "31,52", "174,80", "27,55");
  const std::string withholdingDoc4 =
      doc("4", "27/01/2017", "2099000000", amt("31,52") + kZero + kZero + kZero + kZero,
          amt("143,28") + amt("27,55") + kZero + kZero + kZero, "143,28", "31,52", "174,80", "27,55");
  const std::string signedDoc2 = doc("2", "08/06/2018", "2000000000", amt("22,00") + kZero + kZero + kZero + kZero,
                                     amt("100,00") + kZero + kZero + kZero + kZero, "100,00", "22,00", "122,00", "0,00");
  // A 149-byte customer record. Positions: name 6-35, VAT number 36-46, fiscal code 47-62, then
  // address, city, postcode, province, and the person flag at 125. Invoices 3 and 4 share this
  // address, while invoice 2 carries the Ravenna one.
  const std::string marina = "AAAAAA" + L("CIR 2000 SNC", 30) + "01180680397" + sp(16) + L("VIALE IV NOVEMBRE 86", 30) +
                             L("MARINA DI RAVENNA", 25) + "48122" + "RI" + "N" + sp(23);
  const std::string ravenna = "AAAAAA" + L("CIR 2000 SNC", 30) + "01180680397" + sp(16) + L("VIA SANSOVINO 45", 30) +
                              L("RAVENNA", 25) + "48124" + "RA" + "N" + sp(23);
  // Each document gives three records (document, customer, counter-entry), in date order after the
  // header.
  const std::vector<std::string> expected{kHeader, withholdingDoc3, marina, kBareCounter, withholdingDoc4, marina,
                                          kBareCounter, signedDoc2, ravenna, kBareCounter};
  const std::vector<std::string> records = ftDat();
  ASSERT_EQ(records.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(records[i], expected[i]) << "record " << i;
  EXPECT_EQ(records[1].size(), 444u);
  EXPECT_EQ(records[2].size(), 149u);
  EXPECT_EQ(records[3].size(), 279u);

  // All three documents fall under flag S and code 20. Taxable 143,28 × 2 + 100,00 = 386,56 and
  // tax 31,52 × 2 + 22,00 = 85,04.
  EXPECT_EQ(riepilogo(), QStringList{"20|S|386.56|85.04"});
  EXPECT_TRUE(outputExists("FT.PDF"));
  // One label per distinct date, in run order, not one per document.
  EXPECT_EQ(sink_.labels, (QStringList{"27/01/2017", "08/06/2018"}));
  // The receipt is listed, not staged.
  ASSERT_FALSE(sink_.messages.empty());
  EXPECT_EQ(sink_.messages.back().kind, MessageKind::Warning);
  EXPECT_EQ(sink_.messages.back().text,
            QStringLiteral("File della cartella che non sono fatture elettroniche, non importati:\n"
                           "IT02182030391_32_RC_001.xml"));
  // Every file is read and checked before the journal is written; the run then ends well.
  EXPECT_EQ(sink_.gaugeStates,
            (std::vector<GaugeState>{GaugeState::Checking, GaugeState::Working, GaugeState::Done}));
  EXPECT_TRUE(sink_.statuses.contains(QStringLiteral("Documento 3 del 27/01/2017")));
  // The status shows the signed file's own path in native separators, not a path of extracted
  // content.
  EXPECT_TRUE(sink_.statuses.contains(QDir::toNativeSeparators(invoices_.filePath(QStringLiteral("IT02182030391_31.xml.p7m")))));
  // The signed file's content was never written into the folder.
  EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden).size(), 5);
}

// The forms of a signed file are the envelope reader's cases; here: a signed file named in
// capitals is listed, opened and converted like the plain invoice.
TEST_F(FattSdiTest, OfficialInvoiceSignedWithACapitalExtension) {
  // The official example in record form: 5,00 taxable at rate 22 gives 1,10 tax and a total of
  // 6,10.
  const std::string record = R("123", 6) + "18/01/2017" + sp(7) + "   " + "2000000000" + amt("1,10") + kZero + kZero +
                             kZero + kZero + amt("5,00") + kZero + kZero + kZero + kZero + amt("5,00") + amt("1,10") +
                             sp(26) + kZero + kZero + kZero + kZero + kZero + amt("6,10") + kZero + sp(7) + "1" +
                             sp(3) + sp(12) + "N" + sp(7) + kZero + sp(91);
  const std::string customer = "AAAAAA" + L("AMMINISTRAZIONE BETA", 30) + "09876543210" + sp(16) +
                               L("VIA TORINO 38-B", 30) + L("ROMA", 25) + "00145" + "RM" + "N" + sp(23);
  // The name in capitals, ".XML.P7M", with a PEM-signed body, still has to be listed and
  // unwrapped.
  put(QStringLiteral("IT01234567890_FPA01.XML.P7M"),
      signer().sign(readAll(dataFile(QStringLiteral("IT01234567890_FPA01.xml"))), SignedForm::PEM));
  ASSERT_TRUE(run().succeeded) << (sink_.messages.empty() ? "" : sink_.messages.back().text.toStdString());
  EXPECT_EQ(ftDat(), (std::vector<std::string>{kHeader, record, customer, kBareCounter}));
}

TEST_F(FattSdiTest, RepeatedNumbersStopTheRunWithTheReport) {
  // X.xml beside its own signed X.xml.p7m: the same invoice twice. The plain file stays.
  copyFixture(QStringLiteral("IT02182030391_32.xml"));
  // A DER-signed copy of the plain file beside it, so invoices 3 and 4 each appear twice.
  put(QStringLiteral("IT02182030391_32.xml.p7m"),
      signer().sign(readAll(dataFile(QStringLiteral("IT02182030391_32.xml"))), SignedForm::DER));
  InvoiceSpec five;
  five.issuerId = QStringLiteral("02182030391");
  five.numero = QStringLiteral("FT/5");
  // "FT/5" here and "5/B" in z5 both read as number 5, so a5 and z5 repeat even though their dates
  // differ.
  put(QStringLiteral("a5.xml"), invoiceXml(five));
  five.numero = QStringLiteral("5/B");
  five.data = QStringLiteral("2015-04-01");
  put(QStringLiteral("z5.xml"), invoiceXml(five));
  const QByteArray before = readAll(invoices_.filePath(QStringLiteral("IT02182030391_32.xml")));

  const DispatchOutcome outcome = run();
  EXPECT_FALSE(outcome.succeeded);
  EXPECT_EQ(outcome.finalStatus, QStringLiteral("Pronto"));
  ASSERT_EQ(sink_.messages.size(), 1u);
  EXPECT_EQ(sink_.messages[0].kind, MessageKind::Warning);
  // Each repeat is reported against the file met second in folder order: the .p7m after its plain
  // twin, and z5 after a5.
  EXPECT_EQ(sink_.messages[0].text,
            duplicateHead() +
                QStringLiteral("\r\nIT02182030391_32.xml.p7m => num. 3 del 27/01/2017"
                               "\r\nIT02182030391_32.xml.p7m => num. 4 del 27/01/2017"
                               "\r\nz5.xml => num. 5 del 01/04/2015"));
  EXPECT_FALSE(outputExists("FT.DAT"));
  EXPECT_FALSE(outputExists("FT.PDF"));
  // The plain file's bytes are unchanged, so reading its signed twin never wrote over it.
  EXPECT_EQ(readAll(invoices_.filePath(QStringLiteral("IT02182030391_32.xml"))), before);
}

TEST_F(FattSdiTest, MixedIssuersStopBeforeTheDuplicateCheck) {
  // Both official examples are numbered 123, yet the issuers' warning comes first.
  copyFixture(QStringLiteral("IT01234567890_FPA01.xml"));
  copyFixture(QStringLiteral("IT02182030391_32.xml"));
  InvoiceSpec other;
  // InvoiceSpec's issuer differs from both fixtures; with three issuers the issuer check stops the
  // run before the repeated 123 is looked at.
  other.numero = QStringLiteral("123");
  put(QStringLiteral("other.xml"), invoiceXml(other));
  // A leftover FT.DAT from an earlier run; the stopped run must remove it.
  writeAll(out_.filePath(QStringLiteral("FT.DAT")), "old run");

  const DispatchOutcome outcome = run();
  EXPECT_FALSE(outcome.succeeded);
  EXPECT_EQ(outcome.finalStatus, QStringLiteral("Pronto"));
  ASSERT_EQ(sink_.messages.size(), 1u);
  EXPECT_EQ(sink_.messages[0].text,
            QStringLiteral("Attenzione!! Nella cartella sono presenti fatture xml emesse da cessionari diversi."));
  EXPECT_FALSE(outputExists("FT.DAT"));
}

TEST_F(FattSdiTest, CreditNotesLiabilityCodesAndSummaryByFlag) {
  struct Case {
    const char* file;
    const char* tipo;
    const char* esigibilita;
    char liability;
    const char* kind;
  };
  // TD04 marks a credit note ("C  " in the kind field). Esigibilità I, S and D give liability
  // codes N, J and S on invoices, and N, K and C on credit notes.
  const Case cases[] = {
      {"01.xml", "TD01", "I", 'N', "   "}, {"02.xml", "TD04", "I", 'N', "C  "}, {"03.xml", "TD01", "S", 'J', "   "},
      {"04.xml", "TD04", "S", 'K', "C  "}, {"05.xml", "TD01", "D", 'S', "   "}, {"06.xml", "TD04", "D", 'C', "C  "},
  };
  int n = 0;
  for (const Case& c : cases) {
    InvoiceSpec s;
    s.tipo = QString::fromLatin1(c.tipo);
    s.numero = QString::number(++n);
    // Only the first document is 300/66 and the rest are 100/22, so the Riepilogo sums show which
    // documents were added and which subtracted.
    s.riepilogo = {{"22.00", "", n == 1 ? "300.00" : "100.00", n == 1 ? "66.00" : "22.00", c.esigibilita}};
    put(QString::fromLatin1(c.file), invoiceXml(s));
  }
  ASSERT_TRUE(run().succeeded);
  const std::vector<std::string> records = ftDat();
  ASSERT_EQ(records.size(), 1u + 3u * 6u);
  for (int i = 0; i < 6; ++i) {
    const std::string& r = records[1 + 3 * i];
    EXPECT_EQ(r.substr(23, 3), cases[i].kind) << i;
    EXPECT_EQ(r[332], cases[i].liability) << i;
    // Credit notes keep positive amounts in the file.
    EXPECT_EQ(r.substr(166, 13), amt(i == 0 ? "300,00" : "100,00")) << i;
    EXPECT_EQ(r[316], '1') << i;
  }
  // Credit notes subtract in Riepilogo while the file keeps positive amounts. Under I: 300 − 100 =
  // 200 taxable and 66 − 22 = 44 tax. Under S and D, 100 − 100 cancels to 0.
  EXPECT_EQ(riepilogo(), (QStringList{"20|D|0|0", "20|I|200|44", "20|S|0|0"}));
}

TEST_F(FattSdiTest, WithholdingOfFortyWithTwoVatBlocks) {
  InvoiceSpec s;
  s.ritenute = {QStringLiteral("40.00")};
  s.riepilogo = {{"22.00", "", "100.00", "22.00", "I"}, {"10.00", "", "100.00", "10.00", "I"}};
  put(QStringLiteral("w.xml"), invoiceXml(s));
  ASSERT_TRUE(run().succeeded);
  const std::string r = ftDat().at(1);
  // "2010990000": rate 22 to code 20, rate 10 to code 10, withholding code 99, and two empty
  // slots. The withholding's 40,00 fills the third taxable slot with no tax.
  EXPECT_EQ(r.substr(26, 10), "2010990000");
  EXPECT_EQ(r.substr(36, 65), amt("22,00") + amt("10,00") + kZero + kZero + kZero);
  EXPECT_EQ(r.substr(101, 65), amt("100,00") + amt("100,00") + amt("40,00") + kZero + kZero);
  EXPECT_EQ(r.substr(166, 26), amt("200,00") + amt("32,00"));
  // No ImportoTotaleDocumento: taxables plus taxes.
  EXPECT_EQ(r.substr(283, 13), amt("232,00"));
  EXPECT_EQ(r.substr(340, 13), amt("40,00"));
  // Rows are ordered by Flag, then by Iva as text, so "10" comes before "20".
  EXPECT_EQ(riepilogo(), (QStringList{"10|I|100|10", "20|I|100|22"}));
}

TEST_F(FattSdiTest, CustomerIdentifierIsAVatNumberOrAFiscalCode) {
  struct Case {
    const char* idCodice;       // IdFiscaleIVA/IdCodice, "" absent
    const char* codiceFiscale;  // CodiceFiscale, "" absent
    std::string fields;         // VAT number (11) and fiscal code (16) of the customer record
    char person;
  };
  const Case cases[] = {
      {"01234567890", "", "01234567890" + sp(16), 'N'},                // a company's VAT number
      {"", "RSSMRA80A01H501U", sp(11) + "RSSMRA80A01H501U", 'S'},      // a person's fiscal code
      {"12345678903", "", "12345678903" + sp(16), 'N'},                // 11 digits not beginning with 0
      {"", "123456789012", sp(11) + L("123456789012", 16), 'N'},       // 12 digits: no VAT number
      {"", "0123456789", "0123456789" + sp(17), 'N'},                  // beginning with 0
  };
  int n = 0;
  for (const Case& c : cases) {
    InvoiceSpec s;
    s.customerIdCodice = QString::fromLatin1(c.idCodice);
    s.customerCodiceFiscale = QString::fromLatin1(c.codiceFiscale);
    s.numero = QString::number(++n);
    put(QStringLiteral("%1.xml").arg(n), invoiceXml(s));
  }
  ASSERT_TRUE(run().succeeded) << (sink_.messages.empty() ? "" : sink_.messages.back().text.toStdString());
  const std::vector<std::string> records = ftDat();
  ASSERT_EQ(records.size(), 1u + 3u * std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // The customer record is the second of each document's three, hence 2 + 3 * i.
    const std::string& customer = records[2 + 3 * i];
    EXPECT_EQ(customer.substr(36, 27), cases[i].fields) << cases[i].idCodice << cases[i].codiceFiscale;
    EXPECT_EQ(customer[125], cases[i].person) << cases[i].idCodice << cases[i].codiceFiscale;
  }
}

TEST_F(FattSdiTest, NumbersAndCounterEntries) {
  InvoiceSpec company;
  company.customerIdCodice = QStringLiteral("01234567890");
  // With the fiscal code cleared, only the VAT number identifies this customer.
  company.customerCodiceFiscale.clear();
  company.denominazione = QStringLiteral("Beta Srl");
  company.numero = QStringLiteral("1234567");
  // A second block at rate 0 with nature N4, a rate that has no Raccordo row.
  company.riepilogo = {{"22.00", "", "100.00", "22.00", "I"}, {"0.00", "N4", "50.00", "0.00", ""}};
  put(QStringLiteral("a.xml"), invoiceXml(company));
  InvoiceSpec person;  // Mario Rossi with a personal fiscal code
  person.numero = QStringLiteral("FT/2015/7");
  person.data = QStringLiteral("2015-03-06");
  put(QStringLiteral("b.xml"), invoiceXml(person));

  // run(true) selects ordinary accounting. 7 records means the header plus two documents of three
  // each.
  ASSERT_TRUE(run(true).succeeded);
  const std::vector<std::string> records = ftDat();
  ASSERT_EQ(records.size(), 7u);
  // The last six digits of a longer number.
  EXPECT_EQ(records[1].substr(0, 6), "234567");
  EXPECT_EQ(records[1].substr(26, 10), "20N4000000");
  EXPECT_EQ(records[2].substr(6, 30), L("BETA SRL", 30));
  // Contabilità Ordinaria: one entry per summary block, the nature without Raccordo row.
  EXPECT_EQ(records[3], "BBBBBB" + L("580001", 9) + sp(9) + sp(72) + "20" + "N4" + sp(16) + amt("100,00") +
                            amt("50,00") + sp(13 * 8) + sp(13) + sp(20));
  // From "FT/2015/7" the number field holds 2015.
  EXPECT_EQ(records[4].substr(0, 6), R("2015", 6));
  EXPECT_EQ(records[5].substr(6, 30), L("ROSSI MARIO", 30));
}

TEST_F(FattSdiTest, DatesWithATimeZoneKeepTheDayAsWritten) {
  // The format's dates may carry a time zone; the day written is the invoice date.
  InvoiceSpec s;
  s.numero = QStringLiteral("1");
  s.data = QStringLiteral("2015-03-05+02:00");
  put(QStringLiteral("a.xml"), invoiceXml(s));
  s.numero = QStringLiteral("2");
  s.data = QStringLiteral("2015-03-04Z");
  put(QStringLiteral("b.xml"), invoiceXml(s));
  ASSERT_TRUE(run().succeeded) << (sink_.messages.empty() ? "" : sink_.messages.back().text.toStdString());
  const auto doc = [](const char* no, const char* date) {
    return R(no, 6) + date + sp(7) + "   " + "2000000000" + amt("22,00") + kZero + kZero + kZero + kZero +
           amt("100,00") + kZero + kZero + kZero + kZero + amt("100,00") + amt("22,00") + sp(26) + kZero + kZero +
           kZero + kZero + kZero + amt("122,00") + kZero + sp(7) + "1" + sp(3) + sp(12) + "N" + sp(7) + kZero +
           sp(91);
  };
  const std::string rossi = "AAAAAA" + L("ROSSI MARIO", 30) + sp(11) + "RSSMRA80A01H501U" + L("VIA ROMA 1", 30) +
                            L("ROMA", 25) + "00100" + "RM" + "S" + sp(23);
  // Records follow date order, so number 2 of 04/03 precedes number 1 of 05/03; neither zone
  // suffix moves the day.
  EXPECT_EQ(ftDat(), (std::vector<std::string>{kHeader, doc("2", "04/03/2015"), rossi, kBareCounter,
                                               doc("1", "05/03/2015"), rossi, kBareCounter}));
  EXPECT_EQ(sink_.labels, (QStringList{"04/03/2015", "05/03/2015"}));
}

TEST_F(FattSdiTest, PaidDocumentsCarryTheCollection) {
  brevanta_->config().setFlag(u"Pagato", true);
  brevanta_->config().set(u"CausaleIncasso", QStringLiteral("INC"));
  put(QStringLiteral("a.xml"), invoiceXml(InvoiceSpec{}));
  ASSERT_TRUE(run().succeeded);
  // With Pagato, the 13 bytes after the 240 spaces hold CausaleIncasso "INC" and the invoice date
  // as the collection date. The record keeps the 279 bytes of kBareCounter.
  EXPECT_EQ(ftDat().at(3), "BBBBBB" + sp(240) + "INC" + "05/03/2015" + sp(20));
}

TEST_F(FattSdiTest, FailuresNameTheFileAndLeaveNoOutput) {
  struct Case {
    const char* what;
    QByteArray bytes;
    const char* name;
    QString message;
  };
  InvoiceSpec badDate;
  // 30 February does not exist, so the date is rejected even though it is well-formed text.
  badDate.data = QStringLiteral("2015-02-30");
  const Case cases[] = {
      {"malformed", "<p:FatturaElettronica xmlns:p=\"urn:x\"><a></p:FatturaElettronica>", "m.xml",
       QStringLiteral("File m.xml: XML non valido alla riga 1: Opening and ending tag mismatch: a line 1 and "
                      "p:FatturaElettronica")},
      {"unreadable signed", "not a signature", "s.xml.p7m",
       QStringLiteral("File s.xml.p7m: file firmato non leggibile (Unable to read PKCS7 file).")},
      {"bad date", invoiceXml(badDate), "d.xml",
       QStringLiteral("File d.xml: data non valida nell'elemento Data: \"2015-02-30\" (atteso aaaa-mm-gg).")},
      {"random bytes named as signed", readAll(dataFile(QStringLiteral("hostile/random-bytes.xml.p7m"))),
       "random-bytes.xml.p7m",
       QStringLiteral("File random-bytes.xml.p7m: file firmato non leggibile (Unable to read PKCS7 file).")},
  };
  for (const Case& c : cases) {
    // The folder is rebuilt for each case so that no earlier bad file remains. 0.xml is a valid
    // invoice, so the stop comes from the named file alone.
    QDir(folder()).removeRecursively();
    QDir().mkpath(folder());
    put(QStringLiteral("0.xml"), invoiceXml(InvoiceSpec{}));
    put(QString::fromLatin1(c.name), c.bytes);
    sink_.messages.clear();
    const DispatchOutcome outcome = run();
    EXPECT_FALSE(outcome.succeeded) << c.what;
    // Errors end on "Procedura interrotta.", unlike the duplicate and issuer warnings, which end
    // on "Pronto".
    EXPECT_EQ(outcome.finalStatus, QStringLiteral("Procedura interrotta.")) << c.what;
    ASSERT_EQ(sink_.messages.size(), 1u) << c.what;
    EXPECT_EQ(sink_.messages[0].text, c.message) << c.what;
    EXPECT_FALSE(outputExists("FT.DAT")) << c.what;
    // Nothing is left in the output folder, hidden files included.
    EXPECT_EQ(QDir(out_.path()).entryList(QDir::Files | QDir::Hidden).size(), 0) << c.what;
  }
}

// A folder copied from an old system: names in Latin-1 ("fattura\xE8"), not valid UTF-8.
TEST_F(FattSdiTest, NamesThatAreNotValidUtf8AreReadAndShownWithReplacementCharacters) {
  // Writes through std::filesystem so that the name keeps raw bytes a QString path cannot hold.
  const auto putNative = [&](const std::string& name, const QByteArray& bytes) {
    std::ofstream out(std::filesystem::path(invoices_.path().toStdString()) / name, std::ios::binary);
    out.write(bytes.constData(), bytes.size());
  };
  InvoiceSpec one;
  one.numero = QStringLiteral("1");
  putNative("fattura\xE8 1.xml", invoiceXml(one));
  InvoiceSpec two;
  two.numero = QStringLiteral("1");
  // A second, signed invoice also numbered 1, which repeats the first.
  putNative("fattura\xE8 2.xml.p7m", signer().sign(invoiceXml(two), SignedForm::DER));
  putNative("ricevuta\xE0.xml", readAll(dataFile(QStringLiteral("receipt_RC.xml"))));

  // Both invoices are read (the second one signed): their numbers repeat.
  const DispatchOutcome outcome = run();
  EXPECT_FALSE(outcome.succeeded);
  ASSERT_EQ(sink_.messages.size(), 1u);
  EXPECT_EQ(sink_.messages[0].text, duplicateHead() + QStringLiteral("\r\nfattura\uFFFD 2.xml.p7m => num. 1 del 05/03/2015"));

  // Removing the signed repeat leaves one invoice and the receipt, so the second run succeeds.
  std::filesystem::remove(std::filesystem::path(invoices_.path().toStdString()) / "fattura\xE8 2.xml.p7m");
  sink_.messages.clear();
  ASSERT_TRUE(run().succeeded) << (sink_.messages.empty() ? "" : sink_.messages.back().text.toStdString());
  // 4 records: the header plus one document of three.
  EXPECT_EQ(ftDat().size(), 4u);
  ASSERT_EQ(sink_.messages.size(), 1u);
  EXPECT_EQ(sink_.messages[0].text,
            QStringLiteral("File della cartella che non sono fatture elettroniche, non importati:\nricevuta\uFFFD.xml"));
  EXPECT_TRUE(sink_.statuses.contains(QDir::toNativeSeparators(invoices_.filePath(QStringLiteral("fattura\uFFFD 1.xml")))));
  std::filesystem::remove_all(std::filesystem::path(invoices_.path().toStdString()));  // names Qt cannot spell
}

// Offices download a month of invoices as one archive: its entries are the folder's files.
TEST_F(FattSdiTest, ArchiveOfSignedAndPlainInvoicesAndAReceiptGivesTheFolderRecords) {
  const QByteArray signed31 = readAll(dataFile(QStringLiteral("IT02182030391_31.xml.p7m")));
  const QByteArray plain32 = readAll(dataFile(QStringLiteral("IT02182030391_32.xml")));
  const QByteArray receipt = readAll(dataFile(QStringLiteral("receipt_RC.xml")));
  // The run on the plain folder gives the reference journal for the archive run.
  put(QStringLiteral("IT02182030391_31.xml.p7m"), signed31);
  put(QStringLiteral("IT02182030391_32.xml"), plain32);
  put(QStringLiteral("IT02182030391_32_RC_001.xml"), receipt);
  ASSERT_TRUE(run().succeeded);
  const QByteArray unpacked = readAll(out_.filePath(QStringLiteral("FT.DAT")));

  QDir(folder()).removeRecursively();
  QDir().mkpath(folder());
  // The same files, stored under "fatture/" in one archive, plus a text file and a __MACOSX entry;
  // neither of these appears among the listed non-invoices.
  ASSERT_TRUE(testing::writeZip(invoices_.filePath(QStringLiteral("giugno.zip")),
                                {{QStringLiteral("fatture/IT02182030391_31.xml.p7m"), signed31},
                                 {QStringLiteral("fatture/IT02182030391_32.xml"), plain32},
                                 {QStringLiteral("fatture/IT02182030391_32_RC_001.xml"), receipt},
                                 {QStringLiteral("fatture/leggimi.txt"), "non una fattura"},
                                 {QStringLiteral("__MACOSX/fatture/._IT02182030391_32.xml"), "\0\5\26\7"}}));
  sink_.messages.clear();
  ASSERT_TRUE(run().succeeded) << (sink_.messages.empty() ? "" : sink_.messages.back().text.toStdString());
  // The archive run must give a byte-identical journal.
  EXPECT_EQ(readAll(out_.filePath(QStringLiteral("FT.DAT"))), unpacked);
  ASSERT_EQ(sink_.messages.size(), 1u);
  // Entries are named by archive name plus the path inside the archive.
  EXPECT_EQ(sink_.messages[0].text,
            QStringLiteral("File della cartella che non sono fatture elettroniche, non importati:\n"
                           "giugno.zip/fatture/IT02182030391_32_RC_001.xml"));
  EXPECT_TRUE(sink_.statuses.contains(
      QDir::toNativeSeparators(invoices_.filePath(QStringLiteral("giugno.zip/fatture/IT02182030391_31.xml.p7m")))));
}

TEST_F(FattSdiTest, ArchiveInsideAnArchiveIsOpenedOneLevelDeep) {
  InvoiceSpec s;
  s.numero = QStringLiteral("1");
  const QByteArray one = invoiceXml(s);
  s.numero = QStringLiteral("2");
  const QByteArray two = invoiceXml(s);
  s.numero = QStringLiteral("3");
  // Archives are built in the data folder as scratch, so only mese.zip lands in the invoice
  // folder. deeper sits two archives down.
  const QByteArray deeper = testing::zipBytes(data_.filePath(QStringLiteral("d.zip")), {{QStringLiteral("3.xml"), invoiceXml(s)}});
  const QByteArray inner = testing::zipBytes(data_.filePath(QStringLiteral("i.zip")),
                                             {{QStringLiteral("2.xml"), two}, {QStringLiteral("ancora.zip"), deeper}});
  ASSERT_TRUE(testing::writeZip(invoices_.filePath(QStringLiteral("mese.zip")),
                                {{QStringLiteral("1.xml"), one}, {QStringLiteral("interno.zip"), inner}}));
  ASSERT_TRUE(run().succeeded) << (sink_.messages.empty() ? "" : sink_.messages.back().text.toStdString());
  const std::vector<std::string> records = ftDat();
  // 7 records: the header plus invoices 1 and 2; invoice 3, inside the archive within the inner
  // archive, is not read.
  ASSERT_EQ(records.size(), 7u);
  EXPECT_EQ(records[1].substr(0, 6), R("1", 6));
  EXPECT_EQ(records[4].substr(0, 6), R("2", 6));
  ASSERT_EQ(sink_.messages.size(), 1u);
  // The archive found inside the inner archive is listed as a non-invoice.
  EXPECT_EQ(sink_.messages[0].text,
            QStringLiteral("File della cartella che non sono fatture elettroniche, non importati:\n"
                           "mese.zip/interno.zip/ancora.zip"));
}

TEST_F(FattSdiTest, RepeatedNumberAcrossTwoArchivesNamesTheArchiveAndTheEntry) {
  InvoiceSpec s;
  s.numero = QStringLiteral("5");
  ASSERT_TRUE(testing::writeZip(invoices_.filePath(QStringLiteral("a.zip")), {{QStringLiteral("x/5.xml"), invoiceXml(s)}}));
  // The second invoice has another date and is signed, but number 5 still repeats.
  s.data = QStringLiteral("2015-04-01");
  ASSERT_TRUE(testing::writeZip(invoices_.filePath(QStringLiteral("b.zip")), {{QStringLiteral("y/5.xml.p7m"), signer().sign(invoiceXml(s), SignedForm::DER)}}));
  EXPECT_FALSE(run().succeeded);
  ASSERT_EQ(sink_.messages.size(), 1u);
  // a.zip is read before b.zip, so b's entry is the one reported.
  EXPECT_EQ(sink_.messages[0].text, duplicateHead() + QStringLiteral("\r\nb.zip/y/5.xml.p7m => num. 5 del 01/04/2015"));
  EXPECT_FALSE(outputExists("FT.DAT"));
}

TEST_F(FattSdiTest, ArchivesThatCannotBeReadSafelyStopTheRunNamingThem) {
  const QByteArray invoice = invoiceXml(InvoiceSpec{});
  const QString scratch = data_.filePath(QStringLiteral("scratch.zip"));
  const QByteArray whole = testing::zipBytes(scratch, {{QStringLiteral("a.xml"), invoice}, {QStringLiteral("b.xml"), invoice}});
  // The first entry's data overwritten from its first byte: the local header is 30 bytes,
  // then the name and the extra field, whose lengths it gives at 26 and 28.
  const auto damaged = [](QByteArray zip, qsizetype count, char with) {
    // Reads a two-byte little-endian value from the zip bytes.
    const auto le16 = [&](qsizetype at) { return qsizetype(uchar(zip[at])) | qsizetype(uchar(zip[at + 1])) << 8; };
    // The first entry's local header starts at offset 0. Example: for the name "a.xml" (5 bytes)
    // and an extra field of e bytes, the data starts at 35 + e.
    const qsizetype data = 30 + le16(26) + le16(28);
    for (qsizetype i = 0; i < count; ++i) zip[data + i] = with;
    return zip;
  };
  // A single stored entry, so that overwriting its bytes is caught by the CRC check rather than by
  // the decompressor.
  const QByteArray stored = testing::zipBytes(scratch, {{QStringLiteral("a.xml"), invoice, true}});
  struct Case {
    const char* what;
    QByteArray archive;
    QString message;  // a packed size, which depends on the compressor, stands as "#"
  };
  // 20 MiB of zeros is 20971520 bytes and packs down by far more than 100 times. 51 MiB is
  // 53477376 bytes, over the 50 MB cap. Cutting the last 30 bytes removes the
  // end-of-central-directory record of at least 22 bytes, so the file is no longer recognized as
  // an archive.
  const Case cases[] = {
      {"stored entry changed", damaged(stored, 8, 'x'),
       QStringLiteral("Archivio mese.zip: la voce a.xml non è leggibile (CRC error).")},
      {"deflated entry changed", damaged(whole, 16, '\xFF'),
       QStringLiteral("Archivio mese.zip: la voce a.xml non è leggibile (dati compressi non validi).")},
      {"zip bomb", testing::zipBytes(scratch, {{QStringLiteral("bomba.xml"), QByteArray(20 * 1024 * 1024, '\0')}}),
       QStringLiteral("Archivio mese.zip: la voce bomba.xml si espande oltre 100 volte (20971520 byte da #): "
                      "l'archivio non viene letto.")},
      {"entry over 50 MB", testing::zipBytes(scratch, {{QStringLiteral("grande.xml"), QByteArray(51 * 1024 * 1024, 'x'), true}}),
       QStringLiteral("Archivio mese.zip: la voce grande.xml supera i 50 MB (53477376 byte): l'archivio non viene letto.")},
      {"encrypted", testing::zipBytes(scratch, {{QStringLiteral("a.xml"), invoice, false, true}}),
       QStringLiteral("Archivio mese.zip: la voce a.xml è protetta da password: estrarre l'archivio prima della "
                      "conversione.")},
      {"truncated", whole.left(whole.size() - 30),
       QStringLiteral("Archivio mese.zip danneggiato o non leggibile (Not a zip archive).")},
  };
  for (const Case& c : cases) {
    QDir(folder()).removeRecursively();
    QDir().mkpath(folder());
    // Guards against a builder failure, which would otherwise pass as an empty file.
    ASSERT_FALSE(c.archive.isEmpty()) << c.what;
    put(QStringLiteral("0.xml"), invoice);
    put(QStringLiteral("mese.zip"), c.archive);
    sink_.messages.clear();
    const DispatchOutcome outcome = run();
    EXPECT_FALSE(outcome.succeeded) << c.what;
    ASSERT_EQ(sink_.messages.size(), 1u) << c.what;
    QString shown = sink_.messages[0].text;
    // The packed size depends on the compressor and is masked before comparing.
    shown.replace(QRegularExpression(QStringLiteral("da [0-9]+\\)")), QStringLiteral("da #)"));
    EXPECT_EQ(shown, c.message) << c.what;
    EXPECT_EQ(QDir(out_.path()).entryList(QDir::Files | QDir::Hidden).size(), 0) << c.what;
  }
}

// The folder read on several threads gives what one worker gives: the records, the
// messages, the status texts in order and the first error.
TEST_F(FattSdiTest, SeveralWorkersGiveWhatOneWorkerGives) {
  struct Outcome {
    bool succeeded = false;
    QByteArray ftDat;
    QStringList messages;
    QStringList statuses;
  };
  const auto runWith = [&](int workers) {
    RecordingSink sink;
    Outcome o;
    {
      // FattSDI is called directly with a worker count, bypassing dispatchRun, and StringaSQL
      // carries the folder. The context is scoped so that it is gone before the output is read.
      RunContext ctx(*brevanta_, Selection::defaults(kToday), sink, kToday);
      ctx.config().set(u"StringaSQL", folder());
      try {
        FattSDI(ctx, workers);
        // commit writes the staged output only on success.
        ctx.output().commit();
        o.succeeded = true;
      } catch (const RunError& e) {
        // On failure the staged files are dropped, and the error is added to this sink unless the
        // run already reported it.
        ctx.output().discardAll();
        if (!e.reported()) sink.messages.push_back({MessageKind::Error, e.message(), e.detail()});
      }
    }
    for (const auto& m : sink.messages) o.messages << m.text;
    o.statuses = sink.statuses;
    const QString ft = out_.filePath(QStringLiteral("FT.DAT"));
    if (QFile::exists(ft)) o.ftDat = readAll(ft);
    // FT.DAT is removed so that each run is judged on its own output.
    QFile::remove(ft);
    return o;
  };
  const auto expectSame = [&](const char* what) {
    // One worker gives the reference; two and four workers must match it in success, journal
    // bytes, messages and statuses.
    const Outcome one = runWith(1);
    for (int workers : {2, 4}) {
      const Outcome many = runWith(workers);
      EXPECT_EQ(many.succeeded, one.succeeded) << what << workers;
      EXPECT_EQ(many.ftDat, one.ftDat) << what << workers;
      EXPECT_EQ(many.messages, one.messages) << what << workers;
      EXPECT_EQ(many.statuses, one.statuses) << what << workers;
    }
    return one;
  };
  for (int i = 1; i <= 40; ++i) {
    InvoiceSpec s;
    s.numero = QString::number(i);
    // Dates cycle over seven days, so date order differs from number order, and the ordering must
    // survive parallel reading.
    s.data = QDate(2015, 3, 1).addDays(i % 7).toString(Qt::ISODate);
    // Zero-padding to three digits makes alphabetical order match the numbers.
    const QString name = QStringLiteral("f%1.xml").arg(i, 3, 10, QChar(u'0'));
    // Every fifth invoice is signed.
    if (i % 5 == 0) {
      put(name + QStringLiteral(".p7m"), signer().sign(invoiceXml(s), SignedForm::DER));
    } else {
      put(name, invoiceXml(s));
    }
  }
  put(QStringLiteral("f020_RC_001.xml"), readAll(dataFile(QStringLiteral("receipt_RC.xml"))));
  const Outcome converted = expectSame("receipt");
  EXPECT_TRUE(converted.succeeded);
  // 121 = header + 40 × 3; the receipt adds no records.
  EXPECT_EQ(converted.ftDat.count("\r\n"), 1 + 3 * 40);

  InvoiceSpec again;
  // g7 and g33 repeat the numbers of f007.xml and f033.xml and sort after them, so they are the
  // ones reported.
  for (const char* n : {"7", "33"}) {
    again.numero = QString::fromLatin1(n);
    put(QStringLiteral("g%1.xml").arg(QString::fromLatin1(n)), invoiceXml(again));
  }
  const Outcome duplicates = expectSame("duplicates");
  EXPECT_FALSE(duplicates.succeeded);
  ASSERT_EQ(duplicates.messages.size(), 1);
  // g33 precedes g7 because the names sort "3" before "7".
  EXPECT_EQ(duplicates.messages[0],
            duplicateHead() + QStringLiteral("\r\ng33.xml => num. 33 del 05/03/2015\r\ng7.xml => num. 7 del 05/03/2015"));

  // Two bad files. The first message must name f012_bad.xml, the earlier one in folder order,
  // whatever the number of workers.
  put(QStringLiteral("f012_bad.xml"), "<FatturaElettronica><a></FatturaElettronica>");
  put(QStringLiteral("f031_bad.xml.p7m"), "non firmato");
  const Outcome failed = expectSame("bad files");
  EXPECT_FALSE(failed.succeeded);
  ASSERT_FALSE(failed.messages.isEmpty());
  EXPECT_EQ(failed.messages[0], QStringLiteral("File f012_bad.xml: XML non valido alla riga 1: Opening and ending tag "
                                               "mismatch: a line 1 and FatturaElettronica"));
}

TEST_F(FattSdiTest, EmptyFolderGivesAHeaderOnlyJournal) {
  ASSERT_TRUE(run().succeeded);
  EXPECT_EQ(ftDat(), std::vector<std::string>{kHeader});
  EXPECT_TRUE(outputExists("FT.PDF"));
}

TEST_F(FattSdiTest, ReadOnlyFolderOfSignedInvoices) {
  put(QStringLiteral("a.xml.p7m"), signer().sign(invoiceXml(InvoiceSpec{}), SignedForm::DER));
  // Read and search only, so the signed file must be unwrapped without writing into its folder.
  QFile::setPermissions(folder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  const DispatchOutcome outcome = run();
  // Write access is restored before any ASSERT can leave the test, so the temporary folder can
  // still be deleted.
  QFile::setPermissions(folder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  ASSERT_TRUE(outcome.succeeded) << (sink_.messages.empty() ? "" : sink_.messages.back().text.toStdString());
  // 4 records: the header plus one document of three.
  EXPECT_EQ(ftDat().size(), 4u);
}

// The folder is read in the order a person sees it listed: alphabetical regardless of case
// (a capital and its small letter alike, "_" before the letters, accented letters after "z"),
// and for names alike but for case the capital first. Written out by hand.
TEST(InvoiceSources, FolderOrderIsAlphabeticalRegardlessOfCaseThenByCase) {
  QTemporaryDir dir;
  const QStringList names{"b.xml", "A.xml", "a.xml", "_x.xml", "a1.xml", "ab.xml", "AB.xml",
                          "E.xml", "Z.xml", QStringLiteral("é.xml"), QStringLiteral("É.xml")};
  // The content is irrelevant here; only the listing order is checked.
  for (const QString& name : names) writeAll(dir.filePath(name), "<x/>");
  QStringList listed;
  for (const InvoiceSource& s : listInvoiceSources(dir.path())) listed << s.name;
  const QStringList expected{"_x.xml", "A.xml", "a.xml", "a1.xml", "AB.xml", "ab.xml", "b.xml",
                             "E.xml", "Z.xml", QStringLiteral("É.xml"), QStringLiteral("é.xml")};
  // Joined into one string so that a failure prints the whole order at once.
  EXPECT_EQ(listed.join(u' ').toStdString(), expected.join(u' ').toStdString());
}

// A link is what it points to: a link to an invoice is an invoice of the folder; a link to
// a folder, a link to nothing and a folder named like an invoice are not listed.
TEST(InvoiceSources, LinksAreListedAsWhatTheyPointTo) {
  QTemporaryDir dir, elsewhere;
  writeAll(elsewhere.filePath(QStringLiteral("fuori.xml")), "<x/>");
  writeAll(dir.filePath(QStringLiteral("b.xml")), "<x/>");
  ASSERT_TRUE(QFile::link(elsewhere.filePath(QStringLiteral("fuori.xml")), dir.filePath(QStringLiteral("a.xml"))));
  // A link to a folder, a dangling link and a real folder, all named like invoices.
  ASSERT_TRUE(QFile::link(elsewhere.path(), dir.filePath(QStringLiteral("cartella.xml"))));
  ASSERT_TRUE(QFile::link(elsewhere.filePath(QStringLiteral("manca.xml")), dir.filePath(QStringLiteral("c.xml"))));
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("d.xml")));
  QStringList listed;
  for (const InvoiceSource& s : listInvoiceSources(dir.path())) listed << s.name;
  EXPECT_EQ(listed, (QStringList{"a.xml", "b.xml"}));
  std::vector<QByteArray> bytes;
  // The callback receives the bytes of the link's target, read through the link.
  readInvoiceSource(listInvoiceSources(dir.path()).front(), [&](SourceFile f) { bytes.push_back(f.bytes); });
  EXPECT_EQ(bytes, std::vector<QByteArray>{QByteArray("<x/>")});
}

}  // namespace
}  // namespace creavelt
