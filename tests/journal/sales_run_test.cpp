// The sales pipeline driven by a small converter written here, the way every FT.DAT
// converter drives it.
#include <gtest/gtest.h>

#include "app/config.h"
#include "app/sql.h"
#include "base/dates.h"
#include "base/number.h"
#include "base/run_error.h"
#include "journal/sales_run.h"
#include "journal_test_support.h"

using namespace creavelt;
using namespace creavelt::test;

namespace {

// Builds an amount from integer cents, so eur(10000) is 100,00 and eur(41) is 0,41. Every amount
// in these tests is given this way.
Money eur(std::int64_t cents) { return Money::fromCents(cents); }
// Gives n blanks, used to build the fixed-width expected records field by field.
std::string sp(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// One source line at an integer rate. tinyConverter turns the rate into a two-digit key, so 4
// becomes "04" and 22 stays "22".
struct SourceLine {
  int rate;
  Money taxable;
  Money tax;
};

// One document of the pretend source. credit selects the credit-note activity and a sign of -1 in
// the summary. flag becomes part of the summary key beside the VAT code.
struct SourceDoc {
  QString number;
  QDate date;
  bool credit = false;
  std::vector<SourceLine> lines;
  std::optional<std::pair<Money, Money>> totals = {};  // taxable, tax as the source states them
  QString flag = {};
};

// Defaults are no fallback, so an unmapped rate is an error, and no counter record without a
// collection.
struct TinyOptions {
  VatFallback fallback = VatFallback::None;
  CounterRecordRule rule = CounterRecordRule::CollectionOnly;
  int failBefore = -1;  // the source breaks before this document
};

// A converter of a pretend source: rates mapped through Raccordo, lines staged per code,
// totals agreed where the source has them, revenue accounts from PARTITA.
void tinyConverter(RunContext& ctx, const std::vector<SourceDoc>& docs, const TinyOptions& opt) {
  // The text passed here is the first status the sink receives, as the first test checks.
  SalesRun run(ctx, QStringLiteral("Attendere raccolta dati......"));
  // The journal is opened before any document, so the header is always record 0, even for an empty
  // period.
  run.openJournal({HeaderVariant::Plain});
  // One gauge step per document: with two documents the gauge goes from 0 to 2.
  ctx.setGaugeMaximum(static_cast<int>(docs.size()));
  for (std::size_t i = 0; i < docs.size(); ++i) {
    const SourceDoc& s = docs[i];
    // The throw comes before document i is staged, so every earlier document has already been
    // written and added to the summary.
    if (static_cast<int>(i) == opt.failBefore) throw RunError(QStringLiteral("Errore di lettura della sorgente."));
    ctx.setStatus(QStringLiteral("Elaborazione data ") + formatDate(s.date));
    const QString ref = QStringLiteral("Documento %1 del %2").arg(s.number, formatDate(s.date));
    // Staging is cleared per document, so groups and agreed totals never carry over to the next
    // document.
    run.staging().clear();
    for (const SourceLine& l : s.lines) {
      // The "00" pattern pads the rate to two digits: 4 gives "04", 22 gives "22".
      const QString key = QString::fromStdString(formatNumber(std::int64_t{l.rate}, "00"));
      // With VatFallback::None an unmapped key is recorded against ref and the run goes on, so one
      // error can list every key with all its documents. With TwoDigitKey the key itself serves as
      // the code.
      run.staging().add(run.vatCode(key, opt.fallback, ref), l.taxable, l.tax);
    }
    // When the source states totals, the difference from the line sums goes to the last group.
    // Example: lines sum 110,00 and 22,40, the source says 110,01 and 22,41, and group "04" ends
    // at 10,01 and 0,41.
    if (s.totals) run.staging().agreeTotals(s.totals->first, s.totals->second);
    JournalDocument d;
    d.number = s.number;
    d.date = s.date;
    d.isCreditNote = s.credit;
    // Groups and sums are read only after agreeTotals, so the document carries the adjusted cent.
    d.vatGroups = run.staging().groups();
    d.taxableTotal = run.staging().taxableSum();
    d.taxTotal = run.staging().taxSum();
    d.documentTotal = d.taxableTotal + d.taxTotal;
    // false gives the invoice digit and true the credit-note digit, taken from Attivita_F and
    // Attivita_N ("1" and "3" in the fixture).
    d.activity = run.activityByKind(s.credit);
    d.customer.name = QStringLiteral("Cliente ") + s.number;
    for (const VatGroup& g : d.vatGroups) {
      // The Raccordo key of a mapped code is the rate itself in these tests.
      if (const RaccordoRow* r = run.raccordo(g.code); r && !r->partita.isEmpty()) {
        // Only codes whose Raccordo row has a PARTITA get an entry. A fallback code such as "04"
        // has none, so its counter record has a blank entry area.
        d.counterEntries.push_back({r->partita, g.code, g.taxable});
      }
    }
    // Credit notes subtract: a credit of 100,00/22,00 and an invoice of 300,00/66,00 on code 22
    // leave one row of 200,00/44,00.
    run.addToRiepilogo(d.vatGroups, s.credit ? -1 : 1, s.flag);
    // The rule, together with the Pagato setting and the selection, decides whether a counter
    // record follows the customer record.
    run.write(d, opt.rule);
    ctx.stepGauge();
  }
  // With no arguments the run ends on the status "Procedura Terminata." and leaves FT.DAT and
  // FT.PDF, as the first test checks.
  run.finish();
}

// Each test gets a fresh workspace with one Raccordo row and the two activity settings. Only rate
// 22 is mapped, so any other rate needs a fallback.
class SalesRunTest : public ::testing::Test {
 protected:
  SalesRunTest() {
    // Key "22" maps to code "22" with account 5810001, which reappears in the counter record
    // entries.
    ws.addRaccordo(QStringLiteral("22"), QStringLiteral("22"), QStringLiteral("5810001"));
    // Only the first character of the setting is used, so "1F" gives activity "1" and "3N" gives
    // "3".
    ws.config().set(u"Attivita_F", QStringLiteral("1F"));
    ws.config().set(u"Attivita_N", QStringLiteral("3N"));
  }

  // The fixed run date 2 April 2015 appears in the header as "02/04/2015". The result is the error
  // text, or empty when the run succeeds.
  std::optional<QString> run(const std::vector<SourceDoc>& docs, TinyOptions opt = {}, Selection sel = {}) {
    RunContext ctx(*ws.brevanta, sel, sink, QDate(2015, 4, 2));
    return runLikeDispatcher(ctx, [&](RunContext& c) { tinyConverter(c, docs, opt); });
  }

  // The workspace and sink live for the whole test, so repeated runs in one test overwrite the
  // same outputs and add to the same status list.
  Workspace ws;
  RecordingSink sink;
};

const QDate kMarch5(2015, 3, 5);

// Each expected line must appear as a whole line, in any order. On failure the full text is
// printed.
void expectLines(const QString& text, std::initializer_list<const char*> lines) {
  const QStringList got = text.split(u'\n');
  for (const char* l : lines) EXPECT_TRUE(got.contains(QString::fromUtf8(l))) << l << "\n" << text.toStdString();
}

}  // namespace

TEST_F(SalesRunTest, CreditNoteAndInvoiceOnOneCodeGiveOneSignedSummaryRow) {
  const auto error = run({{QStringLiteral("1"), kMarch5, true, {{22, eur(10000), eur(2200)}}},
                          {QStringLiteral("2"), kMarch5, false, {{22, eur(30000), eur(6600)}}}});
  ASSERT_FALSE(error) << error->toStdString();
  // One row for code 22 with empty flag, holding the signed sum of both documents.
  EXPECT_EQ(summaryRows(*ws.brevanta), (std::vector<SummaryRow>{{QStringLiteral("22"), {}, eur(20000), eur(4400)}}));
  const auto recs = records(ws.read(QStringLiteral("FT.DAT")));
  ASSERT_EQ(recs.size(), 5u);  // header, then document and customer per document (Pagato off)
  EXPECT_EQ(recs[0].substr(0, 16), "******02/04/2015");
  // The document number is right-aligned in 6 characters, then the date and 7 blanks. "C  " marks
  // the credit note. Ten characters from 26 hold up to five two-digit codes, with "00" for unused
  // slots.
  EXPECT_EQ(recs[1].substr(0, 36), "     105/03/2015" + sp(7) + "C  " + "2200000000");
  // An invoice leaves the three-character type field blank.
  EXPECT_EQ(recs[3].substr(0, 36), "     205/03/2015" + sp(7) + sp(3) + "2200000000");
  // Position 316 holds the activity digit chosen by activityByKind.
  EXPECT_EQ(recs[1][316], '3');  // activity of credit notes
  EXPECT_EQ(recs[3][316], '1');  // activity of invoices
  EXPECT_TRUE(ws.exists(QStringLiteral("FT.PDF")));
  // Only these two files remain; nothing staged is left behind.
  EXPECT_EQ(ws.outputFiles(), (QStringList{QStringLiteral("FT.DAT"), QStringLiteral("FT.PDF")}));
  ASSERT_FALSE(sink.statuses.isEmpty());
  EXPECT_EQ(sink.statuses.first(), QStringLiteral("Attendere raccolta dati......"));
  EXPECT_EQ(sink.statuses.last(), QStringLiteral("Procedura Terminata."));
  EXPECT_EQ(sink.gauge.front(), 0);
  EXPECT_EQ(sink.gauge.back(), 2);
}

TEST_F(SalesRunTest, StagingSumsByCodeFallsBackToTheRateAndAgreesTotalsOnTheLastGroup) {
  // Two lines at 22 make one group; rate 4 has no Raccordo row and falls back to "04"; the
  // source's totals are one cent above the lines, and the last group takes the cent.
  SourceDoc d{QStringLiteral("7"), kMarch5, false,
              {{22, eur(5000), eur(1100)}, {4, eur(1000), eur(40)}, {22, eur(5000), eur(1100)}},
              std::make_pair(eur(11001), eur(2241))};
  // TwoDigitKey lets rate 4, which has no Raccordo row, become code "04".
  const auto error = run({d}, {VatFallback::TwoDigitKey});
  ASSERT_FALSE(error) << error->toStdString();
  const auto recs = records(ws.read(QStringLiteral("FT.DAT")));
  ASSERT_EQ(recs.size(), 3u);
  const std::string& doc = recs[1];
  // Groups keep the order in which their code first appears: 22, then 04.
  EXPECT_EQ(doc.substr(26, 10), "2204000000");
  // Amounts are 13-character right-aligned fields with a decimal comma, one slot per group.
  EXPECT_EQ(doc.substr(36, 26), "        22,00" "         0,41");  // taxes of groups 1 and 2
  EXPECT_EQ(doc.substr(101, 26), "       100,00" "        10,01");  // taxables of groups 1 and 2
  // The document totals include the agreed cent: 100,00 + 10,01 = 110,01 and 22,00 + 0,41 = 22,41.
  EXPECT_EQ(doc.substr(166, 26), "       110,01" "        22,41");  // the totals beside them
  // The summary takes the agreed amounts, so code 04 carries 10,01 and 0,41.
  EXPECT_EQ(summaryRows(*ws.brevanta),
            (std::vector<SummaryRow>{{QStringLiteral("04"), {}, eur(1001), eur(41)},
                                     {QStringLiteral("22"), {}, eur(10000), eur(2200)}}));
}

// Documents 1 (+100,00) and 3 (credit, -50,00) share flag S and net to 50,00. Document 2, with no
// flag, stays in its own row of 200,00.
TEST_F(SalesRunTest, SummaryIsKeyedByCodeAndFlag) {
  const auto error = run({{QStringLiteral("1"), kMarch5, false, {{22, eur(10000), eur(2200)}}, {}, QStringLiteral("S")},
                          {QStringLiteral("2"), kMarch5, false, {{22, eur(20000), eur(4400)}}, {}, QString()},
                          {QStringLiteral("3"), kMarch5, true, {{22, eur(5000), eur(1100)}}, {}, QStringLiteral("S")}});
  ASSERT_FALSE(error) << error->toStdString();
  EXPECT_EQ(summaryRows(*ws.brevanta),
            (std::vector<SummaryRow>{{QStringLiteral("22"), {}, eur(20000), eur(4400)},
                                     {QStringLiteral("22"), QStringLiteral("S"), eur(5000), eur(1100)}}));
}

TEST_F(SalesRunTest, UnmappedKeysWithoutFallbackFailNamingEveryKeyAndDocument) {
  // With no fallback, rates 10 and 5 are unmapped. Rate 22 is mapped, so document 2 must not
  // appear in the error.
  const auto error = run({{QStringLiteral("1"), kMarch5, false, {{10, eur(1000), eur(100)}}},
                          {QStringLiteral("2"), kMarch5, false, {{22, eur(1000), eur(220)}}},
                          {QStringLiteral("3"), QDate(2015, 3, 6), false, {{10, eur(1000), eur(100)}, {5, eur(100), eur(5)}}}});
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->contains(QStringLiteral("Raccordo"))) << error->toStdString();
  // A key used by several documents is listed once, with its documents in source order.
  EXPECT_TRUE(error->contains(QStringLiteral("\"10\": Documento 1 del 05/03/2015, Documento 3 del 06/03/2015")))
      << error->toStdString();
  EXPECT_TRUE(error->contains(QStringLiteral("\"05\": Documento 3 del 06/03/2015"))) << error->toStdString();
  EXPECT_FALSE(error->contains(QStringLiteral("Documento 2 "))) << error->toStdString();
  // A failed run leaves no output files at all.
  EXPECT_TRUE(ws.outputFiles().isEmpty()) << ws.outputFiles().join(u' ').toStdString();
}

