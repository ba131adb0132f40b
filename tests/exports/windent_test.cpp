// "Windent XML": a report of text boxes, one per line.
#include <gtest/gtest.h>

#include "app/config.h"
#include "export_test_support.h"

using namespace creavelt;
using namespace creavelt::exports_test;

namespace {

// UTF-8 without a BOM, LF line ends.
const char* kReport = R"(<?xml version="1.0" encoding="UTF-8"?>
<xfrx:document xmlns:xfrx="http://example.invalid/xfrx">
<xfrx:page width="210" height="297">
<xfrx:textbox left="10" top="5" uniqueid="_U1 " font="Arial">Studio Dentistico</xfrx:textbox>
<xfrx:textbox left="10" top="20" uniqueid="_U6 " font="Arial">15</xfrx:textbox>
<xfrx:textbox left="30" top="20" uniqueid="_U7 " font="Arial">2015-03-05 00:00:00</xfrx:textbox>
<xfrx:textbox left="50" top="20" uniqueid="_U8 " font="Arial">1.200,00</xfrx:textbox>
<xfrx:textbox left="70" top="20" uniqueid="_U9 " font="Arial">Rossi Mario - Via Roma 1 - Cantù (CO) Cod. Fisc. RSSMRA80A01F205X</xfrx:textbox>
<xfrx:textbox left="10" top="30" uniqueid="_U60" font="Arial">not a document</xfrx:textbox>
<xfrx:line left="10" top="35"/>
<xfrx:textbox left="10" top="40" uniqueid="_U6 " font="Arial">16</xfrx:textbox>
<xfrx:textbox left="30" top="40" uniqueid="_U7 " font="Arial">09-03-2015 00:00:00</xfrx:textbox>
<xfrx:textbox left="50" top="40" uniqueid="_U8 " font="Arial">77,00</xfrx:textbox>
<xfrx:textbox left="70" top="40" uniqueid="_U9 " font="Arial">Bianchi &amp; Figli - Piazza Duomo 2 - San Donato Milanese (MI) Cod. Fisc. 01234567890</xfrx:textbox>
</xfrx:page>
</xfrx:document>
)";

}  // namespace

