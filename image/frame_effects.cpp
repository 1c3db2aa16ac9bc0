// The radial smear (pixel-by-pixel reference and the row-blend fast form) and the invert fade.
#include "image/frame_effects.h"

#include <array>
#include <climits>
#include <vector>

namespace {

// One quadrant of the smear: its rows and columns in visiting order, outward from the centre,
// and the starts and per-step changes of the two pull accumulators (16.16 fixed point, held in
// 64 bits so that no image height or width can overflow them; on the frame they stay far inside
// 32 bits and give the same values).
struct SmearQuadrant {
  int rowFirst, rowCount, rowDir;
  int64_t yaStart, yaStep;
  int colFirst, colCount, colDir;
  int64_t xaStart, xaStep;
};

// Upper left, upper right, lower right, lower left, in the order they are done. Only the first
// starts its accumulators at 0; the others start at one step, also on the centre row and column.
std::array<SmearQuadrant, 4> SmearQuadrants(int width, int height, int cx, int cy, int step) {
  const int64_t s = step;
  return {{
      {cy, cy, -1, 0, -s, cx, cx, -1, 0, -s},
      {cy, cy, -1, s, -s, cx + 1, width - 1 - cx, 1, s, s},
      {cy + 1, height - 1 - cy, 1, s, s, cx + 1, width - 1 - cx, 1, s, s},
      {cy + 1, height - 1 - cy, 1, s, s, cx, cx, -1, s, -s},
  }};
}

// Whole pixels of pull; >> on a negative accumulator rounds toward minus infinity.
inline int Pull(int64_t accumulator) { return int(accumulator >> 16); }

inline uint32_t SmearPixel(uint32_t p, uint32_t s, uint32_t a) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    out |= ((((p >> shift) & 0xFF) * a + ((s >> shift) & 0xFF) * (255 - a)) >> 8) << shift;
  }
  return out;
}

}  // namespace

void RadialSmearReference(uint32_t* pixels, const int32_t* rowOffsets, int width, int height,
                          int cx, int cy, int step, int a) {
  const uint32_t weight = uint32_t(a) & 0xFF;
  for (const SmearQuadrant& q : SmearQuadrants(width, height, cx, cy, step)) {
    int64_t ya = q.yaStart;
    for (int r = 0, y = q.rowFirst; r < q.rowCount; ++r, y += q.rowDir, ya += q.yaStep) {
      uint32_t* row = pixels + rowOffsets[y];
      const uint32_t* source = pixels + rowOffsets[y - Pull(ya)];
      int64_t xa = q.xaStart;
      for (int c = 0, x = q.colFirst; c < q.colCount; ++c, x += q.colDir, xa += q.xaStep) {
        // The source may be a pixel already replaced on this very row: the smear feeds on itself.
        row[x] = SmearPixel(row[x], source[x - Pull(xa)], weight);
      }
    }
  }
}

// The fast form rests on two facts. The column pulled from depends on the column only (xa
// restarts on every row), so one table per quadrant serves all its rows. And the row pulled from
// lies on the centre's side: when it is another row, that row is finished, and the whole row can be
// gathered and blended at once; when it is the same row, the columns split into chunks whose
// sources are either the pixel itself (not yet replaced) or a pixel of an earlier chunk (already
// replaced), so each chunk is gathered and then blended at once with exactly the reference result.
void RadialSmearFast(uint32_t* pixels, const int32_t* rowOffsets, int width, int height, int cx,
                     int cy, int step, int a, const BlendKernels& kernels) {
  const int w = 255 - (a & 0xFF);  // the weight of the pulled pixel
  std::vector<int32_t> sourceColumn(static_cast<size_t>(width));
  std::vector<uint32_t> gathered(static_cast<size_t>(width));
  struct Chunk {
    int first, count;  // positions from the quadrant's leftmost column
  };
  std::vector<Chunk> chunks;

  for (const SmearQuadrant& q : SmearQuadrants(width, height, cx, cy, step)) {
    const int n = q.colCount;
    if (q.rowCount <= 0 || n <= 0) continue;
    const int left = q.colDir > 0 ? q.colFirst : q.colFirst - (n - 1);

    int64_t xa = q.xaStart;
    for (int c = 0, x = q.colFirst; c < n; ++c, x += q.colDir, xa += q.xaStep) {
      sourceColumn[size_t(x - left)] = x - Pull(xa);
    }

    // Chunks in visiting order: i is a visiting index, order(i) the visiting index of its source.
    auto order = [&](int i) {
      return (sourceColumn[size_t(q.colFirst + i * q.colDir - left)] - q.colFirst) * q.colDir;
    };
    chunks.clear();
    for (int i0 = 0; i0 < n;) {
      int i1 = i0 + 1;
      while (i1 < n && (order(i1) == i1 || order(i1) < i0)) ++i1;
      const int first = q.colDir > 0 ? q.colFirst + i0 : q.colFirst - (i1 - 1);
      chunks.push_back({first - left, i1 - i0});
      i0 = i1;
    }

    int64_t ya = q.yaStart;
    for (int r = 0, y = q.rowFirst; r < q.rowCount; ++r, y += q.rowDir, ya += q.yaStep) {
      uint32_t* row = pixels + rowOffsets[y] + left;
      const int sourceY = y - Pull(ya);
      if (sourceY != y) {
        const uint32_t* source = pixels + rowOffsets[sourceY];
        for (int i = 0; i < n; ++i) gathered[size_t(i)] = source[sourceColumn[size_t(i)]];
        kernels.mixRow(row, gathered.data(), size_t(n), w);
        continue;
      }
      const uint32_t* source = pixels + rowOffsets[y];
      for (const Chunk& chunk : chunks) {
        for (int i = 0; i < chunk.count; ++i) {
          gathered[size_t(i)] = source[sourceColumn[size_t(chunk.first + i)]];
        }
        kernels.mixRow(row + chunk.first, gathered.data(), size_t(chunk.count), w);
      }
    }
  }
}

void RadialSmear(Image image, int cx, int cy, int step, int a) {
  if (image.pixels == nullptr || image.width <= 0 || image.height <= 0) return;
  if (cx < 0 || cx >= image.width || cy < 0 || cy >= image.height || step < 0 || step >= 65536) {
    return;
  }
  if (int64_t(image.width) * image.height > INT32_MAX) return;  // row offsets are 32-bit

  const int32_t* rowOffsets = frameBufferState.rowOffsets;
  std::vector<int32_t> ownOffsets;
  if (image.pixels != FrameBuffer.pixels || image.width != WIDTH || image.height != HEIGHT ||
      rowOffsets == nullptr) {
    ownOffsets.resize(size_t(image.height));
    for (int y = 0; y < image.height; ++y) ownOffsets[size_t(y)] = y * image.width;
    rowOffsets = ownOffsets.data();
  }
  const BlendKernels& kernels = ActiveBlendKernels();
  if (kernels.level == BLEND_KERNELS_SCALAR) {
    RadialSmearReference(image.pixels, rowOffsets, image.width, image.height, cx, cy, step, a);
  } else {
    RadialSmearFast(image.pixels, rowOffsets, image.width, image.height, cx, cy, step, a, kernels);
  }
}

void InvertFade(Image image, int amount) {
  if (image.pixels == nullptr || image.width <= 0 || image.height <= 0) return;
  ActiveBlendKernels().invertRow(image.pixels, size_t(image.width) * size_t(image.height),
                                 amount & 0xFF);
}
