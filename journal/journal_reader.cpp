/*
 * Describes the FT.DAT records (header, document, customer, counter entries) and the single
 * FATTCOGE.TXT record as named fixed-width field lists, and reads those files back against them.
 * Each layout is built once into a function-local static, and its address identifies it, as
 * variantOf does for the short header. readJournal splits the file at CR LF, chooses a layout by
 * each record's leading marker, decodes it, and checks the order: a header, then document and
 * customer pairs, with an optional counter record after a customer. readFattcoge reads every line
 * as the one record. Both hand records to a callback, and the decode functions collect them into a
 * DecodedFile.
 */
#include "journal/journal_reader.h"

#include <optional>

#include <string>

namespace creavelt {
namespace {

// This is the 13-character Amount text of zero; fields that always hold zero must read exactly so.
const std::string kZero = "         0,00";

FieldSpec blank(int n) { return {"", n, FieldKind::Blank}; }
std::string nth(const char* name, int k) { return std::string(name) + " " + std::to_string(k); }

// The fields sum to 281 characters, or 283 with the tail. Literal fields list their accepted texts
// separated by '|', one per header shape the writer produces.
RecordLayout headerLayout(bool withTail) {
  RecordLayout l{"intestazione",
                 {{"Marcatore", 6, FieldKind::Literal, "******"},
                  {"Data file", 10, FieldKind::Date},
                  blank(63),
                  {"Conto ritenuta", 9, FieldKind::Text},
                  blank(28),
                  {"Contatore A", 6, FieldKind::Literal, "     0|     1|      "},
                  {"Contatore B", 6, FieldKind::Literal, "     0|   zzz|      "},
                  {"Indicatori", 4, FieldKind::Literal, "N 1N"},
                  {"Codice Iva ritenuta", 2, FieldKind::Text},
                  {"Tipo protocollo", 1, FieldKind::Text},
                  blank(122),
                  {"Zeri", 18, FieldKind::Literal, std::string(18, '0')},
                  {"Codice intestazione", 6, FieldKind::Literal, "000000|054055|054000"}}};
  // Only the short header lacks the final "00".
  if (withTail) l.fields.push_back({"Coda", 2, FieldKind::Literal, "00"});
  return l;
}

// 444 characters. The five VAT codes come first, then the five taxes, then the five taxables; "C
// " marks a credit note and three blanks mark any other document.
RecordLayout documentLayout() {
  RecordLayout l{"documento",
                 {{"Numero documento", 6, FieldKind::DocNo},
                  {"Data documento", 10, FieldKind::Date},
                  blank(7),
                  {"Tipo documento", 3, FieldKind::Literal, "   |C  "}}};
  for (int k = 1; k <= 5; ++k) l.fields.push_back({nth("Codice Iva", k), 2, FieldKind::Text});
  for (int k = 1; k <= 5; ++k) l.fields.push_back({nth("Imposta", k), 13, FieldKind::Amount});
  for (int k = 1; k <= 5; ++k) l.fields.push_back({nth("Imponibile", k), 13, FieldKind::Amount});
  l.fields.push_back({"Totale imponibile", 13, FieldKind::Amount});
  l.fields.push_back({"Totale imposta", 13, FieldKind::Amount});
  l.fields.push_back(blank(26));
  for (int k = 1; k <= 5; ++k) l.fields.push_back({nth("Importo fisso", k), 13, FieldKind::Literal, kZero});
  l.fields.push_back({"Totale documento", 13, FieldKind::Amount});
  l.fields.push_back({"Importo fisso 6", 13, FieldKind::Literal, kZero});
  l.fields.push_back(blank(7));
  l.fields.push_back({"Attività", 1, FieldKind::Text});
  // The "blank" option matches the three spaces the writer puts for an empty section.
  l.fields.push_back({"Sezionale", 3, FieldKind::Digits, "blank"});
  l.fields.push_back(blank(12));
  l.fields.push_back({"Esigibilità Iva", 1, FieldKind::Literal, "N|J|K|S|C"});
  l.fields.push_back(blank(7));
  l.fields.push_back({"Ritenuta", 13, FieldKind::Amount});
  l.fields.push_back(blank(91));
  return l;
}

// 149 characters; "Persona fisica" takes 'S', 'N' or a blank, the three values a converter may
// give.
RecordLayout customerLayout() {
  return {"cliente",
          {{"Marcatore", 6, FieldKind::Literal, "AAAAAA"},
           {"Ragione sociale", 30, FieldKind::Text},
           {"Partita Iva", 11, FieldKind::Text},
           {"Codice fiscale", 16, FieldKind::Text},
           {"Indirizzo", 30, FieldKind::Text},
           {"Città", 25, FieldKind::Text},
           {"CAP", 5, FieldKind::Text},
           {"Provincia", 2, FieldKind::Text},
           {"Persona fisica", 1, FieldKind::Literal, "S|N| "},
           blank(23)}};
}

// 279 characters, laid out by column: all ten accounts, then ten codes, then ten amounts. Unused
// amounts are blanks rather than zeros, and the collection date is blank without a collection,
// hence the "blank" options.
RecordLayout counterLayout() {
  RecordLayout l{"contropartite", {{"Marcatore", 6, FieldKind::Literal, "BBBBBB"}}};
  for (int k = 1; k <= 10; ++k) l.fields.push_back({nth("Conto", k), 9, FieldKind::Text});
  for (int k = 1; k <= 10; ++k) l.fields.push_back({nth("Codice Iva", k), 2, FieldKind::Text});
  for (int k = 1; k <= 10; ++k) l.fields.push_back({nth("Importo", k), 13, FieldKind::Amount, "blank"});
  l.fields.push_back({"Causale incasso", 3, FieldKind::Text});
  l.fields.push_back({"Data incasso", 10, FieldKind::Date, "blank"});
  l.fields.push_back(blank(20));
  return l;
}

// 335 characters, in the order FattcogeWriter writes them. Five groups of taxable, blank, code,
// tax and blank are followed by the total, then five entries of account, amount and blank.
RecordLayout makeFattcogeLayout() {
  RecordLayout l{"documento",
                 {{"Codice record", 6, FieldKind::Literal, "100000"},
                  {"Ragione sociale", 32, FieldKind::Text},
                  {"Indirizzo", 30, FieldKind::Text},
                  {"CAP", 5, FieldKind::Text},
                  {"Città", 20, FieldKind::Text},
                  {"Provincia", 2, FieldKind::Text},
                  {"Persona fisica", 2, FieldKind::Literal, "SI|NO"},
                  {"Codice fiscale", 16, FieldKind::Text},
                  {"Partita Iva", 11, FieldKind::Text},
                  {"Attività", 2, FieldKind::Digits},
                  {"Numero documento", 6, FieldKind::Digits},
                  {"Data documento", 8, FieldKind::Date8}}};
  for (int k = 1; k <= 5; ++k) {
    l.fields.push_back({nth("Imponibile", k), 8, FieldKind::Cents8});
    l.fields.push_back(blank(1));
    l.fields.push_back({nth("Codice Iva", k), 3, FieldKind::Text});
    l.fields.push_back({nth("Imposta", k), 8, FieldKind::Cents8});
    l.fields.push_back(blank(1));
  }
  l.fields.push_back({"Totale documento", 8, FieldKind::Cents8});
  l.fields.push_back({"Indicatore", 2, FieldKind::Literal, " N"});
  for (int k = 1; k <= 5; ++k) {
    l.fields.push_back({nth("Conto", k), 7, FieldKind::Text});
    l.fields.push_back({nth("Importo", k), 8, FieldKind::Cents8});
    l.fields.push_back(blank(1));
  }
  return l;
}

void addProblem(DecodedRecord& r, const QString& problem) {
  // Several problems of one record are joined with "; " into one text.
  r.problem = r.problem.isEmpty() ? problem : r.problem + QStringLiteral("; ") + problem;
}

// Reads one record as `layout`, or says why it cannot be read.
DecodedRecord readAs(const RecordLayout& layout, const RawLine& line, int number) {
  DecodedRecord r;
  const int length = static_cast<int>(line.bytes.size());
  // Only a record of exactly the layout's length is split into fields. Any other record keeps its
  // layout and a length problem but no fields; a 443-character document gives "record documento di
  // 443 caratteri, il tracciato ne prevede 444".
  if (length == layout.length()) {
    r = decodeRecord(layout, line.bytes);
  } else {
    r.layout = &layout;
    r.problem = QStringLiteral("record %1 di %2 caratteri, il tracciato ne prevede %3")
                    .arg(QString::fromUtf8(layout.kind))
                    .arg(length)
                    .arg(layout.length());
  }
  // Position and length are set in both cases, so a record that failed still points at its bytes.
  r.number = number;
  r.offset = line.offset;
  r.length = length;
  return r;
}

void missingLineEnd(std::string_view file, DecodedRecord& last) {
  // An empty file has no record to complain about. The check is on the end of the whole file, so
  // only the last record can get this problem.
  if (!file.empty() && !file.ends_with("\r\n")) {
    addProblem(last, QStringLiteral("manca il fine riga (CR LF) dopo l'ultimo record"));
  }
}

enum class Kind { Header, Document, Customer, Counter };

Kind kindOf(std::string_view bytes) {
  // A record without one of the three markers is taken as a document, which starts with its
  // number.
  if (bytes.starts_with("******")) return Kind::Header;
  if (bytes.starts_with("AAAAAA")) return Kind::Customer;
  if (bytes.starts_with("BBBBBB")) return Kind::Counter;
  return Kind::Document;
}

QString kindName(Kind k) {
  switch (k) {
    case Kind::Header: return QStringLiteral("intestazione");
    case Kind::Document: return QStringLiteral("documento");
    case Kind::Customer: return QStringLiteral("cliente");
    case Kind::Counter: return QStringLiteral("contropartite");
  }
  return {};
}

QString variantOf(const DecodedRecord& header) {
  // Only a cleanly decoded header has fields. A failed one gives no variant, and the field lookups
  // below rely on this.
  if (!header.problem.isEmpty() || header.fields.empty()) return {};
  // The short header is recognised by layout identity before the counters are examined, since its
  // counters match the plain header's.
  if (header.layout == &journalShortHeaderLayout()) return QStringLiteral("corta");
  const QString counterA = header.field("Contatore A")->written;
  // Withholding is tested before the counters because that header writes blank counters, which
  // would otherwise read as the plain header without counters.
  const bool withholding = !header.field("Conto ritenuta")->value.isEmpty() ||
                           header.field("Codice Iva ritenuta")->written != u"00" ||
                           header.field("Codice intestazione")->written == u"054055";
  if (withholding) return QStringLiteral("con ritenuta");
  if (counterA == u"     0") return QStringLiteral("semplice");
  if (counterA == u"     1") return QStringLiteral("intervallo");
  return QStringLiteral("semplice senza contatori");
}

}  // namespace

const RecordLayout& journalHeaderLayout() {
  // Built on first use and kept for the program's life; the stable address is what the layout
  // comparisons rely on.
  static const RecordLayout l = headerLayout(true);
  return l;
}
const RecordLayout& journalShortHeaderLayout() {
  static const RecordLayout l = headerLayout(false);
  return l;
}
const RecordLayout& journalDocumentLayout() {
  static const RecordLayout l = documentLayout();
  return l;
}
const RecordLayout& journalCustomerLayout() {
  static const RecordLayout l = customerLayout();
  return l;
}
const RecordLayout& journalCounterLayout() {
  static const RecordLayout l = counterLayout();
  return l;
}
const RecordLayout& fattcogeLayout() {
  static const RecordLayout l = makeFattcogeLayout();
  return l;
}

bool looksLikeJournal(std::string_view file) { return file.starts_with("******"); }

bool looksLikeFattcoge(std::string_view file) {
  const std::size_t length = static_cast<std::size_t>(fattcogeLayout().length());
  // The first record must be complete: the file needs at least 337 bytes, with CR LF right after
  // the 335th character.
  return file.starts_with("100000") && file.size() >= length + 2 && file.substr(length, 2) == "\r\n";
}

void readJournal(std::string_view file, FileHeading& heading, const RecordFn& each) {
  heading.format = QStringLiteral("FT.DAT");
  const std::vector<RawLine> lines = splitCrLf(file);
  // Every CR LF-separated line is counted, whether or not it decodes.
  heading.records = lines.size();
  Kind expected = Kind::Header;
  bool afterCustomer = false;  // a counter-entry record may follow
  // Each record goes out when the next is read: the last one may still get a problem.
  std::optional<DecodedRecord> previous;
  int number = 0;
  for (const RawLine& line : lines) {
    ++number;
    const Kind kind = kindOf(line.bytes);
    const RecordLayout* layout = nullptr;
    switch (kind) {
      case Kind::Header:
        // Only a record of exactly 281 characters selects the short header. Any other length is
        // read against the full header, so a wrong length is reported against 283.
        layout = line.bytes.size() == 281 ? &journalShortHeaderLayout() : &journalHeaderLayout();
        break;
      case Kind::Document: layout = &journalDocumentLayout(); break;
      case Kind::Customer: layout = &journalCustomerLayout(); break;
      case Kind::Counter: layout = &journalCounterLayout(); break;
    }
    DecodedRecord r = readAs(*layout, line, number);
    // A counter record is accepted only right after a customer record.
    const bool inPlace = kind == expected || (kind == Kind::Counter && afterCustomer);
    if (!inPlace) {
      addProblem(r, QStringLiteral("record di tipo %1 dove è atteso un record di tipo %2")
                        .arg(kindName(kind), kindName(expected)));
    }
    // The variant comes only from a header on the first line; a header anywhere else is reported
    // as out of place.
    if (number == 1 && kind == Kind::Header) heading.variant = variantOf(r);
    // The order goes on from what the record is, so one misplaced record is one problem.
    afterCustomer = kind == Kind::Customer;
    // After a document a customer must come, and after any other record a document. Header,
    // document, customer, counter, document, customer is in order; two documents in a row flag the
    // second.
    expected = kind == Kind::Document ? Kind::Customer : Kind::Document;
    if (previous) each(std::move(*previous));
    previous = std::move(r);
  }
  // An empty file hands out no records.
  if (!previous) return;
  // The file ended on a document without its customer record.
  if (expected == Kind::Customer) {
    addProblem(*previous, QStringLiteral("il documento non è seguito dal record del cliente"));
  }
  missingLineEnd(file, *previous);
  each(std::move(*previous));
}

void readFattcoge(std::string_view file, FileHeading& heading, const RecordFn& each) {
  heading.format = QStringLiteral("FATTCOGE.TXT");
  const std::vector<RawLine> lines = splitCrLf(file);
  heading.records = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    DecodedRecord r = readAs(fattcogeLayout(), lines[i], static_cast<int>(i) + 1);
    // Unlike FT.DAT, no order is checked here, and only the last line is tested for the final CR
    // LF.
    if (i + 1 == lines.size()) missingLineEnd(file, r);
    each(std::move(r));
  }
}

DecodedFile decodeJournal(std::string_view file) {
  return collectRecords([&](FileHeading& h, const RecordFn& each) { readJournal(file, h, each); });
}

DecodedFile decodeFattcoge(std::string_view file) {
  return collectRecords([&](FileHeading& h, const RecordFn& each) { readFattcoge(file, h, each); });
}

}  // namespace creavelt
