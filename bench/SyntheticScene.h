// The synthetic scene the engine benchmarks run on: six areas covering about
// half of the picture, with every style, perspective, a reflection, sway and
// random offsets.
#pragma once

#include <cmath>
#include <cstdint>

#include "package/uCommonConst.h"
#include "package/uQVProject.h"

namespace lumora::bench {

inline void MakeSyntheticScene(TProject& p, int32_t w, int32_t h) {
  p.Picture.SetSize(w, h);
  p.AreaBitmap.SetSize(w, h);
  p.PictureWidth = w;
  p.PictureHeight = h;
  uint32_t seed = 12345;
  for (int32_t y = 0; y < h; ++y) {
    uint32_t* row = p.Picture.Row(y);
    for (int32_t x = 0; x < w; ++x) {
      seed = seed * 1664525u + 1013904223u;
      row[x] = 0xFF000000u | (uint32_t(x * 255 / w) << 16) | (uint32_t(y * 255 / h) << 8) | (seed >> 24);
    }
  }
  // The lower half in six bands whose borders wander with the column, like
  // shores painted by hand; the upper half stays still.
  for (int32_t y = 0; y < h; ++y) {
    uint32_t* row = p.AreaBitmap.Row(y);
    for (int32_t x = 0; x < w; ++x) {
      const double wobble = 0.02 * h * std::sin(x * 0.05);
      const double band = (y - h / 2.0 + wobble) / (h / 12.0);
      const int32_t n = band < 0 ? 0 : std::min(6, int32_t(band) + 1);
      row[x] = n == 0 ? 0x00FFFFFFu : AreaToColour(n);
    }
  }
  for (auto& wave : p.Waves) wave = TWaveParam::Defaults();
  for (int32_t i = 0; i < 6; ++i) p.Waves[size_t(i)].Style = i;
  p.Waves[0].Reflection = 1;  // the reflection, with sway
  p.Waves[0].HorizontalShift = 1;
  p.Waves[1].RandomRange = 4;  // row style with random offsets
  p.Waves[2].Perspective = 0;  // column style, with sway
  p.Waves[2].HorizontalShift = 1;
  p.Waves[4].RandomRange = 3;  // column style with random offsets
  p.Waves[5].Period = 180;
  p.Waves[5].HorizontalShift = 1;
}

}  // namespace lumora::bench
