// The blend and the anti-aliased line that rain and the clock draw with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "platform/Draw.h"

namespace lumora {
namespace {

constexpr uint32_t kBlack = 0xFF000000;  // opaque black: the fourth byte must survive
constexpr uint32_t kWhite = 0xFFFFFF;

using Pixels = std::set<std::pair<int, int>>;

// The pixels of bmp that are no longer `background`.
Pixels Changed(const Bitmap32& bmp, uint32_t background) {
  Pixels out;
  for (int y = 0; y < bmp.Height(); ++y)
    for (int x = 0; x < bmp.Width(); ++x)
      if (bmp.At(x, y) != background) out.insert({x, y});
  return out;
}

TEST(BlendColour, RoundsEachChannelAndKeepsTheFourthByte) {
  struct Case {
    uint32_t dst, rgb, alpha, want;
  };
  const Case cases[] = {
      {0x12345678, 0xABCDEF, 0, 0x12345678},    // alpha 0: unchanged
      {0x12345678, 0xABCDEF, 255, 0x12ABCDEF},  // alpha 255: the colour, fourth byte kept
      {0x00000000, 0xFFFFFF, 128, 0x00808080},  // 255 x 128 / 255 = 128
      {0x00FFFFFF, 0x000000, 128, 0x007F7F7F},  // 255 x 127 / 255 = 127
      {0x00000000, 0xFFFFFF, 1, 0x00010101},
      // red 200 x 200 + 10 x 55 = 40550, / 255 = 159.02 -> 159;
      // green 0 x 200 + 250 x 55 = 13750, / 255 = 53.92 -> 54; blue 0
      {0x770AFA00, 0xC80000, 200, 0x779F3600},
  };
  for (const Case& c : cases) EXPECT_EQ(BlendColour(c.dst, c.rgb, c.alpha), c.want) << std::hex << c.dst << " " << c.rgb;
}

// Every channel value under every alpha: Round((s x a + d x (255 - a)) / 255).
TEST(BlendColour, ExactForEveryValueAndAlpha) {
  for (uint32_t a = 0; a < 256; ++a)
    for (uint32_t s = 0; s < 256; ++s)
      for (uint32_t d = 0; d < 256; ++d) {
        const uint32_t want = (s * a + d * (255 - a) + 127) / 255;
        // Each channel gets its own values, so a mix-up of lanes shows.
        const uint32_t got = BlendColour(d << 16 | (255 - d) << 8 | d, s << 16 | (255 - s) << 8 | s, a);
        const uint32_t wantGreen = ((255 - s) * a + (255 - d) * (255 - a) + 127) / 255;
        if (got != (want << 16 | wantGreen << 8 | want)) {
          ADD_FAILURE() << "s " << s << " d " << d << " a " << a;
          return;
        }
      }
}

// Axis-parallel and 45 degree lines: plain one-pixel lines with exactly the line
// alpha, start drawn, end left out, in every direction.
TEST(DrawLineAA, AxisAndDiagonalLinesArePlainAndLeaveOutTheEnd) {
  struct Case {
    int x0, y0, x1, y1;
    Pixels want;
  };
  const Case cases[] = {
      {2, 3, 6, 3, {{2, 3}, {3, 3}, {4, 3}, {5, 3}}},
      {6, 3, 2, 3, {{6, 3}, {5, 3}, {4, 3}, {3, 3}}},
      {4, 1, 4, 4, {{4, 1}, {4, 2}, {4, 3}}},
      {4, 4, 4, 1, {{4, 4}, {4, 3}, {4, 2}}},
      {1, 1, 4, 4, {{1, 1}, {2, 2}, {3, 3}}},
      {4, 4, 1, 1, {{4, 4}, {3, 3}, {2, 2}}},
      {5, 1, 2, 4, {{5, 1}, {4, 2}, {3, 3}}},
      {2, 4, 5, 1, {{2, 4}, {3, 3}, {4, 2}}},
      {3, 3, 4, 3, {{3, 3}}},  // one step: only the start
  };
  for (uint32_t alpha : {255u, 100u}) {
    for (const Case& c : cases) {
      Bitmap32 bmp(8, 8);
      bmp.Clear(kBlack);
      DrawLineAA(bmp, c.x0, c.y0, c.x1, c.y1, kWhite, alpha);
      EXPECT_EQ(Changed(bmp, kBlack), c.want) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
      for (const auto& [x, y] : c.want) EXPECT_EQ(bmp.At(x, y), BlendColour(kBlack, kWhite, alpha));
    }
  }
}

// Plain lines lying inside the target take their own blending route: under every
// alpha, over destinations that run through every channel value (and carry a
// fourth byte that must survive), each pixel must equal BlendColour of what it
// held, in every direction.
TEST(DrawLineAA, PlainLinesBlendExactlyAsBlendColour) {
  constexpr int kSide = 260;
  Bitmap32 before(kSide, kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      before.At(x, y) = 0x5A000000u | uint32_t((x + 3 * y) & 255) << 16 | uint32_t((7 * x + y) & 255) << 8 |
                        uint32_t((x ^ y) & 255);
  struct Line {
    int x0, y0, x1, y1;
  };
  const Line lines[] = {{1, 5, 258, 5},   {258, 9, 1, 9},   {7, 1, 7, 258},   {11, 258, 11, 1},
                        {1, 1, 258, 258}, {258, 1, 1, 258}, {2, 257, 257, 2}, {257, 257, 2, 2}};
  for (uint32_t rgb : {0xFFFFFFu, 0x12C07Fu}) {
    for (uint32_t alpha = 0; alpha < 256; ++alpha) {
      for (const Line& l : lines) {
        Bitmap32 bmp;
        bmp.Assign(before);
        DrawLineAA(bmp, l.x0, l.y0, l.x1, l.y1, rgb, alpha);
        const int dx = (l.x1 > l.x0) - (l.x1 < l.x0), dy = (l.y1 > l.y0) - (l.y1 < l.y0);
        const int steps = std::max(std::abs(l.x1 - l.x0), std::abs(l.y1 - l.y0));
        for (int i = 0; i < steps; ++i) {
          const int x = l.x0 + i * dx, y = l.y0 + i * dy;
          const uint32_t want = BlendColour(before.At(x, y), rgb, alpha);
          if (bmp.At(x, y) != want) {
            ADD_FAILURE() << "line " << l.x0 << "," << l.y0 << " -> " << l.x1 << "," << l.y1 << " alpha " << alpha
                          << " rgb " << std::hex << rgb << " at " << std::dec << x << "," << y;
            return;
          }
        }
        EXPECT_EQ(bmp.At(l.x1, l.y1), before.At(l.x1, l.y1));  // the end point is left out
      }
    }
  }
}

TEST(DrawLineAA, NothingForZeroLengthOrZeroAlpha) {
  Bitmap32 bmp(6, 6);
  bmp.Clear(kBlack);
  DrawLineAA(bmp, 2, 2, 2, 2, kWhite, 255);
  DrawLineAA(bmp, 0, 0, 5, 3, kWhite, 0);
  DrawLineAA(bmp, 0, 0, 5, 3, kWhite, 256);  // only the low 8 bits count: 0
  EXPECT_TRUE(Changed(bmp, kBlack).empty());
}

// A slanted line splits each step's alpha between the two pixels its exact
// position lies between, in proportion to the distance.
TEST(DrawLineAA, SlantedLineSplitsCoverageBetweenNeighbours) {
  Bitmap32 bmp(8, 6);
  bmp.Clear(kBlack);
  // From (0, 0) to (4, 2): exact y = 0, 0.5, 1, 1.5 at x = 0..3; x = 4 left out.
  DrawLineAA(bmp, 0, 0, 4, 2, kWhite, 255);
  auto level = [&](int x, int y) { return int(bmp.At(x, y) & 0xFF); };
  EXPECT_EQ(level(0, 0), 255);
  EXPECT_EQ(level(2, 1), 255);
  for (int x : {1, 3}) {
    const int y = x / 2;
    EXPECT_EQ(level(x, y) + level(x, y + 1), 255) << "x " << x;
    EXPECT_LE(std::abs(level(x, y) - level(x, y + 1)), 1) << "x " << x;
  }
  EXPECT_EQ(Changed(bmp, kBlack), (Pixels{{0, 0}, {1, 0}, {1, 1}, {2, 1}, {3, 1}, {3, 2}}));

  // A quarter of the way: the nearer pixel gets about three quarters.
  Bitmap32 steep(6, 8);
  steep.Clear(kBlack);
  DrawLineAA(steep, 0, 0, 1, 4, kWhite, 200);  // exact x = 0, .25, .5, .75 at y = 0..3
  EXPECT_EQ(Changed(steep, kBlack), (Pixels{{0, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}, {0, 3}, {1, 3}}));
  EXPECT_NEAR(int(steep.At(0, 1) & 0xFF), 150, 1);
  EXPECT_NEAR(int(steep.At(1, 1) & 0xFF), 50, 1);
  EXPECT_NEAR(int(steep.At(0, 3) & 0xFF), 50, 1);
  EXPECT_NEAR(int(steep.At(1, 3) & 0xFF), 150, 1);
}

// Clipping: what lands on a small target is exactly the same window of the same
// line drawn unclipped on a larger one.
TEST(DrawLineAA, ClippingMatchesTheUnclippedLine) {
  constexpr int W = 12, H = 9, Pad = 40;
  auto check = [&](int x0, int y0, int x1, int y1) {
    Bitmap32 small(W, H), big(W + 2 * Pad, H + 2 * Pad);
    small.Clear(kBlack);
    big.Clear(kBlack);
    DrawLineAA(small, x0, y0, x1, y1, 0xC0A080, 230);
    DrawLineAA(big, x0 + Pad, y0 + Pad, x1 + Pad, y1 + Pad, 0xC0A080, 230);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        if (small.At(x, y) != big.At(x + Pad, y + Pad)) {
          ADD_FAILURE() << "line " << x0 << "," << y0 << " -> " << x1 << "," << y1 << " differs at " << x << "," << y;
          return;
        }
  };
  // Across every edge and corner, in both directions, shallow and steep, and
  // along the rows and columns just outside.
  const int named[][4] = {
      {-5, 4, 20, 4},   {20, 4, -5, 4},   {6, -5, 6, 15},   {6, 15, 6, -5},   {-5, -3, 17, 11}, {17, 11, -5, -3},
      {-3, 12, 14, -6}, {14, -6, -3, 12}, {-2, -1, 13, 0},  {13, 0, -2, -1},  {-2, 8, 13, 9},   {-1, -2, 0, 11},
      {11, -2, 12, 11}, {-8, -8, 20, 20}, {-4, 12, 15, -7}, {0, 0, 11, 8},    {11, 8, 0, 0},    {-30, 2, 30, 5},
      {5, -30, 8, 30},  {-20, -20, -1, -1}, {12, 9, 30, 30},
  };
  for (const auto& l : named) check(l[0], l[1], l[2], l[3]);
  std::mt19937 gen(7);
  std::uniform_int_distribution<int> coord(-35, 45);
  for (int i = 0; i < 3000; ++i) check(coord(gen), coord(gen), coord(gen), coord(gen));
}

// The line's definition, step by step with plain arithmetic: at step i of n
// along the major axis the exact minor position is b0 + i x db / n = p + r / n;
// pixel p + 1 gets alpha x floor(256 r / n) / 256 (rounded), pixel p the rest.
void ReferenceLine(Bitmap32& bmp, int x0, int y0, int x1, int y1, uint32_t rgb, uint32_t alpha) {
  const int dx = x1 - x0, dy = y1 - y0;
  const bool xMajor = std::abs(dx) >= std::abs(dy);
  const int n = xMajor ? std::abs(dx) : std::abs(dy);
  for (int i = 0; i < n; ++i) {
    const int a = (xMajor ? x0 : y0) + (xMajor ? (dx > 0 ? i : -i) : (dy > 0 ? i : -i));
    const int num = i * (xMajor ? dy : dx);
    const int q = num >= 0 ? num / n : -((-num + n - 1) / n);  // floor
    const int p = (xMajor ? y0 : x0) + q, r = num - q * n;
    const uint32_t next = (alpha * uint32_t(256 * r / n) + 128) >> 8;
    const auto plot = [&](int minor, uint32_t al) {
      const int x = xMajor ? a : minor, y = xMajor ? minor : a;
      if (x >= 0 && y >= 0 && x < bmp.Width() && y < bmp.Height()) bmp.At(x, y) = BlendColour(bmp.At(x, y), rgb, al);
    };
    plot(p, alpha - next);
    plot(p + 1, next);
  }
}

TEST(DrawLineAA, MatchesItsStepByStepDefinition) {
  std::mt19937 gen(11);
  // Short lines, and long ones (over 512 steps) that cross the small target.
  std::uniform_int_distribution<int> near(-20, 60), far(-700, 740), byte(0, 255);
  std::uniform_int_distribution<uint32_t> pixel;
  for (int k = 0; k < 2000; ++k) {
    Bitmap32 fast(40, 30), slow(40, 30);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) fast.At(x, y) = slow.At(x, y) = pixel(gen);
    auto& coord = k % 2 ? far : near;
    const int x0 = coord(gen), y0 = coord(gen), x1 = coord(gen), y1 = coord(gen);
    const uint32_t rgb = pixel(gen) & 0xFFFFFF, alpha = uint32_t(byte(gen));
    DrawLineAA(fast, x0, y0, x1, y1, rgb, alpha);
    ReferenceLine(slow, x0, y0, x1, y1, rgb, alpha);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x)
        if (fast.At(x, y) != slow.At(x, y)) {
          ADD_FAILURE() << "line " << x0 << "," << y0 << " -> " << x1 << "," << y1 << " alpha " << alpha
                        << " differs at " << x << "," << y;
          return;
        }
  }
}

TEST(DrawLineAA, FarOutsideCoordinatesAreSafe) {
  Bitmap32 bmp(10, 6);
  bmp.Clear(kBlack);
  // A horizontal line from far left to far right covers its row, nothing else.
  DrawLineAA(bmp, -1'000'000'000'000'000, 2, 1'000'000'000'000'000, 2, kWhite, 255);
  Pixels row;
  for (int x = 0; x < 10; ++x) row.insert({x, 2});
  EXPECT_EQ(Changed(bmp, kBlack), row);
  // Lines that never touch the target, and extreme values, draw nothing.
  Bitmap32 empty(10, 6);
  empty.Clear(kBlack);
  DrawLineAA(empty, INT64_MIN, INT64_MIN, INT64_MAX, INT64_MIN, kWhite, 255);
  DrawLineAA(empty, -50, -3, 60, -2, kWhite, 255);
  DrawLineAA(empty, 10, -100, 10, 100, kWhite, 255);
  DrawLineAA(empty, 3, 6, 40, 6, kWhite, 255);
  EXPECT_TRUE(Changed(empty, kBlack).empty());
  Bitmap32 none;
  DrawLineAA(none, 0, 0, 5, 5, kWhite, 255);  // an empty target is fine
}

}  // namespace
}  // namespace lumora
