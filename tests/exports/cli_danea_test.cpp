// creavelt-cli run DANEA: Percorso + "Documenti.DefXml" to FT.DAT and FT.PDF, end to end.
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "export_test_support.h"

using namespace creavelt::exports_test;

namespace {

using Result = creavelt::exports_test::CliResult;

// Each call starts a separate CLI process, so settings persist only through the --data folder.
Result cli(const QStringList& args) { return creavelt::exports_test::runCli(args); }

// True only when the file opens and every byte is written.
bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Splits on CR LF; a trailing CR LF adds no empty record, and a last piece without one is still
// kept: "A\r\nB\r\n" and "A\r\nB" both give {"A", "B"}.
std::vector<std::string> records(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const std::string bytes = f.readAll().toStdString();
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", start);
    out.push_back(bytes.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 2;
  }
  return out;
}

// One invoice of 50.00 taxable plus 11.00 VAT at 22, for a customer with a fiscal code only; the
// Company Name ends up in the Utente setting.
const char* kDefXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<EasyfattDocuments AppVersion="2">
  <Company>
    <Name>Ferramenta Lodi</Name>
  </Company>
  <Documents>
    <Document>
      <DocumentType>F</DocumentType>
      <Date>2015-03-05</Date>
      <Number>21</Number>
      <CustomerName>Verdi Anna</CustomerName>
      <CustomerFiscalCode>VRDNNA75C41F205Z</CustomerFiscalCode>
      <TotalWithoutTax>50.00</TotalWithoutTax>
      <VatAmount>11.00</VatAmount>
      <WithholdingTaxAmount>0</WithholdingTaxAmount>
      <PricesIncludeVat>false</PricesIncludeVat>
      <CostAmount>0</CostAmount>
      <Payments>
        <Payment>
          <Date>2015-03-05</Date>
          <Paid>false</Paid>
        </Payment>
      </Payments>
      <Rows>
        <Row>
          <VatCode Perc="22">22</VatCode>
          <Total>50.00</Total>
        </Row>
      </Rows>
    </Document>
  </Documents>
</EasyfattDocuments>
)";

}  // namespace

TEST(CliDanea, ConvertsDocumentiDefXmlInTheOutputFolder) {
  QTemporaryDir dir;
  const QString data = dir.filePath(QStringLiteral("data"));
  const QString out = dir.filePath(QStringLiteral("uscita"));
  ASSERT_TRUE(QDir().mkpath(out));
  // The export is placed in the Percorso output folder, where the run looks for Documenti.DefXml.
  ASSERT_TRUE(writeFile(QDir(out).filePath(QStringLiteral("Documenti.DefXml")), kDefXml));
  const QString raccordo = dir.filePath(QStringLiteral("raccordo.csv"));
  ASSERT_TRUE(writeFile(raccordo, "IVA,CONTABILE,PARTITA\r\n22,22,400001\r\n"));
  const QStringList base{QStringLiteral("--data"), data};

  // Attivita_F, Protocollo, ContoRitenuta and CodiceIvaRitenuta reappear as B, 2, 250100 and 30 in
  // the expected header and document records.
  for (const QStringList& setting : {QStringList{"Percorso", out}, QStringList{"Attivita_F", "B"},
                                     QStringList{"Protocollo", "2"}, QStringList{"ContoRitenuta", "250100"},
                                     QStringList{"CodiceIvaRitenuta", "30"}, QStringList{"Invio", "False"}}) {
    const Result r = cli(base + QStringList{"config", "set"} + setting);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
  }
  ASSERT_EQ(cli(base + QStringList{"table", "import", "Raccordo", raccordo}).code, 0);

  const Result run = cli(base + QStringList{"run", "DANEA"});
  EXPECT_EQ(run.code, 0) << run.out.toStdString() << run.err.toStdString();
  // Standard output and error are read together, so the final line is checked whichever stream
  // carries it.
  const QStringList lines = (run.out + run.err).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines.last(), QStringLiteral("Procedura Terminata."));
  EXPECT_EQ(cli(base + QStringList{"config", "get", "Utente"}).out, QStringLiteral("Ferramenta Lodi\n"));

  const std::vector<std::string> ft = records(QDir(out).filePath(QStringLiteral("FT.DAT")));
  // Three records: the file header, document 21 and its customer.
  ASSERT_EQ(ft.size(), 3u);
  // The file date is the day of the run.
  EXPECT_EQ(ft[0].substr(0, 6), "******");
  EXPECT_EQ(ft[0].substr(16), sp(63) + "250100   " + sp(28) + sp(6) + sp(6) + "N 1N" + "30" + "2" + sp(122) +
                                  "000000000000000000" + "000000" + "00");
  // The total 61,00 is taxable 50,00 plus VAT 11,00; the customer name appears upper-cased in the
  // next record.
  EXPECT_EQ(ft[1], "    21" "05/03/2015" + sp(7) + "   " + "2200000000" + "        11,00" + times(kZero, 4) +
                       "        50,00" + times(kZero, 4) + "        50,00" + "        11,00" + sp(26) + times(kZero, 5) +
                       "        61,00" + kZero + sp(7) + "B" + sp(3) + sp(12) + "N" + sp(7) + kZero + sp(91));
  EXPECT_EQ(ft[2], "AAAAAA" "VERDI ANNA                    " + sp(11) + "VRDNNA75C41F205Z" + sp(30) + sp(25) + sp(5) +
                       sp(2) + "S" + sp(23));
  EXPECT_TRUE(QFile::exists(QDir(out).filePath(QStringLiteral("FT.PDF"))));
}

TEST(CliDanea, AMissingExportEndsWithExitCodeOneAndNoOutput) {
  QTemporaryDir dir;
  const QString data = dir.filePath(QStringLiteral("data"));
  const QString out = dir.filePath(QStringLiteral("uscita"));
  ASSERT_TRUE(QDir().mkpath(out));
  const QStringList base{QStringLiteral("--data"), data};
  ASSERT_EQ(cli(base + QStringList{"config", "set", "Percorso", out}).code, 0);
  const Result run = cli(base + QStringList{"run", "DANEA"});
  // Without Documenti.DefXml the run exits with 1, names the expected path in its messages and
  // writes no file into the output folder.
  EXPECT_EQ(run.code, 1);
  EXPECT_TRUE((run.out + run.err).contains(QDir(out).filePath(QStringLiteral("Documenti.DefXml"))))
      << run.err.toStdString();
  EXPECT_TRUE(QDir(out).entryList(QDir::Files).isEmpty());
}
