#include "einvoice/invoice_sources.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <type_traits>

#include <zip.h>
#include <libdeflate.h>

#include "base/platform.h"
#include "base/run_error.h"

namespace creavelt {

namespace {

bool isInvoiceName(const QString& name) { return name.contains(QLatin1String(".xml"), Qt::CaseInsensitive); }
bool isArchiveName(const QString& name) { return name.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive); }

// The order of the folder list: alphabetical regardless of case, then by case. Negative
// when `a` comes first, 0 for the same name.
int listedOrder(const QString& a, const QString& b) {
  // Names are nearly always ASCII and share long beginnings ("IT01234567890_000"): the
  // units alike are skipped at once, and where two differ, ASCII letters are compared as
  // Qt's case-insensitive comparison reads them, a capital as its small letter (a folder of
  // thousands sorts in a fraction of the time). Where another character differs, Qt's
  // comparison decides, as it would have from the start: the units before are alike.
  const QChar* x = a.constData();
  const QChar* y = b.constData();
  const qsizetype common = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < common; ++i) {
    if (x[i] == y[i]) continue;
    char16_t p = x[i].unicode();
    char16_t q = y[i].unicode();
    if (p >= 0x80 || q >= 0x80) {
      const int c = a.compare(b, Qt::CaseInsensitive);
      return c != 0 ? c : a.compare(b, Qt::CaseSensitive);
    }
    if (p >= u'A' && p <= u'Z') p = static_cast<char16_t>(p + 32);
    if (q >= u'A' && q <= u'Z') q = static_cast<char16_t>(q + 32);
    if (p != q) return p < q ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b, Qt::CaseSensitive);
}

bool listedBefore(const QString& a, const QString& b) { return listedOrder(a, b) < 0; }

QString zipErrorText(zip_error_t* error) { return QString::fromUtf8(zip_error_strerror(error)); }

QByteArray readWholeFile(const std::filesystem::path& path, const QString& name) {
  if (std::optional<QByteArray> bytes = creavelt::readWholeFile(path)) return *std::move(bytes);
  throw RunError(QStringLiteral("File %1: impossibile leggerlo.").arg(name));
}

}  // namespace

// An open ZIP archive and the entries of it that a run reads. libzip reads one archive from
// one thread at a time: reads go through a lock.
class InvoiceArchive {
 public:
  struct Entry {
    QString name;  // the entry's path inside the archive
    zip_uint64_t index = 0;
    zip_uint64_t size = 0;
    bool archive = false;
    zip_uint64_t compressedSize = 0;
    zip_uint16_t method = ZIP_CM_STORE;
    zip_uint32_t crc = 0;
  };

