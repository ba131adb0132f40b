/*
 * Writes FT.DAT: one header record when opened, then for each document a document record, a
 * customer record and, when asked, a counter-entry record, each followed by CR LF. Records are
 * built into Record buffers of fixed widths; amounts and dates are formatted by hand, and codes
 * are refused rather than cut. A problem in the header becomes a RunError, and a problem in a
 * document becomes a DocumentRejected naming it, raised before any of its bytes are written. The
 * file is either staged in the run's output or, when opened on a path, owned by the writer and
 * finished by Close.
 */
#include "journal/journal_writer.h"

#include <array>

#include "app/config.h"
#include "app/run_context.h"
#include "base/output_batch.h"
#include "base/dates.h"
#include "base/number.h"
#include "base/record.h"
#include "base/run_error.h"
#include "base/text.h"

namespace creavelt {
namespace {

constexpr int kAmountWidth = 13;
constexpr int kMaxVatGroups = 5;
constexpr int kMaxCounterEntries = 10;
// The zero amount, 13 characters, used for empty slots and for the fields that are always zero.
constexpr std::string_view kZeroAmount = "         0,00";

// The problem of one document, in the words the user sees: which document and why.
class DocumentProblem : public std::runtime_error {
 public:
  // The fixed what() text is never shown; the callers that catch this read why() instead.
  explicit DocumentProblem(QString why) : std::runtime_error("document problem"), why_(std::move(why)) {}
  const QString& why() const { return why_; }

 private:
  QString why_;
};

// The Amount field, "#########0.00": cents rounded half away from zero, a "-" before the
// first digit unless the value prints as zero. Written straight into a small buffer
// because a journal carries 17 amounts per document and the general pattern formatter
// (formatNumber, which gives the same text) is the writer's largest cost.
Record& amount(Record& r, Money value, const char* field) {
  const std::int64_t raw = value.raw();
  const bool negative = raw < 0;
  // Negating through unsigned arithmetic keeps the smallest int64 value from overflowing.
  const unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(raw)
                                                : static_cast<unsigned long long>(raw);
  constexpr unsigned long long kUnitsPerCent = Money::kScale / 100;
  // The magnitude is rounded first and the sign is added afterwards, so half a cent rounds away
  // from zero. A value that rounds to 0 cents prints "0,00" with no sign, and 123456 cents print
  // as "1234,56".
  unsigned long long cents = (magnitude + kUnitsPerCent / 2) / kUnitsPerCent;
  const bool printsAsZero = cents == 0;
  // 32 characters hold the most digits an unsigned 64-bit value can have, plus the comma and the
  // sign.
  std::array<char, 32> buf;
  char* const end = buf.data() + buf.size();
  char* p = end;
  *--p = static_cast<char>('0' + cents % 10);
  cents /= 10;
  *--p = static_cast<char>('0' + cents % 10);
  cents /= 10;
  *--p = ',';
  // The loop runs at least once, so an amount under one unit still gets its "0" before the comma:
  // 5 cents print "0,05".
  do {
    *--p = static_cast<char>('0' + cents % 10);
    cents /= 10;
  } while (cents > 0);
  if (negative && !printsAsZero) *--p = '-';
  // The text is right-aligned in the 13-character field.
  return r.right(std::string_view(p, static_cast<std::size_t>(end - p)), kAmountWidth, field);
}

// A code goes into its place whole or not at all: a cut code would post to another VAT
// code or account without anyone noticing.
Record& code(Record& r, const QString& value, int width, const char* field) {
  // Every character takes one byte, so a text no longer than the field in UTF-16 units
  // fits without being encoded twice.
  if (value.size() > width && static_cast<int>(toCp1252(value).size()) > width) {
    // The FieldOverflow names the field and the whole value; start or WriteDocument adds which
    // record it belongs to.
    throw FieldOverflow(QString::fromUtf8(field), value, width);
  }
  // A code within the width is written through text, like any other field.
  return r.text(value, width);
}

// dd/mm/yyyy, as formatDate writes it; done by hand because this runs for every record
// and the calendar's text formatting is the writer's largest single cost.
std::string dateText(const QDate& date) {
  // The year range keeps exactly four digits, and an invalid date becomes a DocumentProblem; 3
  // April 2015 gives "03/04/2015".
  if (!date.isValid() || date.year() < 1 || date.year() > 9999) throw DocumentProblem(QStringLiteral("data non valida"));
  int y = 0, m = 0, d = 0;
  date.getDate(&y, &m, &d);
  std::string out = "00/00/0000";
  out[0] = static_cast<char>('0' + d / 10);
  out[1] = static_cast<char>('0' + d % 10);
  out[3] = static_cast<char>('0' + m / 10);
  out[4] = static_cast<char>('0' + m % 10);
  // Year digits are written from the right, so a year below 1000 keeps its leading zeros.
  for (int i = 9; i >= 6; --i, y /= 10) out[static_cast<std::size_t>(i)] = static_cast<char>('0' + y % 10);
  return out;
}

// The document's groups and, when it carries a withholding, the withholding group after them.
class GroupsWithWithholding {
 public:
  // The count is checked on construction, so documentRecord fails before it builds a field. Five
  // VAT groups plus a withholding make six, and the message then adds " compresa la ritenuta".
  GroupsWithWithholding(const JournalDocument& doc, const QString& withholdingCode)
      : doc_(doc), extra_{withholdingCode, doc.withholding, Money()} {
    const int n = size();
    if (n > kMaxVatGroups) {
      throw DocumentProblem(QStringLiteral("%1 codici Iva%2, il tracciato ne ammette al massimo %3")
                                .arg(n)
                                .arg(doc.withholding.isZero() ? QString() : QStringLiteral(" compresa la ritenuta"))
                                .arg(kMaxVatGroups));
    }
  }
  // A zero withholding adds no group.
  int size() const { return static_cast<int>(doc_.vatGroups.size()) + (doc_.withholding.isZero() ? 0 : 1); }
  const VatGroup& operator[](int k) const {
    // Any index past the document's groups gives the withholding group, so callers must stay below
    // size().
    return k < static_cast<int>(doc_.vatGroups.size()) ? doc_.vatGroups[static_cast<std::size_t>(k)] : extra_;
  }

