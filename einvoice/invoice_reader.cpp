#include "einvoice/invoice_reader.h"

#include <array>
#include <bit>
#include <cstdint>
#include <exception>

#include "base/number.h"
#include "base/run_error.h"

namespace creavelt {
namespace {

enum class Section {
  None,
  Any,  // rules only: whatever the section
  Fornitore,
  Cliente,
  Documento,
  Ritenuta,
  Ordine,
  Trasporto,
  Convenzione,
  DDT,
  Allegati,
  Intermediario,
  Stabile,
  Riepilogo,
  Rappresentante,
};

struct Marker {
  QStringView element;
  Section section;
};

// Elements that open a section for everything inside them. The representative and the
// permanent establishment have no rules: they are markers so that their names and
// identifiers stay out of the issuer's and the customer's.
constexpr std::array<Marker, 13> kMarkers{{
    {u"CedentePrestatore", Section::Fornitore},
    {u"CessionarioCommittente", Section::Cliente},
    {u"DatiGeneraliDocumento", Section::Documento},
    {u"DatiRitenuta", Section::Ritenuta},
    {u"DatiOrdineAcquisto", Section::Ordine},
    {u"DatiTrasporto", Section::Trasporto},
    {u"DatiConvenzione", Section::Convenzione},
    {u"DatiDDT", Section::DDT},
    {u"Allegati", Section::Allegati},
    {u"TerzoIntermediarioOSoggettoEmittente", Section::Intermediario},
    {u"StabileOrganizzazione", Section::Stabile},
    {u"DatiRiepilogo", Section::Riepilogo},
    {u"RappresentanteFiscale", Section::Rappresentante},
}};

// Size and first letter first: most names are neither markers nor rules, and these two
// tell them apart without a full comparison.
bool sameName(const QString& name, QStringView other) {
  return name.size() == other.size() && name.front() == other.front() && QStringView(name) == other;
}

bool startsWithName(const QString& name, QStringView prefix) {
  return name.size() >= prefix.size() && name.front() == prefix.front() && name.startsWith(prefix);
}

// The time-zone suffix a date of the format may carry: "Z", or "+hh:mm" / "-hh:mm".
bool isZoneSuffix(QStringView z) {
  if (z == u"Z") return true;
  if (z.size() != 6 || (z[0] != u'+' && z[0] != u'-') || z[3] != u':') return false;
  for (int i : {1, 2, 4, 5}) {
    if (z[i] < u'0' || z[i] > u'9') return false;
  }
  return true;
}

// A yyyy-mm-dd date, optionally followed by a time zone (2019-04-30+02:00): the date is
// the calendar day as written, the zone does not move it. Invalid when the text is
// anything else.
QDate isoDate(QStringView v) {
  if (v.size() > 10 && isZoneSuffix(v.mid(10))) v = v.left(10);
  if (v.size() != 10 || v[4] != u'-' || v[7] != u'-') return {};
  int parts[3] = {0, 0, 0};
  const int starts[3] = {0, 5, 8};
  const int lengths[3] = {4, 2, 2};
  for (int k = 0; k < 3; ++k) {
    for (int i = 0; i < lengths[k]; ++i) {
      const QChar c = v[starts[k] + i];
      if (c < u'0' || c > u'9') return {};
      parts[k] = parts[k] * 10 + (c.unicode() - u'0');
    }
  }
  return QDate(parts[0], parts[1], parts[2]);
}

// The values shared by every invoice of a file: issuer and customer.
struct Parties {
  QString issuerId, codFisc, cliente, indirizzo, cap, citta, prov;
};

class Walker {
 public:
  Walker(const QString& fileName, int position) : fileName_(fileName), position_(position) {}

