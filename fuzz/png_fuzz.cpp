// Fuzz target: DecodePng on the input; a decoded image must be whole and within the side limit.
#include "fuzz/fuzz_support.h"
#include "image/png_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RunGuarded([&] {
    Image image = DecodePng(fuzz::ChunkOf(data, size, "fuzz.png"));
    if (image.pixels == nullptr) {
      if (image.width != 0 || image.height != 0) __builtin_trap();
      return;
    }
    if (image.width <= 0 || image.height <= 0 || image.width > PNG_MAX_SIDE ||
        image.height > PNG_MAX_SIDE) {
      __builtin_trap();
    }
    // Touch the last pixel: the whole block must belong to the image.
    volatile uint32_t last = image.pixels[size_t(image.width) * size_t(image.height) - 1];
    (void)last;
    ImageFree(image);
  });
  return 0;
}