TEST_F(SalesRunTest, DocumentsThatDoNotFitAreAllReportedAndNothingIsWritten) {
  SourceDoc six{QStringLiteral("3"), kMarch5, false, {}};
  // Six distinct rates give six codes through the fallback, one more than the five slots of the
  // record.
  for (int rate : {4, 5, 10, 22, 0, 1}) six.lines.push_back({rate, eur(100), eur(1)});
  // Document 1 fits. Document "1234567" exceeds the 6-character number field, and both faults are
  // reported together.
  const auto error = run({{QStringLiteral("1"), kMarch5, false, {{22, eur(100), eur(22)}}},
                          {QStringLiteral("1234567"), kMarch5, false, {{22, eur(100), eur(22)}}},
                          six},
                         {VatFallback::TwoDigitKey});
  ASSERT_TRUE(error);
  expectLines(*error, {"Documento 1234567 del 05/03/2015: numero documento \"1234567\" più lungo di 6 caratteri.",
                       "Documento 3 del 05/03/2015: 6 codici Iva, il tracciato ne ammette al massimo 5."});
  EXPECT_FALSE(error->contains(QStringLiteral("Documento 1 ")));
  EXPECT_TRUE(ws.outputFiles().isEmpty()) << ws.outputFiles().join(u' ').toStdString();
}

