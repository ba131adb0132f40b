// "DANEA": Documenti.DefXml, one XML element per line.
#include <gtest/gtest.h>

#include "app/config.h"
#include "export_test_support.h"

using namespace creavelt;
using namespace creavelt::exports_test;

namespace {

// Two documents: an invoice with net prices, a cost line, an exempt row and a payment
// marked paid; a credit note ("N") with gross prices and a withholding.
const char* kDefXml = "\xEF\xBB\xBF"
R"(<?xml version="1.0" encoding="UTF-8"?>
<EasyfattDocuments AppVersion="2" Creator="test">
  <Company>
    <Name>Ditta Prova &amp; C. S.r.l.</Name>
    <VatCode>01234567890</VatCode>
  </Company>
  <Documents>
    <Document>
      <DocumentType>I</DocumentType>
      <Date>2015-03-05</Date>
      <Number>7</Number>
      <CustomerName>Rossi Mario</CustomerName>
      <CustomerAddress>Via Roma 1</CustomerAddress>
      <CustomerPostcode>20100</CustomerPostcode>
      <CustomerCity>Cantù</CustomerCity>
      <CustomerProvince>co</CustomerProvince>
      <CustomerVatCode></CustomerVatCode>
      <CustomerFiscalCode>RSSMRA80A01F205X</CustomerFiscalCode>
      <TotalWithoutTax>115.00</TotalWithoutTax>
      <VatAmount>24.20</VatAmount>
      <WithholdingTaxAmount>0</WithholdingTaxAmount>
      <Total>139.20</Total>
      <PricesIncludeVat>false</PricesIncludeVat>
      <CostDescription>Spese di trasporto</CostDescription>
      <CostVatCode Perc="22" Class="Imponibile" Description="Aliquota 22%">22</CostVatCode>
      <CostAmount>10.00</CostAmount>
      <Payments>
        <Payment>
          <Advance>false</Advance>
          <Date>2015-03-31</Date>
          <Amount>139.20</Amount>
          <Paid>true</Paid>
        </Payment>
      </Payments>
      <Rows>
        <Row>
          <Code>A1</Code>
          <Description>Merce</Description>
          <Qty>1</Qty>
          <Price>60</Price>
          <VatCode Perc="22" Class="Imponibile" Description="Aliquota 22%">22</VatCode>
          <Total>60.00</Total>
        </Row>
        <Row>
          <VatCode Perc="22" Class="Imponibile" Description="Aliquota 22%">22</VatCode>
          <Total>40</Total>
        </Row>
        <Row>
          <VatCode Perc="0" Class="Esente" Description="Esente art. 10">E10</VatCode>
          <Total>5.00</Total>
        </Row>
      </Rows>
    </Document>
    <Document>
      <DocumentType>N</DocumentType>
      <Date>2015-03-20</Date>
      <Number>3</Number>
      <CustomerName>Bianchi Srl</CustomerName>
      <CustomerAddress>Piazza Duomo 2</CustomerAddress>
      <CustomerCity>Milano</CustomerCity>
      <CustomerProvince>MI</CustomerProvince>
      <CustomerVatCode>01234567890</CustomerVatCode>
      <CustomerFiscalCode>01234567890</CustomerFiscalCode>
      <TotalWithoutTax>108.20</TotalWithoutTax>
      <VatAmount>23.80</VatAmount>
      <WithholdingTaxAmount>4.00</WithholdingTaxAmount>
      <Total>128.00</Total>
      <PricesIncludeVat>true</PricesIncludeVat>
      <CostVatCode></CostVatCode>
      <CostAmount>0</CostAmount>
      <Payments>
        <Payment>
          <Date>2015-03-25</Date>
          <Amount>128.00</Amount>
          <Paid>false</Paid>
        </Payment>
      </Payments>
      <Rows>
        <Row>
          <Description>Reso</Description>
          <VatCode Perc="22">22</VatCode>
          <Total>122.00</Total>
        </Row>
        <Row>
          <VatCode Perc="22">22</VatCode>
          <Total>10.00</Total>
        </Row>
        <Row>
          <Description>Riga descrittiva</Description>
        </Row>
      </Rows>
    </Document>
  </Documents>
</EasyfattDocuments>
)";

