// Hostile PNG files: chunk lengths that would make libpng allocate up to 2 GiB, and ancillary
// chunks that must not change the pixels.
#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "image/png_decode.h"
#include "tests/support/chunks.h"
#include "tests/support/png_writer.h"

#if defined(__SANITIZE_ADDRESS__)
#define QV_HAS_MALLOC_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_HAS_MALLOC_HOOKS 1
#endif
#endif

#ifdef QV_HAS_MALLOC_HOOKS
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
#endif

namespace {

using testsupport::ChunkFromBytes;
using testsupport::PngLayout;
using testsupport::WritePng;

// The largest single allocation while recording, seen through the sanitizer's allocator hooks.
std::atomic<bool> recording{false};
std::atomic<size_t> largest{0};

#ifdef QV_HAS_MALLOC_HOOKS
void OnMalloc(const volatile void*, size_t size) {
  if (recording.load(std::memory_order_relaxed) && size > largest.load(std::memory_order_relaxed)) {
    largest.store(size, std::memory_order_relaxed);
  }
}
void OnFree(const volatile void*) {}
bool hooksInstalled = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
#else
bool hooksInstalled = false;
#endif

std::string Be32(uint32_t v) {
  return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// A chunk with its CRC; `length` is what the header declares, whatever data follows.
std::string PngChunk(const char* type, const std::string& data, uint32_t length) {
  const std::string body = std::string(type, 4) + data;
  const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), unsigned(body.size())));
  return Be32(length) + body + Be32(crc);
}

// A 4 x 2 RGB picture with the given bytes spliced in right after its header chunk.
std::string PictureWith(const std::string& afterHeader) {
  PngLayout layout;
  layout.width = 4;
  layout.height = 2;
  layout.rows = {std::string("\x10\x20\x30\x40\x50\x60\x70\x80\x90\xA0\xB0\xC0", 12),
                 std::string("\xC1\xB1\xA1\x91\x81\x71\x61\x51\x41\x31\x21\x11", 12)};
  std::string png = WritePng(layout);
  constexpr size_t HEADER_END = 8 + 8 + 13 + 4;  // signature, then the IHDR chunk
  return png.substr(0, HEADER_END) + afterHeader + png.substr(HEADER_END);
}

// A chunk that declares about 1.9 GiB and is cut off by the end of the file: the file is refused,
// and nothing near the declared length is ever allocated for it.
TEST(DecodePngHostileTest, HugeDeclaredChunkLengthsAllocateNothingLikeThem) {
  for (const char* type : {"tEXt", "zTXt", "iTXt", "iCCP", "sPLT", "eXIf", "quAk"}) {
    SCOPED_TRACE(type);
    const std::string png = PictureWith(PngChunk(type, "key", 0x74524E53u));
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    largest = 0;
    recording = true;
    Image image = DecodePng(ChunkFromBytes(png, "huge_chunk.png"));
    recording = false;
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "huge_chunk.png");
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(image.width, 0);
    if (hooksInstalled) {
      EXPECT_LE(largest.load(), size_t{PNG_MAX_CHUNK_BYTES});
    }
  }
  if (!hooksInstalled) GTEST_SKIP() << "allocation sizes are only seen in the sanitizer build";
}

// Sound ancillary chunks are skipped unread: the pixels equal those of the bare picture.
TEST(DecodePngHostileTest, AncillaryChunksLeaveThePixelsAsTheyAre) {
  Image bare = DecodePng(ChunkFromBytes(PictureWith(""), "bare.png"));
  ASSERT_EQ(bare.width, 4);
  ASSERT_EQ(bare.height, 2);
  const std::string text = std::string("Comment\0", 8) + "made by hand";
  const std::string gamma = Be32(45455);
  const std::string extras = PngChunk("tEXt", text, uint32_t(text.size())) +
                             PngChunk("gAMA", gamma, 4) + PngChunk("pHYs", std::string(9, '\1'), 9) +
                             PngChunk("quAk", "odd", 3);
  Image dressed = DecodePng(ChunkFromBytes(PictureWith(extras), "dressed.png"));
  ASSERT_EQ(dressed.width, 4);
  ASSERT_EQ(dressed.height, 2);
  EXPECT_EQ(dressed.hasAlpha, 0);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(dressed.pixels[i], bare.pixels[i]) << "pixel " << i;
  EXPECT_EQ(bare.pixels[0], 0xFF102030u);
  ImageFree(bare);
  ImageFree(dressed);
}

}  // namespace
