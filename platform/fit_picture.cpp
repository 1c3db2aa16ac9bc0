// Fitting the picture into the window: aspect kept, centred, optionally whole multiples only.
#include "platform/fit_picture.h"

#include <algorithm>
#include <cstdint>

PresentRect FitPicture(int outWidth, int outHeight, int srcWidth, int srcHeight) {
  PresentRect rect;
  if (outWidth <= 0 || outHeight <= 0 || srcWidth <= 0 || srcHeight <= 0) return rect;
  // Compare the aspects in integers: the narrower side decides the scale.
  if (int64_t(outWidth) * srcHeight <= int64_t(outHeight) * srcWidth) {
    rect.w = outWidth;
    rect.h = int(int64_t(outWidth) * srcHeight / srcWidth);
  } else {
    rect.h = outHeight;
    rect.w = int(int64_t(outHeight) * srcWidth / srcHeight);
  }
  rect.x = (outWidth - rect.w) / 2;
  rect.y = (outHeight - rect.h) / 2;
  return rect;
}

PresentRect FitPictureInteger(int outWidth, int outHeight, int srcWidth, int srcHeight) {
  if (srcWidth <= 0 || srcHeight <= 0) return PresentRect{};
  const int scale = std::min(outWidth / srcWidth, outHeight / srcHeight);
  if (scale < 1) return FitPicture(outWidth, outHeight, srcWidth, srcHeight);
  PresentRect rect;
  rect.w = srcWidth * scale;
  rect.h = srcHeight * scale;
  rect.x = (outWidth - rect.w) / 2;
  rect.y = (outHeight - rect.h) / 2;
  return rect;
}
