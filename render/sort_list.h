// The flush's survivors in painter's order: one record a triangle, and the list that holds them.
#pragma once

#include <cstdint>

#include "base/zeroed_array.h"

// One triangle that survived the flush's tests; always moved as a whole record.
struct SortEntry {
  uint16_t depthKey = 0;  // larger = farther
  int32_t triangle = 0;   // index in the triangle list
  int32_t texture = -1;   // the triangle's texture id, or -1 when CAP_TEXTURE was off
  int32_t wireframe = 0;
};

// The flush's survivors. entries and the sort's scratch array hold MAX_TRIANGLES records each and
// are allocated once (RendererInit, or the first DepthSort), never per flush, as zeroed pages: a
// record is written whole before it is read, so none needs its declared first value.
struct SortList {
  ZeroedArray<SortEntry> entries;
  ZeroedArray<SortEntry> scratch;  // DepthSort's copy of the entries between its two passes
  int count = 0;
};

extern SortList sortList;

void SortListInit();   // allocates the entries and the scratch array; count 0
void SortListReset();  // frees them: back to the initial value
