// Frame placement, mouse exit rule and frame pacing of the play window.
#include "ui/PlayRules.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace lumora {

void PaintAt(const Bitmap32& src, int32_t x0, int32_t y0, const PixelView& dst) {
  // The covered columns of dst, the same on every covered row.
  const int32_t left = std::clamp(x0, 0, dst.Width);
  // Clamping right to at least left makes a picture lying wholly outside dst give left == right;
  // for example, x0 = -10, width 30 and dst width 100 give columns 0 to 20.
  const int32_t right = std::clamp(int32_t(int64_t(x0) + src.Width()), left, dst.Width);
  const int32_t top = std::clamp(y0, 0, dst.Height);
  const int32_t bottom = std::clamp(int32_t(int64_t(y0) + src.Height()), top, dst.Height);
  const size_t rowBytes = size_t(dst.Width) * 4;
  for (int32_t y = 0; y < dst.Height; ++y) {
    uint32_t* out = dst.Row(y);
    if (y < top || y >= bottom || left == right) {
      std::memset(out, 0, rowBytes);
      continue;
    }
    std::memset(out, 0, size_t(left) * 4);
    // Source row y - y0 and column left - x0, so with x0 = -10 copying starts at source column 10.
    std::memcpy(out + left, src.Row(y - y0) + (left - x0), size_t(right - left) * 4);
    std::memset(out + right, 0, size_t(dst.Width - right) * 4);
  }
}

bool MouseExitRule::Move(int32_t X, int32_t Y) {
  if (MovesToIgnore > 0) {
    --MovesToIgnore;
    return false;
  }
  // The first counted move finds both at -1 and takes the pointer itself, so its difference is 0
  // and it cannot close.
  if (LastMouseX == -1) LastMouseX = X;
  if (LastMouseY == -1) LastMouseY = Y;
  const bool close = std::abs(int64_t(X) - LastMouseX) > 2 || std::abs(int64_t(Y) - LastMouseY) > 2;
  LastMouseX = X;
  LastMouseY = Y;
  return close;
}

uint32_t PaceFrame(TimeSource& time, uint32_t& lastFrameTick) {
  // Example: lastFrameTick 1000 and now 1010 give 22 ms to sleep; now 1040 gives -8, so no sleep.
  const int32_t wait = int32_t(lastFrameTick - time.Ticks() + uint32_t(kFramePeriodMs));
  uint32_t slept = 0;
  if (wait > 0) {
    slept = uint32_t(wait);
    time.Sleep(slept);
  }
  lastFrameTick = time.Ticks();
  return slept;
}

}  // namespace lumora
