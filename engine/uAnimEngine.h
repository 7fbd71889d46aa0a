// TAnimEngine: turns a loaded project into frames (the water effect, then
// objects, weather and clock on top). It never paints to a window itself.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "overlays/uClock.h"
#include "overlays/uRain.h"
#include "overlays/uSnow.h"
#include "package/uQVProject.h"
#include "platform/Bitmap32.h"
#include "platform/Seams.h"

namespace lumora {

// What the engine takes from outside: time, chance and the wall clock.
struct EngineServices {
  TimeSource* Time = nullptr;
  RandomSource* Random = nullptr;
  const WallClock* Clock = nullptr;
};

class TAnimEngine {
 public:
  explicit TAnimEngine(const EngineServices& services);
  ~TAnimEngine();
  TAnimEngine(const TAnimEngine&) = delete;
  TAnimEngine& operator=(const TAnimEngine&) = delete;

  void AssignProject(TProject& project);
  void Prepare();
  void SetWeather(bool on);
  void Step();
  Bitmap32& OutputBitmap();

  bool ShowClock = false;  // set before Prepare
  TClock Clock;

  int32_t Width = 0;
  int32_t Height = 0;
  std::array<int32_t, 8> Phase{};

 private:
  EngineServices services_;
  TProject* project_ = nullptr;
  Bitmap32 waveImage_;
  Bitmap32 composite_;
};

}  // namespace lumora
