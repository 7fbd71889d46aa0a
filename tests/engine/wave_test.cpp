// The water effect: worked figures, each style on small pictures, and frames
// compared with a plain per-pixel reading of the rules.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "SceneHelpers.h"

namespace lumora {
namespace {

using test::Coord;
using test::CoordX;
using test::CoordY;
using test::MakeScene;
using test::PaintArea;
using test::Rig;

// Prepares the rig on project p and composes one frame at phase 0 (the time is
// not moved, so the phases stay where Prepare left them).
void FirstFrame(Rig& rig, TProject& p) {
  rig.engine.AssignProject(p);
  rig.engine.Prepare();
  rig.engine.Step();
}

TEST(WaveRows, WorkedExampleOf480Rows) {
  // Default record with Perspective off and Style 1; rows 0, 100, 240 move by
  // V = 6, -6 and -6 rows.
  TProject p;
  MakeScene(p, 4, 480);
  PaintArea(p, 1, 0, 0, 4, 480);
  p.Waves[0].Perspective = 0;
  p.Waves[0].Style = 1;
  Rig rig;
  FirstFrame(rig, p);
  const Bitmap32& out = rig.engine.WaveImage;
  struct Case {
    int32_t row, shows;
  };
  for (const Case c : {Case{0, 6}, Case{100, 94}, Case{240, 234}})
    for (int32_t x = 0; x < 4; ++x) {
      EXPECT_EQ(CoordY(out.At(x, c.row)), c.shows) << "row " << c.row;
      EXPECT_EQ(CoordX(out.At(x, c.row)), x);
    }
}

TEST(WaveRows, SourceOutsideTheAreaIsNotTaken) {
  // Row 0 wants row 6: taken when the area reaches row 6, left alone when the
  // area ends at row 3 (row 6 then lies outside it).
  for (const int32_t areaRows : {7, 4}) {
    TProject p;
    MakeScene(p, 3, 480);
    PaintArea(p, 1, 0, 0, 3, areaRows);
    p.Waves[0].Perspective = 0;
    Rig rig;
    FirstFrame(rig, p);
    EXPECT_EQ(CoordY(rig.engine.WaveImage.At(1, 0)), areaRows == 7 ? 6 : 0) << areaRows << " rows";
  }
}

// Perspective seen through the sway alone (Ripple off): row y of the area shows
// column x - S with S = Round(A cos t), t = Round((100 - y) F 360 / 100), A and
// F stepping by repeated addition from the area's top row.
TEST(WaveRows, PerspectiveSway) {
  struct Case {
    const char* what;
    int32_t top, bottom, amplitude, frequency;
    std::vector<int32_t> sway;  // per row from top
  };
  const Case cases[] = {
      // One row: A = 4, F = 0.2 x 1, t = 36, S = Round(4 cos 36) = 3 (F = 1 would
      // give -4, A = 0 nothing).
      {"single row", 50, 50, 4, 1, {3}},
      // n = 4: A = 2, 4, 6, 8, 10 and F = 8, 6, 4, 2, 0; t = 2592, 1922, 1267,
      // 626, 0.
      {"five rows", 10, 14, 8, 10, {1, -2, -6, -1, 10}},
  };
  for (const Case& c : cases) {
    TProject p;
    MakeScene(p, 40, 100);
    PaintArea(p, 1, 0, c.top, 40, c.bottom + 1);
    TWaveParam& w = p.Waves[0];
    w.Amplitude = c.amplitude;
    w.Frequency = c.frequency;
    w.Ripple = 0;
    w.HorizontalShift = 1;
    Rig rig;
    FirstFrame(rig, p);
    for (int32_t y = c.top; y <= c.bottom; ++y)
      for (const int32_t x : {0, 2, 20, 39}) {
        const int32_t want = std::clamp(x - c.sway[size_t(y - c.top)], 0, 39);
        EXPECT_EQ(CoordX(rig.engine.WaveImage.At(x, y)), want) << c.what << ", row " << y << ", column " << x;
        EXPECT_EQ(CoordY(rig.engine.WaveImage.At(x, y)), y);
      }
  }
}

TEST(WaveColumns, EachPixelFollowsItsOwnColumnWave) {
  // Style 3, Amplitude 3, Frequency 10, no perspective, row 50 of 100:
  // u = x 10 / 2 (100 - 25) / 100 = 3.75 x. Style 2 counts x from the right.
  struct Case {
    int32_t style, x, shows;
  };
  const Case cases[] = {
      {3, 0, 53},   // u = 0: V = 3
      {3, 24, 50},  // u = 90: V = 0
      {3, 48, 47},  // u = 180: V = -3
      {2, 51, 47},  // counted from the right: 99 - 51 = 48
      {2, 99, 53},  // the right edge is column 0 of the wave
  };
  for (const Case& c : cases) {
    TProject p;
    MakeScene(p, 100, 100);
    PaintArea(p, 1, 0, 0, 100, 100);
    TWaveParam& w = p.Waves[0];
    w.Style = c.style;
    w.Amplitude = 3;
    w.Frequency = 10;
    w.Perspective = 0;
    Rig rig;
    FirstFrame(rig, p);
    EXPECT_EQ(CoordY(rig.engine.WaveImage.At(c.x, 50)), c.shows) << "style " << c.style << " column " << c.x;
    EXPECT_EQ(CoordX(rig.engine.WaveImage.At(c.x, 50)), c.x);
  }
}

TEST(WaveStyles, ZeroAmplitudeWithRippleMovesNothingWhateverTheOffsets) {
  for (int32_t style = 0; style <= 5; ++style) {
    TProject p;
    MakeScene(p, 30, 40);
    PaintArea(p, 1, 0, 5, 30, 35);
    TWaveParam& w = p.Waves[0];
    w.Style = style;
    w.Amplitude = 0;
    w.RandomRange = 6;
    Rig rig;
    FirstFrame(rig, p);
    for (int32_t k = 0; k < 3; ++k) {
      rig.time.Advance(32);
      rig.engine.Step();
    }
    bool same = true;
    for (int32_t y = 0; y < 40; ++y)
      for (int32_t x = 0; x < 30; ++x) same = same && rig.engine.WaveImage.At(x, y) == p.Picture.At(x, y);
    EXPECT_TRUE(same) << "style " << style;
  }
}

TEST(WaveStyles, RippleOffColumnStyleShowsColumnsShiftedDownByTheirOffsets) {
  TProject p;
  MakeScene(p, 30, 40);
  PaintArea(p, 1, 0, 0, 30, 40);
  TWaveParam& w = p.Waves[0];
  w.Style = 2;
  w.Ripple = 0;
  w.RandomRange = 7;
  Rig rig;
  FirstFrame(rig, p);
  bool anyOffset = false;
  for (int32_t x = 0; x < 30; ++x) {
    const int32_t j = rig.engine.Jitter[0][size_t(x)];
    ASSERT_GE(j, 0);
    ASSERT_LT(j, 7);
    anyOffset = anyOffset || j > 0;
    for (int32_t y = 0; y < 40; ++y) EXPECT_EQ(CoordY(rig.engine.WaveImage.At(x, y)), std::max(y - j, 0));
  }
  EXPECT_TRUE(anyOffset);
}

TEST(WaveReflection, AreaShowsTheSceneryAboveUpsideDown) {
  // Area rows 100..249, nothing moving: rows 100..199 show rows 99..0, rows
  // 200..249 keep their own pixels.
  TProject p;
  MakeScene(p, 5, 300);
  PaintArea(p, 1, 0, 100, 5, 250);
  p.Waves[0].Reflection = 1;
  p.Waves[0].Amplitude = 0;
  Rig rig;
  rig.engine.AssignProject(p);
  rig.engine.Prepare();
  EXPECT_EQ(CoordY(rig.engine.WaveImage.At(2, 150)), 150) << "Prepare leaves the plain picture";
  rig.engine.Step();
  for (int32_t y = 0; y < 300; ++y) {
    const int32_t expected = (y >= 100 && y < 200) ? 199 - y : y;
    EXPECT_EQ(CoordY(rig.engine.WaveImage.At(2, y)), expected) << "row " << y;
  }
}

TEST(WaveReflection, TopRowIsPerAreaAndATopAtRowZeroReflectsNothing) {
  TProject p;
  MakeScene(p, 3, 60);
  PaintArea(p, 1, 0, 10, 1, 40);  // column 0 from row 10
  PaintArea(p, 1, 1, 12, 2, 40);  // column 1 from row 12
  PaintArea(p, 2, 2, 0, 3, 30);   // area 2 from row 0
  p.Waves[0].Reflection = 1;
  p.Waves[1].Reflection = 1;
  p.Waves[0].Amplitude = 0;
  p.Waves[1].Amplitude = 0;
  Rig rig;
  FirstFrame(rig, p);
  EXPECT_EQ(CoordY(rig.engine.WaveImage.At(0, 10)), 9);
  // the area's top is row 10 for every column: row 12 shows row 7, not 11
  EXPECT_EQ(CoordY(rig.engine.WaveImage.At(1, 12)), 7);
  EXPECT_EQ(CoordY(rig.engine.WaveImage.At(1, 30)), 30) << "rows beyond the mirror keep their own";
  for (int32_t y = 0; y < 30; ++y) EXPECT_EQ(CoordY(rig.engine.WaveImage.At(2, y)), y);
}

TEST(WavePhases, AdvanceByRoundedSpeedAndDirectionOfTheStyle) {
  struct Case {
    int32_t waveSpeed;
    uint32_t elapsed;
    int32_t speed, style, delta;
  };
  const Case cases[] = {
      {15, 32, 100, 1, 10},   // Round(9.6)
      {15, 32, 100, 0, -10},  // styles 0, 4, 5 run backwards
      {15, 32, 100, 4, -10},
      {15, 32, 100, 5, -10},
      {15, 32, 100, 2, 10},
      {15, 32, 100, 3, 10},
      {15, 32, 100, 7, 10},            // any other style runs forwards
      {15, 32, 50, 1, 5},              // Round(4.8)
      {5, 25, 100, 1, 2},              // Round(2.5): halves go to even
      {15, 25, 100, 1, 8},             // Round(7.5)
      {-15, 32, 100, 1, -10},          //
      {1 << 30, 4, 100, 1, 0},         // the 32-bit product wraps to 0
      {15, 0xFFFFFFE0u, 100, 1, -10},  // a clock running back 32 ms
  };
  for (const Case& c : cases) {
    TProject p;
    MakeScene(p, 4, 4);
    p.Speed = c.speed;
    p.Waves[3].WaveSpeed = c.waveSpeed;
    p.Waves[3].Style = c.style;
    Rig rig;
    FirstFrame(rig, p);
    rig.engine.Phase[3] = 1000;
    rig.engine.AdvancePhases(c.elapsed);
    EXPECT_EQ(rig.engine.Phase[3], 1000 + c.delta) << c.waveSpeed << " x " << c.elapsed << " at " << c.speed << "%";
  }
}

TEST(WavePhases, PeriodZeroPlaysLikeTheFullCosine) {
  // A record whose Period is 0 (also one no area uses) must not stop the frames;
  // it is read as 360.
  auto frames = [](int32_t period) {
    TProject p;
    MakeScene(p, 20, 50);
    PaintArea(p, 1, 0, 10, 20, 45);
    p.Waves[0].Period = period;
    p.Waves[0].HorizontalShift = 1;
    p.Waves[7].Period = 0;
    Rig rig;
    FirstFrame(rig, p);
    std::vector<uint32_t> all;
    for (int k = 0; k < 4; ++k) {
      rig.time.Advance(32);
      rig.engine.Step();
      all.insert(all.end(), rig.engine.WaveImage.Data(), rig.engine.WaveImage.Data() + 20 * 50);
    }
    return all;
  };
  std::vector<uint32_t> zero;
  ASSERT_NO_THROW(zero = frames(0));
  const std::vector<uint32_t> full = frames(360);
  EXPECT_EQ(zero, full);
  // And the scene does move.
  bool moved = false;
  for (size_t i = 0; i < zero.size(); ++i) moved = moved || zero[i] != Coord(int32_t(i % 20), int32_t(i / 20 % 50));
  EXPECT_TRUE(moved);
}

// ---------------------------------------------------------------------------
// A plain reading of the rules, pixel by pixel, to compare whole frames with.
// ---------------------------------------------------------------------------
struct Model {
  int32_t W = 0, H = 0;
  std::vector<int> area;  // area - 1 or -1
  std::array<int, 8> top{}, bottom{};
  Bitmap32 source, out;
  std::array<int32_t, 8> phase{};
  std::array<std::vector<int32_t>, 8> jitter;
  double cosTable[361];

