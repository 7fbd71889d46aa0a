// What snow and rain share: the fall per frame, the opacity of a particle's
// pixels, and the conversion of a particle's position to a pixel coordinate.
#pragma once

#include <algorithm>
#include <cstdint>

#include "package/uCommonConst.h"
#include "platform/Round.h"

namespace lumora::weather {

// The speed of a speed step in percent; a step outside the table counts as the
// nearest end of it (the weather record is read unchecked on every frame).
inline int32_t StepSpeed(int32_t step) {
  return SpeedSteps[static_cast<size_t>(std::clamp<int32_t>(step, 0, int32_t(SpeedSteps.size()) - 1))];
}

// The fall of one frame per unit of a particle's size: elapsed / per x step speed
// / 100 x frame speed / 100, in floating point, left to right.
inline double FallPerUnit(int32_t elapsed, double per, int32_t speedStep, int32_t frameSpeed) {
  return elapsed / per * StepSpeed(speedStep) / 100 * frameSpeed / 100;
}

// The alpha of a pixel with base value b: the low 8 bits of
// Round(b x opacity x 10 / 100), the product taken in integers.
inline uint32_t Alpha(int32_t base, int32_t opacity) {
  const int64_t product = int64_t(base) * opacity * 10;
  return static_cast<uint32_t>(Round(static_cast<double>(product) / 100)) & 0xFFu;
}

// Round(v) held to -limit .. limit (NaN gives -limit), so that a runaway value
// stays far off screen instead of overflowing.
inline int64_t RoundHeld(double v, int64_t limit) {
  if (!(v > -double(limit))) return -limit;
  if (v > double(limit)) return limit;
  return Round(v);
}

// A particle's position as a pixel coordinate.
inline int32_t PixelCoord(double v) { return static_cast<int32_t>(RoundHeld(v, int64_t(1) << 30)); }

// A line end worked out from a particle's position and length.
inline int64_t LineCoord(double v) { return RoundHeld(v, int64_t(1) << 40); }

// A particle count as the overlays keep it: 0 .. 1000.
inline int32_t ClampCount(int32_t n) { return std::clamp<int32_t>(n, 0, 1000); }

}  // namespace lumora::weather
