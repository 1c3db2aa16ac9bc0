// The sync file: round trips, the format's freedoms, every malformed case with its message, limits,
// and finding sync.txt the way the show does.
#include "app/sync_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/data_archive.h"
#include "tests/support/temp_folder.h"

namespace {

// std::bit_cast, which the WebAssembly toolchain's libc++ lacks.
template <typename To, typename From>
To BitCast(const From& from) {
  static_assert(sizeof(To) == sizeof(From));
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
}

std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Same tables down to the bits of every float (so 0 and -0, or two NaNs, would not pass as equal).
void ExpectSameBits(const SyncTables& a, const SyncTables& b) {
  for (int k = 0; k < PART_COUNT; ++k) {
    EXPECT_EQ(BitCast<uint32_t>(a.partStartTimes[k]), BitCast<uint32_t>(b.partStartTimes[k])) << k;
  }
  for (int t = 0; t < CUE_TRACK_COUNT; ++t) {
    ASSERT_EQ(a.cueTimes[t].size(), b.cueTimes[t].size()) << "track " << t + 1;
    for (size_t i = 0; i < a.cueTimes[t].size(); ++i) {
      ASSERT_EQ(BitCast<uint32_t>(a.cueTimes[t][i]), BitCast<uint32_t>(b.cueTimes[t][i]))
          << "track " << t + 1 << " cue " << i;
    }
  }
}

// The smallest valid file: seven part starts and four tracks, tracks 1 to 4 holding the given cues.
std::string SmallFile(const std::string& track1 = "1.5") {
  return "parts 0 10 20 30 40 50 60\ntrack 1\n" + track1 + "\ntrack 2\ntrack 3\ntrack 4\n";
}

SyncTables Load(const std::string& text) {
  SyncTables tables;
  std::string error;
  EXPECT_TRUE(LoadSyncFile(Bytes(text), "sync.txt", tables, error)) << error << "\n" << text;
  return tables;
}

}  // namespace

TEST(SyncFile, TheBuiltInSyncRoundTripsBitForBitInItsOwnDecimals) {
  const std::string text = WriteSyncText(BuiltInSync());
  SyncTables back;
  std::string error;
  ASSERT_TRUE(LoadSyncFile(Bytes(text), "sync.txt", back, error)) << error;
  ExpectSameBits(back, BuiltInSync());
  // The shortest decimals: exactly the show's own one-place times, readable as written.
  EXPECT_NE(text.find("\nparts 0 22.8 34 45.2 56.3 90.5 114.1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\ntrack 1\n23.2 23.5 23.9 24.2 24.6 24.9 25.3 25.6 26 26.3\n"), std::string::npos);
  // Track 1's stored order is data and stays as it is.
  EXPECT_NE(text.find("82.7\n83.1 82.9 83.4"), std::string::npos);
  EXPECT_NE(text.find("87.8 89.5 89.3 89.2 89.3 89.4 89.5 89.7"), std::string::npos);
  // What reacts to each track comes from the show's dispatch table.
  EXPECT_NE(text.find("# Track 3, 58 cues: parts 1, 2, 3, 4, 5 and 6 react to it"), std::string::npos);
  EXPECT_NE(text.find("# Track 1, 100 cues: parts 1, 2, 5 and 6 react to it"), std::string::npos);
}

TEST(SyncFile, AnyTimeRoundTripsBitForBit) {
  SyncTables tables = BuiltInSync();
  tables.cueTimes[0] = {0.0f, FLT_TRUE_MIN, FLT_MIN, 1e-30f, 0.1f, 1.0f / 3.0f, std::nextafter(23.2f, 24.0f),
                        std::nextafter(23.2f, 0.0f), 119.99999f, 120.0f, 1e6f, 16777217.0f, FLT_MAX};
  tables.cueTimes[1].clear();  // an empty track
  uint32_t seed = 12345;
  for (int i = 0; i < 2000; ++i) {
    seed = seed * 1664525u + 1013904223u;
    // Every finite non-negative float is a bit pattern below the one of infinity.
    tables.cueTimes[2].push_back(BitCast<float>(seed % 0x7f800000u));
  }
  const std::string text = WriteSyncText(tables);
  SyncTables back;
  std::string error;
  ASSERT_TRUE(LoadSyncFile(Bytes(text), "sync.txt", back, error)) << error;
  ExpectSameBits(back, tables);
  EXPECT_TRUE(back == tables);
}

TEST(SyncFile, CommentsBlankLinesLineEndsAndLayoutAreFree) {
  const std::string text =
      "# a comment line\r\n"
      "\r\n"
      "   \t\n"
      "parts 0 22.8   # times may follow the header\n"
      "\t34 45.2\n"
      "56.3 90.5 114.1\n"
      "track 3 5.25 1.5 # out of order stays out of order\n"
      "track 1\n"
      "track 4\n"
      "2.32e1 7\n"
      "\n"
      "8.000\n"
      "track 2 0";  // the last line needs no line end
  // A byte-order mark at the very start (as editors on some systems write it) is no part of the text.
  for (const std::string& prefix : {std::string(), std::string("\xef\xbb\xbf")}) {
    SCOPED_TRACE(prefix.size());
    const SyncTables tables = Load(prefix + text);
    const float parts[] = {0.0f, 22.8f, 34.0f, 45.2f, 56.3f, 90.5f, 114.1f};
    for (int k = 0; k < PART_COUNT; ++k) EXPECT_EQ(tables.partStartTimes[k], parts[k]) << k;
    EXPECT_EQ(tables.cueTimes[0], std::vector<float>{});
    EXPECT_EQ(tables.cueTimes[1], std::vector<float>{0.0f});
    EXPECT_EQ(tables.cueTimes[2], (std::vector<float>{5.25f, 1.5f}));
    EXPECT_EQ(tables.cueTimes[3], (std::vector<float>{23.2f, 7.0f, 8.0f}));
  }
  EXPECT_TRUE(Load("\xef\xbb\xbfparts 0 10 20 30 40 50 60\ntrack 1\ntrack 2\ntrack 3\ntrack 4\n") ==
              Load(SmallFile("")));
}