  static long long R(double v) { return (long long)std::nearbyint(v); }
  double TC(long long n) const { return cosTable[std::llabs(n % 360)]; }
  int At(int x, int y) const { return area[size_t(y) * size_t(W) + size_t(x)]; }

  Model(const TProject& p, const TAnimEngine& engine) {
    for (int i = 0; i <= 360; ++i) cosTable[i] = double(std::cos(i * 3.14159265358979323846264338327950288L / 180));
    W = p.Picture.Width();
    H = p.Picture.Height();
    area.assign(size_t(W) * size_t(H), -1);
    top.fill(50000);
    bottom.fill(0);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const int n = ColourToArea(p.AreaBitmap.At(x, y));
        if (n > 0) {
          top[n - 1] = std::min(top[n - 1], y);
          bottom[n - 1] = std::max(bottom[n - 1], y);
        }
        area[size_t(y) * size_t(W) + size_t(x)] = n - 1;
      }
    source = p.Picture;
    int first[7] = {-1, -1, -1, -1, -1, -1, -1};
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const int n = ColourToArea(p.AreaBitmap.At(x, y));
        if (n == 0 || !p.Waves[n - 1].Reflection) continue;
        if (first[n] == -1) first[n] = y;
        const int s = 2 * first[n] - y - 1;
        if (s >= 0) source.At(x, y) = p.Picture.At(x, s);
      }
    out = p.Picture;
    for (int i = 0; i < 8; ++i) jitter[i] = engine.Jitter[i];  // drawn at random: taken over
  }

