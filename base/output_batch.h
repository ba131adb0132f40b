#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

namespace creavelt {

// What a staged file is to the run. The journal file (FT.DAT, FATTCOGE.TXT, INPA) is what the
// user imports, so it is renamed into place after every other file of the run: a run killed
// between two renames leaves at most a summary without its journal, never a journal whose
// run did not finish.
enum class StagedRole { Companion, Journal };

// A staged file written through a buffer of its own: the records reach the kernel in large
// blocks instead of a system call each, and what is left when the batch commits.
class OutputFile {
 public:
  // Creates or truncates `path`; `name` is the file's final name, for messages.
  OutputFile(const std::filesystem::path& path, QString name);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Throws RunError naming the file when a block cannot be written.
  void write(std::string_view bytes) {
    if (buffer_.size() + bytes.size() > kBlock) drain();
    buffer_.append(bytes);
  }
  // Writes what is left and closes the file; throws RunError naming it on failure.
  void finish();
  // Closes without writing what is left: the file is being thrown away.
  void abandon();

 private:
  static constexpr std::size_t kBlock = std::size_t(1) << 18;
  void drain();
  [[noreturn]] void fail();

  std::ofstream out_;  // unbuffered: the blocks of buffer_ are its only writes
  std::string buffer_;
  QString name_;
  bool open_ = false;
};

// The output files of one run. Each file is written under a private temporary name in the
// output folder and renamed into place only when the whole run succeeds (commit); a run
// that fails discards them, so no half-written file ever carries a finished name.
//
// At the start of a run the finished files of an earlier run that this run would replace
// are removed (removeStale), so a failed run is never mistaken for a new success; so are
// the temporary files that runs of this machine left when they were killed.
class OutputBatch {
 public:
  // `folder` is the setting Percorso, joined as a path (a missing final separator is fine).
  explicit OutputBatch(const QString& folder);
  ~OutputBatch();
  OutputBatch(const OutputBatch&) = delete;
  OutputBatch& operator=(const OutputBatch&) = delete;

  const std::filesystem::path& folder() const { return folder_; }
  // The final path of a bare output name ("FT.DAT").
  std::filesystem::path finalPath(const QString& name) const;

  // Removes the finished file `name` left by an earlier run, if any. Throws RunError when it
  // cannot be removed (held open by another program).
  void removeStale(const QString& name);

  // A fresh temporary path in the output folder for `name`; the caller writes it fully.
  // The finished file of an earlier run with that name is removed (removeStale).
  // Throws RunError when the folder is missing or not writable.
  std::filesystem::path stage(const QString& name, StagedRole role = StagedRole::Companion);
  // Stages `name` and opens it for writing through a buffer of its own; the batch writes
  // what is left and closes it when it commits, before any rename. The writer shares the
  // file, so a file discarded while a writer still holds it is closed, not freed.
  std::shared_ptr<OutputFile> open(const QString& name, StagedRole role = StagedRole::Companion);
  bool isStaged(const QString& name) const { return staged_.count(name) != 0; }
  // Drops one staged file (the run decided not to produce it).
  void discard(const QString& name);

  // Renames every staged file to its final name, the journal files last. Throws RunError on
  // failure, and then no file of this batch keeps a final name.
  void commit();
  // The names renamed into place so far, in the order they were.
  const std::vector<QString>& committed() const { return committed_; }
  // Removes every staged file.
  void discardAll();

 private:
  struct Staged {
    std::filesystem::path tmp;
    StagedRole role;
    std::shared_ptr<OutputFile> file;  // when opened through open()
  };
  void removeLeftovers();

  std::filesystem::path folder_;
  std::map<QString, Staged> staged_;
  std::vector<QString> committed_;
  bool leftoversRemoved_ = false;
};

}  // namespace creavelt
