// The clock: sizes and tick points, corners, hand angles, capture and drawing.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "overlays/uClock.h"
#include "platform/Bitmap32.h"
#include "platform/Draw.h"
#include "platform/Round.h"

namespace lumora {
namespace {

int Level(uint32_t px) { return int(px & 0xFF); }  // blue; the test backgrounds are grey

// The engine sizes the clock to an eighth of the picture width, rounded.
TEST(Clock, SizesRadiiAndTickPoints) {
  struct Case {
    int pictureWidth, size, r, r2, r3, lm, lh;
  };
  const Case cases[] = {
      {1024, 128, 54, 51, 46, 51, 32},
      {800, 100, 40, 38, 34, 40, 25},
      {640, 80, 30, 28, 26, 32, 20},  // 30 x 19 / 20 = 28.5 and 30 x 0.85 = 25.5 go to even
  };
  for (const Case& c : cases) {
    TClock clock;
    const int n = int(Round(c.pictureWidth / 8.0));
    clock.SetSize(n, n);
    EXPECT_EQ(clock.Width, c.size);
    EXPECT_EQ(clock.Height, c.size);
    EXPECT_EQ(clock.Bitmap.Width(), c.size);
    EXPECT_EQ(clock.OuterRadius, c.r);
    EXPECT_EQ(clock.MinuteTickRadius, c.r2);
    EXPECT_EQ(clock.HourTickRadius, c.r3);
    const TClock::HandGeometry g = clock.Hands({3, 0, 0});
    EXPECT_EQ(g.LongLength, c.lm);
    EXPECT_EQ(g.HourLength, c.lh);
    const int m = c.size / 2;
    EXPECT_EQ(clock.OuterPoints[15], (TPoint{m + c.r, m}));  // 3 o'clock
    EXPECT_EQ(clock.OuterPoints[30], (TPoint{m, m + c.r}));
    EXPECT_EQ(clock.OuterPoints[45], (TPoint{m - c.r, m}));
    EXPECT_EQ(clock.OuterPoints[60], (TPoint{m, m - c.r}));
    EXPECT_EQ(clock.InnerPoints[15], (TPoint{m + c.r3, m}));  // hour ticks are longer
    EXPECT_EQ(clock.InnerPoints[60], (TPoint{m, m - c.r3}));
  }
  // Minute ticks of the 128-pixel clock, by hand: at 6 degrees, sin x 51 = 5.33 and
  // cos x 51 = 50.72; at 84 degrees the other way round; at 30 degrees (an hour
  // tick) sin x 46 = 23 and cos x 46 = 39.84.
  TClock clock;
  clock.SetSize(128, 128);
  EXPECT_EQ(clock.InnerPoints[1], (TPoint{64 + 5, 64 - 51}));
  EXPECT_EQ(clock.InnerPoints[14], (TPoint{64 + 51, 64 - 5}));
  EXPECT_EQ(clock.InnerPoints[5], (TPoint{64 + 23, 64 - 40}));
  EXPECT_EQ(clock.OuterPoints[5], (TPoint{64 + 27, 64 - 47}));  // sin x 54 = 27, cos x 54 = 46.77
}

TEST(Clock, CornerPositions) {
  TClock clock;
  clock.SetSize(128, 128);
  struct Case {
    int corner;
    TPoint at;
  };
  const Case cases[] = {
      {0, {10, 10}}, {1, {886, 10}}, {2, {10, 630}}, {3, {886, 630}},
      {4, {886, 10}}, {255, {886, 10}},  // outside 0..3: the default corner, top right
  };
  for (const Case& c : cases) {
    clock.Corner = uint8_t(c.corner);
    EXPECT_EQ(clock.CornerPosition(1024, 768), c.at) << "corner " << c.corner;
  }
}

TEST(Clock, HandAngles) {
  struct Case {
    ClockTime t;
    double hour, minute, second;
  };
  const Case cases[] = {
      {{12, 30, 0}, 375, 180, 0},  // 15 degrees past 12
      {{3, 0, 0}, 90, 0, 0},
      {{15, 0, 0}, 90, 0, 0},  // the 12-hour clock
      {{0, 0, 0}, 360, 0, 0},  // midnight is 12
      {{10, 10, 30}, 305, 60, 180},
      {{23, 59, 59}, 359.5, 354, 354},
  };
  TClock clock;
  clock.SetSize(100, 100);
  for (const Case& c : cases) {
    const TClock::HandGeometry g = clock.Hands(c.t);
    EXPECT_DOUBLE_EQ(g.HourAngle, c.hour) << c.t.hour << ":" << c.t.minute;
    EXPECT_DOUBLE_EQ(g.MinuteAngle, c.minute);
    EXPECT_DOUBLE_EQ(g.SecondAngle, c.second);
  }
  // At 3:00:00 the hour hand points exactly right; at 12:30 the minute hand down.
  EXPECT_EQ(clock.Hands({3, 0, 0}).Hour, (TPoint{50 + 25, 50}));
  EXPECT_EQ(clock.Hands({12, 30, 0}).Minute, (TPoint{50, 50 + 40}));
  // 375 degrees: sin x 25 = 6.47, cos x 25 = 24.15.
  EXPECT_EQ(clock.Hands({12, 30, 0}).Hour, (TPoint{50 + 6, 50 - 24}));
}

TEST(Clock, CaptureCopiesTheRegionAndBlanksWhatLiesOutside) {
  Bitmap32 frame(40, 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) frame.At(x, y) = uint32_t(y * 1000 + x + 1);
  TClock clock;
  clock.SetSize(12, 10);
  clock.CaptureBackground(frame, 5, 7);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x) ASSERT_EQ(clock.Bitmap.At(x, y), frame.At(x + 5, y + 7));
  // Partly off the frame on every side in turn.
  for (auto [px, py] : {std::pair{-3, -2}, {33, 25}, {-11, 5}, {20, -9}, {100, 100}, {-50, -50}}) {
    clock.CaptureBackground(frame, px, py);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 12; ++x) {
        const int fx = x + px, fy = y + py;
        const bool on = fx >= 0 && fy >= 0 && fx < 40 && fy < 30;
        ASSERT_EQ(clock.Bitmap.At(x, y), on ? frame.At(fx, fy) : 0u) << px << "," << py << " at " << x << "," << y;
      }
  }
}

