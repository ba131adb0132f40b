/*
 * Locates and opens Paradox and dBase table files whose names may come in any letter case.
 * findTableFile and findCompanion resolve names against a folder's listing, readTableFile loads a
 * whole file, and openFileTable picks the reader class from the lower-cased suffix.
 */
#include "app/filetables/table_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/filetables/dbase_table.h"
#include "app/filetables/paradox_table.h"
#include "base/run_error.h"

namespace creavelt {

QByteArray readTableFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    throw RunError(QStringLiteral("Impossibile leggere la tabella %1: %2").arg(path, f.errorString()));
  }
  return f.readAll();
}

QString findCompanion(const QString& path, const QStringList& extensions) {
  const QFileInfo info(path);
  const QString base = info.completeBaseName();
  const QDir dir = info.dir();
  for (const QString& ext : extensions) {
    const QString exact = dir.filePath(base + u'.' + ext);
    // An exact-case match for any extension wins before the folder is listed, so the directory is
    // read only when no exact name exists.
    if (QFileInfo::exists(exact)) return exact;
  }
  const QStringList entries = dir.entryList(QDir::Files);
  // Extensions are tried in the caller's order, so the first extension with a case-insensitive
  // match takes priority over later ones.
  for (const QString& ext : extensions) {
    for (const QString& e : entries) {
      if (e.compare(base + u'.' + ext, Qt::CaseInsensitive) == 0) return dir.filePath(e);
    }
  }
  return {};
}

QString findTableFile(const QString& folder, const QString& table) {
  const QDir dir(folder);
  const QStringList entries = dir.entryList(QDir::Files);
  // dBase is tried first: with both T.dbf and t.DB in the folder, the .dbf path is returned.
  for (const char* ext : {"dbf", "db"}) {
    const QString wanted = table + u'.' + QLatin1String(ext);
    for (const QString& e : entries) {
      if (e.compare(wanted, Qt::CaseInsensitive) == 0) return dir.filePath(e);
    }
  }
  return {};
}

std::unique_ptr<FileTable> openFileTable(const QString& path, const ReadOptions& options) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == u"db") return std::make_unique<ParadoxTable>(path, options);
  if (suffix == u"dbf") return std::make_unique<DbaseTable>(path, options);
  throw RunError(QStringLiteral("%1 non è una tabella Paradox (.db) o dBase (.dbf).").arg(path));
}

}  // namespace creavelt
