// The watch scheme of the fast core: after every complete propagation of a
// search (through learning, backjumps, restarts and reductions) no clause is
// falsified or unit with its last literal unassigned, and every watch and
// blocker belongs to its clause.  The check itself is shown to name each
// kind of breakage.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "fast/FastCore.h"
#include "fast/FastOps.h"
#include "ground/Options.h"
#include "support/TestSupport.h"

namespace {

using draxen_test::ReadCnfText;
using draxen_test::ResetForTest;

std::string Random3Sat(std::mt19937& rng, int vars, int clauses) {
  std::uniform_int_distribution<int> var(1, vars);
  std::string text = "p cnf " + std::to_string(vars) + " " + std::to_string(clauses) + "\n";
  for (int c = 0; c < clauses; ++c) {
    for (int k = 0; k < 3; ++k) text += std::to_string(rng() % 2 ? var(rng) : -var(rng)) + " ";
    text += "0\n";
  }
  return text;
}

class FastWatches : public ::testing::Test {
 protected:
  void SetUp() override { ResetForTest(); }
  void TearDown() override { ResetForTest(); }
};

TEST_F(FastWatches, HoldAfterEveryPropagationOfASearch) {
  int searches = 0, reductions = 0;
  for (unsigned seed = 1; seed <= 30; ++seed) {
    ResetForTest();
    std::mt19937 rng(seed);
    ReadCnfText(Random3Sat(rng, 100, 426));
    FastReduceInterval = 3;  // reductions (and compactions) every few conflicts
    FastTarget = seed % 2 == 0;
    if (!FastLoad()) continue;
    ++searches;
    std::string fault;
    for (int step = 0; step < 20000; ++step) {
      if (!Propagate()) {
        if (!AnalyzeConflict()) break;
        continue;
      }
      ASSERT_TRUE(WatchInvariantHolds(&fault)) << "seed " << seed << ", step " << step << ": " << fault;
      if (RestartDue()) DoRestart();
      if (ReduceDue()) {
        DoRestart();
        Reduce();
        ++reductions;
        ASSERT_TRUE(WatchInvariantHolds(&fault)) << "seed " << seed << " after a reduction: " << fault;
      }
      if (!Decide()) break;
    }
  }
  EXPECT_GT(searches, 20);
  EXPECT_GT(reductions, 30);
}

// Each deliberate breakage: the check fails and names it.
TEST_F(FastWatches, TheCheckNamesEachBreakage) {
  struct Case {
    const char* what;
    void (*breakIt)();
    const char* fault;
  };
  const Case cases[] = {
      // A decision whose propagation is skipped leaves the binary clause unit.
      {"skipped propagation",
       [] {
         ASSERT_TRUE(Decide());
         Fast.propagated = Fast.trail.size();
       },
       "clause (1 2) is unit"},
      {"blocker from elsewhere", [] { Fast.watches[LitOf(3)][0].blocker = LitOf(2); }, "blocker 2 is not in (3 4 5)"},
      {"watch moved in the clause only", [] { std::swap(ClauseLits(0)[1], ClauseLits(0)[2]); },
       "clause (3 5 4) is watched by 4"},
      {"watch dropped", [] { Fast.watches[LitOf(4)].clear(); }, "clause (3 4 5) has 1 watches"},
  };
  for (const Case& c : cases) {
    ResetForTest();
    ReadCnfText("p cnf 5 2\n1 2 0\n3 4 5 0\n");
    ASSERT_TRUE(FastLoad());
    std::string fault;
    ASSERT_TRUE(WatchInvariantHolds(&fault)) << fault;
    c.breakIt();
    EXPECT_FALSE(WatchInvariantHolds(&fault)) << c.what;
    EXPECT_EQ(fault, c.fault) << c.what;
  }
}

}  // namespace