  void Frame(const std::array<TWaveParam, 8>& waves, uint32_t elapsed, int speed) {
    double A[8], F[8], dA[8] = {}, dF[8] = {};
    long long V[8] = {}, S[8] = {};
    for (int i = 0; i < 8; ++i) {
      const TWaveParam& w = waves[i];
      const int period = w.Period == 0 ? 360 : w.Period;
      A[i] = w.Amplitude;
      F[i] = w.Frequency / (360.0 / period);
      if (w.Perspective) {
        A[i] = 0;
        const int n = bottom[i] - top[i];
        dA[i] = n == 0 ? w.Amplitude : double(w.Amplitude) / n;
        dF[i] = n == 0 ? F[i] : F[i] / n;
      }
    }
    for (int y = 0; y < H; ++y) {
      for (int i = 0; i < 8; ++i) {
        if (y < top[i] || y > bottom[i]) continue;
        const TWaveParam& w = waves[i];
        const int period = w.Period == 0 ? 360 : w.Period;
        if (w.Perspective) {
          A[i] += dA[i];
          F[i] -= 0.8 * dF[i];
        }
        const long long t = R((H - y) * F[i] * 360 / H + phase[i]);
        V[i] = R(A[i] * TC(t % period));
        S[i] = R(A[i] * TC(t % 360));
      }
      for (int x = 0; x < W; ++x) {
        const int a = At(x, y);
        if (a < 0) continue;
        const TWaveParam& w = waves[a];
        const int period = w.Period == 0 ? 360 : w.Period;
        const long long j = jitter[a][x];
        const long long r = w.Style < 2 ? j : 0;
        long long c;
        if (w.Ripple) {
          if (w.Style >= 2 && w.Style <= 5) {
            const int xx = (w.Style == 3 || w.Style == 4) ? x : W - 1 - x;
            const long long u = R(xx * F[a] / 2 * (H - y / 2.0) / H + phase[a]);
            V[a] = R(A[a] * TC(u % period));
          }
          c = y + V[a] - r;
        } else {
          c = y - j;
        }
        c = std::clamp<long long>(c, 0, H - 1);
        const long long d = std::clamp<long long>(y - r, 0, H - 1);
        long long e = x;
        if (w.HorizontalShift) e = std::clamp<long long>(x - S[a], 0, W - 1);
        if (At(int(e), int(d)) == a && At(int(e), int(c)) == a) out.At(x, int(d)) = source.At(int(e), int(c));
      }
    }
    for (int i = 0; i < 8; ++i) {
      const TWaveParam& w = waves[i];
      const int32_t product = int32_t(uint32_t(w.WaveSpeed) * elapsed);
      const long long delta = R(product / 50.0 * (speed / 100.0));
      const bool down = w.Style == 0 || w.Style == 4 || w.Style == 5;
      phase[i] = int32_t(uint32_t(phase[i]) + uint32_t(down ? -delta : delta));
    }
  }
};

