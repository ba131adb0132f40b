/*
 * Assembles one FatturaPA XML document from an InvoiceSpec, so a test can vary just the fields it
 * checks and leave the rest valid. invoiceXml writes everything in a fixed order: the header with
 * a fixed transmitter and supplier, the customer, DatiGenerali, the detail lines, then one
 * DatiRiepilogo per SummaryBlock. element() escapes every variable text, while the two Extra
 * fields are pasted in raw so callers can add sections of their own. The text is built as a
 * QString and returned as UTF-8 bytes, matching the encoding the declaration names.
 */
#pragma once

// Builds small FatturaPA documents for tests and benchmarks: one body, the elements the
// reading uses and a few it must ignore (linked-invoice dates, line rates, the transmitter).

#include <vector>

#include <QByteArray>
#include <QString>

namespace creavelt::testing {

// One DatiRiepilogo block. Its fields are the element texts exactly as written, so a rate or
// amount that cannot be parsed can be given on purpose. Tests build blocks by aggregate
// initialisation in field order: aliquota, natura, imponibile, imposta, esigibilita.
struct SummaryBlock {
  QString aliquota = QStringLiteral("22.00");
  QString natura;  // empty: none
  QString imponibile = QStringLiteral("100.00");
  QString imposta = QStringLiteral("22.00");
  QString esigibilita = QStringLiteral("I");  // empty: element absent
};

// The defaults give a complete TD01 invoice to a person named by Nome and Cognome. The person has
// a CodiceFiscale and there is one summary block of 100.00 plus 22.00. There is no withholding and
// no ImportoTotaleDocumento.
struct InvoiceSpec {
  QString issuerId = QStringLiteral("01234567890");
  QString customerIdCodice;                                 // IdFiscaleIVA/IdCodice, empty: absent
  QString customerCodiceFiscale = QStringLiteral("RSSMRA80A01H501U");  // empty: absent
  QString denominazione;                                    // empty: Nome/Cognome are used
  QString nome = QStringLiteral("Mario");
  QString cognome = QStringLiteral("Rossi");
  QString indirizzo = QStringLiteral("Via Roma 1");
  QString cap = QStringLiteral("00100");
  QString comune = QStringLiteral("Roma");
  QString provincia = QStringLiteral("RM");
  QString tipo = QStringLiteral("TD01");
  QString data = QStringLiteral("2015-03-05");
  QString numero = QStringLiteral("1");
  std::vector<QString> ritenute;  // ImportoRitenuta of each DatiRitenuta block
  QString totale;                 // ImportoTotaleDocumento, empty: absent
  // Starts with one default block; assigning an empty vector gives a body with no DatiRiepilogo at
  // all.
  std::vector<SummaryBlock> riepilogo{SummaryBlock{}};
  // Not escaped: it is inserted after Sede as given, so it must itself be well-formed XML.
  QString customerExtra;          // raw XML at the end of CessionarioCommittente
  QString generaliExtra;          // raw XML in DatiGenerali after DatiGeneraliDocumento
  // Zero or a negative count writes no DettaglioLinee.
  int lines = 1;                  // DettaglioLinee blocks (the reading skips them)
};

// Wraps text in an opening and closing tag. toHtmlEscaped turns &, <, > and double quotes into
// entities, so a text such as "Beta & Figli Srl" keeps the document well-formed. The name is not
// escaped and must be a valid tag.
inline QString element(const char* name, const QString& text) {
  return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(name), text.toHtmlEscaped());
}