struct Rendered {
  TClock clock;
  Bitmap32 frame;
  explicit Rendered(ClockTime t, uint32_t background = 0x404040) : frame(128, 128) {
    frame.Clear(background);
    clock.Colour = 0xFFFFFF;
    clock.Alpha = 180;
    clock.SetSize(128, 128);
    clock.CaptureBackground(frame, 0, 0);
    clock.Render(t);
  }
  int At(int x, int y) const { return Level(clock.Bitmap.At(x, y)); }
};

TEST(Clock, CentreCapIsOpaqueAndNotAntiAliased) {
  Rendered r({3, 0, 0});
  const int c = 64;
  // The 8 x 8 box from (60, 60): grey outline, white fill, corners left alone.
  EXPECT_EQ(r.clock.Bitmap.At(c, c) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(r.clock.Bitmap.At(c - 3, c) & 0xFFFFFF, 0xFFFFFFu);
  for (auto [x, y] : {std::pair{c - 4, c}, {c + 3, c}, {c, c - 4}, {c, c + 3}, {c - 2, c - 4}, {c - 3, c - 3}})
    EXPECT_EQ(r.clock.Bitmap.At(x, y) & 0xFFFFFF, 0x707070u) << x << "," << y;
  // Right and bottom edges are exclusive, and the box's corners are not the circle.
  EXPECT_EQ(r.At(c - 4, c - 4), 0x40);
  EXPECT_EQ(r.At(c - 4, c + 3), 0x40);
  // The cap hides the hands below it: white is white, the outline exactly grey.
  Rendered dark({3, 0, 0}, 0x000000);
  EXPECT_EQ(dark.clock.Bitmap.At(c - 4, c) & 0xFFFFFF, 0x707070u);
}

// 10:10:30 on a grey background: the hands point where they should, in
// translucent white over the background, with their shadows below and right.
TEST(Clock, HandsTicksAndShadowsLandWhereTheyShould) {
  Rendered r({10, 10, 30});
  const int c = 64, bg = 0x40;
  // Second hand: straight down, a thin line of alpha 180 white.
  EXPECT_GT(r.At(c, c + 30), 0xC0);
  // Minute hand at 60 degrees: about (64 + sin 60 x 30, 64 - cos 60 x 30).
  EXPECT_GT(r.At(c + 26, c - 15), 0xA0);
  // Hour hand at 305 degrees: up and to the left.
  EXPECT_GT(r.At(c - 16, c - 11), 0xA0);
  // Nothing towards 7 o'clock, where no hand points.
  EXPECT_EQ(r.At(c - 20, c + 20), bg);
  // Hour tick at 3 o'clock: a bar on row 64 from x = 110 to 118, its shadow below.
  EXPECT_GT(r.At(c + 50, c), 0xC0);
  EXPECT_LT(r.At(c + 50, c + 2), bg);
  // Minute tick at 6 degrees (a thin line) and its shadow one pixel lower right.
  // Its inner end (69, 13) is left out.
  EXPECT_GT(r.At(70, 11), bg);
  // Outside the dial the background is untouched.
  EXPECT_EQ(r.At(2, 2), bg);
  EXPECT_EQ(r.At(125, 125), bg);
  // The fourth byte is not the clock's business, but the colour of every pixel
  // stays grey: the channels agree.
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      const uint32_t p = r.clock.Bitmap.At(x, y);
      ASSERT_EQ((p >> 16) & 0xFF, p & 0xFF);
      ASSERT_EQ((p >> 8) & 0xFF, p & 0xFF);
    }
}

