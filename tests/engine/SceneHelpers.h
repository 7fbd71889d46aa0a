// Small in-memory scenes for the engine tests.
#pragma once

#include <cstdint>

#include "engine/uAnimEngine.h"
#include "package/uCommonConst.h"
#include "package/uQVProject.h"
#include "platform/Seams.h"

namespace lumora::test {

// A picture pixel that names its own position, so a frame shows where each
// pixel was taken from.
inline uint32_t Coord(int32_t x, int32_t y) { return 0xFF000000u | (uint32_t(y) << 12) | uint32_t(x); }
inline int32_t CoordX(uint32_t p) { return int32_t(p & 0xFFF); }
inline int32_t CoordY(uint32_t p) { return int32_t((p >> 12) & 0xFFF); }

// A w x h project whose picture holds Coord values, with every wave record at
// its defaults and an area map of white (no area).
inline void MakeScene(TProject& p, int32_t w, int32_t h) {
  p.Picture.SetSize(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) p.Picture.At(x, y) = Coord(x, y);
  p.AreaBitmap.SetSize(w, h);
  p.AreaBitmap.Clear(0x00FFFFFF);
  p.PictureWidth = w;
  p.PictureHeight = h;
  for (auto& wave : p.Waves) wave = TWaveParam::Defaults();
}

// Paints area n (1..6) over the rectangle [x0, x1) x [y0, y1).
inline void PaintArea(TProject& p, int32_t n, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  for (int32_t y = y0; y < y1; ++y)
    for (int32_t x = x0; x < x1; ++x) p.AreaBitmap.At(x, y) = AreaToColour(n);
}

// An engine on manual time, a fixed seed and a fixed wall clock.
struct Rig {
  ManualTimeSource time{1000};
  RandomSource random{42};
  FixedWallClock clock{ClockTime{10, 8, 30}};
  TAnimEngine engine{EngineServices{&time, &random, &clock}};
};

}  // namespace lumora::test
