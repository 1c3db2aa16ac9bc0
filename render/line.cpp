// One-pixel lines and the white outlines of wireframed triangles.
#include "render/line.h"

#include "base/truncate.h"
#include "image/image.h"
#include "render/render_state.h"

// Differences are taken in 64 bits so that no pair of int end points overflows.
void DrawLine(int x0, int y0, int x1, int y1, uint32_t colour) {
  const Image target = render.renderTarget;
  const int64_t dx = x1 > x0 ? int64_t(x1) - x0 : int64_t(x0) - x1;
  const int64_t dy = y1 > y0 ? int64_t(y1) - y0 : int64_t(y0) - y1;
  // Equal spans, as on a 45-degree line, go the x-major way, stepping one column per pixel.
  if (dx >= dy) {
    int64_t x = x0, y = y0, xEnd = x1, yEnd = y1;
    if (x1 < x0) {
      x = x1;
      y = y1;
      xEnd = x0;
      yEnd = y0;
    }
    // The step is 0 for a horizontal line, so y never moves even when e is non-negative.
    const int64_t yStep = yEnd > y ? 1 : (yEnd < y ? -1 : 0);
    // e is the doubled error term. From (0,0) to (4,2), dx 4 and dy 2 start e at 0, and the
    // plotted pixels are (0,0), (1,1), (2,1), (3,2), (4,2).
    int64_t e = 2 * dy - dx;
    PutPixel(target, int(x), int(y), colour);
    while (x < xEnd) {
      ++x;
      if (e < 0) {
        e += 2 * dy;
      } else {
        y += yStep;
        e += 2 * (dy - dx);
      }
      PutPixel(target, int(x), int(y), colour);
    }
  } else {
    int64_t x = x0, y = y0, xEnd = x1, yEnd = y1;
    if (y1 < y0) {
      x = x1;
      y = y1;
      xEnd = x0;
      yEnd = y0;
    }
    const int64_t xStep = xEnd > x ? 1 : (xEnd < x ? -1 : 0);
    int64_t e = 2 * dx - dy;
    PutPixel(target, int(x), int(y), colour);
    while (y < yEnd) {
      ++y;
      if (e < 0) {
        e += 2 * dx;
      } else {
        x += xStep;
        e += 2 * (dx - dy);
      }
      PutPixel(target, int(x), int(y), colour);
    }
  }
}

void DrawWireTriangle(const RenderTriangle& t, uint32_t colour) {
  int x[3], y[3];
  for (int k = 0; k < 3; ++k) {
    // Truncation is toward zero, so 3.9 and -0.9 give 3 and 0; NaN or values beyond int32 give
    // INT32_MIN.
    x[k] = TruncToInt32(t.v[k].sx);
    y[k] = TruncToInt32(t.v[k].sy);
  }
  DrawLine(x[0], y[0], x[1], y[1], colour);
  DrawLine(x[1], y[1], x[2], y[2], colour);
  DrawLine(x[2], y[2], x[0], y[0], colour);
}
