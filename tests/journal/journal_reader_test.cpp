// FT.DAT, FATTCOGE.TXT and INPA read back: files spelled out by hand from the layout
// tables, each header variant, and damaged files whose problems are named by record number
// and position.
#include <gtest/gtest.h>

#include <string>

#include "bank/inpa_reader.h"
#include "journal/journal_reader.h"
#include "view/output_view.h"

using namespace creavelt;

namespace {

// Returns n blanks, used for filler fields.
std::string sp(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
// A zero amount as a 13-character field: nine blanks, then "0,00".
const std::string Z = "         0,00";
const std::string crlf = "\r\n";

// Fields in order: "******", the date, 63 blanks, a 9-character account, 28 blanks, 12 characters
// of counters, "N 1N", a 2-character VAT code, "A", 122 blanks, 18 zeros and a 6-character code,
// plus "00" unless tail is false. That is 283 characters, or 281 without the tail.
std::string header(const std::string& account, const std::string& counters, const std::string& vat,
                   const std::string& code, bool tail = true) {
  return "******" "05/03/2015" + sp(63) + account + sp(28) + counters + "N 1N" + vat + "A" + sp(122) +
         std::string(18, '0') + code + (tail ? "00" : "");
}
// Blank account, counters "     0     0", VAT "00" and code "000000": the variant the reader names
// "semplice".
const std::string kPlainHeader = header(sp(9), "     0     0", "00", "000000");

// Document 12 of 05/03/2015: code 22, taxable 100,00, tax 22,00, total 122,00.
const std::string kDocument = "    12" "05/03/2015" + sp(7) + sp(3) + "22" "00" "00" "00" "00" + "        22,00" + Z + Z +
                              Z + Z + "       100,00" + Z + Z + Z + Z + "       100,00" "        22,00" + sp(26) + Z + Z +
                              Z + Z + Z + "       122,00" + Z + sp(7) + "1" + sp(3) + sp(12) + "N" + sp(7) + Z + sp(91);
// Its customer: no province.
const std::string kCustomer = "AAAAAA" "ROSSI MARIO" + sp(19) + sp(11) + "RSSMRA80A01H501U" + "VIA ROMA 1" + sp(20) +
                              "ROMA" + sp(21) + "00100" + sp(2) + "S" + sp(23);
// Paid: the collection causale and date, no revenue accounts.
const std::string kCounter = "BBBBBB" + sp(240) + "INC" "06/03/2015" + sp(20);

// Throws with the field name, so a missing field fails the test with that name instead of
// dereferencing null.
const DecodedField& at(const DecodedRecord& r, const char* name) {
  const DecodedField* f = r.field(name);
  if (!f) throw std::runtime_error(name);
  return *f;
}

}  // namespace

TEST(JournalReader, AFileWrittenByHandReadsFieldByField) {
  const std::string file = kPlainHeader + crlf + kDocument + crlf + kCustomer + crlf + kCounter + crlf;
  const DecodedFile f = decodeJournal(file);
  EXPECT_EQ(f.format, "FT.DAT");
  EXPECT_EQ(f.variant, "semplice");
  ASSERT_EQ(f.records.size(), 4u);
  EXPECT_FALSE(f.hasProblems());
  const DecodedRecord& h = f.records[0];
  EXPECT_EQ(at(h, "Data file").date, QDate(2015, 3, 5));
  EXPECT_EQ(at(h, "Tipo protocollo").value, "A");

  const DecodedRecord& d = f.records[1];
  // 285 = the 283-character header plus CR LF.
  EXPECT_EQ(d.offset, 285);
  EXPECT_STREQ(d.layout->kind, "documento");
  EXPECT_EQ(at(d, "Numero documento").value, "12");
  EXPECT_EQ(at(d, "Codice Iva 1").value, "22");
  EXPECT_EQ(at(d, "Codice Iva 2").value, "00");
  // Positions count from 1: 6 for the number, 10 for the date, 7 and 3 blanks, and five
  // 2-character codes make 36, so the first tax starts at 37.
  EXPECT_EQ(at(d, "Imposta 1").position, 37);
  EXPECT_EQ(at(d, "Imposta 1").amount, Money::fromCents(2200));
  // 36 + five 13-character taxes = 101, so the first taxable starts at 102.
  EXPECT_EQ(at(d, "Imponibile 1").position, 102);
  EXPECT_EQ(at(d, "Imponibile 1").written, "       100,00");
  // written keeps the padding exactly as it is in the file, while value is trimmed.
  EXPECT_EQ(at(d, "Imponibile 1").value, "100,00");
  // A written zero gives a zero Money; the blank slot checked at the end of this test gives no
  // amount at all.
  EXPECT_EQ(at(d, "Imponibile 2").amount, Money());
  EXPECT_EQ(at(d, "Totale documento").position, 284);
  EXPECT_EQ(at(d, "Totale documento").amount, Money::fromCents(12200));
  EXPECT_EQ(at(d, "Tipo documento").written, "   ");

  const DecodedRecord& c = f.records[2];
  // 6 + 30 + 11 + 16 + 30 + 25 + 5 = 123, so the province starts at 124; it is blank here.
  EXPECT_EQ(at(c, "Provincia").position, 124);
  EXPECT_EQ(at(c, "Provincia").value, "");
  EXPECT_EQ(at(c, "CAP").value, "00100");
  EXPECT_EQ(at(c, "Persona fisica").value, "S");

  const DecodedRecord& b = f.records[3];
  // The marker plus 240 blank counter-entry characters end at 246.
  EXPECT_EQ(at(b, "Causale incasso").position, 247);
  EXPECT_EQ(at(b, "Causale incasso").value, "INC");
  EXPECT_EQ(at(b, "Data incasso").date, QDate(2015, 3, 6));
  EXPECT_FALSE(at(b, "Importo 1").amount.has_value());  // an unused slot is blank
}

TEST(JournalReader, EveryHeaderVariantIsNamed) {
  const struct {
    std::string header;
    const char* variant;
  } cases[] = {
      {kPlainHeader, "semplice"},
      {header(sp(9), sp(12), "00", "000000"), "semplice senza contatori"},
      {header(sp(9), "     1   zzz", "00", "000000"), "intervallo"},
      {header("400500   ", sp(12), "20", "000000"), "con ritenuta"},
      {header("400500   ", sp(12), "20", "054055"), "con ritenuta"},
      {header(sp(9), "     0     0", "00", "054000", false), "corta"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variant);
    // Each header is decoded alone, as a one-record file.
    const DecodedFile f = decodeJournal(c.header + crlf);
    EXPECT_EQ(f.variant, c.variant);
    ASSERT_EQ(f.records.size(), 1u);
    // No variant is flagged as a problem.
    EXPECT_TRUE(f.records[0].problem.isEmpty()) << f.records[0].problem.toStdString();
  }
}

TEST(JournalReader, RecordsOfTheWrongLengthOrKindAreNamedAndTheRestStillRead) {
  // 443 characters, one short of the 444 the layout expects.
  std::string shortDocument = kDocument.substr(0, 443);
  std::string badAmount = kDocument;
  // Index 283 is position 284, the 13-character document total; the blank inside "122,0 0" makes
  // it invalid.
  badAmount.replace(283, 13, "      122,0 0");
  const std::string file = kPlainHeader + crlf + shortDocument + crlf + kCustomer + crlf +  // 1, 2, 3
                           kCustomer + crlf +                                               // 4: no document before it
                           badAmount + crlf + kCustomer + crlf +                            // 5, 6
                           kDocument;                                                       // 7: no customer, no CR LF
  const DecodedFile f = decodeJournal(file);
  // All seven records are still returned despite the damage.
  ASSERT_EQ(f.records.size(), 7u);
  EXPECT_TRUE(f.hasProblems());
  const QStringList found = problems(f);
  ASSERT_EQ(found.size(), 4);
  EXPECT_EQ(found[0], "Record 2 alla posizione 285: record documento di 443 caratteri, il tracciato ne prevede 444");
  // Offsets: 285 + 443 + 2 = 730 for the customer, and 730 + 149 + 2 = 881 for the stray customer.
  EXPECT_EQ(found[1], "Record 4 alla posizione 881: record di tipo cliente dove è atteso un record di tipo documento");
  // 881 + 151 = 1032 for the document with the bad total.
  EXPECT_EQ(found[2],
            "Record 5 alla posizione 1032: il campo \"Totale documento\" (posizioni 284-296) non è valido: \"      122,0 0\"");
  // 1032 + 446 + 151 = 1629. As the last record it has neither a customer nor a line end, and both
  // are named in one problem.
  EXPECT_TRUE(found[3].startsWith("Record 7 alla posizione 1629: il documento non è seguito dal record del cliente"))
      << found[3].toStdString();
  EXPECT_TRUE(found[3].contains("manca il fine riga")) << found[3].toStdString();
  // The records around them read as they are.
  EXPECT_EQ(at(f.records[2], "Ragione sociale").value, "ROSSI MARIO");
  // Record 5's bad total does not stop its other amounts from being read.
  EXPECT_EQ(at(f.records[4], "Totale imponibile").amount, Money::fromCents(10000));
}

TEST(FattcogeReader, TheLayoutExampleReadsBack) {
  // Taxable 100,00 at code 22 with tax 22,00; total 1234,50.
  const std::string record = "100000" "MARIO ROSSI" + sp(21) + "VIA ROMA 1" + sp(20) + "00100" "ROMA" + sp(16) + sp(2) +
                             "SI" "RSSMRA80A01H501U" + sp(11) + "03" "000017" "05032015" +
                             "00010000 22 00002200 " + "00000000 00000000000 " + "00000000 00000000000 " +
                             "00000000 00000000000 " + "00000000 00000000000 " + "00123450" " N" +
                             "4100010" "00010000 " + "000000000000000 " + "000000000000000 " + "000000000000000 " +
                             "000000000000000 ";
  // A FATTCOGE record is 335 characters.
  ASSERT_EQ(record.size(), 335u);
  const std::string file = record + crlf + record + crlf;
  ASSERT_TRUE(looksLikeFattcoge(file));
  const DecodedFile f = decodeFattcoge(file);
  ASSERT_EQ(f.records.size(), 2u);
  EXPECT_FALSE(f.hasProblems()) << problems(f).join(u'\n').toStdString();
  const DecodedRecord& r = f.records[1];
  // 335 + CR LF = 337.
  EXPECT_EQ(r.offset, 337);
  // The fields before it add up to 140, so the first taxable starts at 141. "00010000" has two
  // implied decimals: 100,00.
  EXPECT_EQ(at(r, "Imponibile 1").position, 141);
  EXPECT_EQ(at(r, "Imponibile 1").amount, Money::fromCents(10000));
  EXPECT_EQ(at(r, "Codice Iva 1").value, "22");
  EXPECT_EQ(at(r, "Imposta 1").amount, Money::fromCents(2200));
  // 140 plus five 21-character VAT slots = 245, so the total starts at 246. "00123450" is shown as
  // "1.234,50".
  EXPECT_EQ(at(r, "Totale documento").position, 246);
  EXPECT_EQ(at(r, "Totale documento").value, "1.234,50");
  // The date is written as DDMMYYYY.
  EXPECT_EQ(at(r, "Data documento").date, QDate(2015, 3, 5));
  EXPECT_EQ(at(r, "Persona fisica").value, "SI");
  EXPECT_EQ(at(r, "Provincia").value, "");
  EXPECT_EQ(at(r, "Conto 1").value, "4100010");

  // The second record is cut to 300 characters and named by its offset.
  const DecodedFile cut = decodeFattcoge(record + crlf + record.substr(0, 300) + crlf);
  EXPECT_EQ(problems(cut), QStringList{"Record 2 alla posizione 337: record documento di 300 caratteri, il tracciato ne prevede 335"});
}

TEST(InpaReader, TheLayoutExampleReadsBackAndAShortTailIsNamed) {
  // Minus 1234,50 is an F movement; the amount has no sign.
  const std::string record = "03042015" "F    " "BONIFICO DEL 03.04.15 RIF     " "BONIFICO DEL 03.04.15 RIF     "
                             "000000001234,50" + sp(7) + "B" + sp(4) + "DARE     " + sp(11) + "AVERE    " + sp(21);
  // INPA records are 150 bytes with no line ends, so the second record starts at 150.
  ASSERT_EQ(record.size(), 150u);
  ASSERT_TRUE(looksLikeInpa(record + record));
  const DecodedFile f = decodeInpa(record + record);
  ASSERT_EQ(f.records.size(), 2u);
  EXPECT_FALSE(f.hasProblems());
  const DecodedRecord& r = f.records[1];
  EXPECT_EQ(r.offset, 150);
  EXPECT_EQ(at(r, "Data").date, QDate(2015, 4, 3));
  EXPECT_EQ(at(r, "Segno").written, "F    ");
  // 8 + 5 + 30 + 30 = 73, so the 15-character amount occupies positions 74 to 88.
  EXPECT_EQ(at(r, "Importo").position, 74);
  EXPECT_EQ(at(r, "Importo").amount, Money::fromCents(123450));
  EXPECT_EQ(at(r, "Primo conto").value, "DARE");
  EXPECT_EQ(at(r, "Secondo conto").value, "AVERE");

  std::string shifted = record;
  // Inserting at index 20 moves the amount one byte right, so it reads " 000000001234,5". The
  // 301st byte is left over as a 1-byte record 3 at offset 300.
  shifted.insert(20, "X");  // one byte too many: the fields after it move
  const DecodedFile bad = decodeInpa(record + shifted);
  EXPECT_EQ(problems(bad),
            (QStringList{"Record 2 alla posizione 150: il campo \"Importo\" (posizioni 74-88) non è valido: \" 000000001234,5\"",
                         "Record 3 alla posizione 300: record di 1 byte alla fine del file, il tracciato ne prevede 150"}));
}

TEST(OutputView, FilesAreRecognisedByTheirContent) {
  const std::string inpa = "03042015" "C    " + sp(60) + "000000000012,50" + sp(7) + "B" + sp(4) + sp(50);
  ASSERT_EQ(inpa.size(), 150u);
  // decodeOutputFile may return nothing; the lambda turns that into "-".
  const auto kind = [](const std::string& bytes, const char* name) {
    const auto f = decodeOutputFile(QByteArray::fromStdString(bytes), QString::fromLatin1(name));
    return f ? f->format : QStringLiteral("-");
  };
  EXPECT_EQ(kind(kPlainHeader + crlf, "qualsiasi.txt"), "FT.DAT");
  EXPECT_EQ(kind(inpa, "FT.DAT"), "INPA");  // the content counts, not the name
  EXPECT_EQ(kind("", "INPA"), "INPA");      // a statement without mapped movements
  // An empty file is recognised as INPA only by its name; under the name FT.DAT it is not
  // recognised.
  EXPECT_EQ(kind("", "FT.DAT"), "-");
  // Semicolon-separated text matches no layout.
  EXPECT_EQ(kind("Data;Importo\r\n05/03/2015;12,50\r\n", "FT.DAT"), "-");
}

TEST(OutputView, CsvHasAHeaderPerRecordKind) {
  const std::string file = kPlainHeader + crlf + kDocument + crlf + kCustomer + crlf + kDocument + crlf + kCustomer + crlf;
  const DecodedFile f = decodeJournal(file);
  const QStringList lines = csvTable(f).split(QStringLiteral("\r\n"));
  // intestazione: header + 1 row, blank; documento: header + 2 rows, blank; cliente: header + 2 rows
  ASSERT_EQ(lines.size(), 2 + 1 + 3 + 1 + 3 + 1);
  EXPECT_TRUE(lines[0].startsWith("Record;Posizione;Tipo;Marcatore;Data file;Conto ritenuta;")) << lines[0].toStdString();
  EXPECT_TRUE(lines[1].startsWith("1;0;intestazione;******;05/03/2015;;")) << lines[1].toStdString();
  EXPECT_TRUE(lines[3].startsWith("Record;Posizione;Tipo;Numero documento;Data documento;Tipo documento;Codice Iva 1;"))
      << lines[3].toStdString();
  EXPECT_TRUE(lines[4].startsWith("2;285;documento;12;05/03/2015;;22;00;00;00;00;22,00;0,00;")) << lines[4].toStdString();
  // 285 + 446 for the document plus 151 for its customer puts the second document at 882.
  EXPECT_TRUE(lines[5].startsWith("4;882;documento;12;")) << lines[5].toStdString();
  EXPECT_EQ(lines[7], "Record;Posizione;Tipo;Marcatore;Ragione sociale;Partita Iva;Codice fiscale;Indirizzo;Città;CAP;"
                      "Provincia;Persona fisica;Errore");
  // The empty fields are Partita Iva, Provincia and Errore.
  EXPECT_EQ(lines[8], "3;731;cliente;AAAAAA;ROSSI MARIO;;RSSMRA80A01H501U;VIA ROMA 1;ROMA;00100;;S;");
}