// Calls tinyConverter without runLikeDispatcher so the RunError itself can be inspected. Output
// staged before the throw is discarded by hand at the end.
TEST_F(SalesRunTest, AMonthOfBadDocumentsGivesAShortMessageAndTheFullListAsDetail) {
  std::vector<SourceDoc> docs;
  // Numbers 1000000 to 1000024 are each 7 characters, so all 25 documents are faulty.
  for (int i = 0; i < 25; ++i) docs.push_back({QString::number(1000000 + i), kMarch5, false, {{22, eur(100), eur(22)}}});
  RunContext ctx(*ws.brevanta, Selection{}, sink, QDate(2015, 4, 2));
  try {
    tinyConverter(ctx, docs, {});
    FAIL() << "accepted";
  } catch (const RunError& e) {
    // Each of the 25 numbers begins with "10000". The message shows 20 of them and ends with "...
    // e altri 5.", while the detail lists all 25.
    EXPECT_EQ(e.message().count(QStringLiteral("Documento 10000")), 20);
    EXPECT_TRUE(e.message().contains(QStringLiteral("... e altri 5.")));
    EXPECT_EQ(e.detail().count(QStringLiteral("Documento 10000")), 25);
  }
  ctx.output().discardAll();
}

TEST_F(SalesRunTest, FailedRunLeavesNoOutputNotEvenAnEarlierOneButKeepsItsSummary) {
  // Files left by an earlier run are created first, so the test can show that a failure removes
  // them too.
  for (const char* name : {"FT.DAT", "FT.PDF"}) {
    QFile f(ws.outPath(QString::fromLatin1(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("earlier run");
  }
  TinyOptions opt;
  // The source fails before document 2, after document 1 has been written and summarised.
  opt.failBefore = 1;
  const auto error = run({{QStringLiteral("1"), kMarch5, false, {{22, eur(10000), eur(2200)}}},
                          {QStringLiteral("2"), kMarch5, false, {{22, eur(10000), eur(2200)}}}},
                         opt);
  ASSERT_TRUE(error);
  EXPECT_EQ(*error, QStringLiteral("Errore di lettura della sorgente."));
  EXPECT_TRUE(ws.outputFiles().isEmpty()) << ws.outputFiles().join(u' ').toStdString();
  // The summary keeps document 1 even though no file survives.
  EXPECT_EQ(summaryRows(*ws.brevanta), (std::vector<SummaryRow>{{QStringLiteral("22"), {}, eur(10000), eur(2200)}}));
}

TEST_F(SalesRunTest, EmptyPeriodGivesHeaderOnlyJournalEmptySummaryAndReport) {
  // A summary left by an earlier run is emptied.
  execSql(ws.brevanta->db(), QStringLiteral("INSERT INTO Riepilogo (Iva, Flag, Imponibile, Imposta) VALUES ('10', '', 1, 1)"));
  const auto error = run({});
  ASSERT_FALSE(error) << error->toStdString();
  // Only the header record is written.
  EXPECT_EQ(records(ws.read(QStringLiteral("FT.DAT"))).size(), 1u);
  EXPECT_TRUE(summaryRows(*ws.brevanta).empty());
  EXPECT_TRUE(ws.exists(QStringLiteral("FT.PDF")));
  EXPECT_EQ(sink.statuses.last(), QStringLiteral("Procedura Terminata."));
}

// Each case runs two documents: one on mapped code 22 with account 5810001, and one on fallback
// code 04 with no account.
TEST_F(SalesRunTest, CounterRecordRulesWithPagatoOnAndOff) {
  struct Case {
    CounterRecordRule rule;
    bool pagato;
    bool ordinaria;
    // Expected counter record of the mapped document (22, account 5810001) and of the
    // fallback one (04, no account); empty when none is written.
    std::string mapped;
    std::string unmapped;
  };
  // The mapped entry is the account padded to 9 characters, then blanks, code 22, blanks and the
  // taxable 100,00, filling the 240-character entry area.
  const std::string entry22 = "5810001  " + sp(81) + "22" + sp(18) + "       100,00" + sp(117);
  // With Pagato on, the collection part holds the first three characters of CausaleIncasso
  // followed by the document date.
  const std::string collection = "INC" "05/03/2015";
  // Without Pagato, the collection part is 13 blanks.
  const std::string noCollection = sp(13);
  // CollectionOnly writes records only with Pagato, and then without entries. Always writes both.
  // WhenNotEmpty skips a record that would have neither entry nor collection. Never writes none.
  // OrdinaryOnly writes only under contabilitaOrdinaria.
  const Case cases[] = {
      {CounterRecordRule::CollectionOnly, false, false, "", ""},
      {CounterRecordRule::CollectionOnly, true, false, "BBBBBB" + sp(240) + collection + sp(20),
       "BBBBBB" + sp(240) + collection + sp(20)},
      {CounterRecordRule::Always, false, false, "BBBBBB" + entry22 + noCollection + sp(20),
       "BBBBBB" + sp(240) + noCollection + sp(20)},
      {CounterRecordRule::Always, true, false, "BBBBBB" + entry22 + collection + sp(20),
       "BBBBBB" + sp(240) + collection + sp(20)},
      {CounterRecordRule::WhenNotEmpty, false, false, "BBBBBB" + entry22 + noCollection + sp(20), ""},
      {CounterRecordRule::WhenNotEmpty, true, false, "BBBBBB" + entry22 + collection + sp(20),
       "BBBBBB" + sp(240) + collection + sp(20)},
      {CounterRecordRule::Never, true, true, "", ""},
      {CounterRecordRule::OrdinaryOnly, true, false, "", ""},
      {CounterRecordRule::OrdinaryOnly, false, true, "BBBBBB" + entry22 + noCollection + sp(20),
       "BBBBBB" + sp(240) + noCollection + sp(20)},
      {CounterRecordRule::OrdinaryOnly, true, true, "BBBBBB" + entry22 + collection + sp(20),
       "BBBBBB" + sp(240) + collection + sp(20)},
  };
  ws.config().set(u"CausaleIncasso", QStringLiteral("INCASSO"));  // only its first 3 characters count
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "case " << i++);
    // Pagato and the selection change per case in the same workspace, and each run rewrites
    // FT.DAT.
    ws.config().setFlag(u"Pagato", c.pagato);
    Selection sel;
    sel.contabilitaOrdinaria = c.ordinaria;
    TinyOptions opt{VatFallback::TwoDigitKey, c.rule};
    const auto error = run({{QStringLiteral("1"), kMarch5, false, {{22, eur(10000), eur(2200)}}},
                            {QStringLiteral("2"), kMarch5, false, {{4, eur(10000), eur(400)}}}},
                           opt, sel);
    ASSERT_FALSE(error) << error->toStdString();
    std::vector<std::string> expected;
    const auto recs = records(ws.read(QStringLiteral("FT.DAT")));
    std::vector<std::string> counters;
    for (const std::string& r : recs) {
      // rfind at position 0 is a prefix test, picking out counter records.
      if (r.rfind("BBBBBB", 0) == 0) counters.push_back(r);
    }
    if (!c.mapped.empty()) expected.push_back(c.mapped);
    if (!c.unmapped.empty()) expected.push_back(c.unmapped);
    EXPECT_EQ(counters, expected);
    // One header, plus a document and a customer record for each of the two documents, plus any
    // counter records.
    EXPECT_EQ(recs.size(), 1 + 4 + expected.size());
    // The counter record follows its own document's customer record.
    if (!c.mapped.empty()) {
      // recs[1] and recs[2] are document 1's document and customer records, so its counter record
      // must be recs[3].
      EXPECT_EQ(recs[3], c.mapped);
    }
  }
}

TEST_F(SalesRunTest, MailIsAskedForWhenInvioIsOnAndTheRunStillEnds) {
  ws.config().setFlag(u"Invio", true);
  // Whatever mail delivery is built in, it must not reach past this machine here.
  ws.config().set(u"Server", QStringLiteral("127.0.0.1"));
  ws.config().set(u"Porta", QStringLiteral("1"));
  ws.config().set(u"Mail", QStringLiteral("studio@example.invalid"));
  const auto error = run({{QStringLiteral("1"), kMarch5, false, {{22, eur(10000), eur(2200)}}}});
  ASSERT_FALSE(error) << error->toStdString();
  ASSERT_FALSE(sink.messages.isEmpty());
  // The final message mentions mail but is not the success text. The run still reaches its last
  // status and keeps FT.DAT.
  EXPECT_TRUE(sink.messages.last().contains(QStringLiteral("posta"))) << sink.messages.last().toStdString();
  EXPECT_FALSE(sink.messages.last().contains(QStringLiteral("correttamente inviato")));
  EXPECT_EQ(sink.statuses.last(), QStringLiteral("Procedura Terminata."));
  EXPECT_TRUE(ws.exists(QStringLiteral("FT.DAT")));
}

TEST_F(SalesRunTest, AConverterWithItsOwnJournalFileEndsTheSameWay) {
  RunContext ctx(*ws.brevanta, Selection{}, sink, QDate(2015, 4, 2));
  const auto error = runLikeDispatcher(ctx, [](RunContext& c) {
    SalesRun run(c, QStringLiteral("Attendere raccolta dati......"));
    // The converter stages its own journal under the output area instead of opening FT.DAT.
    const std::filesystem::path own = c.output().stage(QStringLiteral("FATTCOGE.TXT"));
    std::ofstream(own, std::ios::binary) << "record\r\n";
    run.addToRiepilogo({{QStringLiteral("22"), eur(100), eur(22)}}, 1);
    // The journal name given here replaces FT.DAT among the outputs, and FT.PDF is still produced.
    run.finish(QStringLiteral("Procedura Terminata."), true, QStringLiteral("FATTCOGE.TXT"));
  });
  ASSERT_FALSE(error) << error->toStdString();
  EXPECT_EQ(ws.outputFiles(), (QStringList{QStringLiteral("FATTCOGE.TXT"), QStringLiteral("FT.PDF")}));
  // The staged bytes, CR LF included, arrive unchanged.
  EXPECT_EQ(ws.read(QStringLiteral("FATTCOGE.TXT")), "record\r\n");
}

TEST_F(SalesRunTest, ActivityChoices) {
  // A row in the Attivita table with code NEG and activity 5, for activityByCode.
  execSql(ws.brevanta->db(), QStringLiteral("INSERT INTO Attivita (Codice, Attivita, Contabile) VALUES ('NEG', '5', '')"));
  RunContext ctx(*ws.brevanta, Selection{}, sink, QDate(2015, 4, 2));
  SalesRun run(ctx, QStringLiteral("Attendere raccolta dati......"));
  EXPECT_EQ(run.activityByKind(false), QStringLiteral("1"));
  EXPECT_EQ(run.activityByKind(true), QStringLiteral("3"));
  EXPECT_EQ(run.invoiceActivity(), QStringLiteral("1"));
  // Register "1" gives the invoice digit and "2" the credit-note digit.
  EXPECT_EQ(run.activityByRegister(QStringLiteral("1")), QStringLiteral("1"));
  EXPECT_EQ(run.activityByRegister(QStringLiteral("2")), QStringLiteral("3"));
  EXPECT_EQ(run.activityByCode(QStringLiteral("NEG"), QStringLiteral("9")), QStringLiteral("5"));
  // The lookup matches the exact code, so "neg" finds no row and the given default "9" is
  // returned.
  EXPECT_EQ(run.activityByCode(QStringLiteral("neg"), QStringLiteral("9")), QStringLiteral("9"));
}

TEST_F(SalesRunTest, WithholdingHeaderAndGroupTakeTheSettings) {
  ws.config().set(u"ContoRitenuta", QStringLiteral("400500"));
  ws.config().set(u"CodiceIvaRitenuta", QStringLiteral("20"));
  RunContext ctx(*ws.brevanta, Selection{}, sink, QDate(2015, 4, 2));
  const auto error = runLikeDispatcher(ctx, [](RunContext& c) {
    SalesRun run(c, QStringLiteral("Attendere raccolta dati......"));
    HeaderOptions h;
    h.variant = HeaderVariant::Withholding;
    h.headerCode = QStringLiteral("054055");
    run.openJournal(h);
    JournalDocument d;
    d.number = QStringLiteral("4");
    d.date = kMarch5;
    d.vatGroups = {{QStringLiteral("22"), eur(10000), eur(2200)}};
    d.withholding = eur(2000);
    run.write(d, CounterRecordRule::Never);
    run.finish(QStringLiteral("Procedura Terminata."), false);
  });
  ASSERT_FALSE(error) << error->toStdString();
  const auto recs = records(ws.read(QStringLiteral("FT.DAT")));
  ASSERT_EQ(recs.size(), 3u);
  // ContoRitenuta is written at header offset 79, padded to 9 characters.
  EXPECT_EQ(recs[0].substr(79, 9), "400500   ");
  // CodiceIvaRitenuta "20" appears in the header after the activity fields.
  EXPECT_EQ(recs[0].substr(116, 19), sp(12) + "N 1N" "20" " ");
  // The header ends with headerCode followed by "00".
  EXPECT_EQ(recs[0].substr(275), "05405500");
  // The withholding adds a second group, coded 20, after group 22.
  EXPECT_EQ(recs[1].substr(26, 10), "2220000000");
  // The withholding amount 20,00 is written at offset 340.
  EXPECT_EQ(recs[1].substr(340, 13), "        20,00");
}

// Prima is declared, so it comes before Seconda even though Seconda got a line first. Vuota is
// declared but stays empty and is left out.
TEST(ProblemReport, SectionsInTheirDeclaredOrderKeysOnceEachAndTwentyLinesShown) {
  ProblemReport report;
  EXPECT_TRUE(report.empty());
  report.declare(QStringLiteral("Prima:"));
  report.declare(QStringLiteral("Vuota:"));
  report.add(QStringLiteral("Seconda:"), QStringLiteral("riga 1"));
  // Lines added by key are grouped per key, with keys in order (A before B) and a repeated
  // document shown once.
  report.addForKey(QStringLiteral("Prima:"), QStringLiteral("B"), QStringLiteral("Documento 2"));
  report.addForKey(QStringLiteral("Prima:"), QStringLiteral("A"), QStringLiteral("Documento 1"));
  report.addForKey(QStringLiteral("Prima:"), QStringLiteral("B"), QStringLiteral("Documento 2"));
  report.addForKey(QStringLiteral("Prima:"), QStringLiteral("B"), QStringLiteral("Documento 3"));
  // Seconda ends with 23 lines, three more than the 20 shown.
  for (int i = 2; i <= 23; ++i) report.add(QStringLiteral("Seconda:"), QStringLiteral("riga %1").arg(i));
  EXPECT_FALSE(report.empty());
  try {
    report.raise();
    FAIL() << "no error";
  } catch (const RunError& e) {
    QStringList expected = {QStringLiteral("Prima:"), QStringLiteral("Codice \"A\": Documento 1"),
                            QStringLiteral("Codice \"B\": Documento 2, Documento 3"), QStringLiteral("Seconda:")};
    for (int i = 1; i <= 20; ++i) expected << QStringLiteral("riga %1").arg(i);
    expected << QStringLiteral("... e altri 3.")
             << QStringLiteral("Nessun file è stato scritto: correggere e ripetere l'elaborazione.");
    EXPECT_EQ(e.message().split(u'\n'), expected);
    // The detail keeps every line, up to riga 23.
    EXPECT_TRUE(e.detail().endsWith(QStringLiteral("riga 22\nriga 23"))) << e.detail().toStdString();
  }
}

TEST(ActivityDigit, TheFirstCharacterOfTheSetting) {
  // The digit is the first character as it stands, including a leading blank. An empty setting
  // gives an empty digit.
  const std::pair<const char*, const char*> cases[] = {{"1", "1"}, {"1F", "1"}, {"", ""}, {"A ", "A"}, {" 3", " "}};
  for (const auto& [setting, digit] : cases) {
    EXPECT_EQ(activityDigit(QString::fromLatin1(setting)), QString::fromLatin1(digit)) << setting;
  }
}
