// Writing through a temporary file beside the name: links are replaced and never written through,
// a failure leaves the old file and no temporary, and the temporary's name stays short.
#include "base/replacing_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

using testsupport::TempFolder;

std::string Text(const fs::path& path) {
  const std::vector<uint8_t> bytes = testsupport::ReadBytes(path);
  return {bytes.begin(), bytes.end()};
}

std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// Whatever the name is now (nothing, a file, a hard link or a symbolic link to a file that must
// survive, a dangling link), afterwards it is a plain file with the new bytes and the other file is
// as it was.
TEST(ReplacingFile, ReplacesTheNameAndNeverWritesThroughIt) {
  enum class Before { NOTHING, FILE, HARD_LINK, SYMBOLIC_LINK, DANGLING_LINK };
  for (Before before : {Before::NOTHING, Before::FILE, Before::HARD_LINK, Before::SYMBOLIC_LINK, Before::DANGLING_LINK}) {
    SCOPED_TRACE(int(before));
    TempFolder folder;
    const fs::path precious = folder / "precious";
    const fs::path target = folder / "out.txt";
    testsupport::WriteFile(precious, "keep me");
    switch (before) {
      case Before::NOTHING: break;
      case Before::FILE: testsupport::WriteFile(target, "old"); break;
      case Before::HARD_LINK: fs::create_hard_link(precious, target); break;
      case Before::SYMBOLIC_LINK: fs::create_symlink("precious", target); break;
      case Before::DANGLING_LINK: fs::create_symlink("nowhere", target); break;
    }
    std::string error;
    ASSERT_TRUE(ReplaceFileWith(target.string(), Bytes("new"), error)) << error;
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(Text(target), "new");
    EXPECT_EQ(Text(precious), "keep me");
    EXPECT_FALSE(fs::exists(folder / "nowhere"));
    EXPECT_EQ(Entries(folder.path), (std::vector<std::string>{"out.txt", "precious"}));
  }
}

// The temporary is a new file in the target's folder, short whatever the target's name, with the
// mode of any new file; a discarded or abandoned one leaves nothing and the old file whole.
TEST(ReplacingFile, TheTemporaryIsShortBesideTheNameAndGoneWhenNotCommitted) {
  TempFolder folder;
  const std::string longName = std::string(246, 'n') + ".mp4";  // 250 characters, the longest most file systems take
  const std::string target = (folder / longName);
  testsupport::WriteFile(target, "old");
  {
    ReplacingFile file;
    std::string error;
    ASSERT_TRUE(file.Open(target, error, true)) << error;
    const fs::path temporary(file.temporary());
    EXPECT_EQ(temporary.parent_path(), folder.path);
    EXPECT_EQ(temporary.extension(), ".mp4");
    EXPECT_LE(temporary.filename().string().size(), 16u);
    struct stat info {};
    ASSERT_EQ(::stat(temporary.c_str(), &info), 0);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0666u & ~mask);
    std::fputs("half", file.stream());
    file.Discard();
    EXPECT_FALSE(fs::exists(temporary));
    ASSERT_TRUE(file.Open(target, error)) << error;
    EXPECT_EQ(fs::path(file.temporary()).extension(), "");
    std::fputs("abandoned", file.stream());
  }
  EXPECT_EQ(Entries(folder.path), std::vector<std::string>{longName});
  EXPECT_EQ(Text(target), "old");
  std::string error;
  ASSERT_TRUE(ReplaceFileWith(target, Bytes("new"), error)) << error;
  EXPECT_EQ(Text(target), "new");
}

// A name that cannot be replaced (a folder, a folder that is not there) is an error naming the
// target, and leaves no temporary.
TEST(ReplacingFile, AFailureNamesTheFileAndLeavesNoTemporary) {
  TempFolder folder;
  fs::create_directory(folder / "sub");
  testsupport::WriteFile(folder / "sub/inside", "x");
  struct Case {
    std::string path;
    const char* reason;
  } cases[] = {{(folder / "sub"), "Is a directory"},
               {(folder / "missing/out.txt"), "No such file or directory"},
               {(folder / "sub") + "/", "not a file name"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string error;
    EXPECT_FALSE(ReplaceFileWith(c.path, Bytes("x"), error));
    EXPECT_NE(error.find(c.path), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(Entries(folder.path), std::vector<std::string>{"sub"});
    EXPECT_EQ(Entries(folder / "sub"), std::vector<std::string>{"inside"});
  }
}

// A FIFO under the name is another program's input: the bytes go into it (no temporary file, no
// rename that would leave the reader waiting on a pipe nobody writes), and it stays a FIFO.
TEST(ReplacingFile, APipeUnderTheNameIsWrittenStraightInto) {
  TempFolder folder;
  const std::string pipe = folder.path.string() + "/show.y4m";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] {
    std::FILE* in = std::fopen(pipe.c_str(), "rb");
    if (in == nullptr) return;
    char buffer[64];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) received.append(buffer, n);
    std::fclose(in);
  });
  ReplacingFile file;
  std::string error;
  ASSERT_TRUE(file.Open(pipe, error, true)) << error;
  std::fputs("YUV4MPEG2 frames", file.stream());
  EXPECT_TRUE(file.Commit(error)) << error;
  reader.join();
  EXPECT_EQ(received, "YUV4MPEG2 frames");
  struct stat info {};
  ASSERT_EQ(::stat(pipe.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_EQ(Entries(folder.path), std::vector<std::string>{"show.y4m"});
}