  // `label`: the archive as shown ("mese.zip", "mese.zip/interno.zip").
  static std::shared_ptr<InvoiceArchive> openFile(const std::filesystem::path& path, const QString& label) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = nullptr;
    if constexpr (std::is_same_v<std::filesystem::path::value_type, char>) {
      source = zip_source_file_create(path.c_str(), 0, -1, &error);
    } else {
      const std::u8string utf8 = path.u8string();
      source = zip_source_file_create(reinterpret_cast<const char*>(utf8.c_str()), 0, -1, &error);
    }
    return open(source, &error, label, {});
  }

  static std::shared_ptr<InvoiceArchive> openBytes(QByteArray bytes, const QString& label) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &error);
    return open(source, &error, label, std::move(bytes));
  }

  ~InvoiceArchive() {
    if (zip_) zip_discard(zip_);
  }

  const QString& label() const { return label_; }
  const std::vector<Entry>& entries() const { return entries_; }

  // The entry's bytes, as many as its header declares and never more.
  QByteArray read(const Entry& e) const {
    // Only the compressed bytes are taken under the lock; inflating them and checking their
    // checksum is the costly part, and it runs on the reading worker's own thread.
    if (e.method != ZIP_CM_STORE && e.method != ZIP_CM_DEFLATE) return readThroughLibzip(e);
    QByteArray stored(static_cast<qsizetype>(e.compressedSize), Qt::Uninitialized);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      readWhole(e, ZIP_FL_COMPRESSED, stored);
    }
    if (e.method == ZIP_CM_STORE) {
      if (static_cast<zip_uint64_t>(stored.size()) != e.size) throw damaged(e.name, QStringLiteral("dimensione diversa da quella dichiarata"));
      checkCrc(e, stored);
      return stored;
    }
    QByteArray bytes(static_cast<qsizetype>(e.size), Qt::Uninitialized);
    // Into exactly the declared size: a stream that ends short of it or goes past it is
    // not the entry its header describes.
    switch (libdeflate_deflate_decompress(decompressor(), stored.constData(), static_cast<std::size_t>(stored.size()),
                                          bytes.data(), static_cast<std::size_t>(bytes.size()), nullptr)) {
      case LIBDEFLATE_SUCCESS: break;
      case LIBDEFLATE_SHORT_OUTPUT:
      case LIBDEFLATE_INSUFFICIENT_SPACE:
        throw damaged(e.name, QStringLiteral("dimensione diversa da quella dichiarata"));
      default: throw damaged(e.name, QStringLiteral("dati compressi non validi"));
    }
    checkCrc(e, bytes);
    return bytes;
  }

 private:
  InvoiceArchive(zip_t* zip, QString label, QByteArray bytes) : zip_(zip), label_(std::move(label)), bytes_(std::move(bytes)) {}

  // Exactly `into.size()` bytes of the entry (compressed or not by `flags`), and no more.
  void readWhole(const Entry& e, zip_flags_t flags, QByteArray& into) const {
    zip_file_t* f = zip_fopen_index(zip_, e.index, flags);
    if (!f) throw damaged(e.name, zipErrorText(zip_get_error(zip_)));
    const zip_uint64_t want = static_cast<zip_uint64_t>(into.size());
    const zip_int64_t n = want == 0 ? 0 : zip_fread(f, into.data(), want);
    char extra = 0;
    const zip_int64_t more = n < 0 ? 0 : zip_fread(f, &extra, 1);
    const QString reason = n < 0 || more < 0 ? zipErrorText(zip_file_get_error(f)) : QString();
    zip_fclose(f);
    if (!reason.isEmpty()) throw damaged(e.name, reason);
    if (static_cast<zip_uint64_t>(n) != want || more != 0) {
      throw damaged(e.name, QStringLiteral("dimensione diversa da quella dichiarata"));
    }
  }

  // Other compression methods: libzip inflates (and checks) under the lock.
  QByteArray readThroughLibzip(const Entry& e) const {
    std::lock_guard<std::mutex> lock(mutex_);
    QByteArray bytes(static_cast<qsizetype>(e.size), Qt::Uninitialized);
    readWhole(e, 0, bytes);
    return bytes;
  }

  void checkCrc(const Entry& e, const QByteArray& bytes) const {
    const std::uint32_t crc = libdeflate_crc32(0, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (crc != e.crc) throw damaged(e.name, QStringLiteral("CRC error"));
  }

  // The calling thread's decompressor, made on its first use and kept for the thread's life.
  static libdeflate_decompressor* decompressor() {
    struct Owned {
      libdeflate_decompressor* d = libdeflate_alloc_decompressor();
      ~Owned() { libdeflate_free_decompressor(d); }
    };
    thread_local Owned owned;
    if (!owned.d) throw RunError(QStringLiteral("Memoria insufficiente per leggere gli archivi ZIP."));
    return owned.d;
  }

  static std::shared_ptr<InvoiceArchive> open(zip_source_t* source, zip_error_t* error, const QString& label,
                                              QByteArray bytes) {
    zip_t* zip = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, error) : nullptr;
    if (!zip) {
      if (source) zip_source_free(source);
      const QString reason = zipErrorText(error);
      zip_error_fini(error);
      throw RunError(QStringLiteral("Archivio %1 danneggiato o non leggibile (%2).").arg(label, reason));
    }
    zip_error_fini(error);
    std::shared_ptr<InvoiceArchive> archive(new InvoiceArchive(zip, label, std::move(bytes)));
    archive->listEntries();
    return archive;
  }

  RunError damaged(const QString& entry, const QString& reason) const {
    return RunError(QStringLiteral("Archivio %1: la voce %2 non è leggibile (%3).").arg(label_, entry, reason));
  }

  // The entries named like invoices or archives, checked against the bounds before any is
  // inflated: what the headers declare is what reading allows.
  void listEntries() {
    const zip_int64_t count = zip_get_num_entries(zip_, 0);
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
      zip_stat_t st;
      zip_stat_init(&st);
      if (zip_stat_index(zip_, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
        throw RunError(QStringLiteral("Archivio %1 danneggiato o non leggibile (%2).")
                           .arg(label_, zipErrorText(zip_get_error(zip_))));
      }
      const QString path = QString::fromUtf8(st.name);
      const QString base = path.section(u'/', -1);
      const bool archive = isArchiveName(base);
      if (path.endsWith(u'/') || base.startsWith(u'.') || !(archive || isInvoiceName(base))) continue;
      const qint64 size = static_cast<qint64>(std::min<zip_uint64_t>(st.size, zip_uint64_t(1) << 62));
      if (size > kArchiveEntryLimit) {
        throw RunError(QStringLiteral("Archivio %1: la voce %2 supera i 50 MB (%3 byte): l'archivio non viene letto.")
                           .arg(label_, path)
                           .arg(size));
      }
      total += size;
      if (total > kArchiveTotalLimit) {
        throw RunError(QStringLiteral("Archivio %1: le voci superano in totale i 2 GB: l'archivio non viene letto.")
                           .arg(label_));
      }
      if (size > static_cast<qint64>(st.comp_size) * kArchiveRatioLimit) {
        throw RunError(QStringLiteral("Archivio %1: la voce %2 si espande oltre 100 volte (%3 byte da %4): "
                                      "l'archivio non viene letto.")
                           .arg(label_, path)
                           .arg(size)
                           .arg(static_cast<qint64>(st.comp_size)));
      }
      if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
        throw RunError(QStringLiteral("Archivio %1: la voce %2 è protetta da password: estrarre l'archivio "
                                      "prima della conversione.")
                           .arg(label_, path));
      }
      Entry e{path, static_cast<zip_uint64_t>(i), st.size, archive};
      e.compressedSize = st.comp_size;
      e.method = (st.valid & ZIP_STAT_COMP_METHOD) ? st.comp_method : static_cast<zip_uint16_t>(0xFFFF);
      e.crc = st.crc;
      if (!(st.valid & ZIP_STAT_CRC) || !(st.valid & ZIP_STAT_COMP_SIZE)) e.method = 0xFFFF;  // libzip reads it
      entries_.push_back(std::move(e));
    }
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& a, const Entry& b) { return listedBefore(a.name, b.name); });
  }

  zip_t* zip_ = nullptr;
  QString label_;
  QByteArray bytes_;  // the archive itself, when it was read from another one
  std::vector<Entry> entries_;
  mutable std::mutex mutex_;
};

