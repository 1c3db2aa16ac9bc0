// Tests of where the Ogg pages of a music file end: the pack's track, and pages made in the test
// with what may trail them.
#include "platform/sdl/ogg_trim.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/content/content_archive.h"
#include "tests/support/ogg_pages.h"
#include "tests/support/wav_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;
using testsupport::OggPage;

// Appends the parts in the order given, so a case can be built as whole pages followed by whatever
// trails them.
Bytes Joined(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Byte i is seed + 7·i, kept to 8 bits, so bodies made with different seeds differ and a flipped
// bit is certain to change the checksum's input.
Bytes Body(size_t n, uint8_t seed) {
  Bytes body(n);
  for (size_t i = 0; i < n; ++i) body[i] = uint8_t(seed + i * 7);
  return body;
}

}  // namespace

// Every page of the pack's track (written by libvorbis) carries the checksum computed here.
TEST(OggTrim, ChecksumsAgreeWithTheEncoders) {
  const std::vector<uint8_t>& ogg = content_test::Pack().at("qv2.ogg");
  int pages = 0;
  // Steps through the track one page at a time by the length the test helper reads from each
  // header; the assertion below stops a page that claims more bytes than remain before its
  // checksum is computed over them.
  for (size_t at = 0; at < ogg.size(); at += testsupport::OggPageLength(ogg, at), ++pages) {
    ASSERT_LE(at + testsupport::OggPageLength(ogg, at), ogg.size());
    // The Ogg page header keeps its CRC little-endian at byte 22, and the value computed over the
    // whole page must equal it.
    const uint32_t stored = content_test::LittleU32(ogg.data() + at + 22);
    ASSERT_EQ(OggPageChecksum(std::span(ogg).subspan(at, testsupport::OggPageLength(ogg, at))), stored) << pages;
  }
  EXPECT_GT(pages, 10);
  // A track made of nothing but whole pages ends exactly at its last byte.
  EXPECT_EQ(OggDataEnd(ogg), ogg.size());
}

TEST(OggTrim, EndsAfterTheLastWholePage) {
  // Three whole pages; the expected end in most cases below is the size of these three joined.
  const Bytes first = OggPage(7, 0, 0, Body(40, 1), 2);
  const Bytes second = OggPage(7, 1, 4096, Body(600, 2));
  const Bytes last = OggPage(7, 2, 8192, Body(300, 3), 4);
  const Bytes pages = Joined({first, second, last});
  Bytes damaged = OggPage(7, 3, 9000, Body(100, 4));
  // Flipping the low bit of the last body byte keeps the page's length but breaks its stored
  // checksum.
  damaged.back() ^= 1;
  // One byte short, so this page never counts as whole.
  const Bytes cut(last.begin(), last.end() - 1);
  // Text that looks like the start of pages but holds none whole.
  const char lookalike[] = "OOOggSOggS\0\0OggS\0\x09OggS";
  const Bytes wav = testsupport::StereoWav(100, [](int k) { return int16_t(k); });
  Bytes manyDamaged = pages;
  // One more damaged page than the limit here, exactly the limit in fewDamaged: the first case
  // yields 0, the second still ends after the good pages.
  for (int i = 0; i <= OGG_DAMAGED_PAGES_MAX; ++i) manyDamaged.insert(manyDamaged.end(), damaged.begin(), damaged.end());
  Bytes fewDamaged = pages;
  for (int i = 0; i < OGG_DAMAGED_PAGES_MAX; ++i) fewDamaged.insert(fewDamaged.end(), damaged.begin(), damaged.end());

  struct Case {
    const char* what;
    Bytes bytes;
    size_t end;
  } cases[] = {
      {"pages only", pages, pages.size()},
      {"a megabyte of zeros after them", Joined({pages, Bytes(1 << 20, 0)}), pages.size()},
      {"a page with a wrong checksum after them", Joined({pages, damaged}), pages.size()},
      {"as many of those as are looked past", fewDamaged, pages.size()},
      {"more of those than are looked past", manyDamaged, 0},
      {"the last page cut short", Joined({first, second, cut}), first.size() + second.size()},
      {"text that looks like pages", Joined({pages, Bytes(lookalike, lookalike + sizeof lookalike - 1)}), pages.size()},
      {"a page alone", first, first.size()},
      {"the start of a page and nothing whole", Bytes(first.begin(), first.begin() + 30), 0},
      {"a bare capture pattern", Bytes{'O', 'g', 'g', 'S'}, 0},
      {"not Ogg (a WAV file)", wav, wav.size()},
      {"not Ogg, and zeros", Bytes(100, 0), 100},
      {"nothing", Bytes{}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Data that holds no page at all, such as the WAV file or plain zeros, keeps its whole size,
    // while a bare capture pattern or a lone partial page yields 0.
    EXPECT_EQ(OggDataEnd(c.bytes), c.end);
  }
}
