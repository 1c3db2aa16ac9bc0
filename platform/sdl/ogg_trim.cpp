// Where the Ogg pages of a music file end: the bytes its decoder is given, without what trails them.
#include "platform/sdl/ogg_trim.h"

#include <string.h>

#include <array>
#include <cstring>

namespace {

constexpr size_t HEADER_SIZE = 27;  // up to and including the segment count
constexpr size_t CHECKSUM_AT = 22;

constexpr std::array<uint32_t, 256> ChecksumTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t value = i << 24;
    for (int bit = 0; bit < 8; ++bit) value = (value & 0x80000000u) != 0 ? value << 1 ^ 0x04c11db7u : value << 1;
    table[i] = value;
  }
  return table;
}
constexpr std::array<uint32_t, 256> CHECKSUM_TABLE = ChecksumTable();

uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

// The length of the page that begins at `at` when its header, segment table and body lie inside
// bytes; 0 when they do not, or when the header is not one of a page.
size_t PageLength(std::span<const uint8_t> bytes, size_t at) {
  const size_t room = bytes.size() - at;
  const uint8_t* page = bytes.data() + at;
  // Capture pattern, stream structure version 0, and no header type flags beyond the three defined.
  if (room < HEADER_SIZE || std::memcmp(page, "OggS", 4) != 0 || page[4] != 0 || (page[5] & ~7) != 0) return 0;
  const size_t segments = page[26];
  if (room < HEADER_SIZE + segments) return 0;
  size_t length = HEADER_SIZE + segments;
  for (size_t i = 0; i < segments; ++i) length += page[HEADER_SIZE + i];
  return length <= room ? length : 0;
}

}  // namespace

uint32_t OggPageChecksum(std::span<const uint8_t> page) {
  uint32_t crc = 0;
  for (size_t i = 0; i < page.size(); ++i) {
    const uint8_t byte = i >= CHECKSUM_AT && i < CHECKSUM_AT + 4 ? 0 : page[i];
    crc = crc << 8 ^ CHECKSUM_TABLE[(crc >> 24 ^ byte) & 0xFF];
  }
  return crc;
}

size_t OggDataEnd(std::span<const uint8_t> bytes) {
  if (bytes.size() < 4 || std::memcmp(bytes.data(), "OggS", 4) != 0) return bytes.size();
  if (bytes.size() < HEADER_SIZE) return 0;
  int damaged = 0;
  // Candidates are the places of an 'O' where a page header still fits, from the last to the
  // first; memrchr passes over the bytes between them (zeros, say) at the speed of memory.
  size_t before = bytes.size() - HEADER_SIZE + 1;
  while (before > 0) {
    const void* found = memrchr(bytes.data(), 'O', before);
    if (found == nullptr) return 0;
    const size_t at = size_t(static_cast<const uint8_t*>(found) - bytes.data());
    before = at;
    const size_t length = PageLength(bytes, at);
    if (length == 0) continue;
    if (OggPageChecksum(bytes.subspan(at, length)) == Le32(bytes.data() + at + CHECKSUM_AT)) return at + length;
    if (++damaged > OGG_DAMAGED_PAGES_MAX) return 0;
  }
  return 0;
}
