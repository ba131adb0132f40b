#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include "app/brevanta.h"
#include "app/run_context.h"

// What the fuzz targets share: a Qt application, a scratch folder for the input files and a
// settings database to run converters against.
namespace creavelt::fuzz {

// The input as bytes (copied: the readers take Qt containers).
inline QByteArray bytesOf(const std::uint8_t* data, std::size_t size) {
  return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// Tables come with companion files (memo, index): one input carries them all, separated by
// this marker, in the order the target names them. Seeds are built the same way.
inline constexpr char kPartMarker[] = "=PART=";
std::vector<QByteArray> splitParts(const QByteArray& input, std::size_t maxParts);

// A folder that lives as long as the process, for the files a reader opens by name.
const QTemporaryDir& scratchDir();
// Writes `bytes` to the scratch folder under `name` and returns the path.
QString writeScratch(const QString& name, const QByteArray& bytes);
// Removes a file of the scratch folder, so that one input's companions do not leak into the next.
void removeScratch(const QString& name);

// Writes the parts of `input` under the names of `files` (a missing or, past the first, empty
// part removes its file, so that a table is also tried without its companions) and reads the
// table of the first name to the end. A damaged table must end in the reader's own error.
void readWholeTable(const QByteArray& input, const std::vector<QString>& files);

// A settings database in the scratch folder, made once, with the output folder "out" as
// Percorso, Raccordo rows for the VAT keys of the seeds and Banche rows for the bank seeds, so
// that documents reach the writers. Needs the Qt application of startQt().
//
// Converters are called directly, as the dispatcher calls them: a run that ends in the run's
// own error (a clear message naming the file) is an expected end; any other exception
// escapes, and libFuzzer reports it like a crash.
class Office {
 public:
  static Office& instance();
  Brevanta& brevanta() { return *brevanta_; }

  // Where an export type finds its source file.
  enum class Source {
    StringaSQL,    // the path in the settings (typed, or stored from the file dialog)
    OutputFolder,  // a fixed name in the output folder
  };
  // Writes the input as the source `fileName` and runs the converter of `exportType`.
  void runExport(const QString& exportType, void (*converter)(RunContext&), Source source, const QString& fileName,
                 const QByteArray& input);
  // Writes the input as `fileName` and runs the bank converter on it.
  void runBank(const QString& exportType, void (*converter)(RunContext&, const QString&), const QString& fileName,
               const QByteArray& input);

 private:
  Office();
  void run(const QString& exportType, const std::function<void(RunContext&)>& converter);
  std::unique_ptr<Brevanta> brevanta_;
  QString out_;
};

// A QGuiApplication on the offscreen platform (FT.PDF is painted with QPainter); call it from
// LLVMFuzzerInitialize.
void startQt(int* argc, char*** argv);

}  // namespace creavelt::fuzz
