// Core-guided minimisation on the fast core against brute force: random
// small formulas with weighted objectives (small weights, weights near 2^31
// and near 2^62), refuted formulas, sums at the edge of 63 bits, the
// conflict budget, the time limit and a stop request.  Every reported cost
// must be the true cost of the model then held, and each lower than the last.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>

#include "fast/FastBrute.h"
#include "fast/Optimise.h"
#include "ground/Control.h"
#include "support/TestSupport.h"

namespace {

using namespace fast_brute;

class FastCoreGuided : public ::testing::Test {
 protected:
  void SetUp() override { draxen_test::ResetForTest(); }
  void TearDown() override { draxen_test::ResetForTest(); }
};

__int128 CostOf(const std::vector<WeightedLit>& objective, uint64_t bits) {
  __int128 cost = 0;
  for (const WeightedLit& t : objective)
    if (Holds(t.lit, bits)) cost += t.weight;
  return cost;
}

// The least cost over the models; -1 when there is none.
__int128 BruteOptimum(const std::vector<Clause>& clauses, int vars, const std::vector<WeightedLit>& objective) {
  __int128 best = -1;
  for (uint64_t bits = 0; bits < (uint64_t{1} << vars); ++bits)
    if (Satisfies(clauses, bits)) {
      const __int128 c = CostOf(objective, bits);
      if (best < 0 || c < best) best = c;
    }
  return best;
}

std::string Text(__int128 v) {
  return v < 0 ? "-" + Text(-v) : v < 10 ? std::string(1, char('0' + int(v))) : Text(v / 10) + char('0' + int(v % 10));
}

// How a run ended.
struct Ending {
  bool optimum = false;  // the lower bound met the best cost
  bool refuted = false;  // no model at all
  int64_t lowerBound = 0;
};

// The run, with every report checked against the model held then.
struct Watched {
  std::vector<int64_t> costs;
  Ending outcome;
};

Watched Minimise(Solver& s, const std::vector<Clause>& clauses, int vars, const std::vector<WeightedLit>& objective,
                 long long budget, const std::string& where) {
  Watched w;
  const MinimiseOutcome o = MinimiseByCores(
      s, objective,
      [&](const FoundModel& found) {
        const int64_t cost = found.cost;
        EXPECT_FALSE(found.optimal || found.tightens) << where;
        const uint64_t model = ModelBits(s, vars);
        EXPECT_TRUE(Satisfies(clauses, model)) << where;
        EXPECT_EQ(Text(cost), Text(CostOf(objective, model))) << where;
        if (!w.costs.empty()) {
          EXPECT_LT(cost, w.costs.back()) << where;
        }
        w.costs.push_back(cost);
      },
      budget);
  w.outcome.optimum = o.provedByCores;
  w.outcome.refuted = o.result == Result::Unsat && !o.haveModel;
  w.outcome.lowerBound = o.lowerBound;
  EXPECT_EQ(o.haveModel, !w.costs.empty()) << where;
  if (o.haveModel) {
    EXPECT_EQ(o.best, w.costs.back()) << where;
  }
  EXPECT_EQ(o.result == Result::Unsat, o.provedByCores || w.outcome.refuted) << where;
  return w;
}

enum class Scale { Small, Near31, Near62, Mixed };

int64_t Weight(std::mt19937& rng, Scale scale, bool first) {
  const int64_t jitter = static_cast<int64_t>(rng() % 9) - 4;
  switch (scale) {
    case Scale::Small:
      return 5 + jitter;
    case Scale::Near31:
      return (int64_t{1} << 31) + jitter;
    case Scale::Near62:  // one term near 2^62, the rest near 2^57: the sum stays below 2^63
      return (int64_t{1} << (first ? 62 : 57)) + jitter;
    case Scale::Mixed:
      return Weight(rng, static_cast<Scale>(rng() % 3), false);
  }
  return 1;
}

TEST_F(FastCoreGuided, OptimaAgreeWithBruteForce) {
  const Scale scales[] = {Scale::Small, Scale::Near31, Scale::Near62, Scale::Mixed};
  int optima = 0, refuted = 0, improving = 0;
  for (unsigned seed = 1; seed <= 400; ++seed) {
    std::mt19937 rng(seed);
    const int vars = 6 + static_cast<int>(seed % 9);
    const std::vector<Clause> clauses = RandomClauses(rng, vars, vars + static_cast<int>(rng() % (vars * 2)));
    const Scale scale = scales[seed % 4];
    std::vector<WeightedLit> objective;
    const int terms = 1 + static_cast<int>(rng() % 20);
    for (int k = 0; k < terms; ++k) objective.push_back(WeightedLit{RandomLit(rng, vars), Weight(rng, scale, k == 0)});
    const std::string where = "seed " + std::to_string(seed);
    Solver s;
    Load(s, clauses, vars);
    const Watched w = Minimise(s, clauses, vars, objective, -1, where);
    const __int128 opt = BruteOptimum(clauses, vars, objective);
    if (opt < 0) {
      EXPECT_TRUE(w.outcome.refuted) << where;
      EXPECT_FALSE(w.outcome.optimum) << where;
      EXPECT_TRUE(w.costs.empty()) << where;
      ++refuted;
      continue;
    }
    ASSERT_TRUE(w.outcome.optimum) << where;
    EXPECT_FALSE(w.outcome.refuted) << where;
    ASSERT_FALSE(w.costs.empty()) << where;
    EXPECT_EQ(Text(w.costs.back()), Text(opt)) << where;
    EXPECT_EQ(Text(w.outcome.lowerBound), Text(opt)) << where;
    ++optima;
    improving += w.costs.size() > 1;
    // The totalizers' clauses only define new variables: every model of the
    // formula still extends to one of the clauses now held.
    for (int k = 0; k < 3; ++k) {
      const uint64_t bits = rng() & ((uint64_t{1} << vars) - 1);
      if (!Satisfies(clauses, bits)) continue;
      std::vector<Lit> all, core;
      for (int v = 1; v <= vars; ++v) all.push_back(LitOf(((bits >> (v - 1)) & 1u) ? v : -v));
      EXPECT_EQ(s.Solve(all, core), Result::Sat) << where;
    }
  }
  EXPECT_GT(optima, 250) << refuted << " refuted";
  EXPECT_GT(refuted, 10);
  EXPECT_GT(improving, 30);
}

// Objectives at the edge: sums of exactly 2^63-1, a variable paying on both
// sides, repeated terms, terms of variables fixed by the clauses.
TEST_F(FastCoreGuided, EdgeObjectives) {
  const int64_t top = int64_t{1} << 62;
  struct Case {
    const char* what;
    std::vector<Clause> clauses;
    std::vector<WeightedLit> objective;
    int64_t optimum;
  };
  const Case cases[] = {
      {"a clause of two heavy terms summing to 2^63-1",
       {{LitOf(1), LitOf(2)}},
       {{LitOf(1), top}, {LitOf(2), top - 1}},
       top - 1},
      {"both sides of a variable, summing to 2^63-1",
       {{LitOf(2), LitOf(3)}},
       {{LitOf(1), top}, {LitOf(-1), top - 1}},
       top - 1},
      {"repeated terms",
       {{LitOf(1), LitOf(2)}, {LitOf(-1), LitOf(-2)}},
       {{LitOf(1), 3}, {LitOf(1), 4}, {LitOf(2), 5}, {LitOf(2), 1}},
       6},
      {"terms fixed by the clauses", {{LitOf(1)}, {LitOf(-2)}}, {{LitOf(1), 7}, {LitOf(-2), 9}, {LitOf(3), 2}}, 16},
      {"no terms", {{LitOf(1), LitOf(2)}}, {}, 0},
  };
  for (const Case& c : cases) {
    Solver s;
    Load(s, c.clauses, 3);
    const Watched w = Minimise(s, c.clauses, 3, c.objective, -1, c.what);
    EXPECT_TRUE(w.outcome.optimum) << c.what;
    ASSERT_FALSE(w.costs.empty()) << c.what;
    EXPECT_EQ(w.costs.back(), c.optimum) << c.what;
    EXPECT_EQ(w.outcome.lowerBound, c.optimum) << c.what;
  }
  // Weights whose sum passes 2^63-1 are a caller's fault, caught.
  Solver s;
  Load(s, {{LitOf(1), LitOf(2)}}, 2);
  const std::vector<WeightedLit> past = {{LitOf(1), top}, {LitOf(2), top}};
  EXPECT_EXIT(MinimiseByCores(
                  s, past, [](const FoundModel&) {}, -1),
              ::testing::ExitedWithCode(1), "below 2\\^63");
}

// Within a conflict budget: the lower bound never passes the optimum, the
// reports never go below it, and the conflicts spent stay within the budget.
// The same clauses then serve a search from above.
TEST_F(FastCoreGuided, ConflictBudgetGivesABoundAndStopsInTime) {
  int stopped = 0;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 rng(seed);
    const int vars = 14;
    const std::vector<Clause> clauses = RandomClauses(rng, vars, 40);
    std::vector<WeightedLit> objective;
    for (int v = 1; v <= vars; ++v) objective.push_back(WeightedLit{LitOf(v), Weight(rng, Scale::Mixed, false)});
    const __int128 opt = BruteOptimum(clauses, vars, objective);
    if (opt < 0) continue;
    for (long long budget : {0LL, 2LL, 10LL, 40LL}) {
      const std::string where = "seed " + std::to_string(seed) + " budget " + std::to_string(budget);
      Solver s;
      Load(s, clauses, vars);
      const long long before = s.stats.conflicts;
      const Watched w = Minimise(s, clauses, vars, objective, budget, where);
      EXPECT_LE(s.stats.conflicts - before, budget) << where;
      EXPECT_LE(w.outcome.lowerBound, opt) << where;
      if (!w.costs.empty()) {
        EXPECT_GE(w.costs.back(), opt) << where;
      }
      if (w.outcome.optimum) {
        EXPECT_EQ(Text(w.outcome.lowerBound), Text(opt)) << where;
        EXPECT_EQ(Text(w.costs.back()), Text(opt)) << where;
      } else {
        ++stopped;
      }
      std::vector<Lit> core;
      EXPECT_EQ(s.Solve({}, core), Result::Sat) << where;
      EXPECT_TRUE(Satisfies(clauses, ModelBits(s, vars))) << where;
    }
  }
  EXPECT_GT(stopped, 20);
}

TEST_F(FastCoreGuided, StopsAtTheTimeLimitAndAStopRequest) {
  for (int how = 0; how < 2; ++how) {
    std::mt19937 rng(7);
    const int vars = 200;
    std::vector<Clause> clauses;  // random 3-SAT, satisfiable at this ratio
    for (int c = 0; c < 600; ++c) clauses.push_back({RandomLit(rng, vars), RandomLit(rng, vars), RandomLit(rng, vars)});
    std::vector<WeightedLit> objective;
    for (int v = 1; v <= vars; ++v) objective.push_back(WeightedLit{LitOf(v), 1 + static_cast<int64_t>(rng() % 50)});
    Solver s;
    Load(s, clauses, vars);
    if (how == 0)
      s.cfg.timeLimit = -1;  // past at the first reading of the clock
    else
      StopRequested = 1;
    const Watched w = Minimise(s, clauses, vars, objective, -1, how == 0 ? "time limit" : "stop request");
    StopRequested = 0;
    EXPECT_FALSE(w.outcome.optimum) << how;
    EXPECT_FALSE(w.outcome.refuted) << how;
    if (!w.costs.empty()) {
      EXPECT_LE(w.outcome.lowerBound, w.costs.back());
    }
  }
}

}  // namespace
