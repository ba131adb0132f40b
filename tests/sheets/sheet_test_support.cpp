/*
 * Helpers for the workbook converter tests. SheetWorkspace builds a temporary settings database
 * with fixed config values and an emptied Raccordo table, writes workbooks through a Python script
 * and runs a converter with a Recorder as its sink. On success the output is committed; on a
 * RunError it is discarded. The record builders rebuild FT.DAT's fixed-width lines from plain
 * values, so tests compare whole strings. records() reads output files back for that comparison.
 */
#include "sheet_test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <stdexcept>

#include "app/config.h"
#include "app/sql.h"
#include "base/run_error.h"

namespace creavelt::sheetstest {

// The enum value indexes kNames, so MessageKind must keep the order info, warning, error. Tests
// match the resulting "kind: text" prefix, with " | detail" added only when detail is non-empty.
void Recorder::message(MessageKind k, const QString& t, const QString& detail) {
  static const char* kNames[] = {"info", "warning", "error"};
  messages << QString::fromLatin1(kNames[static_cast<int>(k)]) + QStringLiteral(": ") + t +
                  (detail.isEmpty() ? QString() : QStringLiteral(" | ") + detail);
}

// The {"date": ...} object tells make_workbook.py to write a real date cell instead of a text
// cell.
QJsonValue dateCell(const char* isoDate) { return QJsonObject{{QStringLiteral("date"), QString::fromLatin1(isoDate)}}; }

SheetWorkspace::SheetWorkspace() {
  // The constructor's order matters: the database must exist before config() and emptyTable() use
  // it, and Percorso gets a trailing separator so output names can be appended to it.
  brevanta = std::make_unique<Brevanta>(dir.filePath(QStringLiteral("data")));
  out = dir.filePath(QStringLiteral("out"));
  QDir().mkpath(out);
  Config& c = config();
  c.set(u"Percorso", out + QDir::separator());
  c.set(u"Protocollo", QStringLiteral("1"));
  c.set(u"Attivita_F", QStringLiteral("F"));
  c.set(u"CausaleIncasso", QStringLiteral("INC"));
  c.set(u"ContoIvaDefault", QStringLiteral("580000001"));
  c.setFlag(u"Pagato", false);
  c.setFlag(u"Invio", false);
  brevanta->emptyTable(QStringLiteral("Raccordo"));
  // Selection defaults are taken from the fixed today (2026-01-15), so header dates are stable
  // across runs.
  selection = Selection::defaults(today);
}

void SheetWorkspace::addRaccordo(const QString& iva, const QString& contabile, const QString& partita) {
  execSql(brevanta->db(), QStringLiteral("INSERT INTO Raccordo (IVA, CONTABILE, PARTITA) VALUES (?, ?, ?)"),
          {iva, contabile, partita});
}

void writeWorkbookFile(const std::vector<Cell>& cells, const QString& path) {
  QJsonArray triples;
  // Each cell becomes a [row, column, value] triple in one JSON array on the script's stdin.
  for (const Cell& c : cells) triples.append(QJsonArray{c.row, c.column, c.value});
  QProcess p;
  p.start(QStringLiteral("/usr/bin/python3"),
          {QStringLiteral(CREAVELT_SOURCE_DIR "/tests/sheets/make_workbook.py"), path});
  p.waitForStarted();
  p.write(QJsonDocument(triples).toJson(QJsonDocument::Compact));
  // Closing the write channel signals end of input; without it the script would wait for more data
  // until the 60 s timeout.
  p.closeWriteChannel();
  p.waitForFinished(60000);
  // A crash or a non-zero exit throws, carrying the script's stderr, so a broken workbook never
  // reaches a converter.
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    throw std::runtime_error("make_workbook.py: " + p.readAllStandardError().toStdString());
  }
}

QString SheetWorkspace::writeWorkbook(const std::vector<Cell>& cells, const QString& name) {
  const QString path = dir.filePath(name);
  writeWorkbookFile(cells, path);
  // Pointing StringaSQL at the new file is how converters find the workbook; a second call with
  // the same name overwrites the earlier file.
  config().set(u"StringaSQL", path);
  return path;
}

std::optional<QString> SheetWorkspace::run(const std::function<void(RunContext&)>& converter) {
  RunContext ctx(*brevanta, selection, sink, today);
  std::optional<QString> error;
  try {
    converter(ctx);
    ctx.output().commit();
  } catch (const RunError& e) {
    // Output is discarded on any RunError. A RunError with no final status of its own leaves
    // "Procedura interrotta.", which ReportGuard's Excel2 test expects.
    ctx.output().discardAll();
    error = e.message();
    ctx.setStatus(e.finalStatus().isEmpty() ? QStringLiteral("Procedura interrotta.") : e.finalStatus());
  }
  finalStatus = ctx.status();
  return error;
}

