#pragma once

#include <memory>

#include <QString>

namespace creavelt {

class OutputFile;
class RunContext;
class SalesRun;

// The error log ERRORI.TXT of the workbook converters and its two counters. The file is
// staged with the run's other outputs, so a run always replaces the previous log; lines are
// CP1252 with CR LF, in row order.
// How a line of ERRORI.TXT names the document of a row: "Ricevuta n. 12"; a row whose number
// cell is empty is named by its place instead: "Ricevuta n. ? (riga 7)".
QString logSubject(const QString& prefix, const QString& number, int row);

class SheetLog {
 public:
  explicit SheetLog(RunContext& ctx);
  ~SheetLog();

  // A row that makes the output unusable (a date that is not a date).
  void error(const QString& line);
  // A row whose output stays usable but should be checked (a wrong tax code).
  void warning(const QString& line);

  int errors() const { return errors_; }
  int warnings() const { return warnings_; }

  // Ends the run by its counters:
  //  - errors: FT.DAT is dropped and no report is printed; ERRORI.TXT alone is saved, the
  //    user is told to read it and the run ends as stopped (RunError already reported);
  //  - neither: ERRORI.TXT is dropped, FT.DAT and FT.PDF are saved (SalesRun::finish);
  //  - warnings only: all three are saved and the user is told to read ERRORI.TXT.
  void finish(SalesRun& run);

 private:
  void write(const QString& line);
  RunContext& ctx_;
  std::shared_ptr<OutputFile> out_;
  int errors_ = 0;
  int warnings_ = 0;
};

}  // namespace creavelt