// Optional elements are left out when their spec field is empty, never written with empty text.
// The 4096-character reserve only spares reallocations for the usual small document.
inline QByteArray invoiceXml(const InvoiceSpec& s) {
  QString x;
  x.reserve(4096);
  x += QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<p:FatturaElettronica versione=\"FPR12\" "
      "xmlns:p=\"http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2\">\n"
      "<FatturaElettronicaHeader>\n<DatiTrasmissione><IdTrasmittente><IdPaese>IT</IdPaese>"
      "<IdCodice>99999999999</IdCodice></IdTrasmittente><ProgressivoInvio>1</ProgressivoInvio>"
      "<FormatoTrasmissione>FPR12</FormatoTrasmissione><CodiceDestinatario>0000000</CodiceDestinatario>"
      "</DatiTrasmissione>\n");
  // Only the issuer's IdCodice varies; the supplier's name, tax regime and address are fixed.
  x += QStringLiteral("<CedentePrestatore><DatiAnagrafici><IdFiscaleIVA><IdPaese>IT</IdPaese>") +
       element("IdCodice", s.issuerId) +
       QStringLiteral("</IdFiscaleIVA><Anagrafica><Denominazione>Fornitore Srl</Denominazione></Anagrafica>"
                      "<RegimeFiscale>RF01</RegimeFiscale></DatiAnagrafici><Sede><Indirizzo>Via Fornitore 9</Indirizzo>"
                      "<CAP>20100</CAP><Comune>Milano</Comune><Provincia>MI</Provincia><Nazione>IT</Nazione></Sede>"
                      "</CedentePrestatore>\n");
  x += QStringLiteral("<CessionarioCommittente><DatiAnagrafici>");
  // IdFiscaleIVA comes before CodiceFiscale, and each is written only when its field is non-empty,
  // so a customer can have either, both or neither.
  if (!s.customerIdCodice.isEmpty()) {
    x += QStringLiteral("<IdFiscaleIVA><IdPaese>IT</IdPaese>") + element("IdCodice", s.customerIdCodice) +
         QStringLiteral("</IdFiscaleIVA>");
  }
  if (!s.customerCodiceFiscale.isEmpty()) x += element("CodiceFiscale", s.customerCodiceFiscale);
  x += QStringLiteral("<Anagrafica>");
  // A non-empty denominazione replaces Nome and Cognome, which are then not written.
  x += s.denominazione.isEmpty() ? element("Nome", s.nome) + element("Cognome", s.cognome)
                                 : element("Denominazione", s.denominazione);
  // customerExtra lands after Sede but still inside CessionarioCommittente, so what it holds sits
  // in the customer section beside the real elements.
  x += QStringLiteral("</Anagrafica></DatiAnagrafici><Sede>") + element("Indirizzo", s.indirizzo) +
       element("CAP", s.cap) + element("Comune", s.comune) + element("Provincia", s.provincia) +
       QStringLiteral("<Nazione>IT</Nazione></Sede>") + s.customerExtra + QStringLiteral("</CessionarioCommittente>\n");
  x += QStringLiteral("</FatturaElettronicaHeader>\n<FatturaElettronicaBody>\n<DatiGenerali><DatiGeneraliDocumento>") +
       element("TipoDocumento", s.tipo) + QStringLiteral("<Divisa>EUR</Divisa>") + element("Data", s.data) +
       element("Numero", s.numero);
  // One DatiRitenuta per entry, with a fixed type, rate and cause; only the amount varies, so
  // several entries show whether the reader adds them up.
  for (const QString& r : s.ritenute) {
    x += QStringLiteral("<DatiRitenuta><TipoRitenuta>RT01</TipoRitenuta>") + element("ImportoRitenuta", r) +
         QStringLiteral("<AliquotaRitenuta>20.00</AliquotaRitenuta><CausalePagamento>A</CausalePagamento></DatiRitenuta>");
  }
  // Goes after any DatiRitenuta, still inside DatiGeneraliDocumento.
  if (!s.totale.isEmpty()) x += element("ImportoTotaleDocumento", s.totale);
  // The linked-invoice block always carries a Data of its own, so every generated document also
  // checks that only DatiGeneraliDocumento's Data becomes the invoice date.
  x += QStringLiteral("</DatiGeneraliDocumento>") + s.generaliExtra +
       QStringLiteral("<DatiFattureCollegate><IdDocumento>7</IdDocumento><Data>2001-01-01</Data></DatiFattureCollegate>"
                      "</DatiGenerali>\n<DatiBeniServizi>\n");
  // QString::arg fills all three %1 markers with the line number, starting from 1. Each line uses
  // a 10.00 rate, unlike the default summary, so a reader that took rates from lines would give a
  // different key.
  for (int i = 1; i <= s.lines; ++i) {
    x += QStringLiteral("<DettaglioLinee><NumeroLinea>%1</NumeroLinea><CodiceArticolo><CodiceTipo>INTERNO</CodiceTipo>"
                        "<CodiceValore>ART%1</CodiceValore></CodiceArticolo><Descrizione>Servizio di prova numero %1, "
                        "descrizione di media lunghezza</Descrizione><Quantita>1.00</Quantita>"
                        "<PrezzoUnitario>1.00</PrezzoUnitario><PrezzoTotale>1.00</PrezzoTotale>"
                        "<AliquotaIVA>10.00</AliquotaIVA></DettaglioLinee>\n")
             .arg(i);
  }
  // Blocks are written in vector order; Natura and EsigibilitaIVA appear only when non-empty.
  for (const SummaryBlock& b : s.riepilogo) {
    x += QStringLiteral("<DatiRiepilogo>") + element("AliquotaIVA", b.aliquota);
    if (!b.natura.isEmpty()) x += element("Natura", b.natura);
    x += element("ImponibileImporto", b.imponibile) + element("Imposta", b.imposta);
    if (!b.esigibilita.isEmpty()) x += element("EsigibilitaIVA", b.esigibilita);
    x += QStringLiteral("</DatiRiepilogo>\n");
  }
  x += QStringLiteral("</DatiBeniServizi>\n</FatturaElettronicaBody>\n</p:FatturaElettronica>\n");
  // The single conversion to UTF-8 happens here, so the bytes match the declared encoding.
  return x.toUtf8();
}

}  // namespace creavelt::testing
