// FitToScreen: the proportional fit, the wave scaling, the bilinear picture and
// the nearest-neighbour area map.
#include <gtest/gtest.h>

#include <set>

#include "engine/uResizer.h"
#include "package/uQVProject.h"

namespace lumora {
namespace {

void Sized(TProject& p, int32_t w, int32_t h) {
  p.Picture.SetSize(w, h);
  p.AreaBitmap.SetSize(w, h);
  p.PictureWidth = w;
  p.PictureHeight = h;
  for (auto& wave : p.Waves) wave = TWaveParam::Defaults();
}

TEST(FitToScreen, ProportionalFitKeepsTheShapeInsideTheTarget) {
  struct Case {
    int32_t pw, ph, w, h;
  };
  const Case cases[] = {
      {800, 600, 1024, 768},   // 800 > 800 is false: keep the height
      {1000, 500, 1024, 512},  // 1000 > 666: keep the width, H = Round(1024 / 2)
      {500, 1000, 384, 768},   // 500 <= 1333: W = Round(768 x 0.5)
  };
  for (const Case& c : cases) {
    TProject p;
    Sized(p, c.pw, c.ph);
    FitToScreen(true, p, 1024, 768);
    EXPECT_EQ(p.Picture.Width(), c.w) << c.pw << "x" << c.ph;
    EXPECT_EQ(p.Picture.Height(), c.h) << c.pw << "x" << c.ph;
    EXPECT_EQ(p.AreaBitmap.Width(), c.w);
    EXPECT_EQ(p.AreaBitmap.Height(), c.h);
    EXPECT_EQ(p.PictureWidth, c.pw) << "the loaded size is kept for the objects";
    EXPECT_EQ(p.PictureHeight, c.ph);
  }
}

TEST(FitToScreen, AmplitudeFollowsTheWidthAndRandomRangeTheHeight) {
  struct Case {
    int32_t pw, ph, w, h, amplitude, range, wantAmplitude, wantRange;
  };
  const Case cases[] = {
      {800, 600, 1024, 768, 6, 5, 8, 6},  // Round(7.68), Round(6.4)
      {200, 100, 300, 150, 5, 0, 8, 0},   // ratio 1.5: 7.5 goes to the even 8
      {200, 100, 300, 150, 3, 3, 4, 4},   // 4.5 goes to the even 4
      {200, 100, 300, 100, 3, 3, 4, 3},   // only the width grew
  };
  for (const Case& c : cases) {
    TProject p;
    Sized(p, c.pw, c.ph);
    for (auto& wave : p.Waves) {
      wave.Amplitude = c.amplitude;
      wave.RandomRange = c.range;
    }
    FitToScreen(false, p, c.w, c.h);
    for (auto& wave : p.Waves) {
      EXPECT_EQ(wave.Amplitude, c.wantAmplitude);
      EXPECT_EQ(wave.RandomRange, c.wantRange);
      EXPECT_EQ(wave.Frequency, 17) << "the other fields stay";
      EXPECT_EQ(wave.Period, 360);
      EXPECT_EQ(wave.WaveSpeed, 15);
    }
  }
}

TEST(FitToScreen, BilinearResampleInSteps0f1Over32768) {
  // 2 x 1 picture, black then blue 255, widened to 4: the source positions are
  // x / 4, so blue = 255 x 0, 0.25, 0.5, 0.75 kept to whole steps (floored).
  TProject p;
  Sized(p, 2, 1);
  p.Picture.At(0, 0) = 0xFF000000;
  p.Picture.At(1, 0) = 0xFF0000FF;
  FitToScreen(false, p, 4, 2);
  const uint32_t want[4] = {0xFF000000, 0xFF00003F, 0xFF00007F, 0xFF0000BF};
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(p.Picture.At(x, y), want[x]) << x << "," << y;
}

TEST(FitToScreen, VerticalBlendOfEveryChannel) {
  // 1 x 2 picture made 1 x 4 tall: a one pixel wide picture repeats its column,
  // rows 0..3 sit at 0, 0.25, 0.5, 0.75 between the two source rows.
  TProject p;
  Sized(p, 1, 2);
  p.Picture.At(0, 0) = 0x10204080;
  p.Picture.At(0, 1) = 0x90A0C000;
  FitToScreen(false, p, 3, 4);
  // red 0x20 -> 0xA0 (+128): 0x20, 0x40, 0x60, 0x80; blue 0x80 -> 0x00 (-128):
  // 0x80, 0x60, 0x40, 0x20; the fourth byte and green alike.
  const uint32_t want[4] = {0x10204080, 0x30406060, 0x50608040, 0x7080A020};
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(p.Picture.At(x, y), want[y]) << x << "," << y;
}

TEST(FitToScreen, SameSizeIsCopiedUnchanged) {
  TProject p;
  Sized(p, 3, 2);
  for (int32_t i = 0; i < 6; ++i) p.Picture.Data()[i] = 0x01020304u * uint32_t(i + 1);
  const Bitmap32 before = p.Picture;
  FitToScreen(false, p, 3, 2);
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(p.Picture.Data()[i], before.Data()[i]);
}

TEST(FitToScreen, AreaMapShrinksWithoutMixedColours) {
  TProject p;
  Sized(p, 37, 29);
  for (int32_t y = 0; y < 29; ++y)
    for (int32_t x = 0; x < 37; ++x)
      p.AreaBitmap.At(x, y) = (x + y) % 7 == 0 ? 0x00FFFFFF : AreaToColour((x * 3 + y) % 6 + 1);
  FitToScreen(false, p, 11, 8);
  std::set<uint32_t> allowed(AreaColours.begin() + 1, AreaColours.end());
  allowed.insert(0x00FFFFFF);
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 11; ++x) EXPECT_TRUE(allowed.count(p.AreaBitmap.At(x, y))) << x << "," << y;
}

TEST(FitToScreen, RefusesNonPositiveTargetsAndLeavesAnEmptyProjectAlone) {
  TProject p;
  Sized(p, 10, 10);
  EXPECT_THROW(FitToScreen(true, p, 100, 0), std::invalid_argument);
  EXPECT_THROW(FitToScreen(false, p, -1, 10), std::invalid_argument);
  EXPECT_EQ(p.Picture.Width(), 10);

  TProject empty;
  for (auto& wave : empty.Waves) wave = TWaveParam::Defaults();
  FitToScreen(true, empty, 1024, 768);
  EXPECT_TRUE(empty.Picture.Empty());
  EXPECT_EQ(empty.Waves[0].Amplitude, 6);
}

TEST(FitToScreen, VeryThinPictureKeepsOnePixel) {
  TProject p;
  Sized(p, 4000, 1);
  FitToScreen(true, p, 100, 100);
  EXPECT_EQ(p.Picture.Width(), 100);
  EXPECT_EQ(p.Picture.Height(), 1);
}

}  // namespace
}  // namespace lumora
