// The Image record, the frame buffer inside the screen buffer, and the primitive pixel operations.
#pragma once

#include <cstdint>

constexpr int WIDTH = 512;          // frame width
constexpr int HEIGHT = 256;         // frame height
constexpr int SCREEN_HEIGHT = 384;  // display mode and screen buffer height

// A block of 32-bit ARGB pixels (alpha 24-31, red 16-23, green 8-15, blue 0-7), row stride = width.
// Copying the record does not copy the pixels; whoever created the block owns it.
struct Image {
  int32_t width = 0;
  int32_t height = 0;
  uint32_t* pixels = nullptr;
  int32_t hasAlpha = 0;
};

// The one frame: the 512 x 256 picture at row 64 of the 512 x 384 screen buffer, black bands around it.
struct FrameBufferState {
  uint32_t* screenBuffer = nullptr;  // WIDTH x SCREEN_HEIGHT, what the presenter shows
  int32_t* rowOffsets = nullptr;     // HEIGHT entries, y * WIDTH
};
extern FrameBufferState frameBufferState;
extern Image FrameBuffer;

// Allocates width x height pixels (contents undefined), hasAlpha 0. Release with ImageFree. The
// image keeps both sides even when one is zero; then it has no pixels (null).
Image ImageCreate(int width, int height);
void ImageFree(Image& image);

void FrameBufferInit();
void FrameBufferClear();
void FrameBufferRelease();  // also the module reset: everything back to its initial value

void ImageFill(Image image, uint32_t value);
void PutPixel(Image image, int x, int y, uint32_t value);

constexpr uint32_t PackColour(int r, int g, int b, int a) {
  return (uint32_t(a) & 0xFF) << 24 | (uint32_t(r) & 0xFF) << 16 | (uint32_t(g) & 0xFF) << 8 |
         (uint32_t(b) & 0xFF);
}
