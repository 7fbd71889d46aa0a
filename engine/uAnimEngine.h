// TAnimEngine: turns a loaded project into frames (the water effect, then
// objects, weather and clock on top). It never paints to a window itself.
//
// Contents: the services the engine takes from outside; the engine with its
// frame pipeline (AssignProject, Prepare, SetWeather, Step, OutputBitmap), the
// state a caller may inspect (phases, area rows, random offsets, cosine table),
// and privately the water effect's building blocks (BuildAreaMap, FillJitter,
// BuildReflection, WavePass, DisplaceRow) with the tables they share.
#pragma once

#include <array>
#include <cstddef>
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

// What the engine takes from outside: time, chance and the wall clock. A service
// left empty is replaced by the real one (steady ticks, a clock-seeded
// generator, the local time).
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

  // Attaches a project; nothing is computed until Prepare. The project must
  // outlive every later Step.
  void AssignProject(TProject& project);
  // Builds every table for the attached project and renders one frame. Throws
  // std::logic_error without a project.
  void Prepare();
  // Switches the weather overlay on or off; always discards the old particles.
  void SetWeather(bool on);
  // Composes the next frame. Allocates nothing. Throws std::logic_error when the
  // project's picture was replaced or resized since Prepare.
  void Step();
  // The bitmap that holds the current frame.
  Bitmap32& OutputBitmap();

  bool ShowClock = false;  // set before Prepare
  TClock Clock;

  int32_t Width = 0;
  int32_t Height = 0;
  std::array<int32_t, 8> Phase{};

  // Moves the 8 phases on by `elapsed` milliseconds (Step does this after the
  // water pass of each frame).
  void AdvancePhases(uint32_t elapsed);
  // CosTable[|n mod 360|]: the cosine of n whole degrees.
  double TableCos(int64_t n) const {
    const uint64_t magnitude = n < 0 ? uint64_t(0) - uint64_t(n) : uint64_t(n);
    return CosTable[static_cast<size_t>(magnitude % 360)];
  }

  // --- State, readable for callers that inspect a frame ----------------------
  Bitmap32 WaveImage;         // the displaced picture; the frame when nothing is on top
  Bitmap32 Composite;         // the frame when objects, weather or the clock are shown
  Bitmap32 ReflectedPicture;  // the picture with the reflection areas filled in
  int32_t Speed = 100;        // the project's speed (percent) at AssignProject
  bool WeatherOn = false;
  bool AnyReflection = false;
  uint32_t LastTick = 0;
  std::array<double, 361> CosTable{};
  std::array<int32_t, 8> AreaTop{};
  std::array<int32_t, 8> AreaBottom{};
  std::array<std::vector<int32_t>, 8> Jitter;
  std::unique_ptr<TSnow> Snow;
  std::unique_ptr<TRain> Rain;

  // Area number 0..5 of pixel (x, y), or -1 for no area.
  int16_t AreaIndexAt(int32_t x, int32_t y) const { return areaIndex_[size_t(y) * size_t(Width) + size_t(x)]; }

 private:
  // One run of neighbouring pixels of one area in one row: [x0, x1).
  struct Run {
    int32_t x0, x1;
    int32_t area;
  };
  // Everything a frame needs about one area, worked out once per frame.
  struct FrameArea {
    double A = 0, F = 0, dA = 0, dF = 0;
    int64_t V = 0, S = 0;
    uint32_t period = 360;  // |Period| as used for the modulo; never 0
    bool columns = false;   // Style 2..5
    bool mirrored = false;  // Style 2 or 5: columns counted from the right edge
    bool jitterInRow = false;
    bool ripple = false, shift = false, perspective = false;
    bool anyJitter = false;
  };

  // The water effect's building blocks, run by Prepare and Step in that order.
  void BuildAreaMap();
  void FillJitter(int32_t area, int32_t range);
  void BuildReflection();
  void WavePass();
  void DisplaceRow(int32_t y);

  bool HasOverlay() const;
  void DrawObjects();
  void DrawClock();
  void WeatherStep(uint32_t elapsed);
  void BuildRuns();
  void DisplayRun(const Run& run, int32_t y);
  void GeneralRun(const Run& run, int32_t y);
  void ColumnRun(const Run& run, int32_t y);

  const int16_t* IndexRow(int32_t y) const { return areaIndex_.data() + size_t(y) * size_t(Width); }

  EngineServices services_;
  std::unique_ptr<TimeSource> ownTime_;
  std::unique_ptr<RandomSource> ownRandom_;
  std::unique_ptr<WallClock> ownClock_;

  TProject* project_ = nullptr;
  std::array<TWaveParam*, 8> waves_{};
  bool prepared_ = false;
  const uint32_t* preparedPixels_ = nullptr;  // the picture memory the row tables point into

  std::vector<const uint32_t*> maskRows_;
  std::vector<const uint32_t*> sourceRows_;
  std::vector<uint32_t*> reflectRows_;
  std::vector<uint32_t*> outRows_;
  std::vector<int16_t> areaIndex_;
  std::vector<const int16_t*> indexRows_;  // rows of areaIndex_
  std::array<bool, 8> anyJitter_{};
  std::array<int32_t, 8> jitterMax_{};  // the largest random offset of each area
  static constexpr int32_t kJitterTable = 64;  // offsets up to this take the per-offset row tables
  static constexpr int32_t kJitterPasses = 8;  // offsets up to this take one masked copy per offset
  std::vector<Run> runs_;
  std::vector<uint32_t> rowRuns_;    // runs of row y: runs_[rowRuns_[y] .. rowRuns_[y + 1])
  std::vector<int32_t> runAngles_;  // cosine index of each pixel of one run
  // Where the source row of each cosine index lies, in pixels from the row
  // offsetOfAngleFor_ says, per area (three periods long for a period up to 360).
  std::array<std::array<int32_t, 3 * 360>, 8> offsetOfAngle_{};
  std::array<int32_t, 8> offsetOfAngleFor_{};
  std::array<FrameArea, 8> frame_{};
};

}  // namespace lumora
