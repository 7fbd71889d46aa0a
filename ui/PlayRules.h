// The play window's rules that need no display: where a frame lands on the
// window, the exit rule for mouse moves, and the frame pacing.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Bitmap32.h"
#include "platform/Seams.h"

namespace lumora {

// Copies src pixel for pixel with its top-left corner at (x0, y0) of dst; what
// falls outside dst is cut off and every pixel of dst that src does not cover
// becomes black. Writes each pixel of dst once.
void PaintAt(const Bitmap32& src, int32_t x0, int32_t y0, const PixelView& dst);

// Offset of a w-pixel picture centred on a screenW-pixel screen; negative when the
// picture is larger, so it is cut equally on both sides. Truncates toward zero.
inline int32_t CentreOffset(int32_t screen, int32_t w) { return (screen - w) / 2; }

// The full-screen exit rule for mouse moves: the first five moves are ignored,
// the sixth only records the pointer, and a later one closes the window when the
// pointer has moved more than 2 pixels in x or in y since the previous move.
class MouseExitRule {
 public:
  // True when this move closes the window.
  bool Move(int32_t X, int32_t Y);
  void Reset() { LastMouseX = -1, LastMouseY = -1; }

  int32_t MovesToIgnore = 5;
  int32_t LastMouseX = -1;
  int32_t LastMouseY = -1;
};

// The frame period in milliseconds.
inline constexpr int32_t kFramePeriodMs = 32;

// Sleeps what is left of the frame period since lastFrameTick (32-bit signed
// arithmetic, so the wrap of the tick count does no harm), then sets
// lastFrameTick to the tick count after the sleep. Returns the time slept.
uint32_t PaceFrame(TimeSource& time, uint32_t& lastFrameTick);

}  // namespace lumora