bool SheetWorkspace::exists(const QString& name) const { return QFile::exists(QDir(out).filePath(name)); }

std::vector<std::string> SheetWorkspace::records(const QString& name) const {
  QFile f(QDir(out).filePath(name));
  if (!f.open(QIODevice::ReadOnly)) return {};
  const std::string bytes = f.readAll().toStdString();
  std::vector<std::string> out;
  std::size_t start = 0;
  // Lines end at CR LF. Any trailing bytes without a terminator are kept with an "<unterminated>"
  // prefix, so a missing final CR LF fails the comparison.
  for (std::size_t pos; (pos = bytes.find("\r\n", start)) != std::string::npos; start = pos + 2) {
    out.push_back(bytes.substr(start, pos - start));
  }
  if (start < bytes.size()) out.push_back("<unterminated>" + bytes.substr(start));
  return out;
}

QStringList SheetWorkspace::outputFiles() const { return QDir(out).entryList(QDir::Files | QDir::Hidden); }

std::string spaces(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

std::string amount(const char* t) {
  const std::string s(t);
  // Right-aligns in 13 columns, e.g. "22,00" (5 chars) gets 8 leading spaces.
  return spaces(13 - static_cast<int>(s.size())) + s;
}

std::string text(const std::string& s, int width) {
  return s.size() >= static_cast<std::size_t>(width) ? s.substr(0, static_cast<std::size_t>(width))
                                                     : s + spaces(width - static_cast<int>(s.size()));
}

std::string headerRecord(Header variant, const std::string& today, const std::string& protocol) {
  // The 12-character counter field is the only part that differs between the three header
  // variants.
  std::string counters = variant == Header::Plain        ? "     0     0"
                         : variant == Header::PlainBlank ? spaces(12)
                                                         : "     1   zzz";
  return "******" + today + spaces(63) + spaces(9) + spaces(28) + counters + "N 1N" + "00" + text(protocol, 1) +
         spaces(122) + std::string(18, '0') + "000000" + "00";
}

std::string documentRecord(const std::string& number, const std::string& date, const std::vector<Group>& groups,
                           const char* taxableTotal, const char* taxTotal, const char* documentTotal,
                           const std::string& activity) {
  std::string codes, taxes, taxables;
  // There are always five VAT group slots; unused ones get code "00" and 0,00 amounts. The number
  // is right-aligned in 6 columns before the date.
  for (std::size_t k = 0; k < 5; ++k) {
    if (k < groups.size()) {
      codes += groups[k].code;
      taxes += amount(groups[k].tax.c_str());
      taxables += amount(groups[k].taxable.c_str());
    } else {
      codes += "00";
      taxes += amount("0,00");
      taxables += amount("0,00");
    }
  }
  std::string zeros5;
  for (int i = 0; i < 5; ++i) zeros5 += amount("0,00");
  return spaces(6 - static_cast<int>(number.size())) + number + date + spaces(7) + "   " + codes + taxes + taxables +
         amount(taxableTotal) + amount(taxTotal) + spaces(26) + zeros5 + amount(documentTotal) + amount("0,00") +
         spaces(7) + activity + spaces(3) + spaces(12) + "N" + spaces(7) + amount("0,00") + spaces(91);
}

std::string customerRecord(const std::string& name, const std::string& vat, const std::string& fiscal,
                           const std::string& address, const std::string& city, const std::string& postcode,
                           const std::string& province, char person) {
  return "AAAAAA" + text(name, 30) + text(vat, 11) + text(fiscal, 16) + text(address, 30) + text(city, 25) +
         text(postcode, 5) + text(province, 2) + std::string(1, person) + spaces(23);
}

std::string counterRecord(const std::vector<Entry>& entries, const std::string& causale, const std::string& date) {
  std::string accounts, codes, amounts;
  // There are always ten counter entry slots; unused ones are all blanks (9 + 2 + 13 columns), not
  // zeros.
  for (std::size_t k = 0; k < 10; ++k) {
    if (k < entries.size()) {
      accounts += text(entries[k].account, 9);
      codes += text(entries[k].code, 2);
      amounts += amount(entries[k].amount.c_str());
    } else {
      accounts += spaces(9);
      codes += spaces(2);
      amounts += spaces(13);
    }
  }
  return "BBBBBB" + accounts + codes + amounts + text(causale, 3) + text(date, 10) + spaces(20);
}

}  // namespace creavelt::sheetstest