 private:
  // This is a reference, so the object must not outlive the document it was built from.
  const JournalDocument& doc_;
  // The withholding group: the configured code, the withholding as its taxable amount, and zero
  // tax.
  VatGroup extra_;
};

struct HeaderShape {
  const char* counterA;
  const char* counterB;
  bool withholding;
  bool tail;
};

// The counters and flags of each variant; a value not listed falls back to the plain shape.
HeaderShape shapeOf(HeaderVariant v) {
  switch (v) {
    case HeaderVariant::Plain: return {"     0", "     0", false, true};
    case HeaderVariant::PlainBlank: return {"      ", "      ", false, true};
    case HeaderVariant::Range: return {"     1", "   zzz", false, true};
    case HeaderVariant::Withholding: return {"      ", "      ", true, true};
    case HeaderVariant::Short: return {"     0", "     0", false, false};
  }
  return {"     0", "     0", false, true};
}

}  // namespace

// Destruction leaves the file as it is; only Close finishes a file this writer owns.
JournalWriter::~JournalWriter() = default;

std::string JournalWriter::headerRecord(const HeaderOptions& header, const QDate& today, const QString& protocollo) {
  const HeaderShape shape = shapeOf(header.variant);
  Record r;
  // 283 characters for the full header, plus room for the CR LF.
  r.reserve(283 + 2);
  r.lit("******").lit(dateText(today)).fill(' ', 63);
  // Only the withholding variant writes the account, whole or refused; the other variants leave
  // nine blanks.
  if (shape.withholding) {
    code(r, header.withholdingAccount, 9, "conto ritenuta");
  } else {
    r.fill(' ', 9);
  }
  r.fill(' ', 28).lit(shape.counterA).lit(shape.counterB).lit("N 1N");
  if (shape.withholding) {
    code(r, header.withholdingCode, 2, "codice Iva ritenuta");
  } else {
    r.lit("00");
  }
  // Protocollo takes one character.
  r.text(protocollo, 1).fill(' ', 122).fill('0', 18);
  // The short header always ends with "054000" and has no tail. The withholding variant takes the
  // configured six-character code, and the rest write zeros.
  if (header.variant == HeaderVariant::Short) {
    r.lit("054000");
  } else if (shape.withholding) {
    r.exact(header.headerCode.toStdString(), 6, "codice intestazione");
  } else {
    r.lit("000000");
  }
  if (shape.tail) r.lit("00");
  return r.take();
}

// The group check in GroupsWithWithholding runs before anything is appended.
std::string JournalWriter::documentRecord(const JournalDocument& doc, const QString& withholdingCode) {
  const GroupsWithWithholding groups(doc, withholdingCode);
  Record r;
  r.reserve(444 + 2);
  // The number is trimmed and goes right-aligned in six characters.
  r.right(toCp1252(doc.number.trimmed()), 6, "numero documento").lit(dateText(doc.date)).fill(' ', 7);
  r.lit(doc.isCreditNote ? "C  " : "   ");
  // There are three columns of five slots: codes, then taxes, then taxables. Slots past the groups
  // get "00" or the zero amount.
  for (int k = 0; k < kMaxVatGroups; ++k) {
    if (k < groups.size()) {
      code(r, groups[k].code, 2, "codice Iva");
    } else {
      r.lit("00");
    }
  }
  for (int k = 0; k < kMaxVatGroups; ++k) {
    if (k < groups.size()) {
      amount(r, groups[k].tax, "imposta");
    } else {
      r.lit(kZeroAmount);
    }
  }
  for (int k = 0; k < kMaxVatGroups; ++k) {
    if (k < groups.size()) {
      amount(r, groups[k].taxable, "imponibile");
    } else {
      r.lit(kZeroAmount);
    }
  }
  amount(r, doc.taxableTotal, "totale imponibile");
  amount(r, doc.taxTotal, "totale imposta");
  r.fill(' ', 26);
  // These five amounts are always zero.
  for (int k = 0; k < 5; ++k) r.lit(kZeroAmount);
  amount(r, doc.documentTotal, "totale documento");
  r.lit(kZeroAmount).fill(' ', 7).text(doc.activity, 1);
  // An empty section leaves three blanks; any other section must be exactly three characters.
  if (doc.section.isEmpty()) {
    r.fill(' ', 3);
  } else {
    r.exact(toCp1252(doc.section), 3, "sezionale");
  }
  r.fill(' ', 12);
  r.text(QStringView(&doc.liability, 1), 1).fill(' ', 7);
  amount(r, doc.withholding, "ritenuta");
  r.fill(' ', 91);
  return r.take();
}

// 149 characters; the natural-person flag is written as a one-character text.
std::string JournalWriter::customerRecord(const CustomerData& c) {
  Record r;
  r.reserve(149 + 2).lit("AAAAAA")
      .text(c.name, 30)
      .text(c.vatNumber, 11)
      .text(c.fiscalCode, 16)
      .text(c.address, 30)
      .text(c.city, 25)
      .text(c.postcode, 5)
      .text(c.province, 2)
      .text(QStringView(&c.naturalPerson, 1), 1)
      .fill(' ', 23);
  return r.take();
}

std::string JournalWriter::counterRecord(const JournalDocument& doc) {
  const auto& entries = doc.counterEntries;
  if (static_cast<int>(entries.size()) > kMaxCounterEntries) {
    throw DocumentProblem(QStringLiteral("%1 contropartite, il tracciato ne ammette al massimo %2")
                              .arg(entries.size())
                              .arg(kMaxCounterEntries));
  }
  // Accounts, codes and amounts are built as separate columns because the record holds all ten of
  // each in turn.
  Record accounts;
  Record codes;
  Record amounts;
  accounts.reserve(9 * kMaxCounterEntries);
  codes.reserve(2 * kMaxCounterEntries);
  amounts.reserve(kAmountWidth * kMaxCounterEntries);
  // Accounts and codes go through code, so one that does not fit rejects the whole document.
  for (const CounterEntry& e : entries) {
    code(accounts, e.account, 9, "conto");
    code(codes, e.code, 2, "codice Iva");
    amount(amounts, e.amount, "importo contropartita");
  }
  // Unused slots are blanks, amounts included: three entries leave 7 slots, which is 63, 14 and 91
  // spaces.
  const int blanks = kMaxCounterEntries - static_cast<int>(entries.size());
  accounts.fill(' ', 9 * blanks);
  codes.fill(' ', 2 * blanks);
  amounts.fill(' ', kAmountWidth * blanks);

  Record r;
  r.reserve(279 + 2).lit("BBBBBB").lit(accounts.bytes()).lit(codes.bytes()).lit(amounts.bytes());
  // A collection writes its 3-character causale and dd/mm/yyyy date, 13 characters in all; without
  // one, 13 blanks are written.
  if (doc.collection) {
    r.text(doc.collection->causale, 3).lit(dateText(doc.collection->date));
  } else {
    r.fill(' ', 13);
  }
  r.fill(' ', 20);
  return r.take();
}

void JournalWriter::Open(RunContext& ctx, const HeaderOptions& header) {
  // The file is staged, and the batch writes it, so this writer neither owns nor finishes it.
  std::shared_ptr<OutputFile> file = ctx.output().open(QStringLiteral("FT.DAT"), StagedRole::Journal);
  // The withholding account and code are settings; a converter may leave them to us.
  HeaderOptions h = header;
  if (h.withholdingAccount.isEmpty()) h.withholdingAccount = ctx.config().text(u"ContoRitenuta");
  if (h.withholdingCode.isEmpty()) h.withholdingCode = ctx.config().text(u"CodiceIvaRitenuta");
  // The withholding code, from the options or the setting, is also kept for the withholding group
  // of each document record.
  start(std::move(file), false, h, ctx.today(), ctx.config().text(u"Protocollo"), h.withholdingCode);
}

void JournalWriter::Open(const std::filesystem::path& file, const HeaderOptions& header, const QDate& today,
                         const QString& protocollo, const QString& withholdingCode) {
  // A file opened on a path belongs to this writer, and Close finishes it.
  start(std::make_shared<OutputFile>(file, QString::fromStdU16String(file.u16string())), true, header, today,
        protocollo, withholdingCode);
}

void JournalWriter::start(std::shared_ptr<OutputFile> file, bool owned, const HeaderOptions& header,
                          const QDate& today, const QString& protocollo, const QString& withholdingCode) {
  out_ = std::move(file);
  ownsFile_ = owned;
  withholdingCode_ = withholdingCode;
  // A reopened writer starts counting documents again.
  documents_ = 0;
  try {
    // A header that does not fit makes the whole file unusable, hence a RunError rather than a
    // rejected document.
    write(headerRecord(header, today, protocollo));
  } catch (const FieldOverflow& e) {
    throw RunError(QStringLiteral("Intestazione del file FT.DAT: ") + e.describe() + QStringLiteral("."));
  } catch (const DocumentProblem& e) {
    throw RunError(QStringLiteral("Intestazione del file FT.DAT: ") + e.why() + QStringLiteral("."));
  }
}

void JournalWriter::WriteDocument(const JournalDocument& doc) {
  // All records are built before the first byte is written.
  std::string document;
  std::string customer;
  std::string counter;
  try {
    document = documentRecord(doc, withholdingCode_);
    customer = customerRecord(doc.customer);
    // The counter record is built only when asked for; its errors reject the document like the
    // others.
    if (doc.writeCounterRecord) counter = counterRecord(doc);
  } catch (const FieldOverflow& e) {
    throw DocumentRejected(documentLabel(doc) + QStringLiteral(": ") + e.describe() + QStringLiteral("."));
  } catch (const DocumentProblem& e) {
    throw DocumentRejected(documentLabel(doc) + QStringLiteral(": ") + e.why() + QStringLiteral("."));
  }
  // Bytes are written only now, so a rejected document leaves the file as it was.
  write(document);
  write(customer);
  if (doc.writeCounterRecord) write(counter);
  // Only documents written in full are counted.
  ++documents_;
}

void JournalWriter::write(const std::string& record) {
  out_->write(record);
  out_->write("\r\n");
}

void JournalWriter::Close() {
  // Calling Close a second time does nothing.
  if (!out_) return;
  std::shared_ptr<OutputFile> file = std::move(out_);
  out_.reset();
  if (ownsFile_) file->finish();
}

}  // namespace creavelt
