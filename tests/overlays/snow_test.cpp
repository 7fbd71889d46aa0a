// Snow: count, scatter, the flake shapes and their alphas, and the fall.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <vector>

#include "overlays/uSnow.h"
#include "platform/Draw.h"

namespace lumora {
namespace {

constexpr uint32_t kBlack = 0xFF000000;

// The blue level of every pixel as a grid; white over black leaves the alpha
// itself in each channel.
std::vector<std::vector<int>> Levels(const Bitmap32& bmp) {
  std::vector<std::vector<int>> out(bmp.Height(), std::vector<int>(bmp.Width()));
  for (int y = 0; y < bmp.Height(); ++y)
    for (int x = 0; x < bmp.Width(); ++x) out[y][x] = int(bmp.At(x, y) & 0xFF);
  return out;
}

struct SnowFixture {
  RandomSource random{1234};
  Bitmap32 target;
  TSnow snow{random};
  SnowFixture(int w, int h) : target(w, h) {
    target.Clear(kBlack);
    snow.Target = &target;
  }
};

TEST(Snow, CountIsHeldTo0To1000) {
  RandomSource random(1);
  TSnow snow(random);
  for (auto [given, kept] : {std::pair{1500, 1000}, {1000, 1000}, {7, 7}, {0, 0}, {-5, 0}, {INT32_MIN, 0}}) {
    snow.SetCount(given);
    EXPECT_EQ(snow.Count(), kept) << given;
  }
}

TEST(Snow, ScatterPlacesEveryFlakeOnTheTarget) {
  SnowFixture f(64, 48);
  f.snow.SetCount(1000);
  f.snow.Scatter();
  ASSERT_EQ(f.snow.Flakes.size(), 1000u);
  std::set<double> drifts;
  std::set<int> sizes;
  for (const TSnow::Flake& k : f.snow.Flakes) {
    EXPECT_TRUE(k.X >= 0 && k.X < 64 && k.Y >= 0 && k.Y < 48);
    EXPECT_EQ(k.X, int(k.X));
    drifts.insert(k.Drift);
    sizes.insert(k.Size);
  }
  EXPECT_EQ(drifts, (std::set<double>{-1, 0, 1}));
  EXPECT_EQ(sizes, (std::set<int>{2, 3, 4}));
}

// The three shapes with their alphas at opacity 9: b x 9 x 10 / 100.
TEST(Snow, FlakeShapesAndAlphasAtOpacity9) {
  struct Case {
    int size;
    std::vector<std::vector<int>> want;  // 6 x 6 around (2, 2)
  };
  const Case cases[] = {
      {2,
       {{0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0},
        {0, 0, 144, 54, 0, 0},  // 160 -> 144, 60 -> 54
        {0, 0, 54, 0, 0, 0},
        {0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0}}},
      {3,
       {{0, 0, 0, 0, 0, 0},
        {0, 54, 144, 54, 0, 0},  // corners 60 -> 54, cross 160 -> 144
        {0, 144, 180, 144, 0, 0},  // centre 200 -> 180
        {0, 54, 144, 54, 0, 0},
        {0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0}}},
      {4,
       {{0, 0, 0, 0, 0, 0},
        {0, 0, 216, 216, 0, 0},  // 240 -> 216; a 4 x 4 block without its corners
        {0, 216, 216, 216, 216, 0},
        {0, 216, 216, 216, 216, 0},
        {0, 0, 216, 216, 0, 0},
        {0, 0, 0, 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    SnowFixture f(6, 6);
    f.snow.Opacity = 9;
    f.snow.DrawFlake(2, 2, c.size);
    EXPECT_EQ(Levels(f.target), c.want) << "size " << c.size;
    EXPECT_EQ(f.target.At(2, 2) >> 24, 0xFFu) << "the target's fourth byte is left alone";
  }
}

// Alpha = the low 8 bits of Round(b x opacity x 10 / 100).
TEST(Snow, AlphaKeepsOnlyItsLow8Bits) {
  struct Case {
    int opacity, size, centre;
  };
  const Case cases[] = {
      {10, 4, 240}, {11, 4, 8},  // 264 -> 8
      {9, 2, 144},  {12, 2, 192}, {1, 2, 16}, {0, 4, 0},
      {3, 2, 48},   {5, 3, 100},
  };
  for (const Case& c : cases) {
    SnowFixture f(5, 5);
    f.snow.Opacity = c.opacity;
    f.snow.DrawFlake(2, 2, c.size);
    EXPECT_EQ(int(f.target.At(2, 2) & 0xFF), c.centre) << "opacity " << c.opacity << " size " << c.size;
  }
}

TEST(Snow, OverlappingFlakesAddUp) {
  SnowFixture f(5, 5);
  f.snow.DrawFlake(2, 2, 4);
  f.snow.DrawFlake(2, 2, 4);
  const uint32_t once = BlendColour(kBlack, 0xFFFFFF, 240);
  EXPECT_EQ(f.target.At(2, 2), BlendColour(once, 0xFFFFFF, 240));
}

// Near the edges a flake is cut off exactly where the target ends.
TEST(Snow, FlakesAtTheEdgesMatchTheUncutFlake) {
  constexpr int W = 7, H = 5, Pad = 4;
  for (int size = 2; size <= 4; ++size)
    for (int y = -3; y <= H + 2; ++y)
      for (int x = -3; x <= W + 2; ++x) {
        SnowFixture small(W, H), big(W + 2 * Pad, H + 2 * Pad);
        small.snow.DrawFlake(x, y, size);
        big.snow.DrawFlake(x + Pad, y + Pad, size);
        for (int py = 0; py < H; ++py)
          for (int px = 0; px < W; ++px)
            ASSERT_EQ(small.target.At(px, py), big.target.At(px + Pad, py + Pad))
                << "size " << size << " at " << x << "," << y;
      }
  // A size-4 flake at x = -1 still shows in columns 0 and 1.
  SnowFixture f(4, 6);
  f.snow.DrawFlake(-1, 2, 4);
  const auto l = Levels(f.target);
  EXPECT_EQ(l[1][0] + l[2][0] + l[3][0] + l[4][0], 4 * 240);
  EXPECT_EQ(l[2][1] + l[3][1], 2 * 240);
}

TEST(Snow, FallDriftAndSizeChange) {
  SnowFixture f(100, 100);
  f.snow.Flakes = {{50, 10, 4, 1}, {50, 10, 2, -1}, {30, 20, 3, 0}};
  f.snow.Elapsed = 70;  // v = 70 / 70 x 100 / 100 x 100 / 100 = 1 pixel per unit of size
  f.snow.Advance();
  const auto& k = f.snow.Flakes;
  EXPECT_DOUBLE_EQ(k[0].Y, 14);  // the fall uses the size from before any change
  EXPECT_DOUBLE_EQ(k[0].X, 51);
  EXPECT_DOUBLE_EQ(k[1].Y, 12);
  EXPECT_DOUBLE_EQ(k[1].X, 49);
  EXPECT_DOUBLE_EQ(k[2].X, 30);  // no drift: the column is kept
  EXPECT_DOUBLE_EQ(k[2].Y, 23);
  for (const TSnow::Flake& flake : k) EXPECT_TRUE(flake.Size >= 2 && flake.Size <= 4);

  // 32 ms at 100 % and speed step 10: a size-4 flake falls 4 x 32 / 70 = 1.83.
  f.snow.Flakes = {{50, 10, 4, 0}};
  f.snow.Elapsed = 32;
  f.snow.Advance();
  EXPECT_NEAR(f.snow.Flakes[0].Y - 10, 1.828571, 1e-6);

  // Speed step 18 (360 %), frame speed 50: v = 70 / 70 x 3.6 x 0.5 = 1.8.
  f.snow.Flakes = {{50, 10, 2, 1}};
  f.snow.Elapsed = 70;
  f.snow.SpeedStep = 18;
  f.snow.FrameSpeed = 50;
  f.snow.Advance();
  EXPECT_NEAR(f.snow.Flakes[0].Y, 13.6, 1e-12);
  EXPECT_NEAR(f.snow.Flakes[0].X, 51.8, 1e-12);
}

// A step outside the 21 speeds counts as the nearest end of the table.
TEST(Snow, SpeedStepOutsideTheTableUsesItsNearestEnd) {
  struct Case {
    int step;
    double fall;  // of a size-2 flake in 70 ms at 100 %
  };
  for (const Case c : {Case{25, 10.0}, {20, 10.0}, {21, 10.0}, {-3, 0.2}, {0, 0.2}, {INT32_MIN, 0.2}}) {
    SnowFixture f(100, 100);
    f.snow.Flakes = {{50, 10, 2, 0}};
    f.snow.Elapsed = 70;
    f.snow.SpeedStep = c.step;
    f.snow.Advance();
    EXPECT_NEAR(f.snow.Flakes[0].Y - 10, c.fall, 1e-12) << "step " << c.step;
  }
}

TEST(Snow, LeavingOnTheLeftOrRightComesBackBesideThePicture) {
  SnowFixture f(100, 100);
  f.snow.Elapsed = 70;
  // Out on the left: put at 100 + r, and unless r = 0 at once sent to -r'.
  f.snow.Flakes.assign(1000, {0.5, 10, 2, -1});
  f.snow.Advance();
  int atRightEdge = 0;
  for (const TSnow::Flake& k : f.snow.Flakes) {
    if (k.X == 100) {
      ++atRightEdge;
      continue;
    }
    EXPECT_TRUE(k.X <= 0 && k.X >= -49 && k.X == int(k.X)) << k.X;
  }
  EXPECT_GT(atRightEdge, 0);    // one in fifty
  EXPECT_LT(atRightEdge, 100);  // and rarely
  // Out on the right: straight back to just left of the picture.
  f.snow.Flakes.assign(200, {99.5, 10, 2, 1});
  f.snow.Advance();
  for (const TSnow::Flake& k : f.snow.Flakes) EXPECT_TRUE(k.X <= 0 && k.X >= -49) << k.X;
}

TEST(Snow, FallingOutAtTheBottomReentersAboveTheTopInTheSameColumn) {
  SnowFixture f(100, 100);
  f.snow.Elapsed = 7;  // v = 0.1
  f.snow.Flakes.assign(300, {42, 98.9, 2, 0});
  f.snow.Advance();
  std::set<double> ys;
  for (const TSnow::Flake& k : f.snow.Flakes) {
    EXPECT_EQ(k.X, 42);
    EXPECT_TRUE(k.Y <= 0 && k.Y >= -99) << k.Y;
    ys.insert(k.Y);
  }
  EXPECT_GT(ys.size(), 20u);  // spread over the hundred rows above the top
}

TEST(Snow, ZeroElapsedMovesNothingButDrawsEveryFlake) {
  SnowFixture f(20, 20);
  f.snow.Opacity = 10;
  f.snow.Flakes = {{3.4, 4.6, 4, 1}, {15, 15, 4, -1}};
  f.snow.Elapsed = 0;
  f.snow.Advance();
  EXPECT_EQ(f.snow.Flakes[0].X, 3.4);
  EXPECT_EQ(f.snow.Flakes[0].Y, 4.6);
  // Drawn at Round(X), Round(Y) with the size it has now.
  for (const TSnow::Flake& k : f.snow.Flakes) {
    const int x = int(std::lround(k.X)), y = int(std::lround(k.Y));
    EXPECT_EQ(int(f.target.At(x, y) & 0xFF), k.Size == 4 ? 240 : k.Size == 3 ? 200 : 160);
  }
}

TEST(Snow, NoTargetAndRunawayValuesAreSafe) {
  RandomSource random(3);
  TSnow snow(random);
  snow.SetCount(10);
  snow.Scatter();  // no target: every flake at 0, 0
  snow.Advance();
  snow.DrawFlakes();
  snow.DrawFlake(0, 0, 4);

  SnowFixture f(10, 10);
  f.snow.Flakes = {{1e300, -1e300, 4, 1}, {-1e18, 5, 3, -1}, {5, 5, 9, 0}, {5, 5, -2, 0}, {5, 5, INT32_MAX, 0}};
  f.snow.DrawFlakes();  // off-screen flakes and unknown sizes draw nothing
  EXPECT_EQ(f.target.At(5, 5), kBlack);
  f.snow.Elapsed = INT32_MAX;
  f.snow.FrameSpeed = -INT32_MAX;
  f.snow.SpeedStep = 20;
  for (int i = 0; i < 100; ++i) f.snow.Advance();  // a size change now and then, at any size
  for (const TSnow::Flake& k : f.snow.Flakes) EXPECT_TRUE(k.Size >= 2 && k.Size <= 4);
}

}  // namespace
}  // namespace lumora