// Random scenes with every style, flag and odd value mixed; each frame of the
// engine must equal the model's.
TEST(WaveFrames, MatchThePlainReadingOfTheRules) {
  std::mt19937 gen(7);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); };
  const int periods[] = {360, 180, 90, 0, 45, -360, 1000, 7};
  for (int scene = 0; scene < 40; ++scene) {
    TProject p;
    // A few wide scenes, so the long runs of the eight-pixel loops are covered.
    const bool wide = scene % 8 == 7;
    const int w = scene == 0 ? 1 : (wide ? pick(100, 260) : pick(2, 48)), h = scene == 1 ? 1 : pick(2, 40);
    MakeScene(p, w, h);
    for (int blob = 0; blob < 8; ++blob) {
      const int x0 = pick(0, w - 1), y0 = pick(0, h - 1);
      PaintArea(p, pick(1, 6), x0, y0, std::min(w, x0 + pick(1, w)), std::min(h, y0 + pick(1, h)));
    }
    for (TWaveParam& wave : p.Waves) {
      wave.Amplitude = pick(-9, 9);
      wave.Frequency = pick(-5, 30);
      wave.WaveSpeed = pick(-25, 25);
      wave.Style = pick(-1, 7);
      wave.HorizontalShift = uint8_t(pick(0, 1));
      wave.Ripple = uint8_t(pick(0, 3) != 0);
      wave.Perspective = uint8_t(pick(0, 1));
      wave.Period = periods[pick(0, 7)];
      wave.RandomRange = pick(0, 2) == 0 ? pick(1, 6) : 0;
      wave.Reflection = uint8_t(pick(0, 3) == 0);
    }
    p.Speed = pick(0, 2) ? 100 : pick(10, 500);
    Rig rig;
    rig.engine.AssignProject(p);
    rig.engine.Prepare();
    Model model(p, rig.engine);
    for (int frame = 0; frame < 6; ++frame) {
      const uint32_t elapsed = uint32_t(pick(0, 80));
      model.Frame(p.Waves, elapsed, p.Speed);
      rig.time.Advance(elapsed);
      rig.engine.Step();
      ASSERT_EQ(rig.engine.Phase, model.phase) << "scene " << scene << " frame " << frame;
      int wrong = 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) wrong += rig.engine.WaveImage.At(x, y) != model.out.At(x, y);
      ASSERT_EQ(wrong, 0) << "scene " << scene << " (" << w << "x" << h << ") frame " << frame;
    }
  }
}

}  // namespace
}  // namespace lumora
