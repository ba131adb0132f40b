#include "base/output_batch.h"

#include <atomic>
#include <fstream>
#include <system_error>

#include <QCoreApplication>

#include "base/run_error.h"

namespace creavelt {
namespace fs = std::filesystem;

namespace {
QString pathText(const fs::path& p) { return QString::fromStdString(p.string()); }
}  // namespace

OutputBatch::OutputBatch(const QString& folder) : folder_(folder.toStdString()) {}

OutputBatch::~OutputBatch() { discardAll(); }

fs::path OutputBatch::finalPath(const QString& name) const { return folder_ / name.toStdString(); }

void OutputBatch::removeStale(const QString& name) {
  std::error_code ec;
  const fs::path p = finalPath(name);
  if (!fs::exists(p, ec)) return;
  if (!fs::remove(p, ec) || ec) {
    throw RunError(QStringLiteral("Impossibile eliminare il file precedente %1: %2")
                       .arg(pathText(p), QString::fromStdString(ec.message())));
  }
}

fs::path OutputBatch::stage(const QString& name) {
  std::error_code ec;
  if (!fs::is_directory(folder_, ec)) {
    throw RunError(QStringLiteral("La cartella di salvataggio %1 non esiste.").arg(pathText(folder_)));
  }
  discard(name);
  removeStale(name);
  static std::atomic<unsigned> counter{0};
  const std::string tmpName = "." + name.toStdString() + ".tmp-" +
                              std::to_string(QCoreApplication::applicationPid()) + "-" +
                              std::to_string(counter++);
  const fs::path tmp = folder_ / tmpName;
  std::ofstream probe(tmp, std::ios::binary | std::ios::trunc);
  if (!probe) {
    throw RunError(QStringLiteral("Impossibile creare il file %1 nella cartella %2.")
                       .arg(name, pathText(folder_)));
  }
  staged_[name] = tmp;
  return tmp;
}

void OutputBatch::discard(const QString& name) {
  auto it = staged_.find(name);
  if (it == staged_.end()) return;
  std::error_code ec;
  fs::remove(it->second, ec);
  staged_.erase(it);
}

void OutputBatch::commit() {
  for (auto it = staged_.begin(); it != staged_.end();) {
    std::error_code ec;
    const fs::path target = finalPath(it->first);
    fs::rename(it->second, target, ec);
    if (ec) {
      throw RunError(QStringLiteral("Impossibile salvare il file %1: %2")
                         .arg(pathText(target), QString::fromStdString(ec.message())));
    }
    committed_.push_back(it->first);
    it = staged_.erase(it);
  }
}

void OutputBatch::discardAll() {
  for (auto& [name, tmp] : staged_) {
    std::error_code ec;
    fs::remove(tmp, ec);
  }
  staged_.clear();
}

}  // namespace creavelt
