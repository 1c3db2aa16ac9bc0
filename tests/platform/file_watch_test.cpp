// Watching folders: a write, a save through a renamed temporary file and a removal each report
// the file's name once; folders that do not exist are left out, or, inside a watched folder, watched
// from when they are made.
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

// data/ made after the watch began, removed and made again, moved in whole and moved away: every
// file written in it is seen, and so is every file it holds as it comes or goes.
TEST(FileWatch, AFolderMadeInAWatchedFolderIsWatchedFromThen) {
  testsupport::TempFolder folder;
  WatchCloser closer;
  const std::filesystem::path data = folder / "data";
  const auto only = [](const char* name) { return std::vector<std::string>{name}; };
  std::string error;
  ASSERT_TRUE(FileWatchOpen({folder.path.string(), data.string()}, error)) << error;

  std::filesystem::create_directory(data);
  EXPECT_TRUE(FileWatchPoll().empty());
  WriteFile(data / "bk.png", "broken");
  EXPECT_EQ(FileWatchPoll(), only("bk.png"));

  std::filesystem::remove_all(data);
  EXPECT_EQ(FileWatchPoll(), only("bk.png"));
  // Made again, and written before the watch hears of the folder.
  std::filesystem::create_directory(data);
  WriteFile(data / "bk4.png", "one");
  EXPECT_EQ(FileWatchPoll(), only("bk4.png"));
  WriteFile(data / "bk4.png", "two");
  EXPECT_EQ(FileWatchPoll(), only("bk4.png"));

  std::filesystem::remove_all(data);
  std::filesystem::create_directory(folder / "new");
  WriteFile(folder.path / "new" / "ball.xml", "<scene/>");
  EXPECT_EQ(FileWatchPoll(), only("bk4.png"));
  std::filesystem::rename(folder / "new", data);
  EXPECT_EQ(FileWatchPoll(), only("ball.xml"));
  std::filesystem::rename(data, folder / "old");
  EXPECT_EQ(FileWatchPoll(), only("ball.xml"));
  WriteFile(folder.path / "old" / "ball.xml", "no longer data");
  EXPECT_TRUE(FileWatchPoll().empty());
  std::filesystem::create_directory(data);
  WriteFile(data / "bk.png", "three");
  EXPECT_EQ(FileWatchPoll(), only("bk.png"));
}

TEST(FileWatch, NoFolderToWatchIsAnError) {
  testsupport::TempFolder folder;
  WatchCloser closer;
  std::string error;
  EXPECT_FALSE(FileWatchOpen({folder / "missing"}, error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(FileWatchPoll().empty());
}
