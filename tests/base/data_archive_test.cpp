// Tests of the data archive: lookup order, case-insensitive members, copies, and damaged archives.
#include "base/data_archive.h"
#include "base/zip_open.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/support/time_limit.h"
#include "tests/support/zip_writer.h"

namespace {

namespace fs = std::filesystem;

using testsupport::ReadBytes;
using testsupport::TempFolder;
using testsupport::WriteFile;
using testsupport::WriteZip;

std::string Text(const MemChunk& chunk) {
  return chunk.data ? std::string(reinterpret_cast<const char*>(chunk.data.get()),
                                  static_cast<size_t>(chunk.size))
                    : std::string();
}

// Bytes with little redundancy, so that deflate keeps them about as long.
std::string Noise(size_t n, uint32_t seed) {
  std::string s(n, '\0');
  for (char& c : s) {
    seed = seed * 1664525u + 1013904223u;
    c = static_cast<char>(seed >> 24);
  }
  return s;
}

// Every test runs in a fresh temporary working directory with the archive module reset.
class DataArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.Enter();
    DataArchiveReset();
  }
  void TearDown() override { DataArchiveReset(); }

  // Reads a name and returns the chunk together with what was written on standard output.
  MemChunk ReadCapturing(const char* name, std::string* out) {
    testing::internal::CaptureStdout();
    MemChunk chunk = dataArchive.Read(name);
    *out = testing::internal::GetCapturedStdout();
    return chunk;
  }

  TempFolder folder;
  const fs::path directory = folder.path;
};

TEST_F(DataArchiveTest, LookupOrderIsWorkingDirectoryThenDataThenArchive) {
  WriteZip("do0z.avi", {{"a.txt", "zip-a"}, {"b.txt", "zip-b"}, {"c.txt", "zip-c"}});
  fs::create_directory("data");
  WriteFile("a.txt", "disk-a");
  WriteFile("data/a.txt", "data-a");
  WriteFile("data/b.txt", "data-b");
  ASSERT_EQ(dataArchive.Open("do0z.avi"), 1);
  EXPECT_EQ(dataArchive.isOpen, 1);

  struct Case {
    const char* name;
    const char* expected;
  } cases[] = {{"a.txt", "disk-a"}, {"b.txt", "data-b"}, {"c.txt", "zip-c"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out;
    MemChunk chunk = ReadCapturing(c.name, &out);
    EXPECT_EQ(Text(chunk), c.expected);
    EXPECT_EQ(chunk.size, static_cast<int32_t>(std::strlen(c.expected)));
    EXPECT_EQ(chunk.name, c.name);
    EXPECT_EQ(chunk.pos, 0);
    EXPECT_EQ(out, "");
  }
}

TEST_F(DataArchiveTest, HasFindsWhatReadFindsAndSaysNothing) {
  WriteZip("do0z.avi", {{"Zip.TXT", "zip"}});
  fs::create_directories("data/folder.txt");  // a folder is no file
  WriteFile("disk.txt", "disk");
  WriteFile("data/data.txt", "data");
  WriteFile("../outside-" + directory.filename().string(), "outside");  // never reached through ".."
  const std::string outside = "../outside-" + directory.filename().string();
  struct Case {
    const char* name;
    int beforeOpen;  // without the archive
    int afterOpen;
  } cases[] = {{"disk.txt", 1, 1}, {"data.txt", 1, 1}, {"zip.txt", 0, 1}, {"folder.txt", 0, 0},
               {"missing.txt", 0, 0}, {outside.c_str(), 0, 0}, {"", 0, 0}};
  for (int open = 0; open < 2; ++open) {
    if (open == 1) {
      ASSERT_EQ(dataArchive.Open("do0z.avi"), 1);
    }
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (open == 1 ? " with the archive" : " without the archive"));
      testing::internal::CaptureStdout();
      const int has = dataArchive.Has(c.name);
      EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
      EXPECT_EQ(has, open == 1 ? c.afterOpen : c.beforeOpen);
      std::string out;
      EXPECT_EQ(ReadCapturing(c.name, &out).data != nullptr, has == 1);
    }
  }
  fs::remove(outside);
}

