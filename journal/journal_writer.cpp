#include "journal/journal_writer.h"

#include <array>

#include "app/config.h"
#include "app/run_context.h"
#include "base/dates.h"
#include "base/number.h"
#include "base/record.h"
#include "base/run_error.h"
#include "base/text.h"

namespace creavelt {
namespace {

constexpr std::string_view kAmountPattern = "#########0.00";
constexpr int kAmountWidth = 13;
constexpr int kMaxVatGroups = 5;
constexpr int kMaxCounterEntries = 10;
constexpr std::string_view kZeroAmount = "         0,00";

// The problem of one document, in the words the user sees: which document and why.
class DocumentProblem : public std::runtime_error {
 public:
  explicit DocumentProblem(QString why) : std::runtime_error("document problem"), why_(std::move(why)) {}
  const QString& why() const { return why_; }

 private:
  QString why_;
};

QString documentLabel(const JournalDocument& doc) {
  return QStringLiteral("Documento %1 del %2").arg(doc.number.trimmed(), formatDate(doc.date));
}

Record& amount(Record& r, Money value, const char* field) {
  return r.number(value, kAmountPattern, kAmountWidth, field);
}

// A code goes into its place whole or not at all: a cut code would post to another VAT
// code or account without anyone noticing.
Record& code(Record& r, const QString& value, int width, const char* field) {
  const std::string bytes = toCp1252(value);
  if (static_cast<int>(bytes.size()) > width) {
    throw FieldOverflow(QString::fromUtf8(field), value, width);
  }
  return r.text(value, width);
}

std::string dateText(const QDate& date) {
  if (!date.isValid()) throw DocumentProblem(QStringLiteral("data non valida"));
  return formatDate(date).toStdString();
}

std::vector<VatGroup> groupsWithWithholding(const JournalDocument& doc, const QString& withholdingCode) {
  std::vector<VatGroup> groups = doc.vatGroups;
  if (!doc.withholding.isZero()) groups.push_back(VatGroup{withholdingCode, doc.withholding, Money()});
  if (static_cast<int>(groups.size()) > kMaxVatGroups) {
    throw DocumentProblem(QStringLiteral("%1 codici Iva%2, il tracciato ne ammette al massimo %3")
                              .arg(groups.size())
                              .arg(doc.withholding.isZero() ? QString() : QStringLiteral(" compresa la ritenuta"))
                              .arg(kMaxVatGroups));
  }
  return groups;
}

struct HeaderShape {
  const char* counterA;
  const char* counterB;
  bool withholding;
  bool tail;
};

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

JournalWriter::~JournalWriter() {
  if (out_.is_open()) out_.close();
}

std::string JournalWriter::headerRecord(const HeaderOptions& header, const QDate& today, const QString& protocollo) {
  const HeaderShape shape = shapeOf(header.variant);
  Record r;
  r.lit("******").lit(formatDate(today).toStdString()).fill(' ', 63);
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
  r.text(protocollo, 1).fill(' ', 122).fill('0', 18);
  if (header.variant == HeaderVariant::Short) {
    r.lit("054000");
  } else if (shape.withholding) {
    r.exact(header.headerCode.toStdString(), 6, "codice intestazione");
  } else {
    r.lit("000000");
  }
  if (shape.tail) r.lit("00");
  return r.bytes();
}

std::string JournalWriter::documentRecord(const JournalDocument& doc, const QString& withholdingCode) {
  const std::vector<VatGroup> groups = groupsWithWithholding(doc, withholdingCode);
  Record r;
  r.right(toCp1252(doc.number.trimmed()), 6, "numero documento").lit(dateText(doc.date)).fill(' ', 7);
  r.lit(doc.isCreditNote ? "C  " : "   ");
  for (int k = 0; k < kMaxVatGroups; ++k) {
    if (k < static_cast<int>(groups.size())) {
      code(r, groups[k].code, 2, "codice Iva");
    } else {
      r.lit("00");
    }
  }
  for (int k = 0; k < kMaxVatGroups; ++k) {
    if (k < static_cast<int>(groups.size())) {
      amount(r, groups[k].tax, "imposta");
    } else {
      r.lit(kZeroAmount);
    }
  }
  for (int k = 0; k < kMaxVatGroups; ++k) {
    if (k < static_cast<int>(groups.size())) {
      amount(r, groups[k].taxable, "imponibile");
    } else {
      r.lit(kZeroAmount);
    }
  }
  amount(r, doc.taxableTotal, "totale imponibile");
  amount(r, doc.taxTotal, "totale imposta");
  r.fill(' ', 26);
  for (int k = 0; k < 5; ++k) r.lit(kZeroAmount);
  amount(r, doc.documentTotal, "totale documento");
  r.lit(kZeroAmount).fill(' ', 7).text(doc.activity, 1);
  if (doc.section.isEmpty()) {
    r.fill(' ', 3);
  } else {
    r.exact(toCp1252(doc.section), 3, "sezionale");
  }
  r.fill(' ', 12);
  r.text(QString(doc.liability), 1).fill(' ', 7);
  amount(r, doc.withholding, "ritenuta");
  r.fill(' ', 91);
  return r.bytes();
}

std::string JournalWriter::customerRecord(const CustomerData& c) {
  Record r;
  r.lit("AAAAAA")
      .text(c.name, 30)
      .text(c.vatNumber, 11)
      .text(c.fiscalCode, 16)
      .text(c.address, 30)
      .text(c.city, 25)
      .text(c.postcode, 5)
      .text(c.province, 2)
      .text(QString(c.naturalPerson), 1)
      .fill(' ', 23);
  return r.bytes();
}

std::string JournalWriter::counterRecord(const JournalDocument& doc) {
  const auto& entries = doc.counterEntries;
  if (static_cast<int>(entries.size()) > kMaxCounterEntries) {
    throw DocumentProblem(QStringLiteral("%1 contropartite, il tracciato ne ammette al massimo %2")
                              .arg(entries.size())
                              .arg(kMaxCounterEntries));
  }
  Record accounts;
  Record codes;
  Record amounts;
  for (const CounterEntry& e : entries) {
    code(accounts, e.account, 9, "conto");
    code(codes, e.code, 2, "codice Iva");
    amount(amounts, e.amount, "importo contropartita");
  }
  const int blanks = kMaxCounterEntries - static_cast<int>(entries.size());
  accounts.fill(' ', 9 * blanks);
  codes.fill(' ', 2 * blanks);
  amounts.fill(' ', kAmountWidth * blanks);

  Record r;
  r.lit("BBBBBB").lit(accounts.bytes()).lit(codes.bytes()).lit(amounts.bytes());
  if (doc.collection) {
    r.text(doc.collection->causale, 3).lit(dateText(doc.collection->date));
  } else {
    r.fill(' ', 13);
  }
  r.fill(' ', 20);
  return r.bytes();
}

void JournalWriter::Open(RunContext& ctx, const HeaderOptions& header) {
  const std::filesystem::path file = ctx.output().stage(QStringLiteral("FT.DAT"));
  QString withholdingCode = header.withholdingCode;
  if (withholdingCode.isEmpty()) withholdingCode = ctx.config().text(QStringLiteral("CodiceIvaRitenuta"));
  Open(file, header, ctx.today(), ctx.config().text(QStringLiteral("Protocollo")), withholdingCode);
}

void JournalWriter::Open(const std::filesystem::path& file, const HeaderOptions& header, const QDate& today,
                         const QString& protocollo, const QString& withholdingCode) {
  if (out_.is_open()) out_.close();
  path_ = file;
  withholdingCode_ = withholdingCode;
  documents_ = 0;
  // Records are small; a large buffer keeps the file system calls few.
  buffer_.assign(1 << 16, '\0');
  out_.rdbuf()->pubsetbuf(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  out_.open(file, std::ios::binary | std::ios::trunc);
  if (!out_) {
    throw RunError(QStringLiteral("Impossibile creare il file %1.").arg(QString::fromStdU16String(file.u16string())));
  }
  try {
    write(headerRecord(header, today, protocollo));
  } catch (const FieldOverflow& e) {
    throw RunError(QStringLiteral("Intestazione del file FT.DAT: ") + e.describe() + QStringLiteral("."));
  }
}

void JournalWriter::WriteDocument(const JournalDocument& doc) {
  std::string bytes;
  try {
    bytes = documentRecord(doc, withholdingCode_);
    bytes += "\r\n";
    bytes += customerRecord(doc.customer);
    bytes += "\r\n";
    if (doc.writeCounterRecord) {
      bytes += counterRecord(doc);
      bytes += "\r\n";
    }
  } catch (const FieldOverflow& e) {
    throw DocumentRejected(documentLabel(doc) + QStringLiteral(": ") + e.describe() + QStringLiteral("."));
  } catch (const DocumentProblem& e) {
    throw DocumentRejected(documentLabel(doc) + QStringLiteral(": ") + e.why() + QStringLiteral("."));
  }
  out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out_) {
    throw RunError(QStringLiteral("Errore di scrittura del file %1.").arg(QString::fromStdU16String(path_.u16string())));
  }
  ++documents_;
}

void JournalWriter::write(const std::string& record) {
  out_.write(record.data(), static_cast<std::streamsize>(record.size()));
  out_.write("\r\n", 2);
  if (!out_) {
    throw RunError(QStringLiteral("Errore di scrittura del file %1.").arg(QString::fromStdU16String(path_.u16string())));
  }
}

void JournalWriter::Close() {
  if (!out_.is_open()) return;
  out_.flush();
  const bool ok = static_cast<bool>(out_);
  out_.close();
  if (!ok || out_.fail()) {
    throw RunError(QStringLiteral("Errore di scrittura del file %1.").arg(QString::fromStdU16String(path_.u16string())));
  }
}

}  // namespace creavelt
