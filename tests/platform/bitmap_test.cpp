/*
 * Checks the numeric helpers and Bitmap32: Round sends halves to the even integer, TruncMod keeps
 * the dividend's sign, sizes are limited to 16384 per side and 16384 x 16384 pixels, and CopyRect
 * and StretchNearest are checked pixel by pixel.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/Bitmap32.h"
#include "platform/Round.h"

namespace lumora {

TEST(Round, HalvesGoToTheEvenNeighbour) {
  struct Case {
    double in;
    int64_t out;
  } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {7.5, 8}, {4.5, 4}, {-5.8, -6}, {9.6, 10}};
  for (const auto& c : cases) EXPECT_EQ(Round(c.in), c.out) << c.in;
}

TEST(TruncMod, TakesTheSignOfTheDividend) {
  EXPECT_EQ(TruncMod(-17, 10), -7);
  EXPECT_EQ(TruncMod(17, -10), 7);
  EXPECT_EQ(TruncMod(-360, 360), 0);
}

TEST(Bitmap32, SizeLimitsAreEnforcedBeforeAllocation) {
  Bitmap32 b;
  EXPECT_THROW(b.SetSize(16385, 1), std::length_error);
  EXPECT_THROW(b.SetSize(16384, 16385), std::length_error);
  EXPECT_TRUE(BitmapSizeAllowed(16384, 16384));
  EXPECT_FALSE(BitmapSizeAllowed(16384, 16384 + 1));
  // A negative side is not an error: the bitmap is simply left empty.
  b.SetSize(-3, 4);
  EXPECT_TRUE(b.Empty());
}

TEST(Bitmap32, CopyRectClipsAtEveryEdge) {
  Bitmap32 src(3, 3), dst(4, 4);
  src.Clear(7);
  // The first copy loses its top row and left column, the second its bottom row and right column,
  // leaving two 2 x 2 corners.
  CopyRect(src, dst, -1, -1);
  CopyRect(src, dst, 2, 2);
  const uint32_t want[4][4] = {{7, 7, 0, 0}, {7, 7, 0, 0}, {0, 0, 7, 7}, {0, 0, 7, 7}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.At(x, y), want[y][x]) << x << "," << y;
}

TEST(Bitmap32, StretchNearestTakesOneSourcePixelPerDestinationPixel) {
  Bitmap32 src(2, 1), dst(5, 2);
  src.At(0, 0) = 1;
  src.At(1, 0) = 2;
  StretchNearest(src, dst);
  for (int y = 0; y < 2; ++y) {
    EXPECT_EQ(dst.At(0, y), 1u);
    EXPECT_EQ(dst.At(2, y), 1u);
    EXPECT_EQ(dst.At(3, y), 2u);
    EXPECT_EQ(dst.At(4, y), 2u);
  }
}

}  // namespace lumora
