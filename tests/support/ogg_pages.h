// Test helper: Ogg pages made, walked and rewritten with their checksums, independently of the
// program's own Ogg code.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace testsupport {

// The Ogg checksum, bit by bit: CRC-32 with the polynomial 0x04c11db7, no reflection, from 0.
inline uint32_t OggCrc(std::span<const uint8_t> bytes) {
  uint32_t crc = 0;
  for (uint8_t byte : bytes) {
    crc ^= uint32_t(byte) << 24;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) != 0 ? crc << 1 ^ 0x04c11db7u : crc << 1;
  }
  return crc;
}

// The length of the page at `at` as its header and segment table give it (no checks).
inline size_t OggPageLength(std::span<const uint8_t> bytes, size_t at) {
  const size_t segments = bytes[at + 26];
  size_t length = 27 + segments;
  for (size_t i = 0; i < segments; ++i) length += bytes[at + 27 + i];
  return length;
}

// Writes the checksum of the page at `at` into its header.
inline void SealOggPage(std::vector<uint8_t>& bytes, size_t at) {
  const size_t length = OggPageLength(bytes, at);
  for (int i = 0; i < 4; ++i) bytes[at + 22 + i] = 0;
  const uint32_t crc = OggCrc(std::span<const uint8_t>(bytes).subspan(at, length));
  for (int i = 0; i < 4; ++i) bytes[at + 22 + i] = uint8_t(crc >> (8 * i));
}

// One page holding the body as a single packet that ends on it (the body is under 255 * 255 bytes).
inline std::vector<uint8_t> OggPage(uint32_t serial, uint32_t sequence, int64_t granule,
                                    const std::vector<uint8_t>& body, uint8_t flags = 0) {
  std::vector<uint8_t> page = {'O', 'g', 'g', 'S', 0, flags};
  for (int i = 0; i < 8; ++i) page.push_back(uint8_t(uint64_t(granule) >> (8 * i)));
  for (uint32_t field : {serial, sequence, 0u}) {
    for (int i = 0; i < 4; ++i) page.push_back(uint8_t(field >> (8 * i)));
  }
  std::vector<uint8_t> lacing(body.size() / 255, 255);
  lacing.push_back(uint8_t(body.size() % 255));
  page.push_back(uint8_t(lacing.size()));
  page.insert(page.end(), lacing.begin(), lacing.end());
  page.insert(page.end(), body.begin(), body.end());
  SealOggPage(page, 0);
  return page;
}

// The Ogg stream with the granule position of every page that has one (all but the headers' 0
// and the "none" of -1) set to `granule`, each page's checksum made right again.
inline std::vector<uint8_t> WithGranulePositions(std::vector<uint8_t> ogg, int64_t granule) {
  for (size_t at = 0; at + 27 <= ogg.size(); at += OggPageLength(ogg, at)) {
    int64_t old = 0;
    for (int i = 7; i >= 0; --i) old = int64_t(uint64_t(old) << 8 | ogg[at + 6 + i]);
    if (old == 0 || old == -1) continue;
    for (int i = 0; i < 8; ++i) ogg[at + 6 + i] = uint8_t(uint64_t(granule) >> (8 * i));
    SealOggPage(ogg, at);
  }
  return ogg;
}

}  // namespace testsupport
