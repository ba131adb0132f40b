#pragma once

#include <optional>
#include <vector>

#include <QByteArray>
#include <QDate>
#include <QString>

#include "base/money.h"
#include "journal/journal_document.h"
#include "einvoice/xml_events.h"

namespace creavelt {

// One VAT summary block (DatiRiepilogo) of an invoice: a TmpIva row.
struct StagedVat {
  QString civa;                         // "22", "04", "00", or the nature code as written ("N4")
  Money importo;                        // ImponibileImporto
  Money imposta;                        // Imposta: the tax of the block
  QString flag = QStringLiteral("I");   // EsigibilitaIVA of the block
};

// One invoice (one FatturaElettronicaBody) of a file: a TmpFat row and its TmpIva rows.
struct StagedInvoice {
  int rif = 0;                 // position of the file in the folder list
  QString fileXml;             // the file's name as listed
  QString numFat;              // PulisciNumero of Numero, as a whole number ("0123" reads 123)
  QDate dataFat;
  QString tipoDoc;
  QString issuerId;            // the issuer's identifier (CedentePrestatore)
  QString codFisc;             // the customer's identifier
  QString cliente;
  QString indirizzo;
  QString cap;
  QString citta;
  QString prov;
  Money totale;                // ImportoTotaleDocumento, or the blocks' sum when it is absent
  Money ritenuta;              // sum of the ImportoRitenuta of its DatiRitenuta blocks
  QString esigibilita = QStringLiteral("I");
  bool duplicata = false;
  std::vector<StagedVat> vat;
  CustomerData customer;       // the customer as the journal records it, when the converter made it
};

// What one file holds.
struct ParsedFile {
  QString rootName;                       // the document element as written
  bool isInvoice = false;                 // the document element is an electronic invoice
  std::vector<StagedInvoice> invoices;    // one per FatturaElettronicaBody
};

// The first run of decimal digits of a text: non-digits before it are skipped, the first
// non-digit after it ends it. Empty when the text has no digit.
QString PulisciNumero(QStringView text);

// The parser of a folder of invoices: it knows the names the reading looks for, so that
// each name met is classified once per folder.
class InvoiceParser : public XmlParser {
 public:
  InvoiceParser();
};

// Reads one file's XML into staging rows, from the parser's events: only the texts the
// reading looks at are kept (an attachment of megabytes costs nothing). Sections follow the
// element tree: a value belongs to the section of its nearest enclosing section-marker
// element, so the Data of a linked invoice or a contract never becomes the invoice date, and
// a tax representative never overwrites the issuer or the customer. A file whose document element is not an
// electronic invoice gives isInvoice false and no rows. Throws RunError naming `fileName`
// for malformed XML, a bad date or amount, an invoice without number or date, and the
// simplified invoice format, which this reading does not cover.
ParsedFile ParseXML(const QByteArray& xml, const QString& fileName, int position);
// The same with a parser kept for a whole folder.
ParsedFile ParseXML(InvoiceParser& parser, const QByteArray& xml, const QString& fileName, int position);

}  // namespace creavelt
