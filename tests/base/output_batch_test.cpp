/*
 * Checks OutputBatch, which stages files under temporary names in an output folder and gives them
 * their final names only when commit is called. A batch destroyed without commit removes what it
 * staged. Files staged with the Journal role are renamed after their companions, and when any
 * rename fails the companions already renamed are removed again. A batch that stages a file also
 * sweeps the folder for temporaries left by ended processes on this computer.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "base/output_batch.h"
#include "base/run_error.h"

using namespace creavelt;
namespace fs = std::filesystem;

namespace {
// An unopened stream reads as empty, so a missing file gives an empty string.
std::string readAll(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}
// The temporary stream is destroyed at the end of the statement, flushing and closing the file
// before any later read.
void writeAll(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }
}  // namespace

TEST(OutputBatch, FilesAppearUnderTheirNamesOnlyOnCommit) {
  QTemporaryDir dir;
  const fs::path folder = dir.path().toStdString();
  writeAll(folder / "FT.DAT", "old");
  {
    OutputBatch batch(dir.path());  // no final separator: still joined as a path
    const fs::path tmp = batch.stage("FT.DAT");
    EXPECT_FALSE(fs::exists(folder / "FT.DAT")) << "the earlier run's file must not look new";
    writeAll(tmp, "new");
    // The temporary sits in the output folder itself, so commit renames within one directory.
    EXPECT_EQ(tmp.parent_path(), folder);
    batch.commit();
  }
  EXPECT_EQ(readAll(folder / "FT.DAT"), "new");
  // A single entry proves that no temporary survived the commit.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST(OutputBatch, AFailedRunLeavesNothing) {
  QTemporaryDir dir;
  const fs::path folder = dir.path().toStdString();
  {
    OutputBatch batch(dir.path() + "/");
    writeAll(batch.stage("FT.DAT"), "half");
    writeAll(batch.stage("FT.PDF"), "half");
  }  // destroyed without commit
  // Both temporaries were removed by the destructor.
  EXPECT_TRUE(fs::is_empty(folder));
}

TEST(OutputBatch, MissingFolderIsARunError) {
  OutputBatch batch("/nonexistent/creavelt-test");
  // The missing folder is reported when a file is staged, not when the batch is built.
  EXPECT_THROW(batch.stage("FT.DAT"), RunError);
}

TEST(OutputBatch, TheJournalFileIsRenamedAfterItsCompanions) {
  // Watched from outside: a file system event order is not portable, so the order is seen
  // through a companion whose rename fails: the journal file must still be under its
  // temporary name, and the companions already renamed are taken back.
  QTemporaryDir dir;
  const fs::path folder = dir.path().toStdString();
  OutputBatch batch(dir.path());
  writeAll(batch.stage("FT.DAT", StagedRole::Journal), "journal");
  writeAll(batch.stage("A.PDF"), "a");
  writeAll(batch.stage("Z.PDF"), "z");
  fs::create_directory(folder / "Z.PDF");  // a folder in the way: this rename fails
  // The entry inside keeps the obstructing folder non-empty, so renaming a file onto it fails.
  fs::create_directory(folder / "Z.PDF" / "inside");
  EXPECT_THROW(batch.commit(), RunError);
  EXPECT_FALSE(fs::exists(folder / "FT.DAT"));
  EXPECT_FALSE(fs::exists(folder / "A.PDF"));
}

// Here the journal's own rename fails after its companion has been renamed; the companion is
// removed and the obstructing folder is left as it was.
TEST(OutputBatch, AJournalFileThatCannotBeRenamedTakesItsCompanionsBack) {
  QTemporaryDir dir;
  const fs::path folder = dir.path().toStdString();
  OutputBatch batch(dir.path());
  writeAll(batch.stage("INPA", StagedRole::Journal), "journal");
  writeAll(batch.stage("FT.PDF"), "pdf");
  fs::create_directory(folder / "INPA");
  fs::create_directory(folder / "INPA" / "inside");
  EXPECT_THROW(batch.commit(), RunError);
  EXPECT_FALSE(fs::exists(folder / "FT.PDF"));
  EXPECT_TRUE(fs::is_directory(folder / "INPA"));
}

TEST(OutputBatch, ARunRemovesTheTemporaryFilesThatKilledRunsLeft) {
  QTemporaryDir dir;
  const fs::path folder = dir.path().toStdString();
  // A temporary name of this process tells the pattern; the others are made from it.
  std::string ours;
  {
    OutputBatch probe(dir.path());
    // The probe batch is destroyed uncommitted, so only the name is kept.
    ours = probe.stage("FT.DAT").filename().string();
  }
  const std::string self = "-" + std::to_string(QCoreApplication::applicationPid()) + "-";
  ASSERT_NE(ours.find(self), std::string::npos) << ours;
  auto named = [&](const std::string& file, qint64 pid) {
    std::string n = ours;
    n.replace(n.find(self), self.size(), "-" + std::to_string(pid) + "-");
    // Positions 1 to 6 hold "FT.DAT" after the leading dot, so this swaps in another final name.
    n.replace(1, 6, file);  // ".FT.DAT" -> "." + file
    return n;
  };
  // A process that has already finished yields a pid with no live owner.
  QProcess ended;
  ended.start(QStringLiteral("true"));
  ASSERT_TRUE(ended.waitForStarted());
  const qint64 endedPid = ended.processId();
  ASSERT_TRUE(ended.waitForFinished());
  // The sleeping process stays alive, so its temporaries must survive the sweep.
  QProcess running;
  running.start(QStringLiteral("sleep"), {QStringLiteral("30")});
  ASSERT_TRUE(running.waitForStarted());

  const std::string killedJournal = named("FT.DAT", endedPid);
  const std::string killedInpa = named("INPA", endedPid);
  const std::string stillRunning = named("FT.PDF", running.processId());
  std::string otherComputer = killedJournal;
  // Inserting a field after ".tmp-" makes the name look as if another computer had written it, and
  // such files are left alone.
  otherComputer.replace(otherComputer.find(".tmp-") + 5, 0, "altro-");
  // The last two names do not follow the temporary pattern and must be kept.
  for (const std::string& f : {killedJournal, killedInpa, stillRunning, otherComputer, std::string("note.txt"),
                               std::string("FT.DAT.tmp-1-2")}) {
    writeAll(folder / f, "x");
  }
  {
    OutputBatch batch(dir.path());
    // Staging runs the sweep; the batch is then destroyed without commit, which removes its own
    // temporary.
    batch.stage("ERRORI.TXT");
  }
  EXPECT_FALSE(fs::exists(folder / killedJournal));
  EXPECT_FALSE(fs::exists(folder / killedInpa));
  EXPECT_TRUE(fs::exists(folder / stillRunning));
  EXPECT_TRUE(fs::exists(folder / otherComputer));
  EXPECT_TRUE(fs::exists(folder / "note.txt"));
  EXPECT_TRUE(fs::exists(folder / "FT.DAT.tmp-1-2"));
  // The sleeper is stopped so it does not outlive the test.
  running.kill();
  running.waitForFinished();
}
