// TSnow: falling snowflakes blended over the frame.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Bitmap32.h"
#include "platform/Seams.h"

namespace lumora {

class TSnow {
 public:
  struct Flake {
    double X = 0;
    double Y = 0;
    int32_t Size = 2;
    double Drift = 0;
  };

  explicit TSnow(RandomSource& random) : random_(random) {}

  void SetCount(int32_t n);  // at most 1000
  int32_t Count() const { return count_; }
  void Scatter();
  void Advance();  // moves every flake, then DrawFlakes
  void DrawFlakes();
  void DrawFlake(int32_t x, int32_t y, int32_t size);

  Bitmap32* Target = nullptr;
  std::vector<Flake> Flakes;
  int32_t SpeedStep = 10;
  int32_t FrameSpeed = 100;
  int32_t Elapsed = 0;
  int32_t Opacity = 10;

 private:
  RandomSource& random_;
  int32_t count_ = 0;
};

}  // namespace lumora