// Per document, the report gives a _U6 number, a _U7 date, a _U8 amount and a _U9 customer text.
// The "_U60" box and the line element belong to no document, hence a gauge of 2. Invoice 15 at
// 1.200,00 splits into 1198,00 under ES plus 2,00 under BO, while invoice 16 at 77,00 stays whole
// under ES.
TEST(WindentXml, ExemptInvoicesWithTheStampDutySplitOffAbove77) {
  Office office;
  // The output uses the second argument as the group code ("ES", "BO") and the third as the
  // account.
  office.raccordo("0", "ES", "400100");
  office.raccordo("00", "BO", "400200");
  // With Pagato set, each BBBBBB line ends with the first three characters of CausaleIncasso,
  // "INC", and the document date. In WINCAR those places are blank.
  office.config().setFlag(u"Pagato", true);
  office.config().set(u"CausaleIncasso", QStringLiteral("INCASSO"));  // Text(3)
  // The file dialog's choice is stored in StringaSQL.
  const QString path = office.writeSource(QStringLiteral("fatture.xml"), QByteArray(kReport));
  // The chosen path is passed to the run, which stores it in StringaSQL, as the next check shows.
  const DispatchOutcome outcome = office.run(QStringLiteral("Windent XML"), path);
  ASSERT_TRUE(outcome.succeeded) << office.sink.errors.join(u'\n').toStdString();
  EXPECT_EQ(office.config().text(u"StringaSQL"), path);
  EXPECT_EQ(office.sink.gaugeMax, 2);
  EXPECT_EQ(office.sink.periodFrom, QStringLiteral("05/03/2015"));
  EXPECT_EQ(office.sink.periodTo, QStringLiteral("09/03/2015"));
  // One status line is written per date processed. This checks the last one.
  EXPECT_TRUE(office.sink.statuses.contains(QStringLiteral("Elaborazione data 09/03/2015")));

  // The customer text is split at " - " into name, address and city. The province comes from the
  // parentheses and the tax code follows "Cod. Fisc.". Everything is uppercased and the postcode
  // is zero-filled. "Cantù" becomes the single byte 0xD9, Ù in Latin-1, and "&amp;" becomes "&".
  const std::vector<std::string> expected = {
      "******15/01/2026" + sp(63) + sp(9) + sp(28) + "     0" + "     0" + "N 1N" + "00" + "1" + sp(122) +
          "000000000000000000" + "000000" + "00",
      "    15" "05/03/2015" + sp(7) + "   " + "ESBO000000" + times(kZero, 5) + "      1198,00" + "         2,00" +
          times(kZero, 3) + "      1200,00" + kZero + sp(26) + times(kZero, 5) + "      1200,00" + kZero + sp(7) + "A" +
          sp(3) + sp(12) + "N" + sp(7) + kZero + sp(91),
      "AAAAAA" "ROSSI MARIO                   " + sp(11) + "RSSMRA80A01F205X" + "VIA ROMA 1                    " +
          "CANT\xD9" + sp(20) + "00000" + "CO" + "S" + sp(23),
      "BBBBBB" "400100   400200   " + sp(72) + "ESBO" + sp(16) + "      1198,00" + "         2,00" + sp(104) + "INC" +
          "05/03/2015" + sp(20),
      // 77,00 is not above the threshold: one group
      "    16" "09/03/2015" + sp(7) + "   " + "ES00000000" + times(kZero, 5) + "        77,00" + times(kZero, 4) +
          "        77,00" + kZero + sp(26) + times(kZero, 5) + "        77,00" + kZero + sp(7) + "A" + sp(3) + sp(12) +
          "N" + sp(7) + kZero + sp(91),
      "AAAAAA" "BIANCHI & FIGLI               " + sp(11) + "01234567890     " + "PIAZZA DUOMO 2                " +
          "SAN DONATO MILANESE      " + "00000" + "MI" + "N" + sp(23),
      "BBBBBB" "400100   " + sp(81) + "ES" + sp(18) + "        77,00" + sp(117) + "INC" + "09/03/2015" + sp(20),
  };
  EXPECT_EQ(office.ftDat(), expected);
  // ES totals 1198 + 77 = 1275, and BO holds the 2 split off. Both taxes are 0.
  EXPECT_EQ(office.summary(), (std::vector<Office::SummaryRow>{{"BO", "2", "0"}, {"ES", "1275", "0"}}));
}

TEST(WindentXml, TheStampGroupNeedsItsOwnMapping) {
  Office office;
  office.raccordo("0", "ES", "400100");
  const QString path = office.writeSource(QStringLiteral("fatture.xml"), QByteArray(kReport));
  EXPECT_FALSE(office.run(QStringLiteral("Windent XML"), path).succeeded);
  ASSERT_EQ(office.sink.errors.size(), 1);
  EXPECT_TRUE(office.sink.errors[0].contains(QStringLiteral("Codice \"00\": n. 15 del 05/03/2015 (fatture.xml, riga 5)")))
      << office.sink.errors[0].toStdString();
  EXPECT_TRUE(office.outputFiles().isEmpty());
}

TEST(WindentXml, AnAmountThatDoesNotConvertIsNamed) {
  Office office;
  office.raccordo("0", "ES");
  office.raccordo("00", "BO");
  QByteArray report(kReport);
  report.replace(">77,00<", ">77,0O<");
  const QString path = office.writeSource(QStringLiteral("fatture.xml"), report);
  EXPECT_FALSE(office.run(QStringLiteral("Windent XML"), path).succeeded);
  EXPECT_EQ(office.sink.errors,
            QStringList{QStringLiteral("File fatture.xml, riga 13, campo importo: \"77,0O\" non è un numero valido.")});
  EXPECT_TRUE(office.outputFiles().isEmpty());
}
