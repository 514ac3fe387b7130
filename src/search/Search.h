// The conflict-driven search loop, restarts and the one-time preparation.
#pragma once

#include "ground/Luby.h"  // LubyTerm: the restart schedule of -u

// The answer of a search (and of the run): the numbers are those of the report.
enum class SearchResult {
  Sat = 1,      // every variable has a value, no constraint is violated
  Unsat = 2,    // a conflict at level 0
  TimeOut = 3,  // the CPU-time limit (-t) was reached ("RES")
};

extern int RestartAt;          // next restart once backtracks exceeds this
extern int RestartPeriod;      // added to RestartAt at each restart
extern int RestartPeriodStep;  // added to RestartPeriod at each restart (200)
extern int RestartCount;       // restarts so far, those of the optimizer included
extern int ReductionCount;     // learned-clause reductions so far (-R)

void InitSearch();
SearchResult SearchLoop();
void Restart();

void ResetSearchState();
