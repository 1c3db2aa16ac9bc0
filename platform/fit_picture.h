// Where a picture lands in an output of another size: as large as it fits with its aspect kept, centred.
#pragma once

struct PresentRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};

// The srcWidth x srcHeight picture in an outWidth x outHeight output: as large as it fits with its
// aspect kept, centred.
PresentRect FitPicture(int outWidth, int outHeight, int srcWidth, int srcHeight);
// The same at the largest whole multiple of the picture's size that fits, centred; FitPicture
// when not even the picture's own size fits.
PresentRect FitPictureInteger(int outWidth, int outHeight, int srcWidth, int srcHeight);
