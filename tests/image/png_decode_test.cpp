// Tests of PNG decoding: every colour type and depth, interlacing, damaged files, the size limit.
#include "image/png_decode.h"

#include <gtest/gtest.h>

#include <cctype>
#include <zlib.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/chunks.h"
#include "tests/support/png_writer.h"

namespace {

using testsupport::ChunkFromBytes;
using testsupport::MissingChunk;
using testsupport::PngLayout;
using testsupport::WritePng;

// With nine columns, rows at depths 1, 2 and 4 take 9, 18 and 36 bits, never a whole number of
// bytes, so every packed row ends in a padded byte.
constexpr int W = 9;  // odd sizes so that every interlace pass has its own shape
constexpr int H = 7;

// The cast wraps the sum modulo 256, for example Sample(0, 0, 1) = 74 and Sample(3, 0, 0) = 90;
// the channel term keeps a pixel's channels apart, and channel 3 serves as alpha.
uint8_t Sample(int x, int y, int channel) { return static_cast<uint8_t>(x * 29 + y * 53 + channel * 71 + 3); }

// Each case has a builder rather than one stored layout, so the test can build a fresh layout, set
// its interlace flag and write it again; expected gives the packed colour the decoder must produce
// at (x, y).
struct DecodeCase {
  const char* what;
  std::function<PngLayout()> build;
  std::function<uint32_t(int x, int y)> expected;
  int hasAlpha;
};

// Lets the test framework print a case by its label, not as the raw bytes of its std::function
// members.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.what; }

// Appends a 16-bit sample whose low byte must be dropped (0xFF would round up a rounding scaler).
void Put16(std::string& row, uint8_t high) {
  row.push_back(static_cast<char>(high));
  row.push_back('\xFF');
}

// Only the header fields are set here; rows, palette and the transparency and interlace settings
// keep their PngLayout defaults until callers fill them.
PngLayout Layout(int width, int height, int colourType, int depth) {
  PngLayout layout;
  layout.width = width;
  layout.height = height;
  layout.colourType = colourType;
  layout.bitDepth = depth;
  return layout;
}

// 16-bit samples go high byte first with a low byte of 0xFF, so the expected colours of the 16-bit
// cases are the same as those of the 8-bit ones.
PngLayout TrueColour(int colourType, int depth) {
  PngLayout layout = Layout(W, H, colourType, depth);
  const int channels = colourType == PNG_COLOR_TYPE_RGBA ? 4 : 3;
  for (int y = 0; y < H; ++y) {
    std::string row;
    for (int x = 0; x < W; ++x) {
      for (int c = 0; c < channels; ++c) {
        if (depth == 16) {
          Put16(row, Sample(x, y, c));
        } else {
          row.push_back(static_cast<char>(Sample(x, y, c)));
        }
      }
    }
    layout.rows.push_back(row);
  }
  return layout;
}

// Grey (and grey with alpha) at any depth; grey level of (x, y) is (x + y) % levels.
int GreyLevel(int x, int y, int depth) { return (x + 2 * y) % (depth >= 8 ? 256 : 1 << depth); }

// Depths below 8 pack pixels from the most significant bit down: each level is shifted in, and a
// byte goes out once eight bits have gathered, so at depth 2 four pixels share one byte.
PngLayout Grey(int colourType, int depth) {
  PngLayout layout = Layout(W, H, colourType, depth);
  for (int y = 0; y < H; ++y) {
    std::string row;
    int bits = 0, acc = 0;
    for (int x = 0; x < W; ++x) {
      const int level = GreyLevel(x, y, depth);
      if (depth < 8) {
        acc = acc << depth | level;
        bits += depth;
        if (bits == 8) {
          row.push_back(static_cast<char>(acc));
          bits = acc = 0;
        }
      } else if (depth == 16) {
        Put16(row, static_cast<uint8_t>(level));
        if (colourType == PNG_COLOR_TYPE_GRAY_ALPHA) Put16(row, Sample(x, y, 3));
      } else {
        row.push_back(static_cast<char>(level));
        if (colourType == PNG_COLOR_TYPE_GRAY_ALPHA) row.push_back(static_cast<char>(Sample(x, y, 3)));
      }
    }
    // The leftover pixels are moved to the top of the last byte and the low bits stay zero; at
    // depth 1 the ninth pixel becomes acc << 7.
    if (bits > 0) row.push_back(static_cast<char>(acc << (8 - bits)));
    layout.rows.push_back(row);
  }
  return layout;
}

// Palette of 16 colours; pixel (x, y) uses entry (x + 3y) % 16. alphaEntries: how many tRNS entries.
PngLayout Palette(int depth, int alphaEntries) {
  // Depth 2 can hold only 4 entries, so both this builder and PaletteColour wrap the index at
  // min(16, 2^depth).
  PngLayout layout = Layout(W, H, PNG_COLOR_TYPE_PALETTE, depth);
  const int entries = std::min(16, 1 << depth);
  for (int i = 0; i < entries; ++i) {
    layout.palette.push_back(png_color{Sample(i, 0, 0), Sample(i, 0, 1), Sample(i, 0, 2)});
  }
  // Only the first alphaEntries entries get a tRNS value of i * 40; any later entries stay opaque.
  for (int i = 0; i < alphaEntries; ++i) layout.paletteAlpha.push_back(static_cast<uint8_t>(i * 40));
  for (int y = 0; y < H; ++y) {
    std::string row;
    int bits = 0, acc = 0;
    for (int x = 0; x < W; ++x) {
      const int index = (x + 3 * y) % entries;
      // At depth 8 each index fills a whole byte, so the bit packing below is skipped.
      if (depth == 8) {
        row.push_back(static_cast<char>(index));
        continue;
      }
      acc = acc << depth | index;
      bits += depth;
      if (bits == 8) {
        row.push_back(static_cast<char>(acc));
        bits = acc = 0;
      }
    }
    if (bits > 0) row.push_back(static_cast<char>(acc << (8 - bits)));
    layout.rows.push_back(row);
  }
  return layout;
}

// This must use the same index formula as Palette. At depth 4 with five alpha entries, (1, 1)
// gives index 4 and alpha 160, and (2, 1) gives index 5, which is opaque.
uint32_t PaletteColour(int x, int y, int depth, int alphaEntries) {
  const int index = (x + 3 * y) % std::min(16, 1 << depth);
  const int alpha = index < alphaEntries ? index * 40 : 255;
  return PackColour(Sample(index, 0, 0), Sample(index, 0, 1), Sample(index, 0, 2), alpha);
}

uint32_t GreyColour(int x, int y, int depth, int alpha) {
  const int level = GreyLevel(x, y, depth);
  // Low depths are stretched to 0..255, so depth 2 level 1 gives 1 * 255 / 3 = 85 and depth 1
  // level 1 gives 255; at depths 8 and 16 the level is already a byte.
  const int g = depth >= 8 ? level : level * 255 / ((1 << depth) - 1);
  return PackColour(g, g, g, alpha);
}

// hasAlpha is expected to be 1 exactly for the cases with an alpha channel or a tRNS chunk.
const DecodeCase kDecodeCases[] = {
    {"rgb 8", [] { return TrueColour(PNG_COLOR_TYPE_RGB, 8); },
     [](int x, int y) { return PackColour(Sample(x, y, 0), Sample(x, y, 1), Sample(x, y, 2), 255); }, 0},
    {"rgb 16", [] { return TrueColour(PNG_COLOR_TYPE_RGB, 16); },
     [](int x, int y) { return PackColour(Sample(x, y, 0), Sample(x, y, 1), Sample(x, y, 2), 255); }, 0},
    {"rgba 8", [] { return TrueColour(PNG_COLOR_TYPE_RGBA, 8); },
     [](int x, int y) { return PackColour(Sample(x, y, 0), Sample(x, y, 1), Sample(x, y, 2), Sample(x, y, 3)); }, 1},
    {"rgba 16", [] { return TrueColour(PNG_COLOR_TYPE_RGBA, 16); },
     [](int x, int y) { return PackColour(Sample(x, y, 0), Sample(x, y, 1), Sample(x, y, 2), Sample(x, y, 3)); }, 1},
    {"palette 8", [] { return Palette(8, 0); }, [](int x, int y) { return PaletteColour(x, y, 8, 0); }, 0},
    {"palette 2", [] { return Palette(2, 0); }, [](int x, int y) { return PaletteColour(x, y, 2, 0); }, 0},
    {"palette 4 with tRNS", [] { return Palette(4, 5); }, [](int x, int y) { return PaletteColour(x, y, 4, 5); }, 1},
    {"grey 1", [] { return Grey(PNG_COLOR_TYPE_GRAY, 1); }, [](int x, int y) { return GreyColour(x, y, 1, 255); }, 0},
    {"grey 2", [] { return Grey(PNG_COLOR_TYPE_GRAY, 2); }, [](int x, int y) { return GreyColour(x, y, 2, 255); }, 0},
    {"grey 4", [] { return Grey(PNG_COLOR_TYPE_GRAY, 4); }, [](int x, int y) { return GreyColour(x, y, 4, 255); }, 0},
    {"grey 8", [] { return Grey(PNG_COLOR_TYPE_GRAY, 8); }, [](int x, int y) { return GreyColour(x, y, 8, 255); }, 0},
    {"grey 16", [] { return Grey(PNG_COLOR_TYPE_GRAY, 16); }, [](int x, int y) { return GreyColour(x, y, 16, 255); }, 0},
    {"grey alpha 8", [] { return Grey(PNG_COLOR_TYPE_GRAY_ALPHA, 8); },
     [](int x, int y) { return GreyColour(x, y, 8, Sample(x, y, 3)); }, 1},
    {"grey alpha 16", [] { return Grey(PNG_COLOR_TYPE_GRAY_ALPHA, 16); },
     [](int x, int y) { return GreyColour(x, y, 16, Sample(x, y, 3)); }, 1},
    {"grey 8 with tRNS",
     [] {
       PngLayout layout = Grey(PNG_COLOR_TYPE_GRAY, 8);
       layout.greyTransparent = true;
       // Pixels whose level is 6, such as (6, 0), (4, 1), (2, 2) and (0, 3), must come out with
       // alpha 0 and all others opaque.
       layout.greyTransparentValue = 6;
       return layout;
     },
     [](int x, int y) { return GreyColour(x, y, 8, GreyLevel(x, y, 8) == 6 ? 0 : 255); }, 1},
};

class DecodePngTest : public ::testing::TestWithParam<DecodeCase> {};

// Both the plain and the interlaced file must decode to the same expected pixels, and the decoder
// must print nothing, since the failure tests show it prints the file name when it fails.
TEST_P(DecodePngTest, PixelsMatchAndInterlacedTwinIsTheSame) {
  const DecodeCase& c = GetParam();
  for (bool interlaced : {false, true}) {
    PngLayout layout = c.build();
    layout.interlaced = interlaced;
    const std::string file = WritePng(layout);
    ASSERT_FALSE(file.empty()) << c.what;
    testing::internal::CaptureStdout();
    Image image = DecodePng(ChunkFromBytes(file, "pic.png"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.what;
    ASSERT_EQ(image.width, W) << c.what;
    ASSERT_EQ(image.height, H) << c.what;
    EXPECT_EQ(image.hasAlpha, c.hasAlpha) << c.what;
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) {
        // The index assumes the decoded pixels are packed W to a row with no padding.
        ASSERT_EQ(image.pixels[y * W + x], c.expected(x, y))
            << c.what << (interlaced ? " interlaced" : "") << " at " << x << "," << y;
      }
    }
    ImageFree(image);
  }
}

// Characters other than letters and digits become underscores, since test names may not contain
// them; "palette 4 with tRNS" becomes palette_4_with_tRNS.
INSTANTIATE_TEST_SUITE_P(ColourTypes, DecodePngTest, ::testing::ValuesIn(kDecodeCases),
                         [](const ::testing::TestParamInfo<DecodeCase>& info) {
                           std::string name;
                           for (const char* c = info.param.what; *c != '\0'; ++c) {
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           }
                           return name;
                         });

void PutBe32(std::string& out, uint32_t v) {
  // Writes the most significant byte first, as PNG lengths, sizes and CRCs are stored.
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A PNG signature and a correct IHDR chunk, and nothing after it.
std::string HeaderOnly(uint32_t width, uint32_t height) {
  std::string out("\x89PNG\r\n\x1a\n", 8);
  std::string chunk = "IHDR";
  PutBe32(chunk, width);
  PutBe32(chunk, height);
  // Bit depth 8, colour type 6 (RGBA), then the compression, filter and interlace bytes, all zero,
  // fill out the 13 bytes of IHDR data.
  chunk += std::string("\x08\x06\x00\x00\x00", 5);
  PutBe32(out, 13);
  out += chunk;
  // The CRC covers the chunk type and data but not the length, which is why the length goes out
  // before the chunk string is appended.
  PutBe32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), chunk.size())));
  return out;
}

