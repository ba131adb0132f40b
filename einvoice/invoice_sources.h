#pragma once

// Where the invoices of a "FATTURE SDI" run come from: the files of a folder and the entries
// of the ZIP archives in it (offices download a month of invoices as one archive, sometimes
// with an archive inside), listed in one order and read one by one.

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>

namespace creavelt {

class InvoiceArchive;

// Bounds of what an archive may make us inflate: an entry's size, the entries' sum, and how
// many times an entry may be larger than its packed form.
inline constexpr qint64 kArchiveEntryLimit = 50LL * 1024 * 1024;
inline constexpr qint64 kArchiveTotalLimit = 2LL * 1024 * 1024 * 1024;
inline constexpr qint64 kArchiveRatioLimit = 100;

// One item of the list: a file of the folder, an entry of an archive of the folder, or an
// archive inside an archive (read whole, its own entries becoming files of the run).
struct InvoiceSource {
  QString name;                                   // as shown: "a.xml", "mese.zip/gennaio/a.xml.p7m"
  std::shared_ptr<const std::filesystem::path> folder;  // a file of the folder:
  std::filesystem::path::string_type fileName;          // its name there
  std::shared_ptr<const InvoiceArchive> archive;  // else an entry of this archive
  std::uint64_t entry = 0;
  bool nestedArchive = false;                     // the entry is itself an archive

  // The file's path, made when it is read (on the worker that reads it).
  std::filesystem::path path() const { return *folder / fileName; }
};

// One file to convert: its name as shown and its bytes as stored (a signed file still signed).
struct SourceFile {
  QString name;
  QByteArray bytes;
  bool archiveTooDeep = false;  // an archive inside an archive inside an archive: not read
};

// The folder's invoices: files named like "*.xml*" (plain .xml and signed .xml.p7m, any
// letter case) and, for each "*.zip" file, the entries of the archive named so (an archive
// inside it as one item), in alphabetical order regardless of case, the entries of an
// archive at its place. Hidden files (a leading dot: the resource forks a Mac leaves beside
// copied files) are not listed. Throws RunError when the folder cannot be read or an
// archive is damaged, encrypted or past the bounds.
std::vector<InvoiceSource> listInvoiceSources(const QString& folder);

// Hands the files of one item to `each`, in order: one, or for an archive inside an archive
// its entries named like invoices or archives (the archives among them are not opened).
// Throws RunError naming the file, the archive and the entry. Safe to call from several
// threads at once.
void readInvoiceSource(const InvoiceSource& source, const std::function<void(SourceFile)>& each);

// The user-visible form of a file name as the system gives it: a name that is not valid in
// the system's encoding (a folder copied from an old system) is shown with replacement
// characters, the file still being opened by its own bytes.
QString displayName(const std::filesystem::path::string_type& name);

}  // namespace creavelt
