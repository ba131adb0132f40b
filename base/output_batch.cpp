/*
 * Writes a run's output files under temporary names and moves them into place together. stage
 * removes an earlier finished file of the same name and, once per batch, the temporary files left
 * by dead processes of this host, then creates a fresh temporary name. open wraps that name in a
 * shared OutputFile that writes in large blocks. commit finishes every open file, then renames
 * companions before journals and undoes its own renames if one fails. The destructor discards
 * whatever commit did not rename.
 */
#include "base/output_batch.h"

#include <atomic>
#include <fstream>
#include <optional>
#include <system_error>
#include <vector>

#include <QCoreApplication>
#include <QSysInfo>

#include "base/platform.h"
#include "base/run_error.h"

namespace creavelt {
namespace fs = std::filesystem;

namespace {
QString pathText(const fs::path& p) { return QString::fromStdString(p.string()); }

// Temporary names are ".FT.DAT.tmp-HOST-PID-N": the host and the process that writes them
// tell a run killed on this machine from one still going, here or on another computer that
// shares the folder.
constexpr std::string_view kTmpMark = ".tmp-";

const std::string& hostTag() {
  // Computed once per process. Every character other than a letter, digit or "_" becomes "_", so
  // "WS-01" becomes "WS_01" and the tag never holds the dashes leftoverPid splits on.
  static const std::string tag = [] {
    std::string h = QSysInfo::machineHostName().toStdString();
    for (char& c : h) {
      const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
      if (!keep) c = '_';
    }
    return h.empty() ? std::string("host") : h;
  }();
  return tag;
}

bool allDigits(std::string_view s) {
  // The cap of 18 digits keeps stoll from overflowing.
  if (s.empty() || s.size() > 18) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The process id of a temporary name of ours written on this machine, else nothing.
std::optional<std::int64_t> leftoverPid(const std::string& file) {
  // Needs a leading dot and a non-empty name before ".tmp-".
  if (file.size() < 2 || file[0] != '.') return std::nullopt;
  const std::size_t mark = file.find(kTmpMark, 1);
  if (mark == std::string::npos || mark == 1) return std::nullopt;
  const std::string_view rest = std::string_view(file).substr(mark + kTmpMark.size());
  // Splits from the right into host, pid and counter: ".FT.DAT.tmp-WS_01-4312-0" gives pid 4312.
  // Files from another host give nothing and are never removed.
  const std::size_t lastDash = rest.rfind('-');
  if (lastDash == std::string_view::npos || lastDash == 0) return std::nullopt;
  const std::size_t pidDash = rest.rfind('-', lastDash - 1);
  if (pidDash == std::string_view::npos) return std::nullopt;
  const std::string_view host = rest.substr(0, pidDash);
  const std::string_view pid = rest.substr(pidDash + 1, lastDash - pidDash - 1);
  if (host != hostTag() || !allDigits(pid) || !allDigits(rest.substr(lastDash + 1))) return std::nullopt;
  return std::stoll(std::string(pid));
}
}  // namespace

OutputFile::OutputFile(const fs::path& path, QString name) : name_(std::move(name)) {
  // Must come before open to make the stream unbuffered, so that each drain is one write of
  // buffer_.
  out_.rdbuf()->pubsetbuf(nullptr, 0);
  out_.open(path, std::ios::binary | std::ios::trunc);
  if (!out_) throw RunError(QStringLiteral("Impossibile creare il file %1.").arg(name_));
  open_ = true;
  buffer_.reserve(kBlock);
}

// Whatever is still buffered is dropped, not written.
OutputFile::~OutputFile() { abandon(); }

void OutputFile::drain() {
  // Writing after finish or abandon throws RunError.
  if (!open_) fail();
  out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  if (!out_) fail();
  buffer_.clear();
}

void OutputFile::fail() {
  // The stream is closed before the exception leaves.
  abandon();
  throw RunError(QStringLiteral("Errore di scrittura del file %1.").arg(name_));
}

void OutputFile::finish() {
  // A second finish does nothing.
  if (!open_) return;
  drain();
  out_.close();
  // Cleared before the check, so a failed close leaves nothing for abandon to close again.
  open_ = false;
  if (!out_) throw RunError(QStringLiteral("Errore di scrittura del file %1.").arg(name_));
}

void OutputFile::abandon() {
  if (open_) out_.close();
  open_ = false;
  buffer_.clear();
}

OutputBatch::OutputBatch(const QString& folder) : folder_(folder.toStdString()) {}

OutputBatch::~OutputBatch() { discardAll(); }

fs::path OutputBatch::finalPath(const QString& name) const { return folder_ / name.toStdString(); }

void OutputBatch::removeStale(const QString& name) {
  // Leftovers are swept on the first removeStale of each batch.
  removeLeftovers();
  std::error_code ec;
  const fs::path p = finalPath(name);
  // An error while checking counts as absent.
  if (!fs::exists(p, ec)) return;
  // An old file that cannot be removed stops the run before a new file could sit beside it.
  if (!fs::remove(p, ec) || ec) {
    throw RunError(QStringLiteral("Impossibile eliminare il file precedente %1: %2")
                       .arg(pathText(p), QString::fromStdString(ec.message())));
  }
}

void OutputBatch::removeLeftovers() {
  if (leftoversRemoved_) return;
  leftoversRemoved_ = true;
  const std::int64_t self = QCoreApplication::applicationPid();
  std::error_code ec;
  // An error while listing the folder ends the sweep quietly, and errors while removing are
  // ignored.
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::optional<std::int64_t> pid = leftoverPid(it->path().filename().string());
    // A file of this process belongs to a batch that is still open; one of a live process
    // to a run still going.
    if (!pid || *pid == self || processAlive(*pid)) continue;
    std::error_code removeError;
    if (it->is_regular_file(removeError)) fs::remove(it->path(), removeError);
  }
}

fs::path OutputBatch::stage(const QString& name, StagedRole role) {
  std::error_code ec;
  if (!fs::is_directory(folder_, ec)) {
    throw RunError(QStringLiteral("La cartella di salvataggio %1 non esiste.").arg(pathText(folder_)));
  }
  // Staging a name again drops its earlier temporary file and closes its writer.
  discard(name);
  removeStale(name);
  // Shared by every batch in the process, so repeated stagings of one name get distinct temporary
  // names.
  static std::atomic<unsigned> counter{0};
  const std::string tmpName = "." + name.toStdString() + std::string(kTmpMark) + hostTag() + "-" +
                              std::to_string(QCoreApplication::applicationPid()) + "-" +
                              std::to_string(counter++);
  const fs::path tmp = folder_ / tmpName;
  // Creating the empty file now makes a folder that cannot be written fail at staging. The probe
  // closes at the end of scope, and OutputFile truncates the file again.
  std::ofstream probe(tmp, std::ios::binary | std::ios::trunc);
  if (!probe) {
    throw RunError(QStringLiteral("Impossibile creare il file %1 nella cartella %2.")
                       .arg(name, pathText(folder_)));
  }
  // file stays null unless open sets it.
  staged_[name] = Staged{tmp, role, nullptr};
  return tmp;
}

std::shared_ptr<OutputFile> OutputBatch::open(const QString& name, StagedRole role) {
  const fs::path tmp = stage(name, role);
  auto file = std::make_shared<OutputFile>(tmp, name);
  staged_[name].file = file;
  return file;
}

void OutputBatch::discard(const QString& name) {
  auto it = staged_.find(name);
  if (it == staged_.end()) return;
  // Abandoned, not finished: the buffered bytes are dropped, and a writer still holding the file
  // gets RunError on its next drain.
  if (it->second.file) it->second.file->abandon();
  std::error_code ec;
  fs::remove(it->second.tmp, ec);
  staged_.erase(it);
}

void OutputBatch::commit() {
  // Every file whole on disk before the first takes its final name.
  for (auto& [name, staged] : staged_) {
    // If a finish throws, nothing has been renamed yet, and every temporary file stays for
    // discardAll.
    if (staged.file) staged.file->finish();
  }
  std::vector<fs::path> renamed;
  // All companions are renamed first, then all journals. Within a role, the order is the map's
  // order by name.
  for (const StagedRole role : {StagedRole::Companion, StagedRole::Journal}) {
    for (auto it = staged_.begin(); it != staged_.end();) {
      if (it->second.role != role) {
        ++it;
        continue;
      }
      std::error_code ec;
      const fs::path target = finalPath(it->first);
      fs::rename(it->second.tmp, target, ec);
      if (ec) {
        // The files already in place belong to a run that did not finish.
        std::error_code ignored;
        for (const fs::path& p : renamed) fs::remove(p, ignored);
        // Only this commit's renames are taken back, so names committed earlier stay listed.
        committed_.resize(committed_.size() - renamed.size());
        throw RunError(QStringLiteral("Impossibile salvare il file %1: %2")
                           .arg(pathText(target), QString::fromStdString(ec.message())));
      }
      renamed.push_back(target);
      committed_.push_back(it->first);
      // A renamed entry leaves staged_, so later cleanup does not touch it. The failing entry and
      // those not yet renamed stay for discardAll.
      it = staged_.erase(it);
    }
  }
}

void OutputBatch::discardAll() {
  for (auto& [name, staged] : staged_) {
    if (staged.file) staged.file->abandon();
    std::error_code ec;
    // Removal errors are ignored, since a file may never have been created or may already be gone.
    fs::remove(staged.tmp, ec);
  }
  staged_.clear();
}

}  // namespace creavelt
