// TSnow: flakes that fall, drift, change size now and then, and come back in at
// the top; drawn as small white clusters blended over the target.
#include "overlays/uSnow.h"

#include <algorithm>
#include <array>
#include <span>

#include "overlays/Weather.h"
#include "platform/Draw.h"

namespace lumora {
namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

// One pixel of a flake: offset from the flake's position and which of the four
// base values (60, 160, 200, 240) it is blended with.
struct FlakePixel {
  int8_t dx, dy;
  uint8_t base;
};
constexpr std::array<int32_t, 4> kBases = {60, 160, 200, 240};
enum : uint8_t { k60, k160, k200, k240 };

// The shapes in their plotting order; overlapping flakes blend in this order too.
constexpr std::array<FlakePixel, 3> kSize2 = {{{0, 0, k160}, {1, 0, k60}, {0, 1, k60}}};
constexpr std::array<FlakePixel, 9> kSize3 = {{{0, 0, k200},
                                               {-1, 0, k160},
                                               {0, -1, k160},
                                               {1, 0, k160},
                                               {0, 1, k160},
                                               {-1, -1, k60},
                                               {-1, 1, k60},
                                               {1, -1, k60},
                                               {1, 1, k60}}};
// A 4 x 4 block from (x - 1, y - 1) to (x + 2, y + 2) without its corners.
constexpr std::array<FlakePixel, 12> kSize4 = {{{0, 0, k240},
                                                {-1, 0, k240},
                                                {-1, 1, k240},
                                                {0, -1, k240},
                                                {0, 1, k240},
                                                {0, 2, k240},
                                                {1, -1, k240},
                                                {1, 0, k240},
                                                {1, 1, k240},
                                                {1, 2, k240},
                                                {2, 0, k240},
                                                {2, 1, k240}}};

using Alphas = std::array<uint32_t, 4>;

Alphas FlakeAlphas(int32_t opacity) {
  Alphas a{};
  for (size_t i = 0; i < kBases.size(); ++i) a[i] = weather::Alpha(kBases[i], opacity);
  return a;
}

std::span<const FlakePixel> Shape(int32_t size) {
  switch (size) {
    case 2: return kSize2;
    case 3: return kSize3;
    case 4: return kSize4;
    default: return {};  // no other size is ever made; draw nothing rather than guess
  }
}

void PlotFlake(Bitmap32& target, int32_t x, int32_t y, int32_t size, const Alphas& alphas) {
  const std::span<const FlakePixel> shape = Shape(size);
  // Every shape lies within (x - 1, y - 1) .. (x + 2, y + 2): clip once.
  const bool inside = x >= 1 && y >= 1 && int64_t(x) + 2 < target.Width() && int64_t(y) + 2 < target.Height();
  if (inside) {
    uint32_t* rows[4] = {target.Row(y - 1), target.Row(y), target.Row(y + 1), target.Row(y + 2)};
    for (const FlakePixel& p : shape) {
      uint32_t& px = rows[p.dy + 1][x + p.dx];
      px = BlendColour(px, kWhite, alphas[p.base]);
    }
  } else {
    for (const FlakePixel& p : shape) BlendPixel(target, int64_t(x) + p.dx, int64_t(y) + p.dy, kWhite, alphas[p.base]);
  }
}

}  // namespace

void TSnow::SetCount(int32_t n) { count_ = weather::ClampCount(n); }

void TSnow::Scatter() {
  const int32_t w = Target ? Target->Width() : 0, h = Target ? Target->Height() : 0;
  Flakes.assign(static_cast<size_t>(count_), Flake{});
  for (Flake& f : Flakes) {
    f.X = random_.Random(w);
    f.Y = random_.Random(h);
    f.Drift = 1 - random_.Random(3);
    f.Size = random_.Random(3) + 2;
  }
}

void TSnow::Advance() {
  if (!Target) return;
  const int32_t w = Target->Width(), h = Target->Height();
  const double v = weather::FallPerUnit(Elapsed, 70, SpeedStep, FrameSpeed);
  for (Flake& f : Flakes) {
    f.Y = f.Y + f.Size * v;  // the fall uses the size from before this frame's change
    f.X = f.X + f.Drift * v;
    int64_t size = f.Size;  // wide, so that no stored size can overflow
    if (random_.Random(20) == 0) size = size + random_.Random(3) - 1;
    if (f.X < 0) f.X = w + random_.Random(50);
    if (f.X > w) f.X = -random_.Random(50);  // sees the value just set above
    f.Size = static_cast<int32_t>(std::clamp<int64_t>(size, 2, 4));
    if (f.Y > h - 1) f.Y = -random_.Random(100);
  }
  DrawFlakes();
}

void TSnow::DrawFlakes() {
  if (!Target) return;
  const Alphas alphas = FlakeAlphas(Opacity);
  for (const Flake& f : Flakes)
    PlotFlake(*Target, weather::PixelCoord(f.X), weather::PixelCoord(f.Y), f.Size, alphas);
}

void TSnow::DrawFlake(int32_t x, int32_t y, int32_t size) {
  if (Target) PlotFlake(*Target, x, y, size, FlakeAlphas(Opacity));
}

}  // namespace lumora
