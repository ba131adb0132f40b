#pragma once

// Writes ZIP archives for tests and benchmarks, as an office's download would hold them.

#include <vector>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <zip.h>

namespace creavelt::testing {

struct ZipEntry {
  QString name;  // path inside the archive
  QByteArray bytes;
  bool stored = false;     // no compression (else deflate)
  bool encrypted = false;  // AES-256 with the password "segreta"
};

// Writes the archive to `path`; false when libzip refuses.
inline bool writeZip(const QString& path, const std::vector<ZipEntry>& entries) {
  int error = 0;
  zip_t* za = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!za) return false;
  for (const ZipEntry& e : entries) {
    // libzip reads the bytes when the archive is closed: the entries outlive it.
    zip_source_t* src = zip_source_buffer(za, e.bytes.constData(), static_cast<zip_uint64_t>(e.bytes.size()), 0);
    const zip_int64_t index = src ? zip_file_add(za, e.name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
      if (src) zip_source_free(src);
      zip_discard(za);
      return false;
    }
    const auto i = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(za, i, e.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0) != 0 ||
        (e.encrypted && zip_file_set_encryption(za, i, ZIP_EM_AES_256, "segreta") != 0)) {
      zip_discard(za);
      return false;
    }
  }
  return zip_close(za) == 0;
}

// The archive's bytes.
inline QByteArray zipBytes(const QString& scratchPath, const std::vector<ZipEntry>& entries) {
  if (!writeZip(scratchPath, entries)) return {};
  QFile f(scratchPath);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

}  // namespace creavelt::testing