  void startInvoice() {
    StagedInvoice inv;
    inv.rif = position_;
    inv.fileXml = fileName_;
    invoices_.push_back(std::move(inv));
    totaleRead_.push_back(false);
    numeroText_.push_back(QString());
  }
  void startVat() {
    if (StagedInvoice* inv = invoice()) inv->vat.emplace_back();
  }
  StagedInvoice* invoice() { return invoices_.empty() ? nullptr : &invoices_.back(); }
  StagedVat* vat() {
    StagedInvoice* inv = invoice();
    return inv && !inv->vat.empty() ? &inv->vat.back() : nullptr;
  }
  Parties& parties() { return parties_; }
  const QString& fileName() const { return fileName_; }

  Money amount(const QString& element, const QString& value) const {
    const std::optional<Money> m = parseNumber(value, DecimalStyle::Dot);
    if (!m) {
      throw RunError(QStringLiteral("File %1: importo non valido nell'elemento %2: \"%3\".")
                         .arg(fileName_, element, value));
    }
    return *m;
  }
  QDate date(const QString& value) const {
    const QString v = value.trimmed();
    const QDate d = isoDate(v);
    if (!d.isValid()) {
      throw RunError(QStringLiteral("File %1: data non valida nell'elemento Data: \"%2\" (atteso aaaa-mm-gg).")
                         .arg(fileName_, value));
    }
    return d;
  }
  void setNumero(const QString& value) {
    if (StagedInvoice* inv = invoice()) {
      numeroText_.back() = value;
      QString digits = PulisciNumero(value.trimmed());
      // NumFat is a whole number: leading zeros do not make another number.
      qsizetype zeros = 0;
      while (zeros + 1 < digits.size() && digits[zeros] == u'0') ++zeros;
      inv->numFat = digits.mid(zeros);
    }
  }
  void setTotale(Money m) {
    if (StagedInvoice* inv = invoice()) {
      inv->totale = m;
      totaleRead_.back() = true;
    }
  }

  ParsedFile finish(QString rootName) {
    ParsedFile out;
    out.rootName = std::move(rootName);
    out.isInvoice = true;
    if (invoices_.empty()) {
      throw RunError(QStringLiteral("File %1: nessuna fattura (FatturaElettronicaBody) nel documento.").arg(fileName_));
    }
    for (std::size_t i = 0; i < invoices_.size(); ++i) {
      StagedInvoice& inv = invoices_[i];
      const QString where = invoices_.size() > 1 ? QStringLiteral("File %1, fattura %2 del file").arg(fileName_).arg(i + 1)
                                                 : QStringLiteral("File %1").arg(fileName_);
      if (numeroText_[i].isNull()) throw RunError(where + QStringLiteral(": numero della fattura mancante."));
      if (inv.numFat.isEmpty()) {
        throw RunError(where + QStringLiteral(": il numero della fattura \"%1\" non contiene cifre.").arg(numeroText_[i]));
      }
      if (!inv.dataFat.isValid()) throw RunError(where + QStringLiteral(": data della fattura mancante."));
      inv.issuerId = parties_.issuerId;
      inv.codFisc = parties_.codFisc;
      inv.cliente = parties_.cliente;
      inv.indirizzo = parties_.indirizzo;
      inv.cap = parties_.cap;
      inv.citta = parties_.citta;
      inv.prov = parties_.prov;
      // ImportoTotaleDocumento is optional in the format: without it the total is what the
      // summary blocks add up to, not zero.
      if (!totaleRead_[i]) {
        Money sum;
        for (const StagedVat& v : inv.vat) sum += v.importo + v.imposta;
        inv.totale = sum;
      }
    }
    out.invoices = std::move(invoices_);
    return out;
  }

