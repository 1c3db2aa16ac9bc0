// The global frame buffer, centred in the screen buffer, and the primitive pixel operations on Images.
#include "image/image.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "base/fatal.h"

FrameBufferState frameBufferState;
Image FrameBuffer;

Image ImageCreate(int width, int height) {
  Image image;
  // The image has the sides it was asked for, also when one is zero (then it has no pixels);
  // a negative side is no side at all.
  image.width = width > 0 ? width : 0;
  image.height = height > 0 ? height : 0;
  if (image.width == 0 || image.height == 0) return image;
  size_t count = size_t(image.width) * size_t(image.height);
  image.pixels = new (std::nothrow) uint32_t[count];
  if (image.pixels == nullptr) {
    ShowMessageBox("fuck, ikke mer minne", "");
    ExitProgram(EXIT_FATAL_DATA);
  }
  return image;
}

void ImageFree(Image& image) {
  delete[] image.pixels;
  image = Image{};
}

void FrameBufferInit() {
  if (WIDTH == 0 || HEIGHT == 0) {
    ShowMessageBox("aaaaaaaaaaaaaaargg...  HUSK:    \nint  WIDTH = 320, HEIGHT = 240;", "huff");
    return;
  }
  FrameBufferRelease();
  frameBufferState.screenBuffer = new uint32_t[size_t(WIDTH) * SCREEN_HEIGHT]();
  FrameBuffer = Image{WIDTH, HEIGHT,
                      frameBufferState.screenBuffer + WIDTH * ((SCREEN_HEIGHT - HEIGHT) / 2), 0};
  frameBufferState.rowOffsets = new int32_t[HEIGHT];
  for (int y = 0; y < HEIGHT; ++y) frameBufferState.rowOffsets[y] = y * WIDTH;
}

void FrameBufferClear() {
  if (FrameBuffer.pixels == nullptr) return;
  std::memset(FrameBuffer.pixels, 0, sizeof(uint32_t) * size_t(WIDTH) * HEIGHT);
}

void FrameBufferRelease() {
  delete[] frameBufferState.screenBuffer;
  delete[] frameBufferState.rowOffsets;
  frameBufferState = FrameBufferState{};
  FrameBuffer = Image{};
}

void ImageFill(Image image, uint32_t value) {
  if (image.pixels == nullptr || image.width <= 0 || image.height <= 0) return;
  uint32_t* p = image.pixels;
  uint32_t* end = p + size_t(image.width) * size_t(image.height);
  while (p != end) *p++ = value;
}

void PutPixel(Image image, int x, int y, uint32_t value) {
  if (x >= 0 && x < image.width && y >= 0 && y < image.height) {
    image.pixels[size_t(y) * size_t(image.width) + size_t(x)] = value;
  }
}
