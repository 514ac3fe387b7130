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
  return u.ru_utime.tv_sec * 1000L + u.ru_utime.tv_usec / 1000 + u.ru_stime.tv_sec * 1000L + u.ru_stime.tv_usec / 1000;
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
// millisecond, and still notices the limit once it has passed.  The readings
// are counted against the wall clock that passed while checking, so a slow or
// loaded machine, which makes fewer checks per millisecond, cannot fail it;
// a check that read every time would exceed the bound by far.
TEST(Timer, LapExceedsReadsAtMostOncePerMillisecond) {
  using std::chrono::steady_clock;  // the same monotonic clock as the Timer's
  Timer t;
  t.Elapsed(Timer::Mode::Start);
  EXPECT_EQ(-1, t.lastReadWallUs);
  const steady_clock::time_point begin = steady_clock::now();
  long checks = 0, reads = 0;
  bool exceeded = false;
  for (long long last = -1; checks < 1000 || steady_clock::now() - begin < std::chrono::milliseconds(20); ++checks) {
    exceeded = t.LapExceeds(1000.0) || exceeded;
    if (t.lastReadWallUs != last) {
      ++reads;
      last = t.lastReadWallUs;
    }
  }
  const long spanMs =
      static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(steady_clock::now() - begin).count());
  EXPECT_FALSE(exceeded);
  EXPECT_GE(reads, 1);  // the first check after a start reads
  EXPECT_LE(reads, spanMs + 1) << checks << " checks in " << spanMs << " ms";

  t.Elapsed(Timer::Mode::Start);
  EXPECT_FALSE(t.LapExceeds(0.02));
  BurnCpu(30);  // more than a millisecond of wall clock too
  EXPECT_TRUE(t.LapExceeds(0.02));
}
