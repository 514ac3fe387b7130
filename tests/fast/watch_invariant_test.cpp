// The watch scheme of the fast core: after every complete propagation of a
// search (through learning, backjumps, restarts and reductions) no clause is
// falsified or unit with its last literal unassigned, and every watch and
// blocker belongs to its clause.  The check itself is shown to name each
// kind of breakage.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "fast/FastBrute.h"

namespace {

using namespace fast_brute;

std::vector<Clause> Random3Sat(std::mt19937& rng, int vars, int clauses) {
  std::uniform_int_distribution<int> var(1, vars);
  std::vector<Clause> out;
  for (int c = 0; c < clauses; ++c) {
    Clause clause;
    for (int k = 0; k < 3; ++k) clause.push_back(LitOf(rng() % 2 ? var(rng) : -var(rng)));
    out.push_back(clause);
  }
  return out;
}

TEST(FastWatches, HoldAfterEveryPropagationOfASearch) {
  int searches = 0, reductions = 0;
  for (unsigned seed = 1; seed <= 30; ++seed) {
    std::mt19937 rng(seed);
    Config config;
    config.reduceInterval = 3;  // reductions (and compactions) every few conflicts
    config.target = seed % 2 == 0;
    Solver s(config);
    if (!Load(s, Random3Sat(rng, 100, 426), 100)) continue;
    ++searches;
    std::string fault;
    for (int step = 0; step < 20000; ++step) {
      if (!s.Propagate()) {
        if (!s.AnalyzeConflict()) break;
        continue;
      }
      ASSERT_TRUE(s.WatchInvariantHolds(&fault)) << "seed " << seed << ", step " << step << ": " << fault;
      if (s.RestartDue()) s.Restart();
      if (s.ReduceDue()) {
        s.Restart();
        s.Reduce();
        ++reductions;
        ASSERT_TRUE(s.WatchInvariantHolds(&fault)) << "seed " << seed << " after a reduction: " << fault;
      }
      if (!s.Decide()) break;
    }
  }
  EXPECT_GT(searches, 20);
  EXPECT_GT(reductions, 30);
}

// Each deliberate breakage: the check fails and names it.
TEST(FastWatches, TheCheckNamesEachBreakage) {
  struct Case {
    const char* what;
    void (*breakIt)(Solver& s);
    const char* fault;
  };
  const Case cases[] = {
      // A decision whose propagation is skipped leaves the binary clause unit.
      {"skipped propagation",
       [](Solver& s) {
         ASSERT_TRUE(s.Decide());
         s.propagated = s.trail.size();
       },
       "clause (1 2) is unit"},
      {"blocker from elsewhere", [](Solver& s) { s.watches[LitOf(3)][0].blocker = LitOf(2); },
       "blocker 2 is not in (3 4 5)"},
      {"watch moved in the clause only", [](Solver& s) { std::swap(s.ClauseLits(0)[1], s.ClauseLits(0)[2]); },
       "clause (3 5 4) is watched by 4"},
      {"watch dropped", [](Solver& s) { s.watches[LitOf(4)].clear(); }, "clause (3 4 5) has 1 watches"},
  };
  for (const Case& c : cases) {
    Solver s;
    ASSERT_TRUE(Load(s, {{LitOf(1), LitOf(2)}, {LitOf(3), LitOf(4), LitOf(5)}}, 5));
    std::string fault;
    ASSERT_TRUE(s.WatchInvariantHolds(&fault)) << fault;
    c.breakIt(s);
    EXPECT_FALSE(s.WatchInvariantHolds(&fault)) << c.what;
    EXPECT_EQ(fault, c.fault) << c.what;
  }
}

}  // namespace
