// Where the picture lands in the window: aspect kept and centred, or whole multiples only.
#include "platform/fit_picture.h"

#include <gtest/gtest.h>

TEST(FitPicture, KeepsTheAspectAndCentres) {
  struct Case {
    int outW, outH, srcW, srcH;
    PresentRect expected;
  };
  const Case cases[] = {
      {1024, 768, 512, 384, {0, 0, 1024, 768}},   // exact 2x
      {1920, 1080, 512, 384, {240, 0, 1440, 1080}},  // bars left and right
      {1000, 1000, 512, 384, {0, 125, 1000, 750}},   // bars above and below
      {513, 384, 512, 384, {0, 0, 512, 384}},        // odd spare column goes to the right
      {0, 768, 512, 384, {0, 0, 0, 0}},              // minimised window
  };
  for (const Case& c : cases) {
    PresentRect r = FitPicture(c.outW, c.outH, c.srcW, c.srcH);
    EXPECT_EQ(r.x, c.expected.x) << c.outW << "x" << c.outH;
    EXPECT_EQ(r.y, c.expected.y) << c.outW << "x" << c.outH;
    EXPECT_EQ(r.w, c.expected.w) << c.outW << "x" << c.outH;
    EXPECT_EQ(r.h, c.expected.h) << c.outW << "x" << c.outH;
  }
}

TEST(FitPicture, IntegerScaleUsesWholeMultiplesOnly) {
  struct Case {
    int outW, outH;
    PresentRect expected;
  };
  const Case cases[] = {
      {1920, 1080, {448, 156, 1024, 768}},  // 2x: 3x would need 1152 rows
      {1024, 768, {0, 0, 1024, 768}},
      {1023, 768, {255, 192, 512, 384}},  // one column short of 2x
      {1600, 1200, {32, 24, 1536, 1152}},  // 3x
      {512, 384, {0, 0, 512, 384}},
      {400, 300, {0, 0, 400, 300}},  // smaller than the picture: scaled down to fit as before
      {0, 300, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    PresentRect r = FitPictureInteger(c.outW, c.outH, 512, 384);
    EXPECT_EQ(r.x, c.expected.x) << c.outW << "x" << c.outH;
    EXPECT_EQ(r.y, c.expected.y) << c.outW << "x" << c.outH;
    EXPECT_EQ(r.w, c.expected.w) << c.outW << "x" << c.outH;
    EXPECT_EQ(r.h, c.expected.h) << c.outW << "x" << c.outH;
  }
}
