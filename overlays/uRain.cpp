// TRain: drops that fall along the weather angle and come back in at the top;
// each drawn as a fainter tail and a brighter head, two anti-aliased lines.
#include "overlays/uRain.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "overlays/Weather.h"
#include "platform/Draw.h"

namespace lumora {
namespace {

// cos of an angle in degrees, in floating point.
double CosDegrees(int32_t degrees) { return std::cos(degrees * std::numbers::pi / 180); }

}  // namespace

void TRain::SetCount(int32_t n) { count_ = weather::ClampCount(n); }

void TRain::Scatter() {
  const int32_t w = Target ? Target->Width() : 0, h = Target ? Target->Height() : 0;
  Drops.assign(static_cast<size_t>(count_), Drop{});
  for (Drop& d : Drops) {
    d.X = random_.Random(w);
    d.Y = random_.Random(h);
    d.Size = random_.Random(3) + 2;
    d.LengthFactor = random_.Random(4) + 1;
  }
}

void TRain::Advance() {
  if (!Target) return;
  const int32_t w = Target->Width(), h = Target->Height();
  const double v = weather::FallPerUnit(Elapsed, 50, SpeedStep, FrameSpeed);
  const double slant = CosDegrees(Angle);
  for (Drop& d : Drops) {
    const double y0 = d.Y;
    d.Y = d.Y + d.Size * v * 3;
    d.X = d.X + slant * (d.Y - y0);
    if (d.X < -20) d.X = random_.Random(100) + w;
    if (d.X > w + 20) d.X = -random_.Random(100);  // sees the value just set above
    d.Size = std::clamp(d.Size, 2, 4);
    if (d.Y > h) d.Y = -random_.Random(100);
  }
  DrawDrops();
}

namespace {

// Where one drop's two segments lie.
struct Streak {
  int64_t x, y, xm, ym, x2, y2;
  int32_t size;
};

Streak StreakOf(const TRain::Drop& d, double slant, double length) {
  Streak st;
  st.x = weather::PixelCoord(d.X);
  st.y = weather::PixelCoord(d.Y);
  st.size = std::clamp(d.Size, 2, 4);  // only these sizes have a grey level
  const int64_t k = d.LengthFactor;
  st.y2 = weather::LineCoord(static_cast<double>(st.size * k) * length + st.y);
  st.x2 = weather::LineCoord(slant * static_cast<double>(st.y2 - st.y) + st.x);
  // The joint at three quarters; 6 x the difference is an integer product.
  st.xm = weather::LineCoord(st.x + static_cast<double>(6 * (st.x2 - st.x)) / 8);
  st.ym = weather::LineCoord(st.y + static_cast<double>(6 * (st.y2 - st.y)) / 8);
  return st;
}

}  // namespace

void TRain::DrawDrops() {
  if (!Target || Drops.empty() || Target->Empty()) return;
  const double slant = CosDegrees(Angle);
  const double length = Length / 10.0;
  // Grey level and the alphas of tail and head for sizes 2, 3 and 4.
  uint32_t grey[3], tailAlpha[3], headAlpha[3];
  for (int32_t s = 2; s <= 4; ++s) {
    const uint32_t g = 200 + 55 / (5 - s);
    grey[s - 2] = g << 16 | g << 8 | g;
    tailAlpha[s - 2] = weather::Alpha(150 - 20 * (5 - s), Opacity);
    headAlpha[s - 2] = weather::Alpha(255 - 20 * (5 - s), Opacity);
  }
  // Each drop's streak is worked out one drop ahead, and the rows the next drop
  // covers (up to 64, following its slant) are fetched while this one is drawn.
  const int64_t w = Target->Width(), h = Target->Height();
  const int64_t step = static_cast<int64_t>(slant * 65536);  // |slant| <= 1, a cosine
  Streak next = StreakOf(Drops[0], slant, length);
  for (size_t i = 0; i < Drops.size(); ++i) {
    const Streak st = next;
    if (i + 1 < Drops.size()) {
      next = StreakOf(Drops[i + 1], slant, length);
      const int64_t rows = next.y2 - next.y;
      if (rows > 0 && std::min(next.x, next.x2) >= 1 && std::max(next.x, next.x2) < w - 1) {
        // x along the streak in 16.16 fixed point: it moves by slant per row and
        // stays within a pixel of the ends' columns, so inside the row.
        const int64_t y0 = std::max<int64_t>(next.y, 0);
        int64_t x = next.x * 65536 + 32768 + (y0 - next.y) * step;
        for (int64_t y = y0, end = std::min<int64_t>({next.y + 64, next.y2, h}); y < end; ++y, x += step)
          __builtin_prefetch(Target->Row(static_cast<int32_t>(y)) + (x >> 16), 1);
      }
    }
    const int32_t s = st.size - 2;
    DrawLineAA(*Target, st.x, st.y, st.xm, st.ym, grey[s], tailAlpha[s]);
    DrawLineAA(*Target, st.xm, st.ym, st.x2, st.y2, grey[s], headAlpha[s]);
  }
}

}  // namespace lumora
