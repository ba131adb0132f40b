/*
 * Implements the bank test fixture: a temporary folder that holds a settings database and an
 * output folder, helpers that add Banche rows and write statement files, and a run that drives one
 * converter the way the dispatcher does and gathers what it produced. The constructor stores the
 * output path in the Percorso setting before any run. Each helper opens its own Brevanta on the
 * same data folder, so rows added by banche are seen by later runs. rec builds the expected INPA
 * record separately from the writer under test.
 */
#include "tests/bank/bank_fixture.h"

#include <gtest/gtest.h>

#include <fstream>

#include <xlsxwriter.h>

#include <QDir>
#include <QFile>

#include "app/brevanta.h"
#include "app/sql.h"
#include "base/run_error.h"

using namespace creavelt;

namespace banktest {

namespace {
// Pads with blanks, or cuts, to exactly n characters. The length is counted in bytes.
std::string pad(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}
}  // namespace

std::string rec(const char* date8, char sign, const std::string& description, const char* amount15,
                const std::string& first, const std::string& second) {
  std::string r = date8;
  r += sign;
  r += "    ";
  // The description is written twice, and each copy is padded or cut to 30 characters.
  r += pad(description, 30) + pad(description, 30);
  r += amount15;
  // With an 8-character date and a 15-character amount, the amount sits at offset 73 and the
  // record comes to 150 bytes.
  r += std::string(7, ' ') + "B" + std::string(4, ' ');
  r += pad(first, 9) + std::string(11, ' ') + pad(second, 9) + std::string(21, ' ');
  return r;
}

BankFixture::BankFixture() {
  data_ = dir_.filePath(QStringLiteral("dati"));
  out_ = dir_.filePath(QStringLiteral("uscita"));
  QDir().mkpath(out_);
  Brevanta b(data_);
  // Percorso is stored with a trailing separator.
  b.config().set(u"Percorso", out_ + QDir::separator());
}

void BankFixture::banche(const QString& key, const QString& causale, const QString& dare, const QString& avere,
                         const QString& spese, const QString& contro, const QString& descrizione) {
  Brevanta b(data_);
  execSql(b.db(),
          QStringLiteral("INSERT INTO Banche (Tracciato, Causale, ContoDare, ContoAvere, ContoSpese, Contropartita, "
                         "Descrizione) VALUES (?, ?, ?, ?, ?, ?, ?)"),
          {key, causale, dare, avere, spese, contro, descrizione});
}

// A RunError discards every pending output file. If the error was not already reported, its
// message goes to the sink, and the final status falls back to "Procedura interrotta." when the
// error carries none. Other exceptions leave the function. The context is destroyed at the end of
// its block, before the sink and the output folder are read.
Outcome BankFixture::run(Converter converter, const QString& file) {
  Brevanta b(data_);
  RecordingSink sink;
  Outcome o;
  {
    // The selection and today are both fixed at 10 May 2015, so no run depends on the clock.
    RunContext ctx(b, Selection::defaults(QDate(2015, 5, 10)), sink, QDate(2015, 5, 10));
    try {
      converter(ctx, file);
      ctx.output().commit();
      o.succeeded = true;
    } catch (const RunError& e) {
      ctx.output().discardAll();
      if (!e.reported()) ctx.error(e.message(), e.detail());
      ctx.setStatus(e.finalStatus().isEmpty() ? QStringLiteral("Procedura interrotta.") : e.finalStatus());
    }
    o.finalStatus = ctx.status();
  }
  for (const Message& m : sink.messages) o.messages << m.text;
  o.statuses = sink.statuses;
  o.periodFrom = sink.periodFrom;
  o.periodTo = sink.periodTo;
  o.gaugeMax = sink.gaugeMax;
  o.gaugePos = sink.gaugePos;
  QFile f(QDir(out_).filePath(QStringLiteral("INPA")));
  // inpaExists is recorded separately because a successful run with no movements leaves an empty
  // INPA, while a failed run leaves none.
  o.inpaExists = f.exists();
  if (f.open(QIODevice::ReadOnly)) o.inpa = f.readAll().toStdString();
  // Nothing but the finished files may stay in the output folder.
  const QStringList left = QDir(out_).entryList(QDir::Files);
  // Fails the test without stopping it when any file other than INPA is left in the output folder.
  EXPECT_TRUE(left.isEmpty() || left == QStringList{QStringLiteral("INPA")}) << left.join(u' ').toStdString();
  return o;
}

QString BankFixture::writeText(const QString& name, const QByteArray& bytes) const {
  const QString p = path(name);
  QFile f(p);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  return p;
}

QString BankFixture::writeXlsx(const QString& name, const std::vector<std::vector<std::vector<std::string>>>& sheets,
                               int firstRow) const {
  const QString p = path(name);
  lxw_workbook* book = workbook_new(p.toUtf8().constData());
  lxw_format* date = workbook_add_format(book);
  format_set_num_format(date, "dd/mm/yyyy");
  for (const auto& rows : sheets) {
    lxw_worksheet* ws = workbook_add_worksheet(book, nullptr);
    for (std::size_t r = 0; r < rows.size(); ++r) {
      for (std::size_t c = 0; c < rows[r].size(); ++c) {
        const std::string& v = rows[r][c];
        // firstRow counts from 1, while libxlsxwriter rows count from 0: a firstRow of 5 puts
        // rows[0] at index 4, which a spreadsheet shows as row 5.
        const auto row = static_cast<lxw_row_t>(static_cast<std::size_t>(firstRow - 1) + r);
        const auto col = static_cast<lxw_col_t>(c);
        // Empty cells are skipped, so a row of blanks writes nothing at all.
        if (v.empty()) continue;
        if (v.rfind("n:", 0) == 0) {
          worksheet_write_number(ws, row, col, std::stod(v.substr(2)), nullptr);
        } else if (v.rfind("d:", 0) == 0) {
          // Reads fixed offsets of "yyyy-mm-dd": the year from offset 2, the month from 7 and the
          // day from 10. Any other shape gives wrong numbers or makes stoi throw.
          lxw_datetime dt{std::stoi(v.substr(2, 4)), std::stoi(v.substr(7, 2)), std::stoi(v.substr(10, 2)), 0, 0, 0};
          worksheet_write_datetime(ws, row, col, &dt, date);
        } else {
          worksheet_write_string(ws, row, col, v.c_str(), nullptr);
        }
      }
    }
  }
  // The workbook is written out when it is closed, so a write failure shows up here.
  EXPECT_EQ(workbook_close(book), LXW_NO_ERROR);
  return p;
}

}  // namespace banktest
