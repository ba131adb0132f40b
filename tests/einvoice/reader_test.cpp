/*
 * Tests XmlParser's callback stream and the invoice reader ParseXML built on it. EventLines turns
 * the callbacks into text lines, so a whole event sequence can be compared as one list. The
 * ParseXML tests parse either fixture files or documents from invoiceXml, then check the
 * StagedInvoice fields, which element wins when several carry the same name, and the exact error
 * messages. The helpers pass ParseXML a fixed file name and reference number, and the assertions
 * expect those back.
 */
#include <gtest/gtest.h>

#include "base/number.h"
#include "base/run_error.h"
#include "einvoice/invoice_reader.h"
#include "einvoice/xml_events.h"
#include "tests/einvoice/invoice_xml.h"
#include "tests/einvoice/test_support.h"

namespace creavelt {
namespace {

using testing::dataFile;
using testing::InvoiceSpec;
using testing::invoiceXml;
using testing::readAll;
using testing::SummaryBlock;

// An amount written as cents.
Money cents(std::int64_t value) { return Money::fromCents(value); }

// Parses a data file with reference 3, the rif every fixture test expects back; the file name
// given becomes fileXml.
ParsedFile parseFixture(const char* name) {
  return ParseXML(readAll(dataFile(QString::fromLatin1(name))), QString::fromLatin1(name), 3);
}

// Uses EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
// returning void.
StagedInvoice parseOne(const InvoiceSpec& spec) {
  ParsedFile f = ParseXML(invoiceXml(spec), QStringLiteral("t.xml"), 0);
  EXPECT_EQ(f.invoices.size(), 1u);
  return f.invoices.at(0);
}

// Returns the RunError's message, which includes the file name bad.xml. If parsing succeeds it
// returns the text "no error", so the comparison fails visibly instead of passing silently.
// Exceptions of other types propagate.
QString errorOf(const QByteArray& xml) {
  try {
    ParseXML(xml, QStringLiteral("bad.xml"), 0);
  } catch (const RunError& e) {
    return e.message();
  }
  return QStringLiteral("no error");
}

// The parser's events as "depth name", "depth name = text" and "depth @name = value" lines,
// each element's line where it starts; every text is wanted.
class EventLines : public XmlHandler {
 public:
  // Text is known only when the element ends, so the line's index goes on open_ for endElement to
  // extend. depth_ serves the attribute lines that follow. Returning true asks the parser for this
  // element's text.
  bool startElement(const XmlName& name, int depth) override {
    open_.push_back(lines_.size());
    lines_ << QString::number(depth) + u' ' + name.text;
    depth_ = depth;
    return true;
  }
  // Returning true makes the parser report attributes, which the expected lists include.
  bool wantsAttributes() const override { return true; }
  // Attributes are reported after their element's startElement, so depth_ is already that
  // element's depth; the value arrives as UTF-8 bytes.
  void attribute(const QString& name, std::string_view value) override {
    lines_ << QString::number(depth_) + QStringLiteral(" @") + name + QStringLiteral(" = ") +
                  QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
  }
  // open_ is a stack: its back entry is the line of the element now ending, so nested elements
  // each extend their own line. Without text, the line stays as startElement wrote it.
  void endElement(int, bool hasText, std::string_view text) override {
    if (hasText) {
      lines_[open_.back()] += QStringLiteral(" = ") + QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    open_.pop_back();
  }
  // Public, so nodeList and the tests read the recorded lines directly.
  QStringList lines_;

 private:
  // Indices into lines_ of the elements still open, innermost last.
  std::vector<qsizetype> open_;
  int depth_ = 0;
};

// Uses a fresh parser and handler for each call, so no state carries over from one document to the
// next.
QStringList nodeList(const QByteArray& xml) {
  XmlParser parser;
  EventLines lines;
  parser.parse(xml, QStringLiteral("t"), lines);
  return lines.lines_;
}

// CDATA joins the surrounding text, entity and character references are resolved, and namespace
// declarations are reported as ordinary attributes in document order.
TEST(XmlEvents, EntriesInDocumentOrderWithAttributesAndTextOnlyElements) {
  const QByteArray xml =
      "<?xml version=\"1.0\"?>\n<!-- c --><p:R xmlns:p=\"urn:x\" a=\"1\"><?pi x?>\n  <B><C>uno</C><!-- n --><D/>"
      "<E k='v'>due</E></B>\n  <p:F>tre<![CDATA[ & quattro]]></p:F><G>x<H/>y</G><I> </I><J>&amp;&#65;</J>\n</p:R>";
  // Comments, processing instructions and the indentation between elements get no entry;
  // an element with text and elements (G) has no text.
  EXPECT_EQ(nodeList(xml), (QStringList{"0 p:R", "0 @xmlns:p = urn:x", "0 @a = 1", "1 B", "2 C = uno", "2 D",
                                        "2 E = due", "2 @k = v", "1 p:F = tre & quattro", "1 G", "2 H", "1 I =  ",
                                        "1 J = &A"}));
  // An element's own blank text is its text.
  EXPECT_EQ(nodeList("<a>\n  <b> </b>\n  <c>\n  </c>\n</a>"), (QStringList{"0 a", "1 b =  ", "1 c = \n  "}));
}

// The declared encoding or the byte order mark decides how bytes become text; all five inputs must
// give the same single line.
TEST(XmlEvents, DeclaredEncodingsAndByteOrderMark) {
  // windows-1252 bytes: "Caffè Società" with è = E8, à = E0.
  const QByteArray cp1252 =
      "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>Caff\xE8 Societ\xE0</a>";
  const QByteArray latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>Caff\xE8 Societ\xE0</a>";
  const QByteArray utf8bom = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?><a>Caff\xC3\xA8 Societ\xC3\xA0</a>";
  // FF FE marks little-endian UTF-16. The code units are copied as they are stored in memory,
  // which matches that mark on a little-endian host.
  const QByteArray utf16 = QByteArray("\xFF\xFE", 2) + [] {
    const QString s = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><a>Caff\u00E8 Societ\u00E0</a>");
    return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
  }();
  XmlParser parser;  // one parser for every document, as over a folder
  // cp1252 comes again last, so a parser still set to UTF-16 from the previous document would fail
  // here.
  for (const QByteArray& bytes : {cp1252, latin1, utf8bom, utf16, cp1252}) {
    EventLines lines;
    parser.parse(bytes, QStringLiteral("t"), lines);
    EXPECT_EQ(lines.lines_, QStringList{QStringLiteral("0 a = Caff\u00E8 Societ\u00E0")});
  }
}

TEST(XmlEvents, TextNotWantedIsNotKept) {
  // A reader that wants only NomeAttachment's text: Attachment ends without its text.
  struct Names : EventLines {
    // Records every element but wants the text of NomeAttachment only, so b also ends without its
    // text, not just Attachment.
    bool startElement(const XmlName& name, int depth) override {
      EventLines::startElement(name, depth);
      return name.text == u"NomeAttachment";
    }
  } lines;
  XmlParser parser;
  parser.parse("<a><Allegati><NomeAttachment>f.pdf</NomeAttachment><Attachment>QUJD</Attachment></Allegati>"
               "<b>t</b></a>",
               QStringLiteral("t"), lines);
  EXPECT_EQ(lines.lines_, (QStringList{"0 a", "1 Allegati", "2 NomeAttachment = f.pdf", "2 Attachment", "1 b"}));
}

// Leading zeros are kept here, as "0042x7" shows; dropping them is a later step of ParseXML. Text
// without digits gives an empty string.
TEST(PulisciNumero, FirstRunOfDigits) {
  const std::pair<const char*, const char*> cases[] = {
      {"FT/2015/123", "2015"}, {"123/A", "123"}, {"A-12", "12"}, {"ABC", ""}, {"", ""}, {"0042x7", "0042"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(PulisciNumero(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

// Read with rif 3. The file has no ImportoTotaleDocumento, so totale is the one block's
// ImponibileImporto plus Imposta: 5.00 + 1.10 = 6.10, that is 610 cents.
TEST(ParseXML, OfficialOrdinaryInvoice) {
  const ParsedFile f = parseFixture("IT01234567890_FPA01.xml");
  ASSERT_TRUE(f.isInvoice);
  EXPECT_EQ(f.rootName, QStringLiteral("p:FatturaElettronica"));
  ASSERT_EQ(f.invoices.size(), 1u);
  const StagedInvoice& inv = f.invoices[0];
  EXPECT_EQ(inv.rif, 3);
  EXPECT_EQ(inv.fileXml, QStringLiteral("IT01234567890_FPA01.xml"));
  EXPECT_EQ(inv.numFat, QStringLiteral("123"));
  // DatiContratto carries a Data of its own (2016-09-01): it is not the invoice date.
  EXPECT_EQ(inv.dataFat, QDate(2017, 1, 18));
  EXPECT_EQ(inv.tipoDoc, QStringLiteral("TD01"));
  EXPECT_EQ(inv.issuerId, QStringLiteral("01234567890"));
  EXPECT_EQ(inv.codFisc, QStringLiteral("09876543210"));
  EXPECT_EQ(inv.cliente, QStringLiteral("AMMINISTRAZIONE BETA"));
  EXPECT_EQ(inv.indirizzo, QStringLiteral("VIA TORINO 38-B"));
  EXPECT_EQ(inv.cap, QStringLiteral("00145"));
  EXPECT_EQ(inv.citta, QStringLiteral("ROMA"));
  EXPECT_EQ(inv.prov, QStringLiteral("RM"));
  EXPECT_EQ(inv.esigibilita, QStringLiteral("I"));
  EXPECT_TRUE(inv.ritenuta.isZero());
  // No ImportoTotaleDocumento: the total is what the summary blocks add up to.
  EXPECT_EQ(inv.totale, cents(610));
  ASSERT_EQ(inv.vat.size(), 1u);
  EXPECT_EQ(inv.vat[0].civa, QStringLiteral("22"));
  EXPECT_EQ(inv.vat[0].importo, cents(500));
  EXPECT_EQ(inv.vat[0].imposta, cents(110));
  EXPECT_EQ(inv.vat[0].flag, QStringLiteral("I"));
}

// Each FatturaElettronicaBody becomes its own StagedInvoice. The header's customer, the file name
// and the rif are repeated in every one.
TEST(ParseXML, SeveralBodiesAreSeveralInvoicesOfOneFile) {
  const ParsedFile f = parseFixture("IT01234567890_FPR03.xml");
  ASSERT_EQ(f.invoices.size(), 2u);
  EXPECT_EQ(f.invoices[0].numFat, QStringLiteral("123"));
  EXPECT_EQ(f.invoices[0].dataFat, QDate(2014, 12, 18));
  EXPECT_EQ(f.invoices[0].totale, cents(3295));
  EXPECT_EQ(f.invoices[1].numFat, QStringLiteral("456"));
  EXPECT_EQ(f.invoices[1].dataFat, QDate(2014, 12, 20));
  EXPECT_EQ(f.invoices[1].totale, cents(244000));
  ASSERT_EQ(f.invoices[1].vat.size(), 1u);
  EXPECT_EQ(f.invoices[1].vat[0].importo, cents(200000));
  for (const StagedInvoice& inv : f.invoices) {
    EXPECT_EQ(inv.rif, 3);
    EXPECT_EQ(inv.fileXml, QStringLiteral("IT01234567890_FPR03.xml"));
    EXPECT_EQ(inv.cliente, QStringLiteral("BETA GAMMA"));
    EXPECT_EQ(inv.vat.size(), 1u);
  }
}

TEST(ParseXML, WithholdingSplitPaymentAndIssuerFiscalCode) {
  const ParsedFile f = parseFixture("IT02182030391_32.xml");
  ASSERT_EQ(f.invoices.size(), 2u);
  const StagedInvoice& inv = f.invoices[0];
  // IdCodice 12345678901 then CodiceFiscale 02182030391: the fiscal code stays.
  EXPECT_EQ(inv.issuerId, QStringLiteral("02182030391"));
  EXPECT_EQ(inv.codFisc, QStringLiteral("01180680397"));
  EXPECT_EQ(inv.tipoDoc, QStringLiteral("TD06"));
  // DatiFattureCollegate, DatiContratto and the others carry Data 2017-02-28.
  EXPECT_EQ(inv.dataFat, QDate(2017, 1, 27));
  EXPECT_EQ(inv.ritenuta, cents(2755));
  EXPECT_EQ(inv.totale, cents(17480));
  // The split-payment liability S is copied both to the invoice and to its summary row.
  EXPECT_EQ(inv.esigibilita, QStringLiteral("S"));
  ASSERT_EQ(inv.vat.size(), 1u);
  EXPECT_EQ(inv.vat[0].flag, QStringLiteral("S"));
  EXPECT_EQ(inv.vat[0].importo, cents(14328));
  EXPECT_EQ(f.invoices[1].numFat, QStringLiteral("4"));
}

TEST(ParseXML, RealInvoiceWithByteOrderMark) {
  const ParsedFile f = parseFixture("IT01234567890_FPR03_BOM.xml");
  ASSERT_EQ(f.invoices.size(), 1u);
  EXPECT_EQ(f.invoices[0].numFat, QStringLiteral("123"));
}

// Without Denominazione, cliente is Cognome, a space, then Nome. With both identifiers, codFisc is
// the CodiceFiscale, which comes second in the document. Denominazione's & arrives unescaped.
TEST(ParseXML, CustomerNameAndIdentifier) {
  InvoiceSpec s;
  s.customerIdCodice = QStringLiteral("01234567890");
  s.customerCodiceFiscale.clear();
  StagedInvoice inv = parseOne(s);
  EXPECT_EQ(inv.cliente, QStringLiteral("Rossi Mario"));
  EXPECT_EQ(inv.codFisc, QStringLiteral("01234567890"));
  s.customerCodiceFiscale = QStringLiteral("RSSMRA80A01H501U");
  EXPECT_EQ(parseOne(s).codFisc, QStringLiteral("RSSMRA80A01H501U"));
  s.denominazione = QStringLiteral("Beta & Figli Srl");
  EXPECT_EQ(parseOne(s).cliente, QStringLiteral("Beta & Figli Srl"));
}

TEST(ParseXML, NumbersDropNonDigitsAndLeadingZeros) {
  // Which run of digits is taken is PulisciNumero's; here: the element's text is trimmed and
  // the number loses its leading zeros.
  const std::pair<const char*, const char*> cases[] = {
      {" 0042 ", "42"}, {"FT/007", "7"}, {"1234567", "1234567"}, {"0", "0"}, {"000", "0"}};
  // "000" becomes "0", not empty: a number made only of zeros keeps one zero.
  for (const auto& [numero, numFat] : cases) {
    InvoiceSpec s;
    s.numero = QString::fromLatin1(numero);
    EXPECT_EQ(parseOne(s).numFat, QString::fromLatin1(numFat)) << numero;
  }
}

// civa is the rate rounded to a whole percent and written in two digits (5.50 gives 06, 4.00 gives
// 04), or the Natura code when one is given. A rate that does not parse gives 00 rather than an
// error.
TEST(ParseXML, RateAndNatureKeys) {
  const std::pair<SummaryBlock, const char*> cases[] = {
      {{"22.00", "", "1.00", "0.22", "I"}, "22"},
      {{"4.00", "", "1.00", "0.04", "I"}, "04"},
      {{"0.00", "N4", "1.00", "0.00", ""}, "N4"},
      {{"5.50", "", "1.00", "0.06", "I"}, "06"},
      {{"abc", "", "1.00", "0.00", "I"}, "00"},
  };
  for (const auto& [block, key] : cases) {
    InvoiceSpec s;
    s.riepilogo = {block};
    EXPECT_EQ(parseOne(s).vat.at(0).civa, QString::fromLatin1(key)) << block.aliquota.toStdString();
  }
}

// One row per block, in order. raw() shows amounts kept in ten-thousandths: 1234.56 is 12345600. A
// block without EsigibilitaIVA reads as I. The total adds every block: 1234.56 + 271.60 + 10.00 +
// 1.00 + 5.00 = 1522.16.
TEST(ParseXML, EverySummaryBlockIsOneRowWithItsOwnLiability) {
  InvoiceSpec s;
  s.riepilogo = {{"22.00", "", "1234.56", "271.60", "D"}, {"10.00", "", "10.00", "1.00", "I"}, {"0.00", "N2.2", "5.00", "0.00", ""}};
  const StagedInvoice inv = parseOne(s);
  ASSERT_EQ(inv.vat.size(), 3u);
  EXPECT_EQ(inv.vat[0].importo, cents(123456));
  EXPECT_EQ(inv.vat[0].importo.raw(), 12345600);
  EXPECT_EQ(inv.vat[0].flag, QStringLiteral("D"));
  EXPECT_EQ(inv.vat[1].flag, QStringLiteral("I"));
  EXPECT_EQ(inv.vat[2].civa, QStringLiteral("N2.2"));
  EXPECT_EQ(inv.vat[2].flag, QStringLiteral("I"));
  // The last EsigibilitaIVA read is the invoice's.
  EXPECT_EQ(inv.esigibilita, QStringLiteral("I"));
  EXPECT_EQ(inv.totale, cents(152216));
}

// The withholdings 30.00 and 10.00 sum to 40.00. The given ImportoTotaleDocumento, 82.00, is taken
// as the total, not the 122.00 from the summary block.
TEST(ParseXML, WithholdingBlocksAddUp) {
  InvoiceSpec s;
  s.ritenute = {QStringLiteral("30.00"), QStringLiteral("10.00")};
  s.totale = QStringLiteral("82.00");
  const StagedInvoice inv = parseOne(s);
  EXPECT_EQ(inv.ritenuta, cents(4000));
  EXPECT_EQ(inv.totale, cents(8200));
}

// RappresentanteFiscale, StabileOrganizzazione and DatiContratto hold elements with names the
// reader knows, yet none of them changes the customer, the invoice date or the issuer.
TEST(ParseXML, OnlyTheEnclosingSectionCounts) {
  InvoiceSpec s;
  s.denominazione = QStringLiteral("Cliente Vero");
  s.customerExtra = QStringLiteral(
      "<RappresentanteFiscale><IdFiscaleIVA><IdPaese>IT</IdPaese><IdCodice>05555555555</IdCodice></IdFiscaleIVA>"
      "<Denominazione>Rappresentante</Denominazione></RappresentanteFiscale>"
      "<StabileOrganizzazione><Indirizzo>Via Stabile</Indirizzo><CAP>11111</CAP><Comune>Altrove</Comune></StabileOrganizzazione>");
  s.generaliExtra = QStringLiteral("<DatiContratto><IdDocumento>1</IdDocumento><Data>2010-10-10</Data></DatiContratto>");
  const StagedInvoice inv = parseOne(s);
  EXPECT_EQ(inv.cliente, QStringLiteral("Cliente Vero"));
  EXPECT_EQ(inv.codFisc, QStringLiteral("RSSMRA80A01H501U"));
  EXPECT_EQ(inv.indirizzo, QStringLiteral("Via Roma 1"));
  EXPECT_EQ(inv.citta, QStringLiteral("Roma"));
  EXPECT_EQ(inv.dataFat, QDate(2015, 3, 5));
  EXPECT_EQ(inv.issuerId, QStringLiteral("01234567890"));
}

TEST(ParseXML, ValuesApplyInTheOrderTheirElementsStart) {
  // An element is read before the elements inside it, though its value is known only at its
  // end. An element holding elements gives its own name; Cognome puts itself before the name.
  InvoiceSpec s;
  s.denominazione = QStringLiteral("Cliente Vero");
  // Denominazione comes earlier in Anagrafica; the Nome and Cognome that follow in customerExtra
  // replace it, and give "Rossi Nome".
  s.customerExtra = QStringLiteral("<Nome><Cognome>Rossi</Cognome></Nome>");
  EXPECT_EQ(parseOne(s).cliente, QStringLiteral("Rossi Nome"));
}

// Names are compared with their prefix, so the prefixed elements are unknown. There are no vat
// rows, and without rows or a total element the total is zero.
TEST(ParseXML, NamespacePrefixedElementsDoNotMatch) {
  QByteArray xml = invoiceXml(InvoiceSpec{});
  xml.replace("<DatiRiepilogo>", "<p:DatiRiepilogo>").replace("</DatiRiepilogo>", "</p:DatiRiepilogo>");
  xml.replace("<Numero>1</Numero>", "<Numero>1</Numero><p:ImportoTotaleDocumento>9.00</p:ImportoTotaleDocumento>");
  const ParsedFile f = ParseXML(xml, QStringLiteral("t.xml"), 0);
  ASSERT_EQ(f.invoices.size(), 1u);
  EXPECT_TRUE(f.invoices[0].vat.empty());
  EXPECT_TRUE(f.invoices[0].totale.isZero());
}

// A document whose root is not FatturaElettronica is no error: it is reported with its root name
// and no invoices.
TEST(ParseXML, OtherDocumentsAreNotInvoices) {
  const ParsedFile f = ParseXML(readAll(dataFile(QStringLiteral("receipt_RC.xml"))), QStringLiteral("r.xml"), 0);
  EXPECT_FALSE(f.isInvoice);
  EXPECT_EQ(f.rootName, QStringLiteral("ns2:RicevutaConsegna"));
  EXPECT_TRUE(f.invoices.empty());
}

TEST(ParseXML, ErrorsNameTheFileAndTheProblem) {
  InvoiceSpec badDate;
  badDate.data = QStringLiteral("05/03/2015");
  InvoiceSpec badAmount;
  badAmount.riepilogo = {{"22.00", "", "1.234,00", "1.00", "I"}};
  InvoiceSpec noDigits;
  noDigits.numero = QStringLiteral("FT/A");
  QByteArray emptyWithholding = invoiceXml(InvoiceSpec{});
  // An empty ImportoRitenuta is an error rather than a zero withholding.
  emptyWithholding.replace("<Numero>1</Numero>", "<Numero>1</Numero><DatiRitenuta><ImportoRitenuta/></DatiRitenuta>");

  // Four bytes that announce a 32-bit encoding in an unusual byte order.
  EXPECT_EQ(errorOf(readAll(dataFile(QStringLiteral("hostile/four-bytes.xml")))),
            QStringLiteral("File bad.xml: XML non valido alla riga 1: encoding not supported UCS4 3412"));
  // Empty input fails with its own message before any parsing.
  EXPECT_EQ(errorOf(""), QStringLiteral("File bad.xml: file vuoto."));
  EXPECT_EQ(errorOf("<a><b></a>"),
            QStringLiteral("File bad.xml: XML non valido alla riga 1: Opening and ending tag mismatch: b line 1 and a"));
  EXPECT_EQ(errorOf(invoiceXml(badDate)),
            QStringLiteral("File bad.xml: data non valida nell'elemento Data: \"05/03/2015\" (atteso aaaa-mm-gg)."));
  InvoiceSpec badZone;
  // A date followed by a zone suffix is refused even though its date part is valid.
  badZone.data = QStringLiteral("2015-03-05+1");
  EXPECT_EQ(errorOf(invoiceXml(badZone)),
            QStringLiteral("File bad.xml: data non valida nell'elemento Data: \"2015-03-05+1\" (atteso aaaa-mm-gg)."));
  EXPECT_EQ(errorOf(invoiceXml(badAmount)),
            QStringLiteral("File bad.xml: importo non valido nell'elemento ImponibileImporto: \"1.234,00\"."));
  EXPECT_EQ(errorOf(emptyWithholding),
            QStringLiteral("File bad.xml: importo non valido nell'elemento ImportoRitenuta: \"ImportoRitenuta\"."));
  EXPECT_EQ(errorOf(invoiceXml(noDigits)),
            QStringLiteral("File bad.xml: il numero della fattura \"FT/A\" non contiene cifre."));
  // A simplified invoice is refused by its root name; a document with a header but no body is
  // refused too.
  EXPECT_EQ(errorOf("<p:FatturaElettronicaSemplificata xmlns:p=\"urn:x\"/>"),
            QStringLiteral("File bad.xml: fattura semplificata (p:FatturaElettronicaSemplificata), non gestita da "
                           "questa conversione."));
  EXPECT_EQ(errorOf("<FatturaElettronica><FatturaElettronicaHeader/></FatturaElettronica>"),
            QStringLiteral("File bad.xml: nessuna fattura (FatturaElettronicaBody) nel documento."));
}

// Invoices declare no entity: a reference to one, internal (which could multiply the text)
// or external (which could read a file), refuses the document instead of expanding it.
TEST(ParseXML, EntitiesAreNeverExpandedNorRead) {
  // Both the file-backed entity and the nested internal one give the same undefined-entity error,
  // as though the DOCTYPE declared nothing.
  EXPECT_EQ(errorOf("<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/hostname\">]><a>&x;</a>"),
            QStringLiteral("File bad.xml: XML non valido alla riga 1: Entity 'x' not defined"));
  EXPECT_EQ(errorOf("<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY x \"ha\"><!ENTITY y \"&x;&x;\">]><a>&y;</a>"),
            QStringLiteral("File bad.xml: XML non valido alla riga 1: Entity 'y' not defined"));
  // The five predefined ones and character references are text, not entities.
  EXPECT_EQ(nodeList("<a>&lt;&gt;&amp;&apos;&quot;&#65;&#x42;</a>"), QStringList{"0 a = <>&'\"AB"});
}

// An 8 MB PDF attached to an invoice is a text node of about 11 MB: past the parser's
// default limit for one node, yet an ordinary invoice.
TEST(ParseXML, InvoiceWithAnAttachmentOverTenMegabytes) {
  // Apart from the attachment, the document is the default one, so it must still read fully:
  // number 1 and a total of 100.00 + 22.00 = 122.00.
  QByteArray xml = invoiceXml(InvoiceSpec{});
  const QByteArray attachment(11 * 1024 * 1024, 'A');
  xml.replace("</FatturaElettronicaBody>", "<Allegati><NomeAttachment>f.pdf</NomeAttachment><Attachment>" + attachment +
                                               "</Attachment></Allegati></FatturaElettronicaBody>");
  const ParsedFile f = ParseXML(xml, QStringLiteral("big.xml"), 0);
  ASSERT_EQ(f.invoices.size(), 1u);
  EXPECT_EQ(f.invoices[0].numFat, QStringLiteral("1"));
  EXPECT_EQ(f.invoices[0].totale, cents(12200));
}

}  // namespace
}  // namespace creavelt
