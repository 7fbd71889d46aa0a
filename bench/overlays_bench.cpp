// Overlay benchmarks at 1920 x 1080: 1000 flakes, 1000 drops (lengths 10 and 40)
// and the clock. Each iteration refills the frame with one opaque copy, as the
// engine does before it draws the overlays, and times the copy and the overlay
// apart, so "frame_copies" (overlay / copy, medians) compares two figures taken
// side by side in the same run. The target is at most 0.5.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "overlays/uClock.h"
#include "overlays/uRain.h"
#include "overlays/uSnow.h"
#include "platform/Bitmap32.h"
#include "platform/Seams.h"

namespace lumora {
namespace {

constexpr int32_t kW = 1920, kH = 1080;

// A frame with some texture, so blends do real work on every channel.
Bitmap32 Background() {
  Bitmap32 bmp(kW, kH);
  for (int32_t y = 0; y < kH; ++y) {
    uint32_t* row = bmp.Row(y);
    for (int32_t x = 0; x < kW; ++x) row[x] = 0xFF000000u | uint32_t(x * 7 + y * 3) * 0x010203u;
  }
  return bmp;
}

// Runs draw once per iteration on a frame refilled by a copy of the background,
// and reports the overlay's milliseconds beside the copy's: the medians over the
// iterations, which other work on a busy machine disturbs far less than sums.
template <typename Draw>
void TimeBesideCopy(benchmark::State& state, const Bitmap32& background, Bitmap32& frame, Draw draw) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> overlayMs, copyMs;
  overlayMs.reserve(size_t(state.max_iterations));
  copyMs.reserve(size_t(state.max_iterations));
  for (auto _ : state) {
    const auto t0 = Clock::now();
    frame.Assign(background);
    benchmark::ClobberMemory();
    const auto t1 = Clock::now();
    draw();
    benchmark::DoNotOptimize(frame.Data());
    benchmark::ClobberMemory();
    const auto t2 = Clock::now();
    copyMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    overlayMs.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
  }
  const auto median = [](std::vector<double>& v) {
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
  };
  const double overlay = median(overlayMs), copy = median(copyMs);
  state.counters["ms"] = overlay;
  state.counters["copy_ms"] = copy;
  state.counters["frame_copies"] = overlay / copy;
}

void BM_Snow1000(benchmark::State& state) {
  const Bitmap32 background = Background();
  Bitmap32 frame = background;
  RandomSource random(1);
  TSnow snow(random);
  snow.Target = &frame;
  snow.SetCount(1000);
  snow.Scatter();
  snow.Elapsed = 32;
  snow.Opacity = 9;
  TimeBesideCopy(state, background, frame, [&] { snow.Advance(); });
}
BENCHMARK(BM_Snow1000)->Unit(benchmark::kMillisecond);

void BM_Rain1000(benchmark::State& state) {
  const Bitmap32 background = Background();
  Bitmap32 frame = background;
  RandomSource random(1);
  TRain rain(random);
  rain.Target = &frame;
  rain.SetCount(1000);
  rain.Scatter();
  rain.Elapsed = 32;
  rain.Length = int32_t(state.range(0));
  rain.Angle = 180 - int32_t(state.range(1));  // 75: slanted, anti-aliased; 90: plain
  rain.Opacity = 6;
  TimeBesideCopy(state, background, frame, [&] { rain.Advance(); });
}
BENCHMARK(BM_Rain1000)
    ->Args({10, 75})
    ->Args({40, 75})
    ->Args({10, 90})
    ->Args({40, 90})
    ->ArgNames({"length", "angle"})
    ->Unit(benchmark::kMillisecond);

// The engine's clock step: capture, render, opaque copy back, at an eighth of
// the width (240 pixels), in the bottom-right corner.
void BM_Clock(benchmark::State& state) {
  const Bitmap32 background = Background();
  Bitmap32 frame = background;
  TClock clock;
  clock.Colour = 0xFFFFFF;
  clock.Alpha = 180;
  clock.Corner = 3;
  clock.SetSize(kW / 8, kW / 8);
  int second = 0;
  TimeBesideCopy(state, background, frame, [&] {
    const TPoint p = clock.CornerPosition(kW, kH);
    clock.CaptureBackground(frame, p.x, p.y);
    clock.Render(ClockTime{10, 10, second});
    second = (second + 1) % 60;
    CopyRect(clock.Bitmap, frame, p.x, p.y);
  });
}
BENCHMARK(BM_Clock)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumora
