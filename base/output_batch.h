#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QString>

namespace creavelt {

// The output files of one run. Each file is written under a private temporary name in the
// output folder and renamed into place only when the whole run succeeds (commit); a run
// that fails discards them, so no half-written file ever carries a finished name.
//
// At the start of a run the finished files of an earlier run that this run would replace
// are removed (removeStale), so a failed run is never mistaken for a new success.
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
  std::filesystem::path stage(const QString& name);
  bool isStaged(const QString& name) const { return staged_.count(name) != 0; }
  // Drops one staged file (the run decided not to produce it).
  void discard(const QString& name);

  // Renames every staged file to its final name. Throws RunError on failure.
  void commit();
  // The names renamed into place so far, in the order they were.
  const std::vector<QString>& committed() const { return committed_; }
  // Removes every staged file.
  void discardAll();

 private:
  std::filesystem::path folder_;
  std::map<QString, std::filesystem::path> staged_;
  std::vector<QString> committed_;
};

}  // namespace creavelt
