// The conflict-driven search loop, restarts and the one-time preparation.
#pragma once

extern int RestartAt;          // next restart once backtracks exceeds this
extern int RestartPeriod;      // added to RestartAt at each restart
extern int RestartPeriodStep;  // added to RestartPeriod at each restart (200)
extern int RestartCount;       // restarts so far, those of the optimizer included

void InitSearch();
// 1 = SAT, 2 = UNS (conflict at level 0), 3 = time limit.
int SearchLoop();
void Restart();

void ResetSearchState();
