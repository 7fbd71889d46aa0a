// TClock: the analogue clock drawn over a corner of the frame.
#pragma once

#include <array>
#include <cstdint>

#include "platform/Bitmap32.h"
#include "platform/Seams.h"

namespace lumora {

struct TPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const TPoint&) const = default;
};

class TClock {
 public:
  TClock() { SetSize(100, 100); }

  void SetSize(int32_t w, int32_t h);
  TPoint CornerPosition(int32_t pw, int32_t ph) const;
  void CaptureBackground(const Bitmap32& frame, int32_t x, int32_t y);
  // Draws dial and hands for the given time onto the captured background.
  Bitmap32& Render(const ClockTime& now);

  Bitmap32 Bitmap;
  std::array<TPoint, 61> OuterPoints{};  // entries 1..60 are used
  std::array<TPoint, 61> InnerPoints{};
  int32_t Alpha = 255;
  int32_t Colour = 0xFFFFFF;
  uint8_t Corner = 0;
  int32_t Height = 0;
  int32_t Width = 0;
};

}  // namespace lumora
