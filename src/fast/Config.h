// The fast core's configuration: every switch and tunable of a solver, as
// data, set before its first search (fast::Solver takes a copy).  Nothing of
// the search reads a process-wide setting; the program's driver fills a
// Config from the command line (driver/FastSeam.cpp), a library caller
// fills one itself.
#pragma once

#include <cstdint>

namespace fast {

// How an objective is minimised (fast/Optimise.h).
enum class OptMode {
  Linear,       // models from above, each tightening the bound past its cost
  Cores,        // unsatisfiable cores raising a lower bound (OLL)
  CoresLinear,  // cores for coreBudget conflicts, then linear search
};

struct Config {
  // ---- restarts (Restart.cpp)
  // Glue restarts: a fast moving average of the learned clauses' glue above
  // restartMargin times a slow one restarts, at most every
  // restartMinInterval conflicts.  The averages weigh like exact ones over
  // their first glueFastSpan / glueSlowSpan conflicts.
  double restartMargin = 1.15;
  long long restartMinInterval = 2;
  long long glueFastSpan = 32;
  long long glueSlowSpan = 4096;
  // Luby restarts in place of glue restarts, lubyOnlyUnit conflicts a unit.
  bool luby = false;
  long long lubyOnlyUnit = 100;
  // Alternating phases: a focused one (glue restarts) and a stable one (Luby
  // restarts of lubyUnit conflicts a unit, decisions toward the longest
  // assignment met), the first firstModeLength conflicts long, each twice
  // the one before; the saved phases reset now and then (rephasing, first
  // at firstRephase conflicts, then rephaseStep more each time).
  bool target = false;
  long long lubyUnit = 512;
  long long firstModeLength = 1000;
  long long firstRephase = 1000;
  long long rephaseStep = 1000;

  // ---- learned clauses (Analyze.cpp, Reduce.cpp)
  // Tiers by glue: core clauses (glue <= coreGlue) stay for good, tier-2
  // ones (glue <= tier2Glue) while they keep being used.  The first
  // reduction comes after reduceInterval conflicts, each next one
  // reduceStep conflicts further apart than the one before.
  uint32_t coreGlue = 2;
  uint32_t tier2Glue = 6;
  long long reduceInterval = 2000;
  long long reduceStep = 300;
  // Conflict analysis by cutting planes (Cutting.cpp): a conflict whose
  // analysis meets a PB constraint learns a PB constraint, kept and reduced
  // beside the learned clauses; clausal learning where that fails.
  bool cuttingPlanes = false;
  // Learned PB constraints kept at most (each costs every assignment of one
  // of its literals a counter update): past it, clauses are learned until a
  // reduction makes room.
  uint32_t learnedPbLimit = 500;

  // ---- decisions (Decide.cpp)
  double decay = 0.95;  // the activity increment grows by 1/decay per conflict
  int seed = 0;         // != 0: a seeded order of the first decisions

  // ---- optimisation (Optimise.cpp, CoreGuided.cpp)
  OptMode optMode = OptMode::Linear;
  long long coreBudget = 20000;    // CoresLinear: conflicts given to the cores
  int trimRounds = 3;              // solves of a core under its own members
  uint32_t shrinkMaxCore = 64;     // longer cores are not shrunk one by one
  long long shrinkBudget = 1000;   // conflicts to shrink one core
  long long exhaustBudget = 1000;  // conflicts to push one totalizer's bound

  // ---- incremental use (Incremental.cpp, Search.cpp)
  // A search under assumptions keeps the levels of the assumptions that it
  // repeats from the search before (the same literals in the same places),
  // and a clause added between searches takes back only the levels that it
  // needs, in place of returning to level 0 each time.  The library sets it;
  // the program leaves it off, as its searches would otherwise change.
  bool keepTrail = false;

  // ---- preprocessing (Simplify.cpp), before the first search
  // Subsumption, self-subsuming strengthening and bounded variable
  // elimination, within simplifyEffort ticks (clause literals visited) per
  // literal of the formula plus simplifyMinTicks.  A variable is eliminated
  // when its non-tautological resolvents are no more than its clauses, each
  // of at most elimClauseLimit literals, and it occurs at most elimOccLimit
  // times in each sign.
  bool simplify = false;
  bool eliminate = true;  // false: subsumption and strengthening only
  long long simplifyEffort = 200;
  long long simplifyMinTicks = 1000000;
  uint32_t elimOccLimit = 40;
  uint32_t elimClauseLimit = 40;

  // ---- limits
  double timeLimit = 1000.0;     // CPU seconds of search from the clock's start
  long long conflictLimit = -1;  // conflicts in all; -1 = none
};

}  // namespace fast
