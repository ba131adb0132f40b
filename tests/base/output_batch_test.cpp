#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QTemporaryDir>

#include "base/output_batch.h"
#include "base/run_error.h"

using namespace creavelt;
namespace fs = std::filesystem;

namespace {
std::string readAll(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}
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
    EXPECT_EQ(tmp.parent_path(), folder);
    batch.commit();
  }
  EXPECT_EQ(readAll(folder / "FT.DAT"), "new");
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
  EXPECT_TRUE(fs::is_empty(folder));
}

TEST(OutputBatch, MissingFolderIsARunError) {
  OutputBatch batch("/nonexistent/creavelt-test");
  EXPECT_THROW(batch.stage("FT.DAT"), RunError);
}
