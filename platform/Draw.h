// Blended drawing onto a Bitmap32: one pixel at a time, and anti-aliased lines.
// Every routine blends source over destination on the three colour channels only;
// the destination's fourth byte is neither read nor changed.
#pragma once

#include <cstdint>

#include "platform/Bitmap32.h"

namespace lumora {

// Blends the colour rgb (0xRRGGBB; a fourth byte is ignored) with alpha 0..255
// over the pixel dst and returns the result. Each channel is rounded to nearest:
// alpha 255 gives rgb exactly, alpha 0 leaves dst as it was.
inline uint32_t BlendColour(uint32_t dst, uint32_t rgb, uint32_t alpha) {
  // Blue, green and red in three 16-bit lanes of one word: s x a + d x (255 - a)
  // stays below 65536 in each, and for such x, x / 255 rounded to nearest is
  // (x + 128 + ((x + 128) >> 8)) >> 8 (255 is odd, so there are no halves).
  constexpr uint64_t kLanes = 0x0000'00FF'00FF'00FFull;
  const auto spread = [](uint32_t c) -> uint64_t {
    return (c & 0xFFu) | (uint64_t(c & 0xFF00u) << 8) | (uint64_t(c & 0xFF0000u) << 16);
  };
  uint64_t t = spread(rgb) * alpha + spread(dst) * (255 - alpha) + 0x0000'0080'0080'0080ull;
  t = ((t + ((t >> 8) & kLanes)) >> 8) & kLanes;
  return (dst & 0xFF000000u) | uint32_t(t & 0xFF) | uint32_t((t >> 8) & 0xFF00) | uint32_t((t >> 16) & 0xFF0000);
}

// Blends rgb with alpha over the pixel (x, y) when it lies inside target.
inline void BlendPixel(Bitmap32& target, int64_t x, int64_t y, uint32_t rgb, uint32_t alpha) {
  if (x < 0 || y < 0 || x >= target.Width() || y >= target.Height()) return;
  uint32_t& p = target.Row(static_cast<int32_t>(y))[x];
  p = BlendColour(p, rgb, alpha);
}

// Anti-aliased line from (x0, y0) to (x1, y1), pixel centres at whole coordinates:
// the start point is drawn, the end point is left out. Each pixel gets
// coverage x alpha. Lines that are exactly vertical, horizontal or at 45 degrees
// cover whole pixels, so they come out as plain one-pixel lines with the line's
// alpha. Clipped to target; any coordinates are safe, however far outside.
void DrawLineAA(Bitmap32& target, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t rgb, uint32_t alpha);

}  // namespace lumora
