// Tests of the pack lookup: the folders the XDG variables give, and which place an archive is taken
// from.
#include "base/pack_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/data_archive.h"
#include "tests/support/temp_folder.h"
#include "tests/support/zip_writer.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempFolder;

struct FoldersCase {
  const char* what;
  const char* dataHome;  // null: unset
  const char* dataDirs;
  const char* home;
  std::vector<std::string> folders;
};

// Every expected list begins with the program folder and ends with the installed one, with the
// data home and then each data dir between, each joined with "games/qvdemo". In the last case
// "/usr/share" comes from both variables, and "/inst" from the data dirs joins to
// "/inst/games/qvdemo", which is the installed folder itself, so each appears once.
TEST(PackPath, FoldersFollowTheXdgVariables) {
  const FoldersCase cases[] = {
      {"nothing set: the defaults", nullptr, nullptr, "/home/v",
       {"/opt/q", "/home/v/.local/share/games/qvdemo", "/usr/local/share/games/qvdemo", "/usr/share/games/qvdemo",
        "/inst/games/qvdemo"}},
      {"empty counts as unset", "", "", "/home/v",
       {"/opt/q", "/home/v/.local/share/games/qvdemo", "/usr/local/share/games/qvdemo", "/usr/share/games/qvdemo",
        "/inst/games/qvdemo"}},
      {"both set, in their order", "/x/home", "/d1:/d2/", "/home/v",
       {"/opt/q", "/x/home/games/qvdemo", "/d1/games/qvdemo", "/d2/games/qvdemo", "/inst/games/qvdemo"}},
      {"a relative data home is ignored, not replaced by the default", "rel/home", "/d1", "/home/v",
       {"/opt/q", "/d1/games/qvdemo", "/inst/games/qvdemo"}},
      {"relative and empty entries of the data dirs are ignored", nullptr, "rel::/d1:./x:", "/home/v",
       {"/opt/q", "/home/v/.local/share/games/qvdemo", "/d1/games/qvdemo", "/inst/games/qvdemo"}},
      {"no home and no data home: no user folder", nullptr, "/d1", nullptr,
       {"/opt/q", "/d1/games/qvdemo", "/inst/games/qvdemo"}},
      {"a relative home gives no user folder", nullptr, "/d1", "home",
       {"/opt/q", "/d1/games/qvdemo", "/inst/games/qvdemo"}},
      {"a folder named twice is searched once", "/usr/share", "/usr/share:/inst", nullptr,
       {"/opt/q", "/usr/share/games/qvdemo", "/inst/games/qvdemo"}},
  };
  // Each case fills a fresh PackPlaces, so no value from one case reaches the next, and the case's
  // label is printed on failure.
  for (const FoldersCase& c : cases) {
    PackPlaces places;
    places.programFolder = "/opt/q";
    places.installedFolder = "/inst/games/qvdemo";
    places.xdgDataHome = c.dataHome;
    places.xdgDataDirs = c.dataDirs;
    places.home = c.home;
    EXPECT_EQ(PackFolders(places), c.folders) << c.what;
  }
}

// "build" is relative and the installed folder is empty, so both are dropped; with home null and
// no data home, only the data dir's folder is left.
TEST(PackPath, UnknownOrRelativeProgramAndInstalledFoldersAreLeftOut) {
  PackPlaces places;
  places.programFolder = "build";
  places.installedFolder = "";
  places.xdgDataDirs = "/d";
  places.home = nullptr;
  EXPECT_EQ(PackFolders(places), std::vector<std::string>{"/d/games/qvdemo"});
}

// Checked against the running test binary: the program folder must be the canonical parent of
// /proc/self/exe.
TEST(PackPath, TheProcessKnowsItsOwnFolder) {
  const PackPlaces places = PackPlacesOfProcess();
  EXPECT_EQ(places.programFolder, fs::canonical("/proc/self/exe").parent_path().string());
  EXPECT_FALSE(places.installedFolder.empty());
  EXPECT_EQ(fs::path(places.installedFolder).filename(), "qvdemo");
}

// Where the archive lies, by folder: "." the working directory, "data", "a" and "b" the two
// lookup folders in that order; a name with "/" after it is a folder of that name, not a file.
struct PlaceCase {
  // Each entry of present names a place from the legend above where a file, or a folder if it ends
  // in "/", is made under the name.
  const char* what;
  std::vector<std::string> present;
  std::string name;
  std::string found;  // the expected path, "." / "data" / "a" / "b" relative forms below
};

