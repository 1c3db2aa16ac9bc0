// Watching folders: a write, a save through a renamed temporary file and a removal each report
// the file's name once; folders that do not exist are left out.
#include "platform/file_watch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

using testsupport::WriteFile;

bool Has(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

struct WatchCloser {
  ~WatchCloser() { FileWatchClose(); }
};

}  // namespace

TEST(FileWatch, ReportsWritesRenamesAndRemovalsByNameOnce) {
  testsupport::TempFolder folder;
  testsupport::TempFolder other;
  WatchCloser closer;
  std::string error;
  ASSERT_TRUE(FileWatchOpen({folder.path.string(), folder / "missing", other.path.string()}, error)) << error;
  EXPECT_TRUE(FileWatchPoll().empty());

  WriteFile(folder / "bk4.png", "one");
  WriteFile(folder / "bk4.png", "two");
  WriteFile(other / "ball.xml", "<scene/>");
  std::vector<std::string> names = FileWatchPoll();
  EXPECT_EQ(names, (std::vector<std::string>{"bk4.png", "ball.xml"}));
  EXPECT_TRUE(FileWatchPoll().empty());

  // An editor's save: a temporary file written and renamed over the old one.
  WriteFile(folder / ".bk4.png.swp", "three");
  std::filesystem::rename(folder / ".bk4.png.swp", folder / "bk4.png");
  names = FileWatchPoll();
  EXPECT_TRUE(Has(names, "bk4.png"));

  std::filesystem::remove(folder / "bk4.png");
  EXPECT_EQ(FileWatchPoll(), (std::vector<std::string>{"bk4.png"}));
  // Folders are not files.
  std::filesystem::create_directory(folder / "data");
  std::filesystem::remove(folder / "data");
  EXPECT_TRUE(FileWatchPoll().empty());

  FileWatchClose();
  WriteFile(folder / "late.png", "x");
  EXPECT_TRUE(FileWatchPoll().empty());
}

TEST(FileWatch, NoFolderToWatchIsAnError) {
  testsupport::TempFolder folder;
  WatchCloser closer;
  std::string error;
  EXPECT_FALSE(FileWatchOpen({folder / "missing"}, error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(FileWatchPoll().empty());
}
