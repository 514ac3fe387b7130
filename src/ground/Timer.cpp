#include "ground/Timer.h"

#include <ctime>

#include "ground/Control.h"

int Timer::ReadMs() {
  getrusage(RUSAGE_SELF, &usage);
  // 32-bit millisecond arithmetic, each division truncating.  Computed in
  // unsigned so that a process older than 24 days of CPU wraps quietly.
  unsigned ms =
      static_cast<unsigned>(usage.ru_utime.tv_sec) * 1000u + static_cast<unsigned>(usage.ru_utime.tv_usec / 1000) +
      static_cast<unsigned>(usage.ru_stime.tv_sec) * 1000u + static_cast<unsigned>(usage.ru_stime.tv_usec / 1000);
  return static_cast<int>(ms);
}

double Timer::Elapsed(Mode mode) {
  if (mode == Mode::Start) {
    startMs = ReadMs();
    elapsed = 0.0;
    lastReadWallUs = -1;
    return 0.0;
  }
  endMs = ReadMs();
  elapsed = (static_cast<double>(endMs) - static_cast<double>(startMs)) / 1000.0;
  return elapsed;
}

bool Timer::LapExceeds(double limit) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const long long wallUs = static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
  if (lastReadWallUs >= 0 && wallUs - lastReadWallUs < 1000) return false;
  lastReadWallUs = wallUs;
  if (Heartbeat != nullptr) {
    if (lastBeatWallUs < 0) lastBeatWallUs = wallUs;
    if (wallUs - lastBeatWallUs >= 1000000) {
      lastBeatWallUs = wallUs;
      Heartbeat();
    }
  }
  if (StopRequested) return true;  // a front end asked to end the run: a time-out
  return Elapsed(Mode::Lap) > limit;
}
