#include "driver/Timer.h"

int Timer::ReadMs() {
  getrusage(RUSAGE_SELF, &usage);
  // 32-bit millisecond arithmetic, each division truncating.  Computed in
  // unsigned so that a process older than 24 days of CPU wraps quietly.
  unsigned ms = static_cast<unsigned>(usage.ru_utime.tv_sec) * 1000u +
                static_cast<unsigned>(usage.ru_utime.tv_usec / 1000) +
                static_cast<unsigned>(usage.ru_stime.tv_sec) * 1000u +
                static_cast<unsigned>(usage.ru_stime.tv_usec / 1000);
  return static_cast<int>(ms);
}

double Timer::Elapsed(int mode) {
  if (mode == 1) {
    startMs = ReadMs();
    elapsed = 0.0;
    return 0.0;
  }
  endMs = ReadMs();
  elapsed = (static_cast<double>(endMs) - static_cast<double>(startMs)) / 1000.0;
  return elapsed;
}
