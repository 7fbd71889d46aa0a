// The play window's rules that need no display.
#include "ui/PlayRules.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumora {
namespace {

// A window of w x h with a pitch wider than the row, filled with a marker, so a
// pixel left unpainted or a write past a row's end shows.
struct Window {
  Window(int32_t w, int32_t h) : pixels(size_t(w + 3) * size_t(h), 0xDEADBEEF) {
    view = PixelView{pixels.data(), w + 3, w, h};
  }
  uint32_t At(int32_t x, int32_t y) const { return view.Row(y)[x]; }
  std::vector<uint32_t> pixels;
  PixelView view;
};

// Pixel (x, y) of the picture holds 0x100 * y + x + 1, never 0 (black).
Bitmap32 Picture(int32_t w, int32_t h) {
  Bitmap32 b(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) b.At(x, y) = uint32_t(0x100 * y + x + 1);
  return b;
}

// Every window pixel is the picture's pixel at (x - x0, y - y0), or black.
void ExpectPlaced(const Bitmap32& src, int32_t x0, int32_t y0, const Window& win) {
  for (int32_t y = 0; y < win.view.Height; ++y) {
    for (int32_t x = 0; x < win.view.Width; ++x) {
      const int32_t sx = x - x0, sy = y - y0;
      const bool inside = sx >= 0 && sy >= 0 && sx < src.Width() && sy < src.Height();
      ASSERT_EQ(win.At(x, y), inside ? src.At(sx, sy) : 0u) << x << "," << y;
    }
    ASSERT_EQ(win.view.Row(y)[win.view.Width], 0xDEADBEEFu) << "wrote past row " << y;
  }
}

TEST(PaintAt, CentresSmallerAndCutsLargerPicturesEqually) {
  struct Case {
    int32_t pw, ph, ww, wh;
    int32_t x0, y0;  // CentreOffset of the two sizes
  } cases[] = {
      {4, 2, 10, 6, 3, 2},     // smaller: black borders of 3 and 2 on every side
      {5, 3, 10, 6, 2, 1},     // odd difference: the extra pixel on the right/bottom
      {14, 10, 10, 6, -2, -2}, // larger: cut 2 on each side
      {13, 6, 10, 6, -1, 0},   // (10 - 13) / 2 truncates toward zero to -1
      {10, 6, 10, 6, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pw << "x" << c.ph << " on " << c.ww << "x" << c.wh);
    EXPECT_EQ(CentreOffset(c.ww, c.pw), c.x0);
    EXPECT_EQ(CentreOffset(c.wh, c.ph), c.y0);
    const Bitmap32 pic = Picture(c.pw, c.ph);
    Window win(c.ww, c.wh);
    PaintAt(pic, c.x0, c.y0, win.view);
    ExpectPlaced(pic, c.x0, c.y0, win);
  }
}

TEST(PaintAt, PicturesOutsideTheWindowLeaveItBlack) {
  const Bitmap32 pic = Picture(3, 3);
  for (const auto& [x0, y0] : std::vector<std::pair<int32_t, int32_t>>{{8, 0}, {-3, 0}, {0, 5}, {0, -9}}) {
    Window win(8, 5);
    PaintAt(pic, x0, y0, win.view);
    ExpectPlaced(pic, x0, y0, win);
  }
  Window win(8, 5);
  PaintAt(Bitmap32(), 0, 0, win.view);  // no scene: all black
  ExpectPlaced(Bitmap32(), 0, 0, win);
}

TEST(NearestStretcher, GivesStretchNearestsPixelsStraightIntoTheWindow) {
  struct Case {
    int32_t sw, sh, dw, dh;
  } cases[] = {{4, 3, 4, 3}, {4, 3, 10, 7}, {10, 7, 4, 3}, {5, 5, 13, 2}, {3, 8, 1, 1}, {200, 100, 399, 301}};
  NearestStretcher stretcher;  // one for all sizes: its table must follow each change
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh);
    const Bitmap32 pic = Picture(c.sw, c.sh);
    Bitmap32 expected(c.dw, c.dh);
    StretchNearest(pic, expected);
    Window win(c.dw, c.dh);
    stretcher.Stretch(pic, win.view);
    ExpectPlaced(expected, 0, 0, win);
  }
}

TEST(NearestStretcher, NoSceneGivesBlack) {
  NearestStretcher stretcher;
  Window win(6, 4);
  stretcher.Stretch(Bitmap32(), win.view);
  ExpectPlaced(Bitmap32(), 0, 0, win);
}

TEST(MouseExitRule, FiveMovesIgnoredThenMoreThanTwoPixelsClose) {
  MouseExitRule rule;
  // The first five moves never close, however far they jump.
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(rule.Move(500 * i, 900 - 100 * i)) << i;
  EXPECT_FALSE(rule.Move(100, 100));  // the sixth only records the pointer
  EXPECT_FALSE(rule.Move(102, 98));   // 2 pixels in x and y: stays
  EXPECT_FALSE(rule.Move(104, 100));  // creeping 2 per move never closes
  EXPECT_TRUE(rule.Move(104, 103));   // 3 pixels in y
}

TEST(MouseExitRule, JumpTable) {
  struct Case {
    int32_t dx, dy;
    bool closes;
  } cases[] = {{3, 0, true}, {-3, 0, true}, {0, 3, true}, {0, -3, true}, {2, 2, false},
               {-2, -2, false}, {0, 0, false}, {2, -3, true}};
  for (const auto& c : cases) {
    MouseExitRule rule;
    rule.MovesToIgnore = 0;
    EXPECT_FALSE(rule.Move(50, 50));
    EXPECT_EQ(rule.Move(50 + c.dx, 50 + c.dy), c.closes) << c.dx << "," << c.dy;
  }
}

TEST(PaceFrame, FillsThePeriodFromTheEndOfThePreviousFrame) {
  ManualTimeSource time(1000);
  uint32_t last = 1000;
  time.Advance(10);  // the frame's work took 10 ms
  EXPECT_EQ(PaceFrame(time, last), 22u);
  EXPECT_EQ(last, 1032u);
  time.Advance(40);  // a frame longer than the period: no sleep
  EXPECT_EQ(PaceFrame(time, last), 0u);
  EXPECT_EQ(last, 1072u);
}

TEST(PaceFrame, SurvivesTheWrapOfTheTickCount) {
  ManualTimeSource time(0xFFFFFFF0u);
  uint32_t last = 0xFFFFFFF0u;
  time.Advance(20);  // now 4, past the wrap
  EXPECT_EQ(PaceFrame(time, last), 12u);
  EXPECT_EQ(last, 16u);
}

TEST(PaceFrame, TheFirstFrameOfARunningClockDoesNotSleep) {
  ManualTimeSource time(5000000);
  uint32_t last = 0;  // no frame yet
  EXPECT_EQ(PaceFrame(time, last), 0u);
  EXPECT_EQ(last, 5000000u);
}

}  // namespace
}  // namespace lumora
