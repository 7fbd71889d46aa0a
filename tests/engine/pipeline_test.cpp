// The frame pipeline: which bitmap is the frame, what Prepare leaves behind,
// the weather's inputs, the clock's place, time and the allocation rule.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "SceneHelpers.h"

// Counts heap allocations while `g_counting` is set, to pin "no allocation in
// Step".
static std::atomic<bool> g_counting{false};
static std::atomic<long> g_allocations{0};

// Replaces the global allocation function for the whole test binary, so every heap request from
// the engine is counted while `g_counting` is on. The array forms are not replaced; their standard
// defaults forward here, so they are counted too. A zero-byte request asks malloc for one byte so
// a non-null pointer comes back, and a failed malloc throws `bad_alloc` as `operator new` must.
void* operator new(std::size_t n) {
  if (g_counting) ++g_allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Both the plain and the sized delete are replaced so that every block taken from malloc above
// goes back through free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace lumora {
namespace {

using test::Coord;
using test::CoordY;
using test::MakeScene;
using test::PaintArea;
using test::Rig;

// Sizes are compared first so that `At` is never asked for a pixel outside the smaller bitmap;
// pixels then compare as whole 32-bit values, the top byte included.
bool SamePixels(const Bitmap32& a, const Bitmap32& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int32_t y = 0; y < a.Height(); ++y)
    for (int32_t x = 0; x < a.Width(); ++x)
      if (a.At(x, y) != b.At(x, y)) return false;
  return true;
}

// A 32 x 24 scene with a rippling band in rows 8..19.
void Scene(TProject& p) {
  MakeScene(p, 32, 24);
  // Area 1 is driven by wave record 0: `AreaIndexAt` gives n - 1 for area n, as the area-map test
  // below shows with area 3 at index 2.
  PaintArea(p, 1, 0, 8, 32, 20);
  p.Waves[0].Perspective = 0;
  p.Waves[0].Amplitude = 3;
}

// With no weather and no clock, `OutputBitmap` is `WaveImage` itself (compared by address), and
// `Composite` is never even sized.
TEST(Pipeline, WithoutOverlaysTheFrameIsTheWaveImageAndNothingIsCopied) {
  TProject p;
  Scene(p);
  Rig rig;
  rig.engine.AssignProject(p);
  rig.engine.Prepare();
  rig.engine.Step();
  EXPECT_EQ(&rig.engine.OutputBitmap(), &rig.engine.WaveImage);
  EXPECT_TRUE(rig.engine.Composite.Empty());
}

TEST(Pipeline, PrepareLeavesThePlainPictureAndTheFirstStepMovesIt) {
  TProject p;
  Scene(p);
  p.Weather.Kind = 3;  // some overlay, so Composite is refreshed too
  Rig rig;
  rig.engine.AssignProject(p);
  rig.engine.Prepare();
  // Weather is switched on only after `Prepare`, so this checks that `Prepare` itself leaves
  // `WaveImage` as an exact copy of the picture with no phase applied.
  rig.engine.SetWeather(true);
  EXPECT_TRUE(SamePixels(rig.engine.WaveImage, p.Picture));
  rig.engine.Step();
  EXPECT_FALSE(SamePixels(rig.engine.WaveImage, p.Picture));
  // Kind 3 draws no particles, so the refreshed `Composite` equals the wave image pixel for pixel.
  EXPECT_TRUE(SamePixels(rig.engine.Composite, rig.engine.WaveImage));
  // Outside the band the picture stays.
  EXPECT_EQ(rig.engine.WaveImage.At(5, 3), Coord(5, 3));
}

// A kind that is neither 1 nor 2 makes no particle object, yet with weather on the output still
// moves to `Composite`; switching weather off puts it back on `WaveImage`.
TEST(Pipeline, UnknownWeatherKindComposesWithoutParticles) {
  TProject p;
  Scene(p);
  p.Weather.Kind = 3;
  Rig rig;
  rig.engine.AssignProject(p);
  rig.engine.Prepare();
  rig.engine.SetWeather(true);
  EXPECT_EQ(rig.engine.Snow, nullptr);
  EXPECT_EQ(rig.engine.Rain, nullptr);
  EXPECT_EQ(&rig.engine.OutputBitmap(), &rig.engine.Composite);
  rig.engine.SetWeather(false);
  EXPECT_EQ(&rig.engine.OutputBitmap(), &rig.engine.WaveImage);
}

// Kind 0 with weather on: whichever bitmap is chosen, it must be full size and carry the wave
// image.
TEST(Pipeline, WeatherSwitchedOnForAKindZeroProjectStillGivesAFullFrame) {
  TProject p;
  Scene(p);
  Rig rig;
  rig.engine.AssignProject(p);
  rig.engine.Prepare();
  rig.engine.SetWeather(true);
  rig.engine.Step();
  const Bitmap32& out = rig.engine.OutputBitmap();
  EXPECT_EQ(out.Width(), 32);
  EXPECT_EQ(out.Height(), 24);
  EXPECT_TRUE(SamePixels(out, rig.engine.WaveImage));
}

TEST(Pipeline, SnowAndRainGetTheRecordsValuesEveryFrame) {
  for (const int32_t kind : {1, 2}) {
    TProject p;
    Scene(p);
    p.Speed = 140;
    // Fields in order: kind, count 300, speed step 12, 70 (which becomes the rain angle), length
    // 15 and opacity 8.
    p.Weather = TWeatherParam{kind, 300, 12, 70, 15, 8};
    Rig rig;
    rig.engine.AssignProject(p);
    rig.engine.Prepare();
    rig.engine.SetWeather(true);
    // The change made after `SetWeather` still reaches the particles on the next `Step`, so the
    // engine reads `p.Weather` on each frame and `p` must outlive it.
    p.Weather.SpeedStep = 13;  // read afresh on every frame
    rig.time.Advance(40);
    rig.engine.Step();
    if (kind == 1) {
      ASSERT_NE(rig.engine.Snow, nullptr);
      EXPECT_EQ(rig.engine.Rain, nullptr);
      const TSnow& s = *rig.engine.Snow;
      EXPECT_EQ(s.Target, &rig.engine.Composite);
      EXPECT_EQ(s.Count(), 300);
      // `Elapsed` is the 40 ms the manual clock was advanced, and `FrameSpeed` is the project's
      // `Speed` of 140.
      EXPECT_EQ(s.Elapsed, 40);
      EXPECT_EQ(s.FrameSpeed, 140);
      EXPECT_EQ(s.SpeedStep, 13);
      EXPECT_EQ(s.Opacity, 8);
    } else {
      ASSERT_NE(rig.engine.Rain, nullptr);
      EXPECT_EQ(rig.engine.Snow, nullptr);
      const TRain& r = *rig.engine.Rain;
      EXPECT_EQ(r.Target, &rig.engine.Composite);
      EXPECT_EQ(r.Count(), 300);
      EXPECT_EQ(r.Elapsed, 40);
      EXPECT_EQ(r.FrameSpeed, 140);
      EXPECT_EQ(r.SpeedStep, 13);
      EXPECT_EQ(r.Length, 15);
      EXPECT_EQ(r.Opacity, 8);
      // Rain's angle is 180 minus the record's fourth field: 180 - 70 = 110.
      EXPECT_EQ(r.Angle, 180 - 70);
    }
  }
}

// A 640-wide picture gives a clock of 640 / 8 = 80, square even though the picture is only 48 rows
// high. `ShowClock` is set before `Prepare`, which alone makes `Composite` the output.
TEST(Pipeline, ClockIsAnEighthOfTheWidthWhiteAndLandsAtItsCorner) {
  TProject p;
  MakeScene(p, 640, 48);
  Rig rig;
  rig.engine.ShowClock = true;
  rig.engine.AssignProject(p);
  rig.engine.Prepare();
  EXPECT_EQ(rig.engine.Clock.Width, 80);
  EXPECT_EQ(rig.engine.Clock.Height, 80);
  EXPECT_EQ(rig.engine.Clock.Colour, 0xFFFFFF);
  EXPECT_EQ(rig.engine.Clock.Alpha, 180);
  EXPECT_EQ(&rig.engine.OutputBitmap(), &rig.engine.Composite);
  rig.engine.Step();
  // Whatever the clock draws, its picture is what the frame shows at its corner.
  const TPoint at = rig.engine.Clock.CornerPosition(640, 48);
  // The expected frame is built by pasting the clock's own bitmap onto a copy of the wave image at
  // its corner, so the check does not depend on how the clock face is drawn.
  Bitmap32 expected = rig.engine.WaveImage;
  CopyRect(rig.engine.Clock.Bitmap, expected, at.x, at.y);
  EXPECT_TRUE(SamePixels(rig.engine.Composite, expected));
}

TEST(Pipeline, PrepareAgainRestartsThePhasesAndRebuildsTheTables) {
  TProject p;
  Scene(p);
  Rig rig;
  rig.engine.AssignProject(p);
  rig.engine.Prepare();
  for (int i = 0; i < 3; ++i) {
    rig.time.Advance(32);
    rig.engine.Step();
  }
  // Three steps of 32 ms leave phase 30, that is 10 per 32 ms step with the default records (the
  // wrap test below gets 10 from one step).
  EXPECT_EQ(rig.engine.Phase[0], 30);
  PaintArea(p, 2, 0, 0, 32, 4);
  rig.engine.Prepare();
  EXPECT_EQ(rig.engine.Phase[0], 0);
  // Rows 0..3 were painted (y1 = 4 is exclusive), so area 2's table entries are top 0 and bottom
  // 3, the last row inclusive.
  EXPECT_EQ(rig.engine.AreaTop[1], 0);
  EXPECT_EQ(rig.engine.AreaBottom[1], 3);
  EXPECT_EQ(rig.engine.AreaIndexAt(0, 0), 1);
}

TEST(Pipeline, ElapsedTimeIsA32BitDifferenceAndPrepareStartsFromNow) {
  TProject p;
  Scene(p);
  Rig rig;
  // Starts 16 ticks below the 32-bit wrap, so the next 32 ms advance lands on 0x10.
  rig.time.Set(0xFFFFFFF0u);
  rig.engine.AssignProject(p);
  rig.engine.Prepare();
  EXPECT_EQ(rig.engine.Phase[0], 0) << "the Step inside Prepare sees no time";
  rig.time.Advance(32);  // wraps past 0
  rig.engine.Step();
  // 0x10 - 0xFFFFFFF0 taken modulo 2^32 is 32, giving the same phase 10 as a plain 32 ms step.
  EXPECT_EQ(rig.engine.Phase[0], 10);
  EXPECT_EQ(rig.engine.LastTick, 0x10u);
}

TEST(Pipeline, AreaMapAndTopAndBottomRows) {
  TProject p;
  MakeScene(p, 6, 10);
  PaintArea(p, 3, 1, 2, 3, 5);
  PaintArea(p, 3, 4, 7, 5, 8);         // a second patch of the same colour
  p.AreaBitmap.At(0, 0) = 0x00010203;  // not an area colour
  Rig rig;
  rig.engine.AssignProject(p);
  rig.engine.Prepare();
  EXPECT_EQ(rig.engine.AreaTop[2], 2);
  // Top and bottom span both patches of area 3 (rows 2..4 and row 7), the gap rows included.
  EXPECT_EQ(rig.engine.AreaBottom[2], 7);
  // An unused area keeps top 50000 and bottom 0, so its top lies below its bottom.
  EXPECT_EQ(rig.engine.AreaTop[0], 50000);
  EXPECT_EQ(rig.engine.AreaBottom[0], 0);
  EXPECT_EQ(rig.engine.AreaIndexAt(1, 2), 2);
  EXPECT_EQ(rig.engine.AreaIndexAt(4, 7), 2);
  EXPECT_EQ(rig.engine.AreaIndexAt(0, 0), -1);
  // Both the non-area colour at (0, 0) and the white at (3, 3) give -1.
  EXPECT_EQ(rig.engine.AreaIndexAt(3, 3), -1);
}

TEST(Pipeline, CosTableAndTableCos) {
  Rig rig;
  EXPECT_EQ(rig.engine.CosTable[0], 1.0);
  EXPECT_EQ(rig.engine.CosTable[180], -1.0);
  EXPECT_EQ(rig.engine.CosTable[360], 1.0);
  EXPECT_NEAR(rig.engine.CosTable[60], 0.5, 1e-15);
  // `TableCos` uses the angle's magnitude modulo 360: -420 becomes 420, then 60; 725 becomes 5.
  EXPECT_EQ(rig.engine.TableCos(-420), rig.engine.CosTable[60]);
  EXPECT_EQ(rig.engine.TableCos(725), rig.engine.CosTable[5]);
  // The magnitude of `INT64_MIN`, 2^63, fits only in an unsigned 64-bit value.
  EXPECT_EQ(rig.engine.TableCos(INT64_MIN), rig.engine.CosTable[(uint64_t(1) << 63) % 360]);  // no overflow
}

TEST(Pipeline, OddInputsGiveFramesNotCrashes) {
  {  // empty picture
    TProject p;
    Rig rig;
    rig.engine.AssignProject(p);
    rig.engine.Prepare();
    rig.engine.Step();
    EXPECT_TRUE(rig.engine.OutputBitmap().Empty());
  }
  {  // a picture too small for a clock, with snow and rain
    for (const int32_t kind : {1, 2}) {
      TProject p;
      MakeScene(p, 3, 2);
      PaintArea(p, 1, 0, 0, 3, 2);
      p.Weather = TWeatherParam{kind, 50, 10, 30, 10, 10};
      Rig rig;
      rig.engine.ShowClock = true;
      rig.engine.AssignProject(p);
      rig.engine.Prepare();
      rig.engine.SetWeather(true);
      rig.time.Advance(32);
      EXPECT_NO_THROW(rig.engine.Step());
      EXPECT_EQ(rig.engine.OutputBitmap().Width(), 3);
    }
  }
  {  // an area map smaller than the picture: the rest stays still
    TProject p;
    MakeScene(p, 20, 20);
    // The 5 x 5 area map covers only the picture's top-left corner; pixels beyond it read as no
    // area (-1).
    p.AreaBitmap.SetSize(5, 5);
    p.AreaBitmap.Clear(AreaToColour(1));
    Rig rig;
    rig.engine.AssignProject(p);
    rig.engine.Prepare();
    rig.engine.Step();
    EXPECT_EQ(rig.engine.AreaIndexAt(4, 4), 0);
    EXPECT_EQ(rig.engine.AreaIndexAt(5, 4), -1);
    EXPECT_EQ(rig.engine.AreaIndexAt(4, 5), -1);
  }
  {  // absurd wave values: defined, clamped results
    TProject p;
    MakeScene(p, 16, 16);
    PaintArea(p, 1, 0, 0, 16, 16);
    PaintArea(p, 4, 0, 8, 16, 16);
    for (TWaveParam& w : p.Waves) {
      // Extreme values on every record, plus style 3 on area 4 with the most negative period and
      // the largest speed, over million-millisecond steps; only the absence of a throw is checked.
      w.Amplitude = INT32_MAX;
      w.Frequency = INT32_MIN;
      w.WaveSpeed = INT32_MAX;
      w.Period = INT32_MAX;
      w.RandomRange = INT32_MAX;
      w.HorizontalShift = 1;
    }
    p.Waves[3].Style = 3;
    p.Waves[3].Period = INT32_MIN;
    p.Speed = INT32_MAX;
    Rig rig;
    rig.engine.AssignProject(p);
    rig.engine.Prepare();
    for (int i = 0; i < 3; ++i) {
      rig.time.Advance(1000000);
      EXPECT_NO_THROW(rig.engine.Step());
    }
  }
}

TEST(Pipeline, StepAfterThePictureChangedRefusesInsteadOfReadingFreedMemory) {
  TProject p;
  Scene(p);
  Rig rig;
  rig.engine.AssignProject(p);
  rig.engine.Prepare();
  // Resizing the picture after `Prepare` must make `Step` throw instead of working from the old
  // size.
  p.Picture.SetSize(10, 10);
  EXPECT_THROW(rig.engine.Step(), std::logic_error);
}

TEST(Pipeline, PrepareWithoutAProjectIsRefused) {
  Rig rig;
  EXPECT_THROW(rig.engine.Prepare(), std::logic_error);
  // `Step` with no project and no `Prepare` does nothing and does not throw.
  EXPECT_NO_THROW(rig.engine.Step());
}

TEST(Pipeline, StepAllocatesNothing) {
  for (const int32_t kind : {0, 3}) {
    TProject p;
    MakeScene(p, 64, 48);
    // Six 8-row bands cover all 48 rows, one per area, each wave with its own style, the odd ones
    // random and wave 4 reflected.
    for (int n = 1; n <= 6; ++n) PaintArea(p, n, 0, 8 * (n - 1), 64, 8 * n);
    for (int i = 0; i < 6; ++i) {
      p.Waves[size_t(i)].Style = i;
      p.Waves[size_t(i)].RandomRange = i % 2 ? 3 : 0;
      p.Waves[size_t(i)].HorizontalShift = 1;
      p.Waves[size_t(i)].Reflection = i == 4;
    }
    p.Weather.Kind = kind;
    Rig rig;
    rig.engine.AssignProject(p);
    rig.engine.Prepare();
    rig.engine.SetWeather(kind > 0);
    // Counting starts only after `Prepare` and `SetWeather`, so their allocations are allowed; the
    // five `Step` calls must make none.
    g_allocations = 0;
    g_counting = true;
    for (int i = 0; i < 5; ++i) {
      rig.time.Advance(32);
      rig.engine.Step();
    }
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0) << "weather kind " << kind;
  }
}

}  // namespace
}  // namespace lumora