// Header expected first in FT.DAT: 15/01/2026 is Office::kToday, while 250100 and 30 are the
// ContoRitenuta and CodiceIvaRitenuta set in SetUp. In the WREV OM header, where neither is set,
// these places hold blanks and 00.
const std::string kWithholdingHeader = "******15/01/2026" + sp(63) + "250100   " + sp(28) + sp(6) + sp(6) + "N 1N" +
                                       "30" + "1" + sp(122) + "000000000000000000" + "000000" + "00";

// Invoice 7: the number right-aligned in 6 places, the ISO date as dd/mm/yyyy, keys 22 and ES
// packed into a 10-character field padded with 0, and amounts right-aligned in 13 places with a
// decimal comma. With net prices the taxable amount for 22 is 60 + 40 + the 10.00 cost = 110,00;
// the exempt row gives 5,00, together 115,00; and 115,00 + 24,20 tax = 139,20.
const std::string kInvoice7 = "     7" "05/03/2015" + sp(7) + "   " + "22ES000000" + "        24,20" + times(kZero, 4) +
                              "       110,00" + "         5,00" + times(kZero, 3) + "       115,00" + "        24,20" +
                              sp(26) + times(kZero, 5) + "       139,20" + kZero + sp(7) + "A" + sp(3) + sp(12) + "N" +
                              sp(7) + kZero + sp(91);
// Name, address and city are upper-cased and padded to 30, 30 and 25 places, the accented letter
// of the city is written as one byte, and co becomes CO. The S here stands against the N of
// customer 3, whose fiscal code is the 11-digit one.
const std::string kCustomer7 = "AAAAAA" "ROSSI MARIO                   " + sp(11) + "RSSMRA80A01F205X" +
                               "VIA ROMA 1                    " + "CANT\xD9" + sp(20) + sp(5) + "CO" + "S" + sp(23);
// The withholding is one more group after the ordinary ones, with no tax and outside the totals.
const std::string kNote3 = "     3" "20/03/2015" + sp(7) + "C  " + "2230000000" + "        23,80" + times(kZero, 4) +
                           "       108,20" + "         4,00" + times(kZero, 3) + "       108,20" + "        23,80" +
                           sp(26) + times(kZero, 5) + "       132,00" + kZero + sp(7) + "A" + sp(3) + sp(12) + "N" +
                           sp(7) + "         4,00" + sp(91);
// With the VAT number and fiscal code equal, the 11-character field holds the number and the
// 16-character field stays blank; with no postcode in the source, its 5 places are blank.
const std::string kCustomer3 = "AAAAAA" "BIANCHI SRL                   " "01234567890" + sp(16) +
                               "PIAZZA DUOMO 2                " + "MILANO                   " + sp(5) + "MI" + "N" +
                               sp(23);

// Every test gets its own Office, so the database, the settings and the output folder start fresh.
class Danea : public ::testing::Test {
 protected:
  Office office;
  void SetUp() override {
    // Source code 22 maps to key 22 and E10 to key ES, the keys seen in the document records. The
    // accounts given here are not the ones the ordinary-accounting records show; those hold the
    // 410000 of ContoIvaDefault.
    office.raccordo("22", "22", "400001");
    office.raccordo("E10", "ES", "400002");
    office.config().set(u"ContoRitenuta", QStringLiteral("250100"));
    office.config().set(u"CodiceIvaRitenuta", QStringLiteral("30"));
    office.config().set(u"ContoIvaDefault", QStringLiteral("410000"));
    // INC starts the collection part of the accounting record of a paid document.
    office.config().set(u"CausaleIncasso", QStringLiteral("INC"));
    // true puts Documenti.DefXml in the output folder, where DANEA reads its source, so the file
    // shows in every listing of that folder.
    office.writeSource(QStringLiteral("Documenti.DefXml"), QByteArray(kDefXml), true);
  }
};

}  // namespace