TEST(Clock, EveryFrameStartsFromTheCapturedBackground) {
  Rendered r({10, 10, 30});
  const Bitmap32 first = r.clock.Bitmap;
  r.clock.Render({4, 45, 0});  // a different time over the already drawn dial
  r.clock.CaptureBackground(r.frame, 0, 0);
  r.clock.Render({10, 10, 30});
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) ASSERT_EQ(r.clock.Bitmap.At(x, y), first.At(x, y));
}

// The clock drawn one operation at a time in the documented order, straight from
// the rules: every bar as two separate cairo fills, every thin line with the
// program's line, then the cap. TClock may group its fills, but its pixels must
// be these.
Bitmap32 ReferenceClock(const TClock& clock, const Bitmap32& background, ClockTime t) {
  Bitmap32 out;
  out.Assign(background);
  const int w = out.Width(), h = out.Height();
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(out.Data()), CAIRO_FORMAT_RGB24, w, h, w * 4);
  cairo_t* cr = cairo_create(surface);
  cairo_translate(cr, 0.5, 0.5);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_FAST);
  const auto quad = [&](double ax, double ay, double bx, double by, double qx, double qy, double dx, double dy,
                        uint32_t argb) {
    cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                          (argb >> 24) / 255.0);
    cairo_new_path(cr);
    cairo_move_to(cr, ax, ay);
    cairo_line_to(cr, bx, by);
    cairo_line_to(cr, qx, qy);
    cairo_line_to(cr, dx, dy);
    cairo_close_path(cr);
    cairo_fill(cr);
  };
  const auto bar = [&](int x1, int y1, int x2, int y2, int bw, uint32_t argb) {
    cairo_surface_mark_dirty(surface);
    quad(x1 - bw, y1, x1 + bw, y1, x2 + bw, y2, x2 - bw, y2, argb);
    quad(x1, y1 + bw, x1, y1 - bw, x2, y2 - bw, x2, y2 + bw, argb);
    cairo_surface_flush(surface);
  };
  const auto line = [&](int x1, int y1, int x2, int y2, uint32_t argb) {
    DrawLineAA(out, x1, y1, x2, y2, argb & 0xFFFFFF, argb >> 24);
  };
  const uint32_t colour = uint32_t(clock.Alpha) << 24 | uint32_t(clock.Colour);
  for (int i = 1; i <= 60; ++i) {
    const TPoint o = clock.OuterPoints[i], in = clock.InnerPoints[i];
    if (i % 5 == 0) {
      bar(o.x + 1, o.y + 1, in.x + 1, in.y + 1, 1, 100u << 24);
      bar(o.x, o.y, in.x, in.y, 1, colour);
    } else {
      line(o.x + 1, o.y + 1, in.x + 1, in.y + 1, 100u << 24);
      line(o.x, o.y, in.x, in.y, colour);
    }
  }
  const int cx = w / 2, cy = h / 2;
  const TClock::HandGeometry g = clock.Hands(t);
  bar(cx + 1, cy + 1, g.Minute.x + 1, g.Minute.y + 1, 1, 80u << 24);
  bar(cx, cy, g.Minute.x, g.Minute.y, 1, colour);
  bar(cx + 1, cy + 1, g.Hour.x + 1, g.Hour.y + 1, 1, 100u << 24);
  bar(cx, cy, g.Hour.x, g.Hour.y, 1, colour);
  line(cx + 1, cy + 1, g.Second.x + 1, g.Second.y + 1, 80u << 24);
  line(cx, cy, g.Second.x, g.Second.y, colour);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  // The cap: pixels of the 8 x 8 box whose centres lie within 4 of its centre,
  // grey where a side neighbour is not in the circle, the colour elsewhere.
  const auto inCircle = [](int c, int r) {
    if (c < 0 || r < 0 || c > 7 || r > 7) return false;
    const double dx = c + 0.5 - 4, dy = r + 0.5 - 4;
    return dx * dx + dy * dy <= 16;
  };
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) {
      if (!inCircle(c, r)) continue;
      const bool edge = !inCircle(c - 1, r) || !inCircle(c + 1, r) || !inCircle(c, r - 1) || !inCircle(c, r + 1);
      out.At(cx - 4 + c, cy - 4 + r) = 0xFF000000u | (edge ? 0x707070u : uint32_t(clock.Colour));
    }
  return out;
}

