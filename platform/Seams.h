// The seams through which time, chance and the wall clock reach the engine, the
// overlays and the objects. The program uses the real ones; the renderer and the
// tests use the manual ones, so every frame they make is reproducible.
#pragma once

#include <cstdint>
#include <mutex>
#include <random>

namespace lumora {

// A 32-bit millisecond tick count and a sleep. Differences of two ticks are taken
// in 32-bit unsigned arithmetic, so the wrap of the counter does no harm.
class TimeSource {
 public:
  virtual ~TimeSource() = default;
  virtual uint32_t Ticks() = 0;
  virtual void Sleep(uint32_t ms) = 0;
};

// Ticks from the steady clock; Sleep really sleeps.
class SteadyTimeSource final : public TimeSource {
 public:
  uint32_t Ticks() override;
  void Sleep(uint32_t ms) override;
};

// Time that moves only when told to; Sleep moves it on at once.
class ManualTimeSource final : public TimeSource {
 public:
  explicit ManualTimeSource(uint32_t start = 0) : now_(start) {}
  uint32_t Ticks() override { return now_; }
  void Sleep(uint32_t ms) override { now_ += ms; }
  void Advance(uint32_t ms) { now_ += ms; }
  void Set(uint32_t now) { now_ = now; }

 private:
  uint32_t now_;
};

// The program's pseudo-random generator. Safe to call from several threads.
// A generator made with a fixed seed ignores Reseed, so a run with a given seed
// draws the same numbers every time.
class RandomSource {
 public:
  RandomSource();                        // seeded from the clock; Reseed reseeds
  explicit RandomSource(uint64_t seed);  // fixed seed; Reseed does nothing
  void Reseed();
  // A uniform integer in 0 .. n - 1; 0 for n <= 0.
  int32_t Random(int32_t n);
  // min(a, b) + Random(|a - b|).
  int32_t RandomBetween(int32_t a, int32_t b);

 private:
  std::mutex mutex_;
  std::mt19937_64 engine_;
  bool fixed_;
};

struct ClockTime {
  int hour = 0;  // 0..23
  int minute = 0;
  int second = 0;
};

// The wall-clock time that the clock overlay shows.
class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual ClockTime Now() const = 0;
};

class LocalWallClock final : public WallClock {
 public:
  ClockTime Now() const override;
};

class FixedWallClock final : public WallClock {
 public:
  explicit FixedWallClock(ClockTime t) : t_(t) {}
  ClockTime Now() const override { return t_; }
  void Set(ClockTime t) { t_ = t; }

 private:
  ClockTime t_;
};

}  // namespace lumora
