#include "search/Search.h"

#include <climits>
#include <cmath>

#include "decision/Decision.h"
#include "deduce/Deduction.h"
#include "diagnose/Diagnose.h"
#include "ground/Objects.h"
#include "ground/Options.h"
#include "ground/Progress.h"
#include "ground/Random.h"
#include "ground/Timer.h"
#include "state/SolverState.h"

int RestartAt = 0;
int RestartPeriod = 0;
int RestartPeriodStep = 200;
int RestartCount = 0;

namespace {

// -S converted to int: truncation toward zero, clamped to the int range,
// NaN as 0.
int RestartSetting(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);
}

int SaturatingAdd(int a, int b) {
  long long sum = static_cast<long long>(a) + b;
  if (sum > INT_MAX) return INT_MAX;
  if (sum < INT_MIN) return INT_MIN;
  return static_cast<int>(sum);
}

}  // namespace

void ResetSearchState() {
  RestartAt = 0;
  RestartPeriod = 0;
  RestartPeriodStep = 200;
  RestartCount = 0;
}

void InitSearch() {
  LevelVars.resize(static_cast<std::size_t>(NumVars) + 1);
  SeedRandom(RandomSeed);
  RestartAt = RestartPeriod = RestartSetting(RandomRestart);
}

void Restart() {
  ++RestartCount;
  FlushQueue();
  for (int level = CurrentDLevel; level >= 1; --level) TheDiagnose->UndoLevel(level);
  CurrentDLevel = 0;
  fixedStartVar = 1;
}

SearchResult SearchLoop() {
  for (;;) {
    if (TheDeduction->Deduce() == DeduceResult::Conflict) {
      if (TheDiagnose->Backtrack()) return SearchResult::Unsat;
      continue;
    }
    if (TheDecision->Decide()) return SearchResult::Sat;
    if (TheDiagnose->backtracks > RestartAt && RandomRestart != 0.0) {
      RestartAt = SaturatingAdd(RestartAt, RestartPeriod);
      RestartPeriod = SaturatingAdd(RestartPeriod, RestartPeriodStep);
      Restart();
      ProgressMark(Progress::Restart);
      TheDecision->randomDecisionsLeft = 3;
      fixedStartVar = 1;
    }
    if (TheTimer->LapExceeds(static_cast<double>(TimeLimit))) return SearchResult::TimeOut;
  }
}