TEST(SyncFile, MalformedFilesAreRefusedWithTheirFileAndLine) {
  const std::string tooLong = "parts 0 10 20 30 40 50 60" + std::string(SYNC_LINE_MAX_LENGTH, ' ') + "\n";
  struct Case {
    std::string text;
    std::string message;  // the whole error
  };
  const Case cases[] = {
      {"", "sync.txt: no 'parts' section (the seven part start times)"},
      {"# only a comment\n", "sync.txt: no 'parts' section (the seven part start times)"},
      {"1.5\nparts 0 1 2 3 4 5 6\n", "sync.txt:1: a time before the first section ('parts' or 'track N')"},
      {"parts 0 1 2 3 4 5 6\ntrak 1\n",
       "sync.txt:2: unknown section 'trak': the sections are 'parts' and 'track 1' to 'track 4'"},
      {"Parts 0 1 2 3 4 5 6\n", "sync.txt:1: unknown section 'Parts': the sections are 'parts' and 'track 1' to 'track 4'"},
      {"parts 0 1 2 3 4 5 6\ntrack\n", "sync.txt:2: 'track' needs its number, 1 to 4"},
      {"parts 0 1 2 3 4 5 6\ntrack 5\n", "sync.txt:2: 'track 5': the tracks are 1 to 4"},
      {"parts 0 1 2 3 4 5 6\ntrack 0\n", "sync.txt:2: 'track 0': the tracks are 1 to 4"},
      {"parts 0 1 2 3 4 5 6\ntrack 01\n", "sync.txt:2: 'track 01': the tracks are 1 to 4"},
      {"parts 0 1 2 3 4 5 6\ntrack 2\n\ntrack 2\n", "sync.txt:4: a second 'track 2' section (the first is on line 2)"},
      {"parts 0 1 2 3\nparts 4 5 6\n", "sync.txt:2: a second 'parts' section (the first is on line 1)"},
      {"parts 0 1 2 3 4 5 6\ntrack 1\n1.5 2,5\n", "sync.txt:3: '2,5' is not a time in seconds"},
      {"parts 0 1 2 3 4 5 6\ntrack 1\n1.5.1\n", "sync.txt:3: '1.5.1' is not a time in seconds"},
      {"parts 0 1 2 3 4 5 6\ntrack 1\n23.2f\n", "sync.txt:3: '23.2f' is not a time in seconds"},
      {"parts 0 1 2 3 4 5 6\ntrack 1\n-1.5\n", "sync.txt:3: '-1.5': times are not negative"},
      {"parts 0 1 2 3 4 5 6\ntrack 1\n-0\n", "sync.txt:3: '-0': times are not negative"},
      {"parts 0 1 2 3 4 5 6\ntrack 1\n+3\n", "sync.txt:3: '+3' is not a time in seconds"},
      {"parts 0 1 2 3 4 5 6\ntrack 1\n1 inf\n", "sync.txt:3: 'inf' is not a time in seconds"},
      {"parts 0 1 2 3 4 5 6\ntrack 1\n1 nan\n", "sync.txt:3: 'nan' is not a time in seconds"},
      {"parts 0 1 2 3 4 5 6\ntrack 1\n1e39\n", "sync.txt:3: '1e39' is not a time in seconds"},
      {"parts 0 1 2 3 4 5 6\ntrack 1\n0x10\n", "sync.txt:3: '0x10' is not a time in seconds"},
      {"parts 0 1 2 3 4 5 6\ntrack 1 2 track 2\n", "sync.txt:2: 'track' is not a time in seconds"},
      {"parts 0 1 2 3 4 5 6\ntrack 1\n" + std::string(40, '9') + "x\n",
       "sync.txt:3: '" + std::string(32, '9') + "...' is not a time in seconds"},
      {"parts 0 1 2 3 4 5 6\ntrack 1\n1\x01" "2\n", "sync.txt:3: a control character (byte 0x01)"},
      {std::string("parts 0 1 2 3 4 5 6\ntrack 1\n1\0 2\n", 33), "sync.txt:3: a control character (byte 0x00)"},
      {"parts 0 1 2 3 4 5 6\ntrack 1\n1\r2\n", "sync.txt:3: a control character (byte 0x0d)"},
      {"parts 0 1 2 3 4 5 6\x7f\n", "sync.txt:1: a control character (byte 0x7f)"},
      // What does not show as itself is quoted as the escapes of its bytes: a byte-order mark
      // that is not at the start, a zero-width space, bytes that are not UTF-8; letters of any
      // script show as they are.
      {"parts 0 1 2 3 4 5 6\ntrack 1\n\xef\xbb\xbf" "1.5\n", "sync.txt:3: '\\xef\\xbb\\xbf1.5' is not a time in seconds"},
      {"parts 0 1 2 3 4 5 6\ntrack 1\n1\xe2\x80\x8b" "5\n", "sync.txt:3: '1\\xe2\\x80\\x8b5' is not a time in seconds"},
      {"parts 0 1 2 3 4 5 6\ntrack 1\n1,5\xff\xc3\n", "sync.txt:3: '1,5\\xff\\xc3' is not a time in seconds"},
      {"parts 0 1 2 3 4 5 6\ntrack 1\n1\xc2\xa0" "5\n", "sync.txt:3: '1\xc2\xa0" "5' is not a time in seconds"},
      {"parts 0 1 2 3 4 5 6\ntrack 1\n\xed\xa0\x80\n", "sync.txt:3: '\\xed\\xa0\\x80' is not a time in seconds"},
      {"parts 0 1 2 3 4 5 6\nzeit\xc3\xa4\n", "sync.txt:2: unknown section 'zeit\xc3\xa4': the sections are 'parts' and 'track 1' to 'track 4'"},
      {"parts 0 1 2 3 4 5 6\ntrack \xc2\x85\n", "sync.txt:2: 'track \\xc2\\x85': the tracks are 1 to 4"},
      // A cut at the quoting limit falls before a character, never inside one.
      {"parts 0 1 2 3 4 5 6\ntrack 1\n" + std::string(31, '9') + "\xc3\xa4x\n",
       "sync.txt:3: '" + std::string(31, '9') + "...' is not a time in seconds"},
      {tooLong, "sync.txt:1: longer than 4096 characters"},
      {"parts 0 1 2 3 4 5 6 7\n", "sync.txt:1: more than 7 part start times"},
      {"parts 0 1 2\n3 4\n" "track 1\ntrack 2\ntrack 3\ntrack 4\n",
       "sync.txt:2: 'parts' gives 5 start time(s), the show has 7 parts"},
      {"\nparts\ntrack 1\ntrack 2\ntrack 3\ntrack 4\n", "sync.txt:2: 'parts' gives 0 start time(s), the show has 7 parts"},
      {"parts 0.5 1 2 3 4 5 6\ntrack 1\ntrack 2\ntrack 3\ntrack 4\n",
       "sync.txt:1: the first start time is 0.5: the show's first part begins at 0"},
      {"parts 0 22.8\n34\n30 40 50 60\ntrack 1\ntrack 2\ntrack 3\ntrack 4\n",
       "sync.txt:3: start time 4 (30) is not after start time 3 (34)"},
      {"parts 0 1 1 3 4 5 6\ntrack 1\ntrack 2\ntrack 3\ntrack 4\n",
       "sync.txt:1: start time 3 (1) is not after start time 2 (1)"},
      {"parts 0 1 2 3 4 5 120\ntrack 1\ntrack 2\ntrack 3\ntrack 4\n",
       "sync.txt:1: start time 7 (120) is not before the show's end (120)"},
      {"parts 0 1 2 3 4 5 6\ntrack 1\ntrack 2\ntrack 4\n",
       "sync.txt: no 'track 3' section (a track without cues is its line alone)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    SyncTables out = BuiltInSync();
    out.cueTimes[0] = {42.0f};
    const SyncTables before = out;
    std::string error;
    EXPECT_FALSE(LoadSyncFile(Bytes(c.text), "sync.txt", out, error));
    EXPECT_EQ(error, c.message);
    EXPECT_TRUE(out == before) << "a refused file changed the tables";
  }
}

TEST(SyncFile, LimitsHoldExactlyAtTheirBounds) {
  // A line of exactly the longest length, and a track of exactly the most cues, are fine.
  std::string longest = "parts 0 10 20 30 40 50 60";
  longest += std::string(SYNC_LINE_MAX_LENGTH - longest.size(), ' ');
  ASSERT_EQ(longest.size(), size_t(SYNC_LINE_MAX_LENGTH));
  std::string cues;
  for (int i = 0; i < MAX_TRACK_CUES; ++i) cues += std::to_string(i % 120) + (i % 20 == 19 ? "\n" : " ");
  const std::string rest = "track 2\ntrack 3\ntrack 4\n";
  const SyncTables full = Load(longest + "\r\ntrack 1\n" + cues + rest);
  EXPECT_EQ(full.cueTimes[0].size(), size_t(MAX_TRACK_CUES));
  EXPECT_EQ(full.cueTimes[0][MAX_TRACK_CUES - 1], float((MAX_TRACK_CUES - 1) % 120));

  SyncTables out;
  std::string error;
  const std::string oneMore = longest + "\ntrack 1\n" + cues + "\n\n7\n" + rest;
  EXPECT_FALSE(LoadSyncFile(Bytes(oneMore), "sync.txt", out, error));
  EXPECT_EQ(error, "sync.txt:" + std::to_string(2 + MAX_TRACK_CUES / 20 + 3) + ": track 1 holds more than 10000 cues");

  // The size limit holds whatever the bytes: one over is refused before anything is read.
  std::string big = SmallFile();
  while (big.size() < size_t(SYNC_FILE_MAX_SIZE)) {
    const size_t line = std::min<size_t>(1000, size_t(SYNC_FILE_MAX_SIZE) - big.size());
    big += std::string(line - 1, '#') + "\n";
  }
  ASSERT_EQ(big.size(), size_t(SYNC_FILE_MAX_SIZE));
  EXPECT_TRUE(LoadSyncFile(Bytes(big), "mine.txt", out, error)) << error;
  big.push_back('#');
  EXPECT_FALSE(LoadSyncFile(Bytes(big), "mine.txt", out, error));
  EXPECT_EQ(error, "mine.txt: larger than 1 MiB");
}

TEST(SyncFile, WarnsOfCuesThatNeverFire) {
  SyncTables tables = Load(SmallFile("119 120 120.5 200 3"));
  tables.cueTimes[3] = {130.0f};
  const std::vector<std::string> warnings = SyncWarnings(tables);
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0], "track 1: 2 cue(s) after the show's end (120 s) never fire, the first at 120.5");
  EXPECT_EQ(warnings[1], "track 4: 1 cue(s) after the show's end (120 s) never fire, the first at 130");
  EXPECT_TRUE(SyncWarnings(BuiltInSync()).empty());
}

