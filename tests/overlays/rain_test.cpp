// Rain: count, scatter, the fall along the angle, and the drawn streaks.
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

#include "overlays/uRain.h"
#include "platform/Draw.h"

namespace lumora {
namespace {

constexpr uint32_t kBlack = 0xFF000000;

uint32_t Grey(uint32_t g) { return g << 16 | g << 8 | g; }

struct RainFixture {
  RandomSource random{99};
  Bitmap32 target;
  TRain rain{random};
  RainFixture(int w, int h) : target(w, h) {
    target.Clear(kBlack);
    rain.Target = &target;
  }
  // The lit pixels, as (x, y).
  std::set<std::pair<int, int>> Lit() const {
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < target.Height(); ++y)
      for (int x = 0; x < target.Width(); ++x)
        if (target.At(x, y) != kBlack) out.insert({x, y});
    return out;
  }
};

TEST(Rain, CountIsHeldTo0To1000) {
  RandomSource random(1);
  TRain rain(random);
  for (auto [given, kept] : {std::pair{5000, 1000}, {1000, 1000}, {3, 3}, {0, 0}, {-1, 0}}) {
    rain.SetCount(given);
    EXPECT_EQ(rain.Count(), kept) << given;
  }
}

TEST(Rain, ScatterPlacesEveryDropOnTheTarget) {
  RainFixture f(64, 48);
  f.rain.SetCount(1000);
  f.rain.Scatter();
  ASSERT_EQ(f.rain.Drops.size(), 1000u);
  std::set<int> sizes, factors;
  for (const TRain::Drop& d : f.rain.Drops) {
    EXPECT_TRUE(d.X >= 0 && d.X < 64 && d.Y >= 0 && d.Y < 48);
    sizes.insert(d.Size);
    factors.insert(d.LengthFactor);
  }
  EXPECT_EQ(sizes, (std::set<int>{2, 3, 4}));
  EXPECT_EQ(factors, (std::set<int>{1, 2, 3, 4}));
}

// Angle 90, Length 10, LengthFactor 4: a vertical streak of 4 x size pixels whose
// lower quarter is the head. Grey 218, 227, 255; at opacity 6 tails 54, 66, 78
// and heads 117, 129, 141; at opacity 5 heads 97.5, 107.5, 117.5 round to even.
TEST(Rain, TailAndHeadGreyAndAlpha) {
  struct Case {
    int opacity, size;
    uint32_t grey, tail, head;
  };
  const Case cases[] = {
      {6, 2, 218, 54, 117}, {6, 3, 227, 66, 129}, {6, 4, 255, 78, 141},
      {5, 2, 218, 45, 98},  {5, 3, 227, 55, 108},  {5, 4, 255, 65, 118},
      {10, 4, 255, 130, 235}, {20, 4, 255, 4, 214},  // 260 and 470 keep their low 8 bits
  };
  for (const Case& c : cases) {
    RainFixture f(10, 30);
    f.rain.Angle = 180 - 90;
    f.rain.Length = 10;
    f.rain.Opacity = c.opacity;
    f.rain.Drops = {{4, 3, c.size, 4}};
    f.rain.DrawDrops();
    const int len = 4 * c.size, head = len / 4;
    std::set<std::pair<int, int>> want;
    for (int y = 3; y < 3 + len; ++y) want.insert({4, y});
    EXPECT_EQ(f.Lit(), want) << "size " << c.size;
    for (int y = 3; y < 3 + len; ++y) {
      const uint32_t alpha = y < 3 + len - head ? c.tail : c.head;
      EXPECT_EQ(f.target.At(4, y), BlendColour(kBlack, Grey(c.grey), alpha))
          << "opacity " << c.opacity << " size " << c.size << " row " << y;
    }
  }
}

TEST(Rain, VerticalStreaksAreSizeTimesFactorLong) {
  for (int s = 2; s <= 4; ++s)
    for (int k = 1; k <= 4; ++k)
      for (int y : {10, 11}) {  // odd and even starts: the joint rounds half to even
        RainFixture f(6, 40);
        f.rain.Angle = 90;
        f.rain.Length = 10;
        f.rain.Drops = {{2, double(y), s, k}};
        f.rain.DrawDrops();
        std::set<std::pair<int, int>> want;
        for (int row = y; row < y + s * k; ++row) want.insert({2, row});
        EXPECT_EQ(f.Lit(), want) << "s " << s << " k " << k << " y " << y;
      }
}

// The joint at three quarters is rounded half to even: a 2-pixel drop has its
// joint at y + 1.5, which is y + 2 (all tail) from an even y and y + 1 (one
// pixel each) from an odd y.
TEST(Rain, JointRoundsHalfToEven) {
  const uint32_t tail = BlendColour(kBlack, Grey(218), 90), head = BlendColour(kBlack, Grey(218), 195);
  struct Case {
    int y;
    uint32_t first, second;
  };
  for (const Case c : {Case{10, tail, tail}, {11, tail, head}, {2, tail, tail}, {3, tail, head}}) {
    RainFixture f(3, 20);
    f.rain.Angle = 90;
    f.rain.Length = 10;
    f.rain.Opacity = 10;
    f.rain.Drops = {{1, double(c.y), 2, 1}};
    f.rain.DrawDrops();
    EXPECT_EQ(f.target.At(1, c.y), c.first) << "y " << c.y;
    EXPECT_EQ(f.target.At(1, c.y + 1), c.second) << "y " << c.y;
  }
}

TEST(Rain, NothingIsDrawnAtLength0) {
  RainFixture f(40, 40);
  f.rain.Length = 0;
  f.rain.SetCount(200);
  f.rain.Scatter();
  f.rain.DrawDrops();
  f.rain.Angle = 180 - 30;
  f.rain.DrawDrops();
  EXPECT_TRUE(f.Lit().empty());
}

// Angle 60: 0.5 pixels to the left per pixel of fall, both in the move and in the
// drawn streak, whose lower end lies left of its upper end.
TEST(Rain, Angle60SlantsToTheLeft) {
  RainFixture f(100, 100);
  f.rain.Angle = 180 - 60;
  f.rain.Elapsed = 50;  // v = 1: a size-2 drop falls 2 x 1 x 3 = 6
  f.rain.Drops = {{50, 10, 2, 1}};
  f.rain.Advance();
  EXPECT_DOUBLE_EQ(f.rain.Drops[0].Y, 16);
  EXPECT_NEAR(f.rain.Drops[0].X, 47, 1e-12);

  RainFixture g(100, 100);
  g.rain.Angle = 180 - 60;
  g.rain.Length = 10;
  g.rain.Drops = {{50, 10, 4, 4}};  // lower end at (42, 26), joint at (44, 22)
  g.rain.DrawDrops();
  const auto lit = g.Lit();
  ASSERT_FALSE(lit.empty());
  EXPECT_TRUE(lit.count({50, 10}));
  int lowest = 0;
  for (const auto& [x, y] : lit) {
    EXPECT_TRUE(y >= 10 && y <= 25 && x >= 42 && x <= 50) << x << "," << y;
    lowest = std::max(lowest, y);
  }
  EXPECT_EQ(lowest, 25);
  for (const auto& [x, y] : lit)
    if (y == 25) {
      EXPECT_LE(x, 43);
    }
  EXPECT_FALSE(lit.count({42, 26}));  // the end point is left out

  // Angle 120 mirrors it: down and to the right.
  RainFixture h(100, 100);
  h.rain.Angle = 180 - 120;
  h.rain.Elapsed = 50;
  h.rain.Drops = {{50, 10, 2, 1}};
  h.rain.Advance();
  EXPECT_NEAR(h.rain.Drops[0].X, 53, 1e-12);
}

TEST(Rain, SpeedAndSpeedStepOutsideTheTable) {
  struct Case {
    int step, frameSpeed, elapsed;
    double fall;  // of a size-4 drop
  };
  const Case cases[] = {
      {10, 100, 32, 7.68},  // v = 32 / 50 = 0.64; 4 x 0.64 x 3
      {10, 100, 50, 12},    {0, 100, 50, 1.2},  {20, 100, 50, 60}, {-7, 100, 50, 1.2},
      {99, 100, 50, 60},    {10, 50, 50, 6},    {10, 100, 0, 0},
  };
  for (const Case& c : cases) {
    RainFixture f(100, 1000);
    f.rain.SpeedStep = c.step;
    f.rain.FrameSpeed = c.frameSpeed;
    f.rain.Elapsed = c.elapsed;
    f.rain.Drops = {{50, 10, 4, 1}};
    f.rain.Advance();
    EXPECT_NEAR(f.rain.Drops[0].Y - 10, c.fall, 1e-9) << "step " << c.step;
  }
}

TEST(Rain, LeavingTheSidesOrTheBottom) {
  RainFixture f(100, 100);
  f.rain.Elapsed = 50;
  // Out on the left (falling at 45 degrees to the left): to 100 + r, and when
  // r > 20 at once on to -r'.
  f.rain.Angle = 180 - 0;
  f.rain.Drops.assign(1000, {-19.5, 10, 2, 1});
  f.rain.Advance();
  int right = 0;
  for (const TRain::Drop& d : f.rain.Drops) {
    if (d.X >= 100) {
      EXPECT_LE(d.X, 120);
      ++right;
    } else {
      EXPECT_TRUE(d.X <= 0 && d.X >= -99) << d.X;
    }
  }
  EXPECT_GT(right, 100);  // about one in five
  EXPECT_LT(right, 350);
  // Out on the right: straight back on the left.
  f.rain.Angle = 180 - 180;
  f.rain.Drops.assign(100, {119.5, 10, 2, 1});
  f.rain.Advance();
  for (const TRain::Drop& d : f.rain.Drops) EXPECT_TRUE(d.X <= 0 && d.X >= -99) << d.X;
  // Out at the bottom: above the top, X unchanged.
  f.rain.Angle = 90;
  f.rain.Drops.assign(300, {42, 99.9, 2, 1});
  f.rain.Advance();
  for (const TRain::Drop& d : f.rain.Drops) {
    EXPECT_EQ(d.X, 42);
    EXPECT_TRUE(d.Y <= 0 && d.Y >= -99) << d.Y;
  }
}

TEST(Rain, NoTargetAndRunawayValuesAreSafe) {
  RandomSource random(5);
  TRain rain(random);
  rain.SetCount(5);
  rain.Scatter();
  rain.Advance();
  rain.DrawDrops();

  RainFixture f(20, 20);
  f.rain.Length = INT32_MAX;
  f.rain.Angle = 180 - 45;
  f.rain.Drops = {{5, 5, 4, 4}, {1e300, -1e300, 2, 1}, {5, 5, 9, INT32_MAX}, {5, 5, -3, -4}};
  f.rain.DrawDrops();
  EXPECT_FALSE(f.Lit().empty());  // the first drop runs off the bottom, drawn on the way
  f.rain.Elapsed = INT32_MAX;
  f.rain.FrameSpeed = INT32_MIN;
  f.rain.Advance();
  f.rain.Advance();
}

}  // namespace
}  // namespace lumora