 private:
  QString fileName_;
  int position_;
  Parties parties_;
  std::vector<StagedInvoice> invoices_;
  std::vector<bool> totaleRead_;
  std::vector<QString> numeroText_;
};

// AliquotaIVA as a two-digit key: 22.00 gives 22, 4.00 gives 04, 5.50 gives 06; a text that
// is not a number gives 00.
QString rateKey(const QString& value) {
  const std::optional<Money> rate = parseNumber(value, DecimalStyle::Dot);
  if (!rate) return QStringLiteral("00");
  return QString::fromLatin1(formatNumber(*rate, "00"));
}

struct Rule {
  QStringView name;
  Section section;
  bool exact;  // the element's name is the rule's name (else: begins with it)
  void (*apply)(Walker&, const QString& element, const QString& value);
};

const std::array<Rule, 21> kRules{{
    {u"IdCodice", Section::Cliente, false, [](Walker& w, const QString&, const QString& v) { w.parties().codFisc = v; }},
    {u"IdCodice", Section::Fornitore, false, [](Walker& w, const QString&, const QString& v) { w.parties().issuerId = v; }},
    {u"CodiceFiscale", Section::Cliente, false, [](Walker& w, const QString&, const QString& v) { w.parties().codFisc = v; }},
    {u"CodiceFiscale", Section::Fornitore, false,
     [](Walker& w, const QString&, const QString& v) { w.parties().issuerId = v; }},
    {u"Denominazione", Section::Cliente, false, [](Walker& w, const QString&, const QString& v) { w.parties().cliente = v; }},
    {u"Nome", Section::Cliente, false, [](Walker& w, const QString&, const QString& v) { w.parties().cliente = v; }},
    {u"Cognome", Section::Cliente, false,
     [](Walker& w, const QString&, const QString& v) { w.parties().cliente = v + u' ' + w.parties().cliente; }},
    {u"Indirizzo", Section::Cliente, false, [](Walker& w, const QString&, const QString& v) { w.parties().indirizzo = v; }},
    {u"CAP", Section::Cliente, false, [](Walker& w, const QString&, const QString& v) { w.parties().cap = v; }},
    {u"Comune", Section::Cliente, false, [](Walker& w, const QString&, const QString& v) { w.parties().citta = v; }},
    // The customer's province is in the file; VELT has a field for it.
    {u"Provincia", Section::Cliente, false, [](Walker& w, const QString&, const QString& v) { w.parties().prov = v; }},
    {u"TipoDocumento", Section::Documento, false,
     [](Walker& w, const QString&, const QString& v) {
       if (StagedInvoice* inv = w.invoice()) inv->tipoDoc = v;
     }},
    {u"Data", Section::Documento, true,
     [](Walker& w, const QString&, const QString& v) {
       if (StagedInvoice* inv = w.invoice()) inv->dataFat = w.date(v);
     }},
    {u"Numero", Section::Documento, true, [](Walker& w, const QString&, const QString& v) { w.setNumero(v); }},
    // Several withholding blocks (a withholding tax and a social-security contribution,
    // for example) all reach the withholding amount.
    {u"ImportoRitenuta", Section::Ritenuta, false,
     [](Walker& w, const QString& e, const QString& v) {
       if (StagedInvoice* inv = w.invoice()) inv->ritenuta += w.amount(e, v);
     }},
    {u"ImportoTotaleDocumento", Section::Any, false,
     [](Walker& w, const QString& e, const QString& v) { w.setTotale(w.amount(e, v)); }},
    {u"AliquotaIVA", Section::Riepilogo, false,
     [](Walker& w, const QString&, const QString& v) {
       if (StagedVat* vat = w.vat()) vat->civa = rateKey(v);
     }},
    {u"Natura", Section::Riepilogo, false,
     [](Walker& w, const QString&, const QString& v) {
       if (StagedVat* vat = w.vat()) vat->civa = v;
     }},
    {u"ImponibileImporto", Section::Riepilogo, false,
     [](Walker& w, const QString& e, const QString& v) {
       if (StagedVat* vat = w.vat()) vat->importo = w.amount(e, v);
     }},
    {u"Imposta", Section::Riepilogo, false,
     [](Walker& w, const QString& e, const QString& v) {
       if (StagedVat* vat = w.vat()) vat->imposta = w.amount(e, v);
     }},
    {u"EsigibilitaIVA", Section::Riepilogo, false,
     [](Walker& w, const QString&, const QString& v) {
       if (StagedVat* vat = w.vat()) {
         vat->flag = v;
         w.invoice()->esigibilita = v;
       }
     }},
}};

Section markerSection(const QString& name) {
  // Markers by the length of their name: a name is compared only with markers as long.
  static const auto byLength = [] {
    std::array<std::vector<const Marker*>, 64> table;
    for (const Marker& m : kMarkers) table[static_cast<std::size_t>(m.element.size())].push_back(&m);
    return table;
  }();
  if (name.isEmpty() || name.size() >= static_cast<qsizetype>(byLength.size())) return Section::None;
  for (const Marker* m : byLength[static_cast<std::size_t>(name.size())]) {
    if (sameName(name, m->element)) return m->section;
  }
  return Section::None;
}

// A name's kind, as the parser keeps it: the section it opens, whether it is an invoice
// body, and which rules it matches by name (a bit per rule, in the table's order).
constexpr int kBodyBit = 1 << 5;
constexpr int kRuleShift = 6;
static_assert(static_cast<int>(Section::Rappresentante) < kBodyBit);
static_assert(kRules.size() + kRuleShift < 31);

int classifyName(const QString& name) {
  int kind = static_cast<int>(markerSection(name));
  if (name == u"FatturaElettronicaBody") kind |= kBodyBit;
  for (std::size_t i = 0; i < kRules.size(); ++i) {
    const Rule& r = kRules[i];
    if (r.exact ? sameName(name, r.name) : startsWithName(name, r.name)) kind |= 1 << (kRuleShift + i);
  }
  return kind;
}

Section sectionOf(int kind) { return static_cast<Section>(kind & (kBodyBit - 1)); }
std::uint32_t rulesOf(int kind) { return static_cast<std::uint32_t>(kind) >> kRuleShift; }

// The rules that can apply in a section, a bit per rule.
std::uint32_t sectionRules(Section section) {
  static const auto bySection = [] {
    std::array<std::uint32_t, static_cast<std::size_t>(Section::Rappresentante) + 1> table{};
    for (std::size_t s = 0; s < table.size(); ++s) {
      for (std::size_t i = 0; i < kRules.size(); ++i) {
        const Section rs = kRules[i].section;
        if (rs == Section::Any || rs == static_cast<Section>(s)) table[s] |= 1u << i;
      }
    }
    return table;
  }();
  return bySection[static_cast<std::size_t>(section)];
}

bool isInvoiceRoot(const QString& root) {
  const qsizetype colon = root.indexOf(u':');
  return QStringView(root).mid(colon + 1) == u"FatturaElettronica";
}

bool isSimplifiedRoot(const QString& root) {
  const qsizetype colon = root.indexOf(u':');
  return QStringView(root).mid(colon + 1) == u"FatturaElettronicaSemplificata";
}

// The reading of one document from the parser's events. Rules apply in document order of
// the elements' starts (an element before what it contains), though a value is known only at
// the element's end: what an element does waits in a queue until the elements that started
// before it have been applied. Elements the rules never look at keep no text.
class InvoiceEvents : public XmlHandler {
 public:
  InvoiceEvents(const QString& fileName, int position) : walker_(fileName, position) {}

