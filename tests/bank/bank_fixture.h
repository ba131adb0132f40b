#pragma once

// What the bank tests share: a settings database in a temporary folder, Banche rows, a
// recording sink, a run as the dispatcher makes it, hand-built INPA records and statement
// files written by independent writers (libxlsxwriter for workbooks, plain bytes for text).

#include <string>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "app/run_context.h"

namespace banktest {

struct Message {
  creavelt::MessageKind kind;
  QString text;
};

class RecordingSink : public creavelt::RunSink {
 public:
  void status(const QString& text) override { statuses << text; }
  void gaugeMaximum(int m) override { gaugeMax = m; }
  void gaugePosition(int p) override { gaugePos = p; }
  void gaugeState(creavelt::GaugeState) override {}
  void periodLabels(const QString& from, const QString& to) override {
    periodFrom = from;
    periodTo = to;
  }
  void message(creavelt::MessageKind kind, const QString& text, const QString&) override {
    messages.push_back({kind, text});
  }
  void procediEnabled(bool) override {}

  QStringList statuses;
  std::vector<Message> messages;
  QString periodFrom, periodTo;
  int gaugeMax = 0, gaugePos = 0;
};

struct Outcome {
  bool succeeded = false;
  QString finalStatus;
  QStringList messages;  // texts in order
  QStringList statuses;
  QString periodFrom, periodTo;
  bool inpaExists = false;
  std::string inpa;  // bytes of the finished INPA
  int gaugeMax = 0, gaugePos = 0;
};

using Converter = void (*)(creavelt::RunContext&, const QString&);

class BankFixture {
 public:
  BankFixture();
  // A Banche row of the export type `key`.
  void banche(const QString& key, const QString& causale, const QString& dare, const QString& avere,
              const QString& spese = {}, const QString& contro = {}, const QString& descrizione = {});
  // Runs a converter on `file` as the dispatcher does: output committed on success,
  // discarded on a run error whose message and final status are recorded.
  Outcome run(Converter converter, const QString& file);

  QString path(const QString& name) const { return dir_.filePath(name); }
  QString writeText(const QString& name, const QByteArray& bytes) const;
  // A workbook written by libxlsxwriter. Each row's cells: "" nothing, "n:98.5" a number,
  // "d:2015-04-03" a date cell, anything else a string. rows[0] is row `firstRow`.
  // Several sheets: one vector of rows per sheet.
  QString writeXlsx(const QString& name, const std::vector<std::vector<std::vector<std::string>>>& sheets,
                    int firstRow = 1) const;
  QString writeXlsx(const QString& name, const std::vector<std::vector<std::string>>& rows, int firstRow = 1) const {
    return writeXlsx(name, std::vector<std::vector<std::vector<std::string>>>{rows}, firstRow);
  }

 private:
  QTemporaryDir dir_;
  QString data_;
  QString out_;
};

// One INPA record built from the layout: date digits, sign letter + 4 blanks, description
// twice (30 each), the 15-character amount as written, 7 blanks, "B", 4 blanks, first
// account (9), 11 blanks, second account (9), 21 blanks.
std::string rec(const char* date8, char sign, const std::string& description, const char* amount15,
                const std::string& first, const std::string& second);

}  // namespace banktest
