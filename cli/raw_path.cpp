/*
 * Rescues a --file argument whose bytes are not valid text. reachRawFileArgument checks each raw
 * argv value after --file and, when it does not round-trip, swaps the matching decoded entry in
 * args for reachablePath's result. reachablePath makes the path absolute. When the path still
 * cannot round-trip, it hands Qt a symbolic link with a decodable name that points at the raw
 * bytes.
 */
#include "cli/raw_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/export_types.h"

namespace creavelt {

bool survivesAsText(const QByteArray& rawPath) { return QFile::encodeName(QFile::decodeName(rawPath)) == rawPath; }

QString reachablePath(const QByteArray& rawPath, bool folderOfFile) {
  QByteArray target = rawPath;
  struct stat info {};
  // stat works on the raw bytes. A missing path yields an empty result, and the caller then keeps
  // the decoded value.
  if (::stat(target.constData(), &info) != 0) return {};
  if (folderOfFile && !S_ISDIR(info.st_mode)) {
    const qsizetype slash = target.lastIndexOf('/');
    // For example, "a/b.csv" gives "a", "/b.csv" gives "/" and "b.csv" gives ".".
    target = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
  }
  if (!target.startsWith('/')) {
    char cwd[4096];
    if (!::getcwd(cwd, sizeof cwd)) return {};
    target = QByteArray(cwd) + '/' + target;
  }
  while (target.size() > 1 && target.endsWith('/')) target.chop(1);
  if (survivesAsText(target)) return QFile::decodeName(target);

  static const QTemporaryDir links;  // removed at exit: the links, never what they point to
  if (!links.isValid()) return {};
  const QString link = links.filePath(QFile::decodeName(target.mid(target.lastIndexOf('/') + 1)));
  QFile::remove(link);
  // The link target is the raw absolute path, so following the link reaches the real file or
  // folder even though its name cannot be decoded.
  if (::symlink(target.constData(), QFile::encodeName(link).constData()) != 0) return {};
  return link;
}

void reachRawFileArgument(QStringList& args, int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (QByteArrayView(argv[i]) != "--file") continue;
    const QByteArray raw(argv[i + 1]);
    if (survivesAsText(raw)) continue;
    const qsizetype run = args.indexOf(QStringLiteral("run"));
    const ExportType* type = run >= 0 && run + 1 < args.size() ? findExportType(args[run + 1]) : nullptr;
    const bool folderOfFile = type && type->handOver == HandOver::StoredFolder;
    for (qsizetype k = 1; k < args.size(); ++k) {
      if (args[k - 1] == u"--file" && args[k] == QFile::decodeName(raw)) {
        const QString reachable = reachablePath(raw, folderOfFile);
        if (!reachable.isEmpty()) args[k] = reachable;
        break;
      }
    }
  }
}

}  // namespace creavelt
