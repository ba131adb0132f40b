#pragma once

// Inside the workbook reader: the streams of an OLE2 compound file (the container of .xls).

#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QString>

namespace creavelt {

// Written here because the container is small and a reader of untrusted files must check
// every sector chain: a chain that loops, leaves the file or ends early is an error naming
// the file and the stream, and nothing grows past the file's own size.
class CompoundFile {
 public:
  // Throws RunError naming `path` when the header or the directory is not usable.
  CompoundFile(const QString& path, QByteArray file);

  // The stream named `name` (compared without case), or a null array when there is none.
  // Throws RunError naming the file and the stream when its chain is broken.
  QByteArray stream(const QString& name) const;

 private:
  QByteArray chain(std::uint32_t start, qint64 size, bool mini, const QString& what) const;
  [[noreturn]] void broken(const QString& what, const QString& why) const;

  QString path_;
  QByteArray file_;
  int shift_ = 9;
  int miniShift_ = 6;
  std::uint32_t sectors_ = 0;  // whole or partial sectors after the header
  std::uint32_t miniCutoff_ = 4096;
  std::vector<std::uint32_t> fat_;
  std::vector<std::uint32_t> miniFat_;
  QByteArray directory_;
  QByteArray miniStream_;
};

}  // namespace creavelt