TEST_F(Danea, EmptySeriesConvertEveryDocumentAndTypeNIsACreditNote) {
  // The credit note's prices include VAT: its rows total 122 + 10 = 132 gross, which gives 108,20
  // taxable and 23,80 tax. With no series set, every document is converted, so the 22 summary row
  // is 110 - 108.2 = 1.8 and 24.2 - 23.8 = 0.4, while ES keeps the invoice's 5.
  const DispatchOutcome outcome = office.run(QStringLiteral("DANEA"));
  ASSERT_TRUE(outcome.succeeded) << office.sink.errors.join(u'\n').toStdString();
  // Utente comes from the Company Name, with &amp; decoded to &.
  EXPECT_EQ(office.config().text(u"Utente"), QStringLiteral("Ditta Prova & C. S.r.l."));
  EXPECT_EQ(office.sink.periodFrom, QStringLiteral("05/03/2015"));
  // The last date here is the note's payment date, 2015-03-25, although the invoice's payment date
  // 2015-03-31 is later: order in the file decides.
  EXPECT_EQ(office.sink.periodTo, QStringLiteral("25/03/2015"));  // the last <Date> not before the first

  // Pagato off and no ordinary accounting: no counter-entry records.
  EXPECT_EQ(office.ftDat(), (std::vector<std::string>{kWithholdingHeader, kInvoice7, kCustomer7, kNote3, kCustomer3}));
  // The credit note subtracts; the withholding group stays out of the summary.
  EXPECT_EQ(office.summary(), (std::vector<Office::SummaryRow>{{"22", "1.8", "0.4"}, {"ES", "5", "0"}}));
}

TEST_F(Danea, OrdinaryAccountingWritesRevenueEntriesAndThePaidDocumentsCollection) {
  // Ordinary accounting adds, after each customer record, a record with one account per key, the
  // amounts and the collection fields.
  office.selection.contabilitaOrdinaria = true;
  ASSERT_TRUE(office.run(QStringLiteral("DANEA")).succeeded) << office.sink.errors.join(u'\n').toStdString();
  // Invoice 7: 410000 twice, one for 22 with 110,00 and one for ES with 5,00. Its payment is
  // marked paid, so INC follows with the document date 05/03/2015, not the payment date. Note 3
  // has an account for 22 only; the withholding key 30 gets none.
  const std::vector<std::string> expected = {
      kWithholdingHeader, kInvoice7, kCustomer7,
      "BBBBBB" "410000   410000   " + sp(72) + "22ES" + sp(16) + "       110,00" + "         5,00" + sp(104) + "INC" +
          "05/03/2015" + sp(20),
      kNote3, kCustomer3,
      // not paid: the collection fields stay blank
      "BBBBBB" "410000   " + sp(81) + "22" + sp(18) + "       108,20" + sp(117) + sp(13) + sp(20),
  };
  EXPECT_EQ(office.ftDat(), expected);
}

TEST_F(Danea, PagatoAloneWritesTheCollectionRecordWithoutAccounts) {
  // The Office constructor sets Pagato off. Turning it on alone still writes the accounting
  // record, with its 240 account and amount places blank.
  office.config().setFlag(u"Pagato", true);
  ASSERT_TRUE(office.run(QStringLiteral("DANEA")).succeeded) << office.sink.errors.join(u'\n').toStdString();
  const std::vector<std::string> records = office.ftDat();
  // The header, then a document, customer and accounting record for each of the two documents: 1 +
  // 3 × 2 = 7.
  ASSERT_EQ(records.size(), 7u);
  EXPECT_EQ(records[3], "BBBBBB" + sp(240) + "INC" + "05/03/2015" + sp(20));
  EXPECT_EQ(records[6], "BBBBBB" + sp(240) + sp(13) + sp(20));
}

TEST_F(Danea, BothSeriesSelectDocumentsAndSigns) {
  office.selection.serieFatture = QStringLiteral("F");
  office.selection.serieNote = QStringLiteral("N");
  ASSERT_TRUE(office.run(QStringLiteral("DANEA")).succeeded) << office.sink.errors.join(u'\n').toStdString();
  // "I" is neither series: skipped, and nothing of it reaches the summary.
  EXPECT_EQ(office.ftDat(), (std::vector<std::string>{kWithholdingHeader, kNote3, kCustomer3}));
  // Only the note reaches the summary, and as a credit note its amounts subtract, giving -108.2
  // and -23.8; the ES row of the skipped invoice is gone.
  EXPECT_EQ(office.summary(), (std::vector<Office::SummaryRow>{{"22", "-108.2", "-23.8"}}));
}

