// Tests of the sequential chunk readers: byte copies with short reads, and CR LF line cutting.
#include "base/mem_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "base/fatal.h"
#include "tests/support/chunks.h"

namespace {

using testsupport::ChunkFromBytes;

TEST(ReadMemTest, CopiesWhatIsLeftThenNothing) {
  std::string bytes(100, '\0');
  for (int i = 0; i < 100; ++i) bytes[i] = static_cast<char>(i);
  MemChunk chunk = ChunkFromBytes(bytes);

  uint8_t out[16];
  std::memset(out, 0xEE, sizeof out);
  int32_t count = -1;
  ReadMem(chunk, out, 10, &count);
  EXPECT_EQ(count, 10);
  EXPECT_EQ(chunk.pos, 10);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[9], 9);

  chunk.pos = 95;
  std::memset(out, 0xEE, sizeof out);
  ReadMem(chunk, out, 10, &count);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(chunk.pos, 100);
  EXPECT_EQ(out[0], 95);
  EXPECT_EQ(out[4], 99);
  EXPECT_EQ(out[5], 0xEE);  // nothing written past the copied bytes

  ReadMem(chunk, out, 10, &count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(chunk.pos, 100);
}

TEST(ReadMemTest, ExactRemainderAndEmptyChunks) {
  MemChunk chunk = ChunkFromBytes("abcd");
  char out[8] = {};
  int32_t count = -1;
  ReadMem(chunk, out, 4, &count);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(chunk.pos, 4);
  EXPECT_STREQ(out, "abcd");

  MemChunk missing;  // a file that was not found: no data at all
  ReadMem(missing, out, 4, &count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(missing.pos, 0);
}

struct LineCase {
  const char* label;
  std::string bytes;
  std::vector<std::string> lines;
  std::vector<int32_t> lengths;
  std::vector<int32_t> positions;
};

TEST(ReadMemLineTest, CutsLinesAtTheLineFeed) {
  const LineCase cases[] = {
      {"CR LF lines", std::string("ab\r\ncd\r\n"), {"ab", "cd"}, {3, 3}, {4, 8}},
      // The byte before the line feed ends the line even when it is not a CR.
      {"bare LF drops the last character", std::string("abc\nxy\n"), {"ab", "x"}, {3, 2}, {4, 7}},
      {"line feed at index 0", std::string("\n\r\nz\r\n"), {"", "", "z"}, {0, 1, 2}, {1, 3, 6}},
      {"last line without line feed", std::string("ab\r\nend"), {"ab", "end"}, {3, 4}, {4, 7}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.label);
    MemChunk chunk = ChunkFromBytes(c.bytes);
    for (size_t k = 0; k < c.lines.size(); ++k) {
      char buffer[64];
      std::memset(buffer, 'X', sizeof buffer);
      int32_t length = -1;
      ReadMemLine(chunk, buffer, sizeof buffer, &length);
      EXPECT_EQ(std::string(buffer), c.lines[k]);
      EXPECT_EQ(length, c.lengths[k]);
      EXPECT_EQ(chunk.pos, c.positions[k]);
    }
  }
}

TEST(ReadMemLineTest, LineThatFillsTheBufferExactlyWithItsLineFeed) {
  // 1022 characters, CR, LF: exactly 1024 bytes, the largest line a 1024-byte buffer takes.
  MemChunk chunk = ChunkFromBytes(std::string(1022, 'a') + "\r\n" + "b\r\n");
  char buffer[1024];
  int32_t length = 0;
  ReadMemLine(chunk, buffer, sizeof buffer, &length);
  EXPECT_EQ(std::strlen(buffer), 1022u);
  EXPECT_EQ(length, 1023);
  EXPECT_EQ(chunk.pos, 1024);
  ReadMemLine(chunk, buffer, sizeof buffer, &length);
  EXPECT_STREQ(buffer, "b");
}

TEST(ReadMemLineDeathTest, UnreadableLinesEndTheProgramWithAnError) {
  struct Case {
    const char* label;
    std::string bytes;
  } cases[] = {
      {"line longer than the buffer", std::string(1100, 'x') + "\r\n"},
      {"nothing left to read", std::string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EXIT(
        {
          MemChunk chunk = ChunkFromBytes(c.bytes);
          char buffer[1024];
          int32_t length = 0;
          ReadMemLine(chunk, buffer, sizeof buffer, &length);
        },
        testing::ExitedWithCode(EXIT_FATAL_DATA), "");
  }
}

TEST(ReadMemLineDeathTest, PrintsTheErrorLineOnStandardOutput) {
  // The death test matcher sees only standard error, so standard output is sent there first.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        MemChunk chunk = ChunkFromBytes(std::string(1100, 'x'));
        char buffer[1024];
        ReadMemLine(chunk, buffer, sizeof buffer, nullptr);
      },
      testing::ExitedWithCode(EXIT_FATAL_DATA), "^ReadMemLine error!\n$");
}

}  // namespace
