// The real time source, random generator and wall clock.
#include "platform/Seams.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace lumora {

uint32_t SteadyTimeSource::Ticks() {
  using namespace std::chrono;
  // The millisecond count is cut to 32 bits, so it wraps about every 49.7 days; differences of two
  // ticks stay right in unsigned arithmetic.
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SteadyTimeSource::Sleep(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

static uint64_t ClockSeed() {
  // The raw tick count of the clock is the seed, whatever that clock's unit is.
  return static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

RandomSource::RandomSource() : engine_(ClockSeed()), fixed_(false) {}
RandomSource::RandomSource(uint64_t seed) : engine_(seed), fixed_(true) {}

void RandomSource::Reseed() {
  // A fixed-seed generator is never reseeded, so its sequence repeats run after run.
  if (fixed_) return;
  std::lock_guard<std::mutex> lock(mutex_);
  engine_.seed(ClockSeed());
}

int32_t RandomSource::Random(int32_t n) {
  if (n <= 0) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  // For example, n = 6 takes the engine's 64-bit output modulo 6, giving 0..5.
  return static_cast<int32_t>(engine_() % static_cast<uint64_t>(n));
}

int32_t RandomSource::RandomBetween(int32_t a, int32_t b) {
  const int32_t lo = a < b ? a : b;
  // The span is taken in 64 bits because b - a can overflow int32 (a = INT32_MIN, b = INT32_MAX
  // gives 4294967295). The upper bound is never drawn: RandomBetween(3, 7) gives 3..6.
  const int64_t span = a < b ? int64_t(b) - a : int64_t(a) - b;
  if (span > INT32_MAX) return lo + Random(INT32_MAX);
  return lo + Random(static_cast<int32_t>(span));
}

ClockTime LocalWallClock::Now() const {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  // localtime_r fills the local tm instead of a shared static one.
  localtime_r(&t, &tm);
  return ClockTime{tm.tm_hour, tm.tm_min, tm.tm_sec};
}

}  // namespace lumora