  bool startElement(const XmlName& name, int depth) override {
    if (depth == 0) {
      rootName_ = name.text;
      invoice_ = isInvoiceRoot(rootName_);
      return false;
    }
    if (!invoice_ || failed_) return false;
    if (depth == 1 && (name.kind & kBodyBit)) queue(Action::StartInvoice);
    const Section marker = sectionOf(name.kind);
    if (marker != Section::None) {
      open_.emplace_back(depth, marker);
      if (marker == Section::Riepilogo) queue(Action::StartVat);
      return false;
    }
    const Section section = open_.empty() ? Section::None : open_.back().second;
    const std::uint32_t rules = rulesOf(name.kind) & sectionRules(section);
    if (rules == 0) return false;
    unresolved_.push_back(pending_.size());
    pending_.push_back(Pending{Action::Rules, rules, depth, false, &name, QString(), false});
    return true;
  }

  void endElement(int depth, bool hasText, std::string_view text) override {
    if (!open_.empty() && open_.back().first == depth) open_.pop_back();
    if (unresolved_.empty() || pending_[unresolved_.back()].depth != depth) return;
    Pending& p = pending_[unresolved_.back()];
    unresolved_.pop_back();
    p.resolved = true;
    p.hasText = hasText;
    if (hasText) p.text = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    flush();
  }

