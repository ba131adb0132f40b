/*
 * Covers the text layer the converters share. TextSource decodes a file's bytes, LineReader walks
 * its lines giving index, offset and text, and lineAt reads one back by offset. The field parsers
 * amountDot, dayMonthYear, isoDate, wholeNumber and positions, together with the one-line XML
 * helpers, turn field texts into values. A failure is a RunError whose message names the file, the
 * line and the field of a SourcePlace, and errorOf turns it into text. parseWindentCustomer splits
 * a free customer text into its parts.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "base/run_error.h"
#include "sources/files/exports/text_input.h"
#include "sources/files/exports/windent_customer.h"

using namespace creavelt;

namespace {

// The sentinel text makes a call that throws nothing fail the comparison; exceptions other than
// RunError are not caught and fail the test.
QString errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const RunError& e) {
    return e.message();
  }
  return QStringLiteral("(no error)");
}

// Every line of the bytes, read as the converters read them.
QStringList linesOf(const QByteArray& bytes) {
  // The path only names the file in messages, where it shows without its folder, as the long-line
  // case below shows.
  const TextSource source = TextSource::fromBytes(QStringLiteral("/tmp/dati.txt"), bytes);
  QStringList lines;
  for (LineReader r(source); r.next();) {
    // Indexes must run 0, 1, 2 with no gaps, and lineCount must agree with the number of lines
    // read.
    EXPECT_EQ(r.index(), lines.size());
    lines << r.text();
  }
  EXPECT_EQ(source.lineCount(), lines.size());
  return lines;
}

}  // namespace

TEST(ExportText, DecodesAsTheExportingProgramWrote) {
  struct Case {
    const char* what;
    QByteArray bytes;
    QStringList lines;
  };
  // 1 << 20 is 1,048,576 bytes. In the last case the a's fill bytes 0 to 1,048,572 and the newline
  // and b follow, so the two-byte à takes bytes 1,048,575 and 1,048,576 and straddles the first
  // megabyte. The byte order mark is dropped from the text.
  const std::vector<Case> cases = {
      {"plain ASCII", "Rossi", {"Rossi"}},
      {"UTF-8 with BOM", "\xEF\xBB\xBF" "Citt\xC3\xA0", {"Città"}},
      {"UTF-8 without BOM", "Cant\xC3\xB9 \xE2\x82\xAC", {"Cantù €"}},
      {"CP1252 letters", "Citt\xE0 \x80", {"Città €"}},
      {"CP1252 that looks half like UTF-8", "\xC3 e \xE0", {"Ã e à"}},
      // The whole file decides: a line that would read as UTF-8 is CP1252 when another is not.
      {"UTF-8 line before a CP1252 line", "Citt\xC3\xA0\r\nCitt\xE0", {"Citt\u00C3\u00A0", "Città"}},
      {"UTF-8 after a first megabyte of ASCII", QByteArray(1 << 20, 'a') + "\n\xC3\xA0", {QString(1 << 20, u'a'), "à"}},
      {"a character across the first megabyte", QByteArray((1 << 20) - 3, 'a') + "\nb\xC3\xA0",
       {QString((1 << 20) - 3, u'a'), "bà"}},
  };
  for (const Case& c : cases) EXPECT_EQ(linesOf(c.bytes), c.lines) << c.what;
}

TEST(ExportText, SplitsLinesEndingInCrLfOrLf) {
  // Lines end in CR LF or LF, and a final terminator opens no further line, so a\n\n gives two
  // lines. A CR at the end is dropped; a file of only a byte order mark has no lines, and a file
  // of one LF has one empty line.
  EXPECT_EQ(linesOf("a\r\nb\nc\r\n"), (QStringList{"a", "b", "c"}));
  EXPECT_EQ(linesOf("a\r\n\r\nb"), (QStringList{"a", "", "b"}));
  EXPECT_EQ(linesOf("a\n\n"), (QStringList{"a", ""}));
  EXPECT_EQ(linesOf("a\r"), QStringList{"a"});
  EXPECT_EQ(linesOf(""), QStringList());
  EXPECT_EQ(linesOf("\xEF\xBB\xBF"), QStringList());
  EXPECT_EQ(linesOf("\n"), QStringList{""});
}

TEST(ExportText, ALineIsReadAgainFromWhereItStarts) {
  // Offsets let lineAt read any line again, in any order; the first line comes back without the
  // byte order mark.
  const TextSource source = TextSource::fromBytes(QStringLiteral("dati.txt"), "\xEF\xBB\xBFuno\r\ndue\ntre");
  std::vector<qsizetype> offsets;
  for (LineReader r(source); r.next();) offsets.push_back(r.offset());
  ASSERT_EQ(offsets.size(), 3u);
  EXPECT_EQ(source.lineAt(offsets[2]), QStringLiteral("tre"));
  EXPECT_EQ(source.lineAt(offsets[0]), QStringLiteral("uno"));
  EXPECT_EQ(source.lineAt(offsets[1]), QStringLiteral("due"));
}

TEST(ExportText, ALineOverAMegabyteIsNoRecordOfAnyExport) {
  const QByteArray bytes = "prima\n" + QByteArray(TextSource::kMaxLineBytes, 'x') + "\n" +
                           QByteArray(TextSource::kMaxLineBytes + 1, 'x') + "\nultima\n";
  const TextSource source = TextSource::fromBytes(QStringLiteral("/tmp/dati.txt"), bytes);
  // Counting the lines does not fail on the long one; reading it through LineReader does, naming
  // riga 3 with lines counted from 1.
  EXPECT_EQ(source.lineCount(), 4);
  EXPECT_EQ(errorOf([&] { linesOf(bytes); }),
            QStringLiteral("File dati.txt, riga 3: la riga è lunga più di 1 MB: il file non è un export da convertire."));
}

TEST(ExportText, AMissingFileIsNamed) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("dati.txt"));
  // open throws for a path that does not exist, and the message names the full path.
  const QString message = errorOf([&] { TextSource::open(path); });
  EXPECT_TRUE(message.contains(path)) << message.toStdString();
  EXPECT_TRUE(message.startsWith(QStringLiteral("Impossibile aprire il file"))) << message.toStdString();
}

TEST(ExportText, AmountsWithDotDecimalsAndTrailingMinus) {
  const SourcePlace here{QStringLiteral("x.txt"), 3, QStringLiteral("7")};
  struct Case {
    const char* text;
    const char* value;
  };
  // Blanks are trimmed, a leading or a trailing minus both negate, a comma is also taken as the
  // decimal mark, and 0.00005 becomes 0.0001.
  const std::vector<Case> cases = {
      {"100.00", "100"}, {"  12.5 ", "12.5"}, {"100.00-", "-100"}, {"   5.00-", "-5"},
      {"-3.10", "-3.1"}, {"7,25", "7.25"},    {"0", "0"},          {"0.00005", "0.0001"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(amountDot(QString::fromLatin1(c.text), here).debugText(), c.value) << c.text;
  }
  // A letter O, an empty text and two dots are all errors that report the field's place.
  EXPECT_EQ(errorOf([&] { amountDot(QStringLiteral("1O.00"), here); }),
            QStringLiteral("File x.txt, riga 3, campo 7: \"1O.00\" non è un numero valido."));
  EXPECT_EQ(errorOf([&] { amountDot(QString(), here); }),
            QStringLiteral("File x.txt, riga 3, campo 7: \"\" non è un numero valido."));
  EXPECT_EQ(errorOf([&] { amountDot(QStringLiteral("1.234.56"), here); }),
            QStringLiteral("File x.txt, riga 3, campo 7: \"1.234.56\" non è un numero valido."));
}

TEST(ExportText, DatesAndWholeNumbersNameTheirPlace) {
  const SourcePlace here{QStringLiteral("a.dat"), 12, QStringLiteral("data documento")};
  EXPECT_EQ(dayMonthYear(QStringLiteral("05/03/2015"), here), QDate(2015, 3, 5));
  // dayMonthYear takes either / or - between the parts; isoDate requires a two-digit month and
  // day; 31/02 is not a date.
  EXPECT_EQ(dayMonthYear(QStringLiteral("05-03-2015"), here), QDate(2015, 3, 5));
  EXPECT_EQ(isoDate(QStringLiteral("2015-03-05"), here), QDate(2015, 3, 5));
  EXPECT_EQ(errorOf([&] { dayMonthYear(QStringLiteral("31/02/2015"), here); }),
            QStringLiteral("File a.dat, riga 12, campo data documento: \"31/02/2015\" non è una data valida."));
  EXPECT_EQ(errorOf([&] { isoDate(QStringLiteral("2015-3-5"), here); }),
            QStringLiteral("File a.dat, riga 12, campo data documento: \"2015-3-5\" non è una data valida."));
  // Leading blanks and leading zeros are accepted.
  EXPECT_EQ(wholeNumber(QStringLiteral("  00905"), here), 905);
  EXPECT_TRUE(errorOf([&] { wholeNumber(QStringLiteral("9O5"), here); }).contains(QStringLiteral("riga 12")));
}

TEST(ExportText, PositionsOfAShortRecordAreAnError) {
  const SourcePlace here{QStringLiteral("w.txt"), 2, QStringLiteral("codice fiscale")};
  // Positions are 1-based and inclusive: 3 to 6 of FI0001 is 0001, while position 7 lies past its
  // 6 characters.
  EXPECT_EQ(positions(QStringLiteral("FI0001"), 3, 6, here), QStringLiteral("0001"));
  EXPECT_EQ(errorOf([&] { positions(QStringLiteral("FI0001"), 3, 7, here); }),
            QStringLiteral("File w.txt, riga 2, campo codice fiscale: il record è lungo 6 caratteri e non arriva "
                           "alla posizione 7."));
}

TEST(ExportText, OneLineXmlElements) {
  // The name must match whole: Total does not match TotalWithoutTax, and Row does not match Rows.
  // Attributes, a self-closing tag and, when given /Row, a closing tag all match.
  EXPECT_TRUE(opensElement(u"  <Total>12.00</Total>", u"Total"));
  EXPECT_FALSE(opensElement(u"<TotalWithoutTax>1</TotalWithoutTax>", u"Total"));
  EXPECT_TRUE(opensElement(u"<VatCode Perc=\"22\">22</VatCode>", u"VatCode"));
  EXPECT_TRUE(opensElement(u"</Row>", u"/Row"));
  EXPECT_FALSE(opensElement(u"<Rows>", u"Row"));
  EXPECT_TRUE(opensElement(u"<Notes/>", u"Notes"));

  // A > inside a quoted attribute does not end the tag; named entities and numeric ones, decimal
  // and hexadecimal, are decoded.
  EXPECT_EQ(lineElementValue(u"<VatCode Perc=\"22\" Description=\"a > b\">22</VatCode>"), QStringLiteral("22"));
  EXPECT_EQ(lineElementValue(u"<VatCode Perc=\"22\">N4</VatCode>"), QStringLiteral("N4"));
  EXPECT_EQ(lineElementValue(u"<Name>Rossi &amp; Figli &lt;srl&gt; &#224;&#xE8;</Name>"),
            QStringLiteral("Rossi & Figli <srl> àè"));
  EXPECT_EQ(lineElementValue(u"<Name></Name>"), QString());
  // An unknown entity, or one without its closing ;, stays as written.
  EXPECT_EQ(decodeXmlEntities(QStringLiteral("A & B &unknown; &amp")), QStringLiteral("A & B &unknown; &amp"));
}

TEST(WindentCustomer, PartsOfTheCustomerText) {
  struct Case {
    const char* text;
    const char* name;
    const char* address;
    const char* city;
    const char* province;
    const char* fiscalCode;
    char natural;
  };
  // The cases show three parts split by " - ": the name, the address, then the city with an
  // optional (XX) province and the code after Cod. Fisc. All parts are upper-cased and trimmed. A
  // 16-character code gives S, an 11-digit or empty one gives N, and a text with no separator is
  // all name.
  const std::vector<Case> cases = {
      {"Rossi Mario - Via Roma 1 - Milano (MI) Cod. Fisc. RSSMRA80A01F205X", "ROSSI MARIO", "VIA ROMA 1", "MILANO",
       "MI", "RSSMRA80A01F205X", 'S'},
      {"  Bianchi Srl - Piazza Duomo 2 - San Donato Milanese (mi) Cod. Fisc. 01234567890 ", "BIANCHI SRL",
       "PIAZZA DUOMO 2", "SAN DONATO MILANESE", "MI", "01234567890", 'N'},
      {"Verdi Anna - Via Po 3 - Torino (TO) Cod. Fisc. ", "VERDI ANNA", "VIA PO 3", "TORINO", "TO", "", 'N'},
      {"Neri Luca - Corso Italia 9 - Roma Cod. Fisc. NRELCU70B02H501Y", "NERI LUCA", "CORSO ITALIA 9", "ROMA", "",
       "NRELCU70B02H501Y", 'S'},
      {"Solo Nome", "SOLO NOME", "", "", "", "", 'N'},
  };
  for (const Case& c : cases) {
    const CustomerData d = parseWindentCustomer(QString::fromUtf8(c.text));
    EXPECT_EQ(d.name, QString::fromUtf8(c.name)) << c.text;
    EXPECT_EQ(d.address, QString::fromUtf8(c.address)) << c.text;
    EXPECT_EQ(d.city, QString::fromUtf8(c.city)) << c.text;
    EXPECT_EQ(d.province, QString::fromUtf8(c.province)) << c.text;
    EXPECT_EQ(d.fiscalCode, QString::fromUtf8(c.fiscalCode)) << c.text;
    // In every case here vatNumber stays empty and postcode is 00000.
    EXPECT_EQ(d.vatNumber, QString()) << c.text;
    EXPECT_EQ(d.postcode, QStringLiteral("00000")) << c.text;
    EXPECT_EQ(d.naturalPerson, QChar::fromLatin1(c.natural)) << c.text;
  }
}