TEST_F(DataArchiveTest, MemberNamesMatchWithoutRegardToCase) {
  std::string big = Noise(70000, 7);
  WriteZip("do0z.avi", {{"Scene.XML", "<scene/>"}, {"BK7.png", big}});
  ASSERT_EQ(dataArchive.Open("do0z.avi"), 1);
  EXPECT_EQ(Text(dataArchive.Read("scene.xml")), "<scene/>");
  EXPECT_EQ(Text(dataArchive.Read("SCENE.xml")), "<scene/>");
  EXPECT_EQ(Text(dataArchive.Read("bk7.PNG")), big);
}

TEST_F(DataArchiveTest, EmptyFilesGiveAnAllocatedEmptyChunk) {
  WriteZip("do0z.avi", {{"empty.bin", ""}, {"stored.bin", "", false}});
  WriteFile("disk.bin", "");
  ASSERT_EQ(dataArchive.Open("do0z.avi"), 1);
  for (const char* name : {"empty.bin", "stored.bin", "disk.bin"}) {
    SCOPED_TRACE(name);
    std::string out;
    MemChunk chunk = ReadCapturing(name, &out);
    EXPECT_EQ(chunk.size, 0);
    EXPECT_NE(chunk.data, nullptr);
    EXPECT_EQ(out, "");
  }
}

TEST_F(DataArchiveTest, TwoReadsGiveIndependentCopies) {
  WriteZip("do0z.avi", {{"m.bin", "abcdef"}});
  WriteFile("d.bin", "uvwxyz");
  ASSERT_EQ(dataArchive.Open("do0z.avi"), 1);
  for (const char* name : {"m.bin", "d.bin"}) {
    SCOPED_TRACE(name);
    MemChunk first = dataArchive.Read(name);
    MemChunk second = dataArchive.Read(name);
    ASSERT_EQ(first.size, 6);
    ASSERT_EQ(second.size, 6);
    EXPECT_NE(first.data.get(), second.data.get());
    const std::string original = Text(second);
    first.data[0] = '!';
    EXPECT_EQ(Text(second), original);
  }
}

TEST_F(DataArchiveTest, MissingFileIsReportedOnlyWhenAnArchiveIsOpen) {
  std::string out;
  MemChunk chunk = ReadCapturing("nowhere.png", &out);
  EXPECT_EQ(chunk.size, 0);
  EXPECT_EQ(chunk.data, nullptr);
  EXPECT_EQ(chunk.name, "nowhere.png");
  EXPECT_EQ(out, "");

  WriteZip("do0z.avi", {{"x.bin", "x"}});
  ASSERT_EQ(dataArchive.Open("do0z.avi"), 1);
  chunk = ReadCapturing("nowhere.png", &out);
  EXPECT_EQ(chunk.size, 0);
  EXPECT_EQ(chunk.data, nullptr);
  EXPECT_EQ(out, "\nFile nowhere.png not found!\n");
}

TEST_F(DataArchiveTest, WithoutArchiveFilesComeFromDisk) {
  EXPECT_EQ(dataArchive.Open("do0z.avi"), 0);
  EXPECT_EQ(dataArchive.isOpen, 0);
  fs::create_directory("data");
  WriteFile("data/part1.xml", "<part/>");
  EXPECT_EQ(Text(dataArchive.Read("part1.xml")), "<part/>");
}

TEST_F(DataArchiveTest, FailedOpenKeepsIsOpenAndEveryDisklessFileIsNotFound) {
  WriteZip("first.zip", {{"a.txt", "A"}});
  ASSERT_EQ(dataArchive.Open("first.zip"), 1);
  EXPECT_EQ(dataArchive.Open("missing.zip"), 0);
  EXPECT_EQ(dataArchive.isOpen, 1);
  std::string out;
  MemChunk chunk = ReadCapturing("a.txt", &out);
  EXPECT_EQ(chunk.size, 0);
  EXPECT_EQ(out, "\nFile a.txt not found!\n");
}

TEST_F(DataArchiveTest, OpenReplacesTheArchive) {
  WriteZip("first.zip", {{"a.txt", "first"}});
  WriteZip("second.zip", {{"a.txt", "second"}});
  ASSERT_EQ(dataArchive.Open("first.zip"), 1);
  ASSERT_EQ(dataArchive.Open("second.zip"), 1);
  EXPECT_EQ(Text(dataArchive.Read("a.txt")), "second");
}

TEST_F(DataArchiveTest, LongNamesAreKeptWhole) {
  const std::string name = "a_file_name_well_beyond_thirty_one_characters.lwo";
  WriteZip("do0z.avi", {{name, "long"}});
  ASSERT_EQ(dataArchive.Open("do0z.avi"), 1);
  MemChunk chunk = dataArchive.Read(name.c_str());
  EXPECT_EQ(chunk.name, name);
  EXPECT_EQ(Text(chunk), "long");
}