  ParsedFile finish() {
    if (error_) std::rethrow_exception(error_);
    ParsedFile out;
    out.rootName = rootName_;
    if (isSimplifiedRoot(rootName_)) {
      throw RunError(QStringLiteral("File %1: fattura semplificata (%2), non gestita da questa conversione.")
                         .arg(walker_.fileName(), rootName_));
    }
    if (!invoice_) return out;
    return walker_.finish(rootName_);
  }

 private:
  enum class Action { StartInvoice, StartVat, Rules };
  struct Pending {
    Action action;
    std::uint32_t rules;
    int depth;
    bool resolved;
    const XmlName* name;
    QString text;
    bool hasText;
  };

  void queue(Action action) {
    pending_.push_back(Pending{action, 0, 0, true, nullptr, QString(), false});
    flush();
  }

  // Applies the queue's head while it is known; the first error stops the reading (the
  // parser still goes on to the end, so a document that is not well-formed says so first).
  void flush() {
    try {
      while (head_ < pending_.size() && pending_[head_].resolved) apply(pending_[head_++]);
    } catch (...) {
      error_ = std::current_exception();
      failed_ = true;
    }
    if (head_ == pending_.size() || failed_) {
      pending_.clear();
      unresolved_.clear();
      head_ = 0;
    }
  }

  void apply(const Pending& p) {
    switch (p.action) {
      case Action::StartInvoice:
        walker_.startInvoice();
        return;
      case Action::StartVat:
        walker_.startVat();
        return;
      case Action::Rules:
        break;
    }
    // Rules are tried in the table's order; a later one overwrites an earlier one.
    const QString& value = p.hasText ? p.text : p.name->text;
    for (std::uint32_t bits = p.rules; bits != 0; bits &= bits - 1) {
      const Rule& r = kRules[static_cast<std::size_t>(std::countr_zero(bits))];
      if (r.exact && !p.hasText) continue;
      r.apply(walker_, p.name->text, value);
    }
  }

  Walker walker_;
  QString rootName_;
  bool invoice_ = false;
  bool failed_ = false;
  std::exception_ptr error_;
  // The open marker elements, innermost last: (depth, section).
  std::vector<std::pair<int, Section>> open_;
  std::vector<Pending> pending_;
  std::size_t head_ = 0;
  std::vector<std::size_t> unresolved_;  // pending rules of open elements, innermost last
};

}  // namespace

QString PulisciNumero(QStringView text) {
  qsizetype start = 0;
  while (start < text.size() && !(text[start] >= u'0' && text[start] <= u'9')) ++start;
  qsizetype end = start;
  while (end < text.size() && text[end] >= u'0' && text[end] <= u'9') ++end;
  return text.mid(start, end - start).toString();
}

InvoiceParser::InvoiceParser() : XmlParser(classifyName) {}

ParsedFile ParseXML(InvoiceParser& parser, const QByteArray& xml, const QString& fileName, int position) {
  InvoiceEvents events(fileName, position);
  parser.parse(xml, QStringLiteral("File ") + fileName, events);
  return events.finish();
}

ParsedFile ParseXML(const QByteArray& xml, const QString& fileName, int position) {
  InvoiceParser parser;
  return ParseXML(parser, xml, fileName, position);
}

}  // namespace creavelt