TEST(DecodePngFailureTest, DamagedFilesGiveAnEmptyImageAndTheName) {
  const std::string good = WritePng(TrueColour(PNG_COLOR_TYPE_RGBA, 8));
  std::string corrupt = good;
  const size_t idat = corrupt.find("IDAT");
  ASSERT_NE(idat, std::string::npos);
  // The flipped byte lies six bytes into the IDAT data, inside the compressed stream.
  corrupt[idat + 10] = static_cast<char>(corrupt[idat + 10] ^ 0x55);
  struct Case {
    const char* what;
    std::string bytes;
    bool missing = false;  // no file at all rather than these bytes
  };
  const Case cases[] = {
      {"not a png", "this is not a picture"},
      {"missing file", "", true},
      {"corrupt data", corrupt},
      {"truncated", good.substr(0, good.size() / 2)},
      {"truncated after the header", good.substr(0, 33)},
      {"huge header", HeaderOnly(100000, 100000)},
      {"one side above the limit", HeaderOnly(PNG_MAX_SIDE + 1, 1)},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // A missing case asks for a chunk that has no file behind it, rather than an empty one.
    Image image = DecodePng(c.missing ? MissingChunk("broken.png") : ChunkFromBytes(c.bytes, "broken.png"));
    const std::string out = testing::internal::GetCapturedStdout();
    // Anything written to stderr is thrown away; only stdout is checked, and it must hold the file
    // name and nothing else.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "broken.png") << c.what;
    EXPECT_EQ(image.width, 0) << c.what;
    EXPECT_EQ(image.height, 0) << c.what;
    EXPECT_EQ(image.pixels, nullptr) << c.what;
  }
}

TEST(DecodePngFailureTest, SideAtTheLimitIsAccepted) {
  // A single row of width PNG_MAX_SIDE keeps the file small while the side sits exactly at the
  // limit; grey 0x10 must expand to opaque 0xFF101010.
  PngLayout layout = Layout(PNG_MAX_SIDE, 1, PNG_COLOR_TYPE_GRAY, 8);
  layout.rows.push_back(std::string(PNG_MAX_SIDE, '\x10'));
  Image image = DecodePng(ChunkFromBytes(WritePng(layout)));
  ASSERT_EQ(image.width, PNG_MAX_SIDE);
  EXPECT_EQ(image.pixels[PNG_MAX_SIDE - 1], 0xFF101010u);
  ImageFree(image);
}

}  // namespace
