// Progress marks: one character on standard output for each notable event of
// the search, written as it happens (unless -E).  The legend printed at the
// start of a run comes from the same table, so marks and legend cannot drift.
#pragma once

#include <string>

enum class Progress {
  Decay,            // '*'  the decision scores were decayed
  Restart,          // '!'  a random restart
  Rebuild,          // '|'  restart with the pool rebuilt for a new goal
  RandomBacktrack,  // 'B'  a random backtrack
};

// Writes the mark of kind and flushes, unless the output is summarized (-E).
void ProgressMark(Progress kind);

// "*=decay, !=restart, |=restart&ClDeletion, B=randomBacktrack".
std::string ProgressLegend();