QString displayName(const std::filesystem::path::string_type& name) {
  if constexpr (std::is_same_v<std::filesystem::path::value_type, char>) {
    return QString::fromUtf8(name);
  } else {
    return QString::fromStdU16String(std::filesystem::path(name).u16string());
  }
}

std::vector<InvoiceSource> listInvoiceSources(const QString& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const auto dir = std::make_shared<const fs::path>(folder.toStdU16String());
  if (!fs::is_directory(*dir, ec)) throw RunError(QStringLiteral("La cartella delle fatture %1 non esiste.").arg(folder));
  std::vector<fs::path::string_type> names;
  if (!listRegularFiles(*dir, names, ec)) {
    throw RunError(QStringLiteral("Impossibile leggere la cartella delle fatture %1: %2")
                       .arg(folder, QString::fromStdString(ec.message())));
  }
  std::vector<InvoiceSource> files;
  files.reserve(names.size());
  for (fs::path::string_type& native : names) {
    const QString name = displayName(native);
    if (name.startsWith(u'.') || !(isInvoiceName(name) || isArchiveName(name))) continue;
    InvoiceSource s;
    s.name = name;
    s.folder = dir;
    s.fileName = std::move(native);
    files.push_back(std::move(s));
  }
  // Sorted by position, so that the sort moves numbers, not whole items.
  std::vector<std::uint32_t> order(files.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::uint32_t i, std::uint32_t j) {
    const int c = listedOrder(files[i].name, files[j].name);
    return c != 0 ? c < 0 : files[i].fileName < files[j].fileName;  // two names shown alike
  });

  std::vector<InvoiceSource> sources;
  sources.reserve(files.size());
  for (const std::uint32_t i : order) {
    InvoiceSource& f = files[i];
    if (!isArchiveName(f.name)) {
      sources.push_back(std::move(f));
      continue;
    }
    const std::shared_ptr<const InvoiceArchive> archive = InvoiceArchive::openFile(f.path(), f.name);
    for (const InvoiceArchive::Entry& e : archive->entries()) {
      InvoiceSource s;
      s.name = f.name + u'/' + e.name;
      s.archive = archive;
      s.entry = static_cast<std::uint64_t>(&e - archive->entries().data());
      s.nestedArchive = e.archive;
      sources.push_back(std::move(s));
    }
  }
  return sources;
}

void readInvoiceSource(const InvoiceSource& source, const std::function<void(SourceFile)>& each) {
  if (!source.archive) {
    each({source.name, readWholeFile(source.path(), source.name)});
    return;
  }
  const InvoiceArchive::Entry& entry = source.archive->entries()[static_cast<std::size_t>(source.entry)];
  QByteArray bytes = source.archive->read(entry);
  if (!source.nestedArchive) {
    each({source.name, std::move(bytes)});
    return;
  }
  // One level deep: the inner archive's entries are files of the run, read one at a time;
  // an archive further inside is not opened.
  const std::shared_ptr<InvoiceArchive> inner = InvoiceArchive::openBytes(std::move(bytes), source.name);
  for (const InvoiceArchive::Entry& e : inner->entries()) {
    const QString name = source.name + u'/' + e.name;
    if (e.archive) {
      each({name, {}, true});
    } else {
      each({name, inner->read(e)});
    }
  }
}

}  // namespace creavelt
