// Where the Ogg pages of a music file end: the bytes its decoder is given, without what trails them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The Ogg checksum of a page: CRC-32 with the polynomial 0x04c11db7, no reflection, starting from
// 0, over the page with its checksum field (bytes 22 to 25) counted as zeros.
uint32_t OggPageChecksum(std::span<const uint8_t> page);

// How many of the bytes an Ogg decoder needs: up to the end of the last whole page (a page header,
// its segment table and body all present, and its checksum right). The decoder opens a file by
// looking for its last page from the end, in steps that each read everything up to the end again:
// trailing bytes that hold no page cost it time that grows with their square (minutes for a few
// hundred megabytes of zeros). Bytes that do not begin with a page are not Ogg: all of them.
// 0 when the bytes begin like Ogg but have no whole page, or when more than OGG_DAMAGED_PAGES_MAX
// damaged pages stand after the last whole one (so that finding it never checksums much more
// than a few megabytes).
size_t OggDataEnd(std::span<const uint8_t> bytes);

constexpr int OGG_DAMAGED_PAGES_MAX = 64;
