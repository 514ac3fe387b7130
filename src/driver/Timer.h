#pragma once

#include <sys/resource.h>

// CPU-time stopwatch over the process's own user + system time.
class Timer {
 public:
  // mode 1: start (returns 0.0); mode 2: lap, seconds since the last start.
  double Elapsed(int mode);

  struct rusage usage;  // last getrusage reading
  int endMs = 0;        // CPU milliseconds at the last lap
  int startMs = 0;      // CPU milliseconds at the last start
  double elapsed = 0.0; // seconds between the last start and the last lap

 private:
  int ReadMs();
};