TEST_F(DataArchiveTest, NamesThatLeaveTheWorkingDirectoryAreNotReadFromDisk) {
  fs::create_directory("inner");
  fs::create_directory("data");
  WriteFile("secret.txt", "secret");
  const std::string absolute = (directory / "secret.txt").string();
  fs::current_path("inner");
  for (const std::string& name : {std::string("../secret.txt"), std::string("data/../../secret.txt"),
                                  std::string(".."), absolute}) {
    SCOPED_TRACE(name);
    MemChunk chunk = dataArchive.Read(name.c_str());
    EXPECT_EQ(chunk.size, 0);
    EXPECT_EQ(chunk.data, nullptr);
  }
  // Directories are not files.
  fs::current_path(directory);
  EXPECT_EQ(dataArchive.Read("data").data, nullptr);
}

// A FIFO (or a device) under a show file's name must neither block the lookup nor be read: it
// counts as not on disk, with a line naming it, and the copy further down the lookup is taken.
// The read runs in a child process, so that a lookup that waits forever fails the test instead
// of hanging it.
TEST_F(DataArchiveTest, NonRegularFilesAreSkippedWithoutWaiting) {
  WriteZip("do0z.avi", {{"bk.png", "zip-bk"}, {"dev.png", "zip-dev"}});
  ASSERT_EQ(mkfifo("bk.png", 0600), 0);
  fs::create_directory("data");
  ASSERT_EQ(mkfifo("data/bk.png", 0600), 0);
  ASSERT_EQ(symlink("/dev/zero", "dev.png"), 0);
  ASSERT_EQ(dataArchive.Open("do0z.avi"), 1);
  std::fflush(stdout);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string out;
    const bool ok = Text(ReadCapturing("bk.png", &out)) == "zip-bk" &&
                    out.find("File bk.png on disk is not a regular file") != std::string::npos &&
                    out.find("File data/bk.png on disk is not a regular file") != std::string::npos &&
                    Text(dataArchive.Read("dev.png")) == "zip-dev";
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  pid_t done = 0;
  for (int waited = 0; waited < 500 && (done = waitpid(child, &status, WNOHANG)) == 0; ++waited) usleep(10000);
  if (done == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "the lookup of a FIFO still waits after 5 s";
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a non-regular file was read, or the archive's copy was not taken";
}

// A FIFO under the archive's name is passed over at once with a line naming it, as if there were
// no archive: the files on disk are still found, and its member list is empty. In a child process,
// so that an open that waits fails the test instead of hanging it.
TEST_F(DataArchiveTest, AFifoAsTheArchiveIsPassedOverWithoutWaiting) {
  ASSERT_EQ(mkfifo("do0z.avi", 0600), 0);
  WriteFile("bk.png", "disk-bk");
  const testsupport::ChildOutcome outcome = testsupport::RunWithin(5, [] {
    testing::internal::CaptureStdout();
    const int opened = dataArchive.Open("do0z.avi");
    const std::string out = testing::internal::GetCapturedStdout();
    bool ok = true;
    auto expect = [&ok](bool condition, const char* what) {
      if (!condition) std::fprintf(stderr, "not so: %s\n", what);
      ok = ok && condition;
    };
    expect(opened == 0 && dataArchive.isOpen == 0 && dataArchive.name.empty(), "the archive is not open");
    expect(out == "\nArchive do0z.avi is not a regular file: not opened!\n", "the line naming it");
    expect(Text(dataArchive.Read("bk.png")) == "disk-bk", "a file on disk is still read");
    expect(ZipMemberNames("do0z.avi").empty(), "its member list is empty");
    return ok;
  });
  EXPECT_EQ(outcome, testsupport::ChildOutcome::PASSED) << testsupport::OutcomeName(outcome);
}

TEST_F(DataArchiveTest, OversizedDiskFileIsRefusedWithoutReadingIt) {
  // A sparse file: its length is over the limit, its blocks are never written.
  WriteFile("huge.wav", "");
  fs::resize_file("huge.wav", static_cast<uintmax_t>(DATA_FILE_MAX_SIZE) + 1);
  std::string out;
  MemChunk chunk = ReadCapturing("huge.wav", &out);
  EXPECT_EQ(chunk.size, 0);
  EXPECT_EQ(chunk.data, nullptr);
  EXPECT_EQ(out, "\nFile huge.wav is too large to load (over 256 MiB)!\n");
}

// Patches little-endian 32-bit fields of the only member's local and central headers.
struct HeaderPatch {
  const char* label;
  int localOffset;    // field offset within the local header
  int centralOffset;  // the same field within the central directory entry
  std::function<uint32_t(uint32_t)> change;
  bool deflate;
  const char* reason;  // what the error line must say
};

uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
size_t Find(const std::vector<uint8_t>& b, const char* signature) {
  for (size_t i = 0; i + 4 <= b.size(); ++i) {
    if (std::memcmp(&b[i], signature, 4) == 0) return i;
  }
  return b.size();
}

TEST_F(DataArchiveTest, DamagedMembersAreRejectedWithANamedError) {
  constexpr int CRC = 14, COMPRESSED = 18, UNCOMPRESSED = 22;  // local header offsets
  constexpr int CENTRAL_SHIFT = 2;  // the central entry has two more bytes before these fields
  const HeaderPatch patches[] = {
      {"size larger than the data", UNCOMPRESSED, UNCOMPRESSED + CENTRAL_SHIFT,
       [](uint32_t v) { return v + 100; }, true, "fewer bytes than declared"},
      {"size smaller than the data", UNCOMPRESSED, UNCOMPRESSED + CENTRAL_SHIFT,
       [](uint32_t v) { return v - 100; }, true, "CRC mismatch"},
      {"stored, size smaller", UNCOMPRESSED, UNCOMPRESSED + CENTRAL_SHIFT,
       [](uint32_t v) { return v - 1; }, false, "CRC mismatch"},
      {"CRC wrong", CRC, CRC + CENTRAL_SHIFT, [](uint32_t v) { return v ^ 1u; }, true,
       "CRC mismatch"},
      {"truncated compressed data", COMPRESSED, COMPRESSED + CENTRAL_SHIFT,
       [](uint32_t v) { return v / 2; }, true, "damaged data"},
      {"declared size of 512 MiB", UNCOMPRESSED, UNCOMPRESSED + CENTRAL_SHIFT,
       [](uint32_t) { return 512u << 20; }, true, "declared size over 256 MiB"},
  };
  const std::string payload = Noise(5000, 3);
  for (const HeaderPatch& p : patches) {
    SCOPED_TRACE(p.label);
    DataArchiveReset();
    WriteZip("bad.zip", {{"music.wav", payload, p.deflate}});
    std::vector<uint8_t> bytes = ReadBytes("bad.zip");
    const size_t local = Find(bytes, "PK\x03\x04");
    const size_t central = Find(bytes, "PK\x01\x02");
    ASSERT_EQ(local, 0u);
    ASSERT_LT(central, bytes.size());
    Put32(bytes, local + p.localOffset, p.change(Get32(bytes, local + p.localOffset)));
    Put32(bytes, central + p.centralOffset, p.change(Get32(bytes, central + p.centralOffset)));
    WriteFile("bad.zip", bytes);

    ASSERT_EQ(dataArchive.Open("bad.zip"), 1);
    std::string out;
    MemChunk chunk = ReadCapturing("music.wav", &out);
    EXPECT_EQ(chunk.size, 0);
    EXPECT_EQ(chunk.data, nullptr);
    EXPECT_EQ(out, std::string("\nFile music.wav is damaged in the archive (") + p.reason + ")!\n");
  }
}

TEST_F(DataArchiveTest, GarbageOrTruncatedArchivesDoNotOpen) {
  WriteFile("garbage.zip", Noise(4000, 11));
  EXPECT_EQ(dataArchive.Open("garbage.zip"), 0);
  WriteZip("whole.zip", {{"a.bin", Noise(3000, 5)}});
  std::vector<uint8_t> bytes = ReadBytes("whole.zip");
  bytes.resize(bytes.size() / 2);
  WriteFile("half.zip", bytes);
  EXPECT_EQ(dataArchive.Open("half.zip"), 0);
  EXPECT_EQ(dataArchive.isOpen, 0);
  EXPECT_EQ(dataArchive.Read("a.bin").size, 0);
}

// Every single-byte corruption of a small archive must end in either the right bytes or a clean
// empty chunk: never a crash, an overrun (under the sanitizers) or wrong bytes passed on as whole.
TEST_F(DataArchiveTest, EveryCorruptedByteGivesTheFileOrAnEmptyChunk) {
  const std::string first = Noise(300, 21);
  const std::string second = std::string(400, 'q') + "tail";
  WriteZip("good.zip", {{"one.bin", first}, {"two.txt", second, false}});
  const std::vector<uint8_t> good = ReadBytes("good.zip");
  for (size_t at = 0; at < good.size(); ++at) {
    std::vector<uint8_t> bad = good;
    bad[at] ^= 0x5A;
    WriteFile("bad.zip", bad);
    DataArchiveReset();
    if (dataArchive.Open("bad.zip") == 0) continue;
    testing::internal::CaptureStdout();
    MemChunk a = dataArchive.Read("one.bin");
    MemChunk b = dataArchive.Read("two.txt");
    testing::internal::GetCapturedStdout();
    if (a.data != nullptr) {
      ASSERT_EQ(Text(a), first) << "byte " << at;
    }
    if (b.data != nullptr) {
      ASSERT_EQ(Text(b), second) << "byte " << at;
    }
  }
}

// A deflated member of `inflated` zero bytes (far more than any file may hold), written raw with
// the declared size and CRC given, so that the archive can lie about it.
void WriteBomb(const std::string& path, uint64_t inflated, uint64_t declaredSize,
               uint32_t declaredCrc) {
  std::string packed;
  z_stream stream{};
  ASSERT_EQ(deflateInit2(&stream, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  const std::vector<uint8_t> zeros(size_t{1} << 20, 0);
  std::vector<uint8_t> out(size_t{1} << 16);
  for (uint64_t left = inflated;;) {
    const size_t piece = size_t(std::min<uint64_t>(left, zeros.size()));
    left -= piece;
    stream.next_in = const_cast<Bytef*>(zeros.data());
    stream.avail_in = unsigned(piece);
    const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    int result = Z_OK;
    do {
      stream.next_out = out.data();
      stream.avail_out = unsigned(out.size());
      result = deflate(&stream, flush);
      packed.append(reinterpret_cast<const char*>(out.data()), out.size() - stream.avail_out);
    } while (stream.avail_out == 0);
    if (result == Z_STREAM_END) break;
  }
  deflateEnd(&stream);

  zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(zip, nullptr);
  zip_fileinfo info{};
  ASSERT_EQ(zipOpenNewFileInZip2(zip, "bomb.bin", &info, nullptr, 0, nullptr, 0, nullptr,
                                 Z_DEFLATED, 1, 1),
            ZIP_OK);
  ASSERT_EQ(zipWriteInFileInZip(zip, packed.data(), unsigned(packed.size())), ZIP_OK);
  ASSERT_EQ(zipCloseFileInZipRaw64(zip, declaredSize, declaredCrc), ZIP_OK);
  ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

uint32_t ZeroCrc(uint64_t n) {
  const std::vector<uint8_t> zeros(size_t{1} << 20, 0);
  uLong crc = crc32(0, nullptr, 0);
  for (; n > 0; n -= std::min<uint64_t>(n, zeros.size())) {
    crc = crc32(crc, zeros.data(), unsigned(std::min<uint64_t>(n, zeros.size())));
  }
  return uint32_t(crc);
}

// A member of a few hundred KiB that inflates to 320 MiB: told honestly, its size alone refuses
// it; told as 4 KiB, no more than that is ever inflated and the CRC of the whole gives it away.
TEST_F(DataArchiveTest, ZipBombIsRefusedWithoutInflatingIt) {
  constexpr uint64_t INFLATED = uint64_t{320} << 20;
  const uint32_t wholeCrc = ZeroCrc(INFLATED);
  struct Case {
    const char* label;
    uint64_t declared;
    const char* reason;
  } cases[] = {{"declared honestly", INFLATED, "declared size over 256 MiB"},
               {"declared as 4 KiB", 4096, "CRC mismatch"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    DataArchiveReset();
    WriteBomb("bomb.zip", INFLATED, c.declared, wholeCrc);
    ASSERT_EQ(dataArchive.Open("bomb.zip"), 1);
    std::string out;
    MemChunk chunk = ReadCapturing("bomb.bin", &out);
    EXPECT_EQ(chunk.size, 0);
    EXPECT_EQ(chunk.data, nullptr);
    EXPECT_EQ(out, std::string("\nFile bomb.bin is damaged in the archive (") + c.reason + ")!\n");
  }
}

}  // namespace