TEST(SyncFile, WriteTextFileReplacesWholeOrRefuses) {
  testsupport::TempFolder folder;
  const std::string path = folder / "sync.txt";
  std::string error;
  ASSERT_TRUE(WriteTextFile(path, "first\n", false, error)) << error;
  // Without replace an existing file stays as it is.
  EXPECT_FALSE(WriteTextFile(path, "second\n", false, error));
  EXPECT_EQ(error, path + " already exists; it is left as it is");
  const std::vector<uint8_t> first = testsupport::ReadBytes(path);
  EXPECT_EQ(std::string(first.begin(), first.end()), "first\n");
  ASSERT_TRUE(WriteTextFile(path, "third\n", true, error)) << error;
  const std::vector<uint8_t> third = testsupport::ReadBytes(path);
  EXPECT_EQ(std::string(third.begin(), third.end()), "third\n");
  // No temporary file is left behind, and a folder that is not there is an error.
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path)) entries += entry.is_regular_file();
  EXPECT_EQ(entries, 1);
  EXPECT_FALSE(WriteTextFile(folder / "no/such/folder/sync.txt", "x", true, error));
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
  // The longest name most file systems take (255 bytes) is written too: the temporary beside it
  // has a short name of its own.
  for (size_t length : {size_t(250), size_t(255)}) {
    const std::string longPath = folder / std::string(length - 4, 's').append(".txt");
    ASSERT_TRUE(WriteTextFile(longPath, "long\n", false, error)) << length << ": " << error;
    EXPECT_EQ(testsupport::ReadBytes(longPath).size(), 5u);
  }
  // A link under the name is replaced, and the file it leads to is left as it was.
  testsupport::WriteFile(folder / "other.txt", "other\n");
  std::filesystem::create_symlink("other.txt", folder / "link.txt");
  std::filesystem::create_hard_link(folder / "other.txt", folder / "hard.txt");
  for (const char* name : {"link.txt", "hard.txt"}) {
    ASSERT_TRUE(WriteTextFile(folder / name, "new\n", true, error)) << error;
    EXPECT_FALSE(std::filesystem::is_symlink(folder / name));
    const std::vector<uint8_t> other = testsupport::ReadBytes(folder / "other.txt");
    EXPECT_EQ(std::string(other.begin(), other.end()), "other\n");
  }
}