TEST(PackPath, TheFirstPlaceHoldingARegularFileWins) {
  const PlaceCase cases[] = {
      {"nowhere: the name itself", {}, "do0z.avi", "do0z.avi"},
      {"the working directory first", {".", "data", "a", "b"}, "do0z.avi", "do0z.avi"},
      {"data/ before the program's folders", {"data", "a", "b"}, "do0z.avi", "data/do0z.avi"},
      {"the first lookup folder", {"a", "b"}, "do0z.avi", "A/do0z.avi"},
      {"the second lookup folder", {"b"}, "do0z.avi", "B/do0z.avi"},
      {"a folder of the name is passed over", {"./", "data/", "a/", "b"}, "do0z.avi", "B/do0z.avi"},
      {"a path is taken as it is", {"a", "b"}, "./do0z.avi", "./do0z.avi"},
      {"another bare name is looked up the same way", {"b"}, "other.zip", "B/other.zip"},
  };
  // Each case gets its own temporary working directory with "data" and both lookup folders inside
  // it, so files from earlier cases cannot win.
  for (const PlaceCase& c : cases) {
    TempFolder folder;
    folder.Enter();
    fs::create_directories("data");
    const fs::path a = folder.path / "lookup-a";
    const fs::path b = folder.path / "lookup-b";
    fs::create_directories(a);
    fs::create_directories(b);
    // Only the last component is created, so for "./do0z.avi" the file lies in the working
    // directory.
    const std::string file = fs::path(c.name).filename().string();
    for (std::string where : c.present) {
      // The trailing slash is stripped before the place is resolved, so "a/" still maps to the
      // first lookup folder.
      const bool asFolder = where.back() == '/';
      if (asFolder) where.pop_back();
      const fs::path base = where == "a" ? a : where == "b" ? b : fs::path(where);
      if (asFolder) {
        fs::create_directories(base / file);
      } else {
        testsupport::WriteFile(base / file, "x");
      }
    }
    // The second folder carries a trailing slash while the expected path b / file has a single
    // separator, so PackPath must join the two without doubling the slash.
    packLookup.folders = {a.string(), b.string() + "/"};
    std::string expected = c.found;
    // "A/" and "B/" stand for absolute paths that change with each temporary folder, so the real
    // paths are substituted here.
    if (expected.rfind("A/", 0) == 0) expected = (a / file).string();
    if (expected.rfind("B/", 0) == 0) expected = (b / file).string();
    EXPECT_EQ(PackPath(c.name), expected) << c.what;
    // Clears packLookup so the folders set for this case do not leak into the next one.
    PackLookupReset();
  }
}

TEST(PackPath, WithoutInstalledFoldersOnlyTheWorkingDirectoryAndDataCount) {
  TempFolder folder;
  folder.Enter();
  // After a reset the folder list is empty, as the next line checks, so only the working directory
  // and "data" remain to search.
  PackLookupReset();
  EXPECT_TRUE(packLookup.folders.empty());
  EXPECT_EQ(PackPath("do0z.avi"), "do0z.avi");
}

TEST(PackPath, TheArchiveOpensFromTheLookupFolderAndSaysWhere) {
  TempFolder folder;
  folder.Enter();
  const fs::path installed = folder.path / "share" / "games" / "qvdemo";
  fs::create_directories(installed);
  testsupport::WriteZip((installed / "do0z.avi").string(), {{"bk.png", "installed-bk"}});
  packLookup.folders = {installed.string()};
  // Open resolves the bare name through packLookup, and name records the path that was actually
  // opened.
  ASSERT_EQ(dataArchive.Open("do0z.avi"), 1);
  EXPECT_EQ(dataArchive.name, (installed / "do0z.avi").string());
  MemChunk chunk = dataArchive.Read("bk.png");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(chunk.data.get()), size_t(chunk.size)), "installed-bk");
  // A pack in the working directory still wins over the installed one.
  testsupport::WriteZip("do0z.avi", {{"bk.png", "maker-bk"}});
  // Reopening the same archive object looks the name up again, and the new working-directory copy
  // is found first.
  ASSERT_EQ(dataArchive.Open("do0z.avi"), 1);
  EXPECT_EQ(dataArchive.name, "do0z.avi");
  chunk = dataArchive.Read("bk.png");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(chunk.data.get()), size_t(chunk.size)), "maker-bk");
  // Both globals are reset, so later tests start with no archive open and no lookup folders.
  DataArchiveReset();
  PackLookupReset();
}

}  // namespace
