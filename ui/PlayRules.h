// The play window's rules that need no display: where a frame lands on the
// window, the exit rule for mouse moves, and the frame pacing.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Bitmap32.h"
#include "platform/Seams.h"

namespace lumora {

// Window pixels as the presenting side hands them out: 32 bits each, the colour
// in the low three bytes (blue lowest), rows pitch pixels apart.
struct PixelView {
  uint32_t* Pixels = nullptr;
  int32_t Pitch = 0;  // in pixels
  int32_t Width = 0;
  int32_t Height = 0;
  uint32_t* Row(int32_t y) const { return Pixels + int64_t(y) * Pitch; }
};

// Copies src pixel for pixel with its top-left corner at (x0, y0) of dst; what
// falls outside dst is cut off and every pixel of dst that src does not cover
// becomes black. Writes each pixel of dst once.
void PaintAt(const Bitmap32& src, int32_t x0, int32_t y0, const PixelView& dst);

// Nearest-neighbour stretch of the whole of a frame over the whole of the window,
// the same pixels as StretchNearest. The source column of each window column is
// worked out once per size, so a frame allocates nothing and divides nothing per
// pixel; a window row that shows the same frame row as the one above is a copy.
class NearestStretcher {
 public:
  // Prepares for frames of srcW pixels on windows of dstW (allocates on change).
  void Prepare(int32_t srcW, int32_t dstW);
  void Stretch(const Bitmap32& src, const PixelView& dst);

 private:
  std::vector<int32_t> columns_;
  int32_t srcW_ = -1;
  int32_t dstW_ = -1;
};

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