class ShowSyncFile : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path);
    DataArchiveReset();
  }
  void TearDown() override {
    DataArchiveReset();
    std::filesystem::current_path(previous);
  }
  static void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  testsupport::TempFolder folder;
  std::filesystem::path previous;
};

TEST_F(ShowSyncFile, IsFoundOnDiskOrInDataAndIsOptional) {
  SyncTables tables;
  std::string error;
  bool found = true;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(ReadShowSync(tables, error, &found));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // a missing sync.txt is no problem
  EXPECT_FALSE(found);
  EXPECT_TRUE(tables == BuiltInSync());

  std::filesystem::create_directory("data");
  Write("data/sync.txt", SmallFile("2.5"));
  ASSERT_TRUE(ReadShowSync(tables, error, &found)) << error;
  EXPECT_TRUE(found);
  EXPECT_EQ(tables.cueTimes[0], std::vector<float>{2.5f});

  Write("sync.txt", SmallFile("3.5"));  // the working directory comes first
  ASSERT_TRUE(ReadShowSync(tables, error, &found)) << error;
  EXPECT_EQ(tables.cueTimes[0], std::vector<float>{3.5f});

  Write("sync.txt", SmallFile("3.5 x"));
  const SyncTables before = tables;
  EXPECT_FALSE(ReadShowSync(tables, error, &found));
  EXPECT_TRUE(found);
  EXPECT_EQ(error, "sync.txt:3: 'x' is not a time in seconds");
  EXPECT_TRUE(tables == before);
}
