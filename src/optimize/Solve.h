#pragma once

#include "search/Search.h"

extern long long BestObjective;  // best objective value recorded; -1 = none

// Level-0 setup and the search, once or (under -I) in the optimization loop.
// Adds the CPU time of every search to searchTime.
// Under -a the optimization loop prints every solution it finds through
// printAssignment (the front end's printer).
SearchResult Solve(double& searchTime, void (*printAssignment)());

void RecordBest(long long value);
void RebuildForNewGoal(bool dropLearned);

void ResetOptimizeState();
