/*
 * Checks the test doubles for randomness and time: a fixed seed repeats even after Reseed, both
 * random calls stay in range, and ManualTimeSource's tick count wraps in uint32.
 */
#include <gtest/gtest.h>

#include "platform/Seams.h"

namespace lumora {

TEST(RandomSource, FixedSeedRepeatsAndIgnoresReseed) {
  RandomSource a(42), b(42);
  b.Reseed();
  for (int i = 0; i < 100; ++i) EXPECT_EQ(a.Random(1000), b.Random(1000));
}

TEST(RandomSource, StaysInRange) {
  RandomSource r(1);
  EXPECT_EQ(r.Random(0), 0);
  EXPECT_EQ(r.Random(-5), 0);
  for (int i = 0; i < 1000; ++i) {
    const int v = r.Random(3);
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 3);
    // RandomBetween takes its bounds in either order and excludes the larger one.
    const int w = r.RandomBetween(9, 4);
    EXPECT_GE(w, 4);
    EXPECT_LT(w, 9);
  }
  EXPECT_EQ(r.RandomBetween(5, 5), 5);
}

TEST(ManualTimeSource, SleepMovesTimeAndTheWrapIsHarmless) {
  ManualTimeSource t(0xFFFFFFF0u);
  const uint32_t before = t.Ticks();
  t.Sleep(32);
  EXPECT_EQ(uint32_t(t.Ticks() - before), 32u);
}

}  // namespace lumora