TEST_F(Danea, ErrorsNameTheLineAndTheElement) {
  QByteArray xml(kDefXml);
  // 2015-02-30 is not a calendar date; it replaces the note's document date.
  xml.replace("<Date>2015-03-20</Date>", "<Date>2015-02-30</Date>");
  office.writeSource(QStringLiteral("Documenti.DefXml"), xml, true);
  EXPECT_FALSE(office.run(QStringLiteral("DANEA")).succeeded);
  // Lines count from 1 and the byte order mark adds none, so riga 56 is the note's <Date>.
  EXPECT_EQ(office.sink.errors,
            QStringList{QStringLiteral("File Documenti.DefXml, riga 56, campo Date: \"2015-02-30\" non è una data valida.")});
  // A failing run leaves the output folder holding only its source.
  EXPECT_EQ(office.outputFiles(), QStringList{"Documenti.DefXml"});

  QByteArray cut(kDefXml);
  // Cuts the file just before the note's </Document>, so the <Document> opened on riga 54 is never
  // closed.
  cut.truncate(cut.lastIndexOf("    </Document>"));
  office.writeSource(QStringLiteral("Documenti.DefXml"), cut, true);
  // The Recorder keeps the errors of earlier runs of the same Office, so they are cleared before
  // the second run.
  office.sink.errors.clear();
  EXPECT_FALSE(office.run(QStringLiteral("DANEA")).succeeded);
  EXPECT_EQ(office.sink.errors, QStringList{QStringLiteral("File Documenti.DefXml, riga 54, campo Document: il documento "
                                                           "non è chiuso da </Document>: il file è incompleto.")});
  EXPECT_EQ(office.outputFiles(), QStringList{"Documenti.DefXml"});
}

// Elements of the document that follow <Payments> still count; only dates, totals and VAT
// codes change meaning there.
TEST_F(Danea, DocumentElementsAfterPaymentsStillCount) {
  // A document with no XML declaration or byte order mark, whose customer and cost elements come
  // after </Payments>.
  const char* xml = R"(<EasyfattDocuments>
  <Documents>
    <Document>
      <DocumentType>F</DocumentType>
      <Date>2015-04-10</Date>
      <Number>12</Number>
      <TotalWithoutTax>200.00</TotalWithoutTax>
      <VatAmount>44.00</VatAmount>
      <PricesIncludeVat>false</PricesIncludeVat>
      <Payments>
        <Payment>
          <Date>2015-05-31</Date>
          <Paid>false</Paid>
        </Payment>
      </Payments>
      <CustomerName>Verdi Luca</CustomerName>
      <CustomerCity>Como</CustomerCity>
      <CustomerFiscalCode>VRDLCU70B02C933Y</CustomerFiscalCode>
      <CostVatCode Perc="22">22</CostVatCode>
      <CostAmount>50.00</CostAmount>
      <Rows>
        <Row>
          <VatCode Perc="22">22</VatCode>
          <Total>150.00</Total>
        </Row>
      </Rows>
    </Document>
  </Documents>
</EasyfattDocuments>
)";
  office.writeSource(QStringLiteral("Documenti.DefXml"), QByteArray(xml), true);
  ASSERT_TRUE(office.run(QStringLiteral("DANEA")).succeeded) << office.sink.errors.join(u'\n').toStdString();
  // The payment date 2015-05-31 is not taken as the document date, which stays 10/04/2015. Type F
  // with no series set is converted like an invoice, with a blank series. Taxable is 150 + 50 cost
  // = 200,00, tax 44,00, total 244,00.
  const std::string document = "    12" "10/04/2015" + sp(7) + "   " + "2200000000" + "        44,00" + times(kZero, 4) +
                               "       200,00" + times(kZero, 4) + "       200,00" + "        44,00" + sp(26) +
                               times(kZero, 5) + "       244,00" + kZero + sp(7) + "A" + sp(3) + sp(12) + "N" + sp(7) +
                               kZero + sp(91);
  // Only the name, city and fiscal code given after </Payments> are filled; address, postcode and
  // province are blank.
  const std::string customer = "AAAAAA" "VERDI LUCA                    " + sp(11) + "VRDLCU70B02C933Y" + sp(30) +
                               "COMO                     " + sp(5) + sp(2) + "S" + sp(23);
  // The header still carries the withholding account and code, although this document has no
  // withholding.
  EXPECT_EQ(office.ftDat(), (std::vector<std::string>{kWithholdingHeader, document, customer}));
}