TEST(Clock, SameAsDrawingEachOperationInItsOrder) {
  struct Case {
    int size;
    ClockTime t;
    uint32_t colour;
    int alpha;
  };
  // 240 and 128 have their ticks far apart (the hour bars are filled together),
  // 100 and 60 do not.
  const Case cases[] = {
      {240, {10, 10, 30}, 0xFFFFFF, 180}, {240, {4, 47, 13}, 0x3080F0, 200}, {128, {12, 30, 0}, 0xFFFFFF, 180},
      {100, {3, 0, 0}, 0xFFFFFF, 180},    {100, {7, 21, 44}, 0x20FF40, 255}, {60, {9, 5, 55}, 0xFFFFFF, 180},
  };
  for (const Case& c : cases) {
    Bitmap32 background(c.size, c.size);
    for (int y = 0; y < c.size; ++y)
      for (int x = 0; x < c.size; ++x) background.At(x, y) = 0xFF000000u | uint32_t(x * 5 + y * 3) * 0x010307u;
    TClock clock;
    clock.Colour = int32_t(c.colour);
    clock.Alpha = c.alpha;
    clock.SetSize(c.size, c.size);
    clock.CaptureBackground(background, 0, 0);
    clock.Render(c.t);
    const Bitmap32 want = ReferenceClock(clock, background, c.t);
    int differ = 0;
    for (int y = 0; y < c.size; ++y)
      for (int x = 0; x < c.size; ++x) differ += (clock.Bitmap.At(x, y) & 0xFFFFFF) != (want.At(x, y) & 0xFFFFFF);
    EXPECT_EQ(differ, 0) << "size " << c.size << " at " << c.t.hour << ":" << c.t.minute << ":" << c.t.second;
  }
}

TEST(Clock, ColourAndAlphaOfTicksAndHands) {
  // Alpha 255 and a red colour: the middle of the 3 o'clock tick bar is red
  // through and through (the two quadrilaterals overlap there).
  TClock clock;
  clock.Colour = 0xFF0000;
  clock.Alpha = 255;
  clock.SetSize(128, 128);
  Bitmap32 frame(128, 128);
  frame.Clear(0x000000);
  clock.CaptureBackground(frame, 0, 0);
  clock.Render({6, 0, 0});
  EXPECT_EQ(clock.Bitmap.At(114, 64) & 0xFFFFFF, 0xFF0000u);
  // Alpha 0: ticks and hands vanish, shadows and the cap remain.
  clock.Alpha = 0;
  frame.Clear(0x808080);
  clock.CaptureBackground(frame, 0, 0);
  clock.Render({6, 0, 0});
  EXPECT_LE(Level(clock.Bitmap.At(114, 64)), 0x80);
  EXPECT_EQ(clock.Bitmap.At(64, 64) & 0xFFFFFF, 0xFF0000u);
}

// Tiny and odd sizes, a frame smaller than the clock, a Bitmap resized behind
// the clock's back: nothing reads or writes outside a bitmap.
TEST(Clock, SmallFramesAndOddSizesAreSafe) {
  for (int n : {0, 1, 2, 7, 19, 20, 21}) {
    TClock clock;
    clock.SetSize(n, n);
    Bitmap32 frame(5, 4);
    frame.Clear(0x202020);
    clock.Corner = 3;
    const TPoint p = clock.CornerPosition(frame.Width(), frame.Height());
    clock.CaptureBackground(frame, p.x, p.y);
    clock.Render({10, 10, 30});
    CopyRect(clock.Bitmap, frame, p.x, p.y);
  }
  TClock clock;
  clock.SetSize(-4, 50);
  EXPECT_EQ(clock.Width, 0);
  clock.Render({1, 2, 3});
  clock.SetSize(60, 60);
  clock.Bitmap.SetSize(30, 40);  // not through SetSize
  clock.Render({1, 2, 3});
  EXPECT_EQ(clock.Bitmap.Width(), 30);
  // A picture smaller than the clock in a corner: the clock's square lies partly
  // off the frame; what is on it still shows the clock, what is off it is blank.
  TClock big;
  big.Colour = 0xFFFFFF;
  big.Alpha = 255;
  big.SetSize(100, 100);
  big.Corner = 0;
  Bitmap32 frame(80, 70);
  frame.Clear(0x101010);
  const TPoint p = big.CornerPosition(80, 70);
  big.CaptureBackground(frame, p.x, p.y);
  big.Render({3, 0, 0});
  CopyRect(big.Bitmap, frame, p.x, p.y);
  EXPECT_EQ(frame.At(10 + 50, 10 + 50) & 0xFFFFFF, 0xFFFFFFu);  // the cap
  EXPECT_EQ(Level(frame.At(5, 5)), 0x10);                        // the margin
  EXPECT_THROW(big.SetSize(20000, 20000), std::length_error);
  EXPECT_EQ(big.Width, 100);  // a refused size changes nothing
  big.Render({3, 0, 0});
}

}  // namespace
}  // namespace lumora
