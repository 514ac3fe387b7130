#pragma once

#include <sys/resource.h>

// CPU-time stopwatch over the process's own user + system time.
class Timer {
 public:
  enum class Mode {
    Start = 1,  // starts the stopwatch; Elapsed returns 0.0
    Lap = 2,    // Elapsed returns the seconds since the last start
  };
  double Elapsed(Mode mode);
  // Whether the CPU time since the last start exceeds limit seconds; for a
  // check made at every decision.  Reading the CPU time is a system call
  // (microseconds), so it is read only once the wall clock (a cheap read)
  // has moved on by a millisecond since the last reading.  A single thread's
  // CPU time grows no faster than the wall clock, so the limit is noticed at
  // most a millisecond later than with a reading every time.  In a run
  // driven by a front end (ground/Control.h) it also calls the heartbeat
  // once a second and reports a requested stop as an exceeded limit.
  bool LapExceeds(double limit);

  struct rusage usage;            // last getrusage reading
  int endMs = 0;                  // CPU milliseconds at the last lap
  int startMs = 0;                // CPU milliseconds at the last start
  double elapsed = 0.0;           // seconds between the last start and the last lap
  long long lastReadWallUs = -1;  // wall clock (microseconds) of LapExceeds'
                                  // last CPU reading; -1 = none since the start
  long long lastBeatWallUs = -1;  // wall clock of the last heartbeat; -1 = none yet

 private:
  int ReadMs();
};
