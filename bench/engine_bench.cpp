// Engine benchmarks: Step of the synthetic scene and FitToScreen, each reported
// beside the copy of one frame of the same size measured in the same run; the
// counter "frame_copies" (cost / one copy, both in CPU time) is the figure that
// counts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "SyntheticScene.h"
#include "engine/uAnimEngine.h"
#include "engine/uResizer.h"
#include "platform/Seams.h"

namespace lumora {
namespace {

// Times are this thread's CPU time: the machine is shared, and time spent
// waiting for a core says nothing about the code.
double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Milliseconds one opaque copy of a w x h frame takes here and now (the median
// of a few, after a warm-up).
double FrameCopyMs(int32_t w, int32_t h) {
  Bitmap32 a(w, h), b(w, h);
  std::vector<double> times;
  for (int i = 0; i < 25; ++i) {
    const double t0 = CpuMs();
    b.Assign(a);
    benchmark::DoNotOptimize(b.Data());
    benchmark::ClobberMemory();
    times.push_back(CpuMs() - t0);
  }
  std::sort(times.begin() + 5, times.end());
  return times[5 + (times.size() - 5) / 2];
}

void ReportBesideCopy(benchmark::State& state, double totalMs, int32_t w, int32_t h) {
  const double copyMs = FrameCopyMs(w, h);
  const double perIteration = totalMs / double(state.iterations());
  state.counters["ms"] = perIteration;
  state.counters["copy_ms"] = copyMs;
  state.counters["frame_copies"] = perIteration / copyMs;
}

void BM_Step(benchmark::State& state) {
  const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
  TProject project;
  bench::MakeSyntheticScene(project, w, h);
  ManualTimeSource time(0);
  RandomSource random(1);
  FixedWallClock wall(ClockTime{12, 0, 0});
  TAnimEngine engine(EngineServices{&time, &random, &wall});
  engine.AssignProject(project);
  engine.Prepare();
  double totalMs = 0;
  for (auto _ : state) {
    time.Advance(32);
    const double t0 = CpuMs();
    engine.Step();
    benchmark::DoNotOptimize(engine.OutputBitmap().Data());
    totalMs += CpuMs() - t0;
  }
  ReportBesideCopy(state, totalMs, w, h);
}
BENCHMARK(BM_Step)->Args({640, 480})->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);

void BM_FrameCopy(benchmark::State& state) {
  const int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
  Bitmap32 a(w, h), b(w, h);
  for (auto _ : state) {
    b.Assign(a);
    benchmark::DoNotOptimize(b.Data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FrameCopy)->Args({640, 480})->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);

void BM_FitToScreen(benchmark::State& state) {
  TProject original;
  bench::MakeSyntheticScene(original, 1024, 768);
  TProject project;
  double totalMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    project.Picture = original.Picture;
    project.AreaBitmap = original.AreaBitmap;
    project.Waves = original.Waves;
    state.ResumeTiming();
    const double t0 = CpuMs();
    FitToScreen(false, project, 1920, 1080);
    benchmark::DoNotOptimize(project.Picture.Data());
    totalMs += CpuMs() - t0;
  }
  ReportBesideCopy(state, totalMs, 1920, 1080);
}
BENCHMARK(BM_FitToScreen)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumora
