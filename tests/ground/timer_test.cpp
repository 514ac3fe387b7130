// The CPU-time stopwatch.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <thread>

#include "ground/Timer.h"

namespace {

// CPU milliseconds of this process, computed independently of Timer.
long CpuMs() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec * 1000L + u.ru_utime.tv_usec / 1000 + u.ru_stime.tv_sec * 1000L +
         u.ru_stime.tv_usec / 1000;
}

// Spins until the process has used at least ms more CPU milliseconds.
void BurnCpu(long ms) {
  const long until = CpuMs() + ms;
  volatile unsigned sink = 0;
  while (CpuMs() < until)
    for (int k = 0; k < 10000; ++k) sink = sink + k;
}

}  // namespace

TEST(Timer, StartReturnsZeroAndLapsMeasureFromTheSameStart) {
  Timer t;
  BurnCpu(20);  // a start that is not at 0 CPU ms
  EXPECT_EQ(0.0, t.Elapsed(Timer::Mode::Start));
  EXPECT_EQ(0.0, t.elapsed);
  const int start = t.startMs;
  EXPECT_NEAR(CpuMs(), start, 5);

  BurnCpu(60);
  const double lap1 = t.Elapsed(Timer::Mode::Lap);
  EXPECT_GE(lap1, 0.059);
  EXPECT_EQ(lap1, t.elapsed);
  EXPECT_EQ(start, t.startMs);  // a lap does not move the start
  EXPECT_EQ((t.endMs - t.startMs) / 1000.0, lap1);

  BurnCpu(40);
  const double lap2 = t.Elapsed(Timer::Mode::Lap);
  EXPECT_GE(lap2, lap1 + 0.039);  // still measured from the first start
  EXPECT_EQ(start, t.startMs);

  EXPECT_EQ(0.0, t.Elapsed(Timer::Mode::Start));  // a new start
  EXPECT_GE(t.startMs, start + 100);
  EXPECT_LT(t.Elapsed(Timer::Mode::Lap), lap2);
}

TEST(Timer, CountsCpuTimeNotWallClock) {
  Timer t;
  t.Elapsed(Timer::Mode::Start);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_LT(t.Elapsed(Timer::Mode::Lap), 0.1);
}

// The per-decision check reads the CPU clock at most once per wall-clock
// millisecond, and still notices the limit once it has passed.
TEST(Timer, LapExceedsReadsAtMostOncePerMillisecond) {
  Timer t;
  // Two checks in a row normally fall within one millisecond, so the second
  // makes no reading (retried in case the thread was descheduled between).
  bool skipped = false;
  for (int attempt = 0; attempt < 100 && !skipped; ++attempt) {
    t.Elapsed(Timer::Mode::Start);
    EXPECT_EQ(-1, t.lastReadWallUs);
    EXPECT_FALSE(t.LapExceeds(1000.0));  // the first check after a start reads
    const long long read = t.lastReadWallUs;
    EXPECT_GE(read, 0);
    EXPECT_FALSE(t.LapExceeds(1000.0));
    skipped = t.lastReadWallUs == read;
  }
  EXPECT_TRUE(skipped);

  t.Elapsed(Timer::Mode::Start);
  EXPECT_FALSE(t.LapExceeds(0.02));
  BurnCpu(30);  // more than a millisecond of wall clock too
  EXPECT_TRUE(t.LapExceeds(0.02));
}
