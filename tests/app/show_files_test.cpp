// The show's files by path and by identity: every spelling, link and not-yet-made name of a file the
// show reads is found, and nothing else is.
#include "app/show_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_folder.h"
#include "tests/support/zip_writer.h"

namespace fs = std::filesystem;

TEST(ShowFiles, EveryNameAndLinkOfAShowFileIsFoundAndNothingElse) {
  testsupport::TempFolder work;
  work.Enter();
  testsupport::WriteZip("do0z.avi", {{"ring.lwo", "object"}, {"sync.txt", "zip-sync"}});
  testsupport::WriteFile("bk.png", "disk-bk");
  fs::create_directories("data");
  fs::create_directories("out");
  testsupport::WriteFile("data/spin.mot", "motion");  // read only because a scene names it
  testsupport::WriteFile("mine.mp4", "an earlier recording");
  fs::create_hard_link("do0z.avi", "out/copy.mkv");
  fs::create_symlink("../bk.png", "out/link.y4m");
  fs::create_symlink("../data/spin.mot", "out/motion.y4m");
  const ShowFileSet files = GatherShowFiles("do0z.avi", {"spin.mot"});
  const ShowFileSet withoutReads = GatherShowFiles("do0z.avi");
  struct Case {
    std::string path;
    std::string showFile;         // "" when none
    bool needsTheReads = false;  // found only with the names the set-up read
  } cases[] = {
      {"do0z.avi", "do0z.avi"},
      {(fs::current_path() / "out/../do0z.avi").string(), "do0z.avi"},
      {"out/copy.mkv", "do0z.avi"},            // a hard link
      {"bk.png", "bk.png"},
      {"./bk.png", "bk.png"},
      {"out/link.y4m", "bk.png"},              // a symbolic link
      {"data/bk.png", "data/bk.png"},          // not there yet: the show would read it in place of bk.png
      {"ring.lwo", "ring.lwo"},                // a member of the archive, not on disk
      {"data/ring.lwo", "data/ring.lwo"},
      {"sync.txt", "sync.txt"},
      {"cumball.xml", "cumball.xml"},          // a scene, in no archive and on no disk
      {"qv2.wav", "qv2.wav"},
      {"data/spin.mot", "data/spin.mot", true},
      {"out/motion.y4m", "data/spin.mot", true},
      {"spin.mot", "spin.mot", true},
      {"mine.mp4", ""},
      {"out/new.mp4", ""},
      {"data/other.png", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ReplacedShowFile(files, c.path), c.showFile);
    EXPECT_EQ(ReplacedShowFile(withoutReads, c.path), c.needsTheReads ? "" : c.showFile);
  }
}

TEST(ShowFiles, AFolderOfFramesIsCheckedByEveryFileItWouldWrite) {
  testsupport::TempFolder work;
  work.Enter();
  testsupport::WriteZip("do0z.avi", {{"members/frame_000007.png", "a member named like a frame"}});
  for (const char* folder : {"plain", "hard", "soft", "data"}) fs::create_directories(folder);
  testsupport::WriteFile("plain/frame_000000.png", "old frame");
  testsupport::WriteFile("hard/frame_000000.png", "old frame");
  fs::create_hard_link("do0z.avi", "hard/frame_000003.png");  // not the first frame found
  fs::create_symlink("../do0z.avi", "soft/frame_000002.png");
  fs::create_directories("members");
  const ShowFileSet files = GatherShowFiles("do0z.avi");
  struct Case {
    std::string folder;
    std::string showFile;
  } cases[] = {
      {"plain/", ""},  {"plain", ""},  {"new/", ""},
      {"hard/", "do0z.avi"}, {"soft", "do0z.avi"},
      {"data/", "data/qv2.wav"},  // the music beside the frames would be read in place of the archive's
      {"./", "qv2.wav"},
      {"members", "members/frame_000007.png"},  // a frame's name is a member's
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(ReplacedShowFileInFolder(files, c.folder), c.showFile);
  }
}

TEST(ShowFiles, RecordingFileNamesAreFramesAndTheMusic) {
  struct Case {
    const char* name;
    bool recording;
  } cases[] = {{"frame_000000.png", true}, {"frame_123456.png", true}, {"frame_1234567.png", true},
               {"qv2.wav", true},          {"qv2.ogg", true},          {"frame_00000.png", false},
               {"frame_00000a.png", false}, {"frame_000000.jpg", false}, {"xframe_000000.png", false},
               {"qv2.mp3", false},          {"sync.txt", false}};
  for (const Case& c : cases) EXPECT_EQ(IsRecordingFileName(c.name), c.recording) << c.name;
}
