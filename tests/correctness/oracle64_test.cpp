// The 64-bit oracle itself: its exact sums against the 64-bit oracle on small
// weights, its MaxSAT costs against hand-counted ones and against clasp, and
// generators that give the weights they promise.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <random>
#include <string>

#include "support/Oracle64.h"
#include "support/TestSupport.h"

using namespace draxen_oracle;

namespace {

// The fixed seed makes the 200 problems the same in each run. Both evaluators get the same
// problem, and their extremes are compared as decimal text.
TEST(Oracle64, AgreesWithTheOracleOnSmallWeights) {
  std::mt19937 rng(11);
  for (int round = 0; round < 200; ++round) {
    const Problem p = RandomWidePB(rng, Uniform(rng, 1, 8), WeightScale::Small, Chance(rng, 0.7));
    SCOPED_TRACE(PBText(p));
    const Exhaustive narrow = EvaluateAll(p);
    const WideExhaustive wide = EvaluateAllWide(p);
    // The assertion ends the test at the first difference, so the extremes below are compared only
    // when both sides found the same solutions.
    ASSERT_EQ(wide.solutions, narrow.solutions);
    if (narrow.Satisfiable()) {
      EXPECT_EQ(WideText(wide.minValue), std::to_string(narrow.minValue));
      EXPECT_EQ(WideText(wide.maxValue), std::to_string(narrow.maxValue));
    }
  }
}

TEST(Oracle64, ExactSumsPastSixtyFourBits) {
  // 2^62 fits in a long long, but two such weights already pass 2^63 - 1. In the first case x1
  // true falsifies the second unit at cost 2^62 - 1, one less than x1 false. In the second the
  // hard units force both variables true, so all three soft clauses are falsified: 3 * 2^62 =
  // 13835058055282163712.
  const long long w62 = 1LL << 62;
  struct Case {
    const char* name;
    WcnfInstance inst;
    bool feasible;
    std::string cost;
  };
  const Case cases[] = {
      {"the lighter of two opposite units", {1, {}, {{w62, {1}}, {w62 - 1, {-1}}}}, true, "4611686018427387903"},
      {"three heavy clauses falsified together",
       {2, {{1}, {2}}, {{w62, {-1}}, {w62, {-2}}, {w62, {-1, -2}}}},
       true,
       "13835058055282163712"},
      {"hard clauses in conflict", {1, {{1}, {-1}}, {{1, {1}}}}, false, "0"},
      {"no soft clause falsified", {2, {{1, 2}}, {{LLONG_MAX, {1, 2}}}}, true, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MaxSatOptimum best = BestCost(c.inst);
    EXPECT_EQ(best.feasible, c.feasible);
    // An infeasible instance has no cost to compare; the "0" in its row is never read.
    if (c.feasible) {
      EXPECT_EQ(WideText(best.cost), c.cost);
    }
  }
  // The operand is widened before the addition, since LLONG_MAX + 1 in long long would overflow.
  EXPECT_FALSE(FitsIn64(Wide{LLONG_MAX} + 1));
  EXPECT_TRUE(FitsIn64(Wide{LLONG_MIN}));
  EXPECT_EQ(WideText(Wide{LLONG_MIN} - 1), "-9223372036854775809");
}

TEST(Oracle64, GeneratorsGiveTheWeightsTheyPromise) {
  std::mt19937 rng(5);
  bool passed64 = false;
  for (int round = 0; round < 300; ++round) {
    const int count = Uniform(rng, 1, 12);
    const std::vector<long long> w62 = RandomWeights(rng, count, WeightScale::Near2To62);
    Wide sum = 0;
    for (long long w : w62) {
      EXPECT_GT(w, 0);
      sum += w;
    }
    EXPECT_LE(sum, Wide{LLONG_MAX});
    EXPECT_GE(w62[0], (1LL << 62) - (1LL << 20));
    // Twelve weights of 2^60 would add up to 1.5 * 2^63 and break the sum bound above, so this
    // floor is asked of short lists only.
    if (count <= 3) {
      for (long long w : w62) EXPECT_GE(w, 1LL << 60);
    }
    for (long long w : RandomWeights(rng, count, WeightScale::Near2To31)) EXPECT_LE(std::llabs(w - (1LL << 31)), 64);
    const WcnfInstance fit = RandomWcnf(rng, Uniform(rng, 1, 6), WeightScale::Near2To62);
    EXPECT_LT(SoftWeightSum(fit), Wide{LLONG_MAX});
    // Once one sum has passed 64 bits the short circuit skips this draw, so later rounds take
    // fewer numbers from rng.
    passed64 = passed64 || !FitsIn64(SoftWeightSum(RandomWcnf(rng, 4, WeightScale::Near2To62, false)));
  }
  EXPECT_TRUE(passed64);
}

// clasp, where installed, finds the same optimum on small weights (it
// takes weights below 2^31 only).
TEST(Oracle64, MaxSatOptimaAgreeWithClasp) {
  if (access("/usr/bin/clasp", X_OK) != 0) GTEST_SKIP() << "clasp is not installed";
  std::mt19937 rng(3);
  Scratch scratch;
  for (int round = 0; round < 30; ++round) {
    const WcnfInstance inst = RandomWcnf(rng, Uniform(rng, 1, 7), WeightScale::Small);
    const std::string path = scratch.Path("m.wcnf");
    draxen_test::WriteFile(path, ClassicWcnfText(inst));
    SCOPED_TRACE(ClassicWcnfText(inst));
    const draxen_test::RunResult r = draxen_test::RunProgram("/usr/bin/clasp", {"--quiet=1", path}, 60);
    const MaxSatOptimum best = BestCost(inst);
    if (!best.feasible) {
      EXPECT_NE(r.out.find("s UNSATISFIABLE"), std::string::npos);
      continue;
    }
    // clasp answers SATISFIABLE when its hard clauses already satisfy every soft one.
    const bool optimum = r.out.find("s OPTIMUM FOUND") != std::string::npos;
    ASSERT_TRUE(optimum || r.out.find("s SATISFIABLE") != std::string::npos) << r.out;
    // The last "o" line holds the best cost found. The newline in the pattern ties it to a line
    // start, and o + 3 skips "\no ": from "\no 12\n" at o = 0 the length is 5 - 0 - 3 = 2, giving
    // "12".
    const std::size_t o = r.out.rfind("\no ");
    const std::string cost =
        !optimum || o == std::string::npos ? "0" : r.out.substr(o + 3, r.out.find('\n', o + 3) - o - 3);
    EXPECT_EQ(cost, WideText(best.cost));
  }
}

}  // namespace
