// creavelt-cli given a hostile workbook: a sales type and a bank type each stop with the
// file named, exit status 1, nothing in the output folder, and a bounded memory.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

struct Outcome {
  int exitCode = -1;
  QString output;
};

Outcome cli(const QStringList& args) {
  QProcess p;
  p.setProgram(s(CREAVELT_CLI));
  p.setArguments(args);
  p.start();
  EXPECT_TRUE(p.waitForFinished(300000));
  Outcome r;
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.output = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
  return r;
}

}  // namespace

TEST(WorkbookCli, HostileWorkbooksStopNamingTheFileAndWriteNothing) {
  QTemporaryDir dir;
  const QString data = dir.filePath(s("data"));
  const QString out = dir.filePath(s("out"));
  ASSERT_TRUE(QDir().mkpath(out));
  ASSERT_EQ(cli({s("--data"), data, s("config"), s("set"), s("Percorso"), out}).exitCode, 0);

  // The inputs that once broke a workbook reader: the fuzz targets' regression corpus.
  QStringList files;
  for (const char* target : {"xls", "xlsx", "workbook_html"}) {
    const QDir folder(s(CREAVELT_SOURCE_DIR "/fuzz/regressions/") + s(target));
    for (const QString& name : folder.entryList(QDir::Files)) files << folder.filePath(name);
  }
  ASSERT_EQ(files.size(), 17);
  for (const QString& path : files) {
    const QString name = QFileInfo(path).fileName();
    for (const char* type : {"EXCEL", "SETEFI XLS"}) {
      SCOPED_TRACE((name + u' ' + s(type)).toStdString());
      const Outcome r = cli({s("--data"), data, s("run"), s(type), s("--file"), path});
      EXPECT_EQ(r.exitCode, 1) << r.output.toStdString();
      EXPECT_TRUE(r.output.contains(s("Impossibile leggere il file ") + name + u':')) << r.output.toStdString();
      EXPECT_FALSE(r.output.contains(s("Errore imprevisto"))) << r.output.toStdString();
      EXPECT_TRUE(QDir(out).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
  }
  // The largest of the runs above, sanitizer's own shadow memory included.
  rusage usage{};
  ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &usage), 0);
  EXPECT_LT(usage.ru_maxrss, 500L * 1024) << "peak of " << usage.ru_maxrss / 1024 << " MB";
}
