// TRain: falling rain drawn as anti-aliased grey streaks over the frame.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Bitmap32.h"
#include "platform/Seams.h"

namespace lumora {

class TRain {
 public:
  struct Drop {
    double X = 0;
    double Y = 0;
    int32_t Size = 2;
    int32_t LengthFactor = 1;
  };

  explicit TRain(RandomSource& random) : random_(random) {}

  void SetCount(int32_t n);  // at most 1000
  int32_t Count() const { return count_; }
  void Scatter();
  void Advance();  // moves every drop, then DrawDrops
  void DrawDrops();

  Bitmap32* Target = nullptr;
  std::vector<Drop> Drops;
  int32_t SpeedStep = 10;
  int32_t Elapsed = 0;
  int32_t Angle = 90;  // already 180 - the weather record's Angle
  int32_t FrameSpeed = 100;
  int32_t Length = 10;
  int32_t Opacity = 10;

 private:
  RandomSource& random_;
  int32_t count_ = 0;
};

}  // namespace lumora
