// The fast core used incrementally: searches under assumptions, with the
// cores of their failures, against brute force; variables and clauses added
// between searches; the conflict limit, the time limit and a stop request.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "fast/FastBrute.h"
#include "ground/Control.h"
#include "ground/Options.h"
#include "ground/Proof.h"
#include "support/TestSupport.h"

namespace {

using namespace fast_brute;

class FastIncremental : public ::testing::Test {
 protected:
  void SetUp() override { draxen_test::ResetForTest(); }
  void TearDown() override { draxen_test::ResetForTest(); }
};

std::string Show(const std::vector<Lit>& lits) {
  std::string s;
  for (Lit lit : lits) s += std::to_string(DimacsOf(lit)) + " ";
  return s;
}

// One search under `as`, judged by brute force over the clauses so far.
void CheckSearch(Solver& s, const std::vector<Clause>& clauses, int vars, const std::vector<Lit>& as,
                 const std::string& where) {
  std::vector<Lit> core{LitOf(1)};  // overwritten by every search
  const Result r = s.Solve(as, core);
  const bool sat = Satisfiable(clauses, vars, as);
  ASSERT_NE(r, Result::Unknown) << where;
  ASSERT_EQ(r == Result::Sat, sat) << where << " assumptions " << Show(as);
  if (sat) {
    const uint64_t model = ModelBits(s, vars);
    EXPECT_TRUE(Satisfies(clauses, model)) << where;
    for (Lit a : as) EXPECT_TRUE(Holds(a, model)) << where << " assumption " << DimacsOf(a);
    std::string fault;
    EXPECT_TRUE(s.WatchInvariantHolds(&fault)) << where << ": " << fault;
    return;
  }
  for (Lit c : core)
    EXPECT_NE(std::find(as.begin(), as.end(), c), as.end()) << where << " core member " << DimacsOf(c) << " assumed";
  EXPECT_FALSE(Satisfiable(clauses, vars, core)) << where << " core " << Show(core) << " of " << Show(as);
}

// With and without config().keepTrail: the assumptions of a search often
// repeat a beginning of those of the search before, so that the levels kept
// from one search to the next, and those that an added clause takes back,
// meet every case.
TEST_F(FastIncremental, SearchesUnderAssumptionsAgreeWithBruteForce) {
  for (const bool keepTrail : {false, true}) {
    SCOPED_TRACE(keepTrail ? "keepTrail" : "back to level 0");
    Config cfg;
    cfg.keepTrail = keepTrail;
    int sat = 0, unsatCore = 0, refuted = 0, grown = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
      std::mt19937 rng(seed);
      int vars = 6 + static_cast<int>(seed % 5);
      std::vector<Clause> clauses = RandomClauses(rng, vars, vars * 3 + static_cast<int>(rng() % 8));
      Solver s(cfg);
      if (!Load(s, clauses, vars)) {
        ASSERT_FALSE(Satisfiable(clauses, vars, {})) << "seed " << seed;
        ++refuted;
      }
      std::vector<Lit> as;
      for (int round = 0; round < 12; ++round) {
        const std::string where = "seed " + std::to_string(seed) + " round " + std::to_string(round);
        // Half the time the last assumptions' beginning, then new ones.
        as.resize(rng() % 2 ? rng() % (as.size() + 1) : 0);
        const int count = static_cast<int>(rng() % 7);
        for (int k = 0; k < count; ++k) as.push_back(RandomLit(rng, vars));
        CheckSearch(s, clauses, vars, as, where);
        if (HasFatalFailure()) return;
        if (Satisfiable(clauses, vars, as))
          ++sat;
        else if (Satisfiable(clauses, vars, {}))
          ++unsatCore;
        // Between searches: now and then a new variable in new clauses, or a
        // clause over the variables there are.
        const unsigned change = rng() % 3;
        if (change == 0 && vars < 12) {
          const uint32_t v = s.NewVar();
          ASSERT_EQ(v, static_cast<uint32_t>(vars + 1));
          ++vars;
          ++grown;
          for (int k = 0; k < 2; ++k) {
            Clause c = {LitOf(static_cast<int>(v)) ^ static_cast<Lit>(rng() & 1u), RandomLit(rng, vars),
                        RandomLit(rng, vars)};
            clauses.push_back(c);
            if (!s.AddClause(c)) {
              EXPECT_FALSE(Satisfiable(clauses, vars, {})) << where;
            }
          }
        } else if (change == 1) {
          // Often the negation of some assumptions: false where the trail
          // stands.
          Clause c = RandomClauses(rng, vars, 1)[0];
          if (rng() % 2)
            for (Lit a : as)
              if (rng() % 2) c.push_back(Neg(a));
          clauses.push_back(c);
          if (!s.AddClause(c)) {
            EXPECT_FALSE(Satisfiable(clauses, vars, {})) << where;
          }
        }
        std::string fault;
        if (!s.Refuted()) {
          EXPECT_TRUE(s.WatchInvariantHolds(&fault)) << where << " after adding: " << fault;
        }
      }
    }
    // The sweep meets every kind of answer.
    EXPECT_GT(sat, 300);
    EXPECT_GT(unsatCore, 200);
    EXPECT_GT(refuted + 0, 0);
    EXPECT_GT(grown, 100);
  }
}

// Cores as small as the final conflict makes them: an assumption beside its
// negation, one false at level 0, and a chain of implications.
TEST_F(FastIncremental, CoresNameOnlyTheAssumptionsInvolved) {
  // 1 -> 2 -> 3, -4 at level 0, 5 and 6 free.
  Solver s;
  ASSERT_TRUE(Load(s, {{LitOf(-1), LitOf(2)}, {LitOf(-2), LitOf(3)}, {LitOf(-4)}}, 6));
  struct Case {
    std::vector<int> assumptions;
    std::vector<int> core;  // sorted
  };
  const Case cases[] = {
      {{5, 6, -5}, {-5, 5}},
      {{5, 4, 6}, {4}},
      {{5, 1, 6, -3}, {-3, 1}},
      {{6, -2, 5, 1}, {-2, 1}},
  };
  for (const Case& c : cases) {
    std::vector<Lit> as, core;
    for (int a : c.assumptions) as.push_back(LitOf(a));
    ASSERT_EQ(s.Solve(as, core), Result::Unsat) << Show(as);
    std::vector<int> got;
    for (Lit lit : core) got.push_back(DimacsOf(lit));
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.core) << Show(as);
  }
  // Solving again without assumptions finds a model.
  std::vector<Lit> core;
  EXPECT_EQ(s.Solve({}, core), Result::Sat);
  // A clause that refutes the formula: every later search is Unsat with an empty core.
  std::vector<Lit> unit = {LitOf(4)};
  EXPECT_FALSE(s.AddClause(unit));
  EXPECT_EQ(s.Solve({LitOf(5)}, core), Result::Unsat);
  EXPECT_TRUE(core.empty());
}

TEST_F(FastIncremental, StopsAtTheConflictLimitTheTimeLimitAndAStopRequest) {
  const int n = 7;
  Solver s;
  ASSERT_TRUE(Load(s, Pigeonhole(n), (n + 1) * n));
  std::vector<Lit> core;
  // The conflict limit: exactly there, and again at once when already reached.
  const long long limit = s.stats.conflicts + 25;
  EXPECT_EQ(s.Solve({}, core, limit), Result::Unknown);
  EXPECT_EQ(s.stats.conflicts, limit);
  EXPECT_EQ(s.Solve({}, core, limit), Result::Unknown);
  EXPECT_EQ(s.stats.conflicts, limit);
  // A stop requested by a front end.
  StopRequested = 1;
  EXPECT_EQ(s.Solve({}, core), Result::Unknown);
  StopRequested = 0;
  // The CPU-time limit.
  s.cfg.timeLimit = -1;  // past at the first reading of the clock
  EXPECT_EQ(s.Solve({}, core), Result::Unknown);
  s.cfg.timeLimit = 1000;
  // A caller's terminate callback.
  s.SetTerminate([] { return true; });
  EXPECT_EQ(s.Solve({}, core), Result::Unknown);
  s.SetTerminate(nullptr);
  // Then the search goes on to its answer, under an assumption or none.
  EXPECT_EQ(s.Solve({LitOf(1)}, core), Result::Unsat);
  EXPECT_TRUE(core.empty() || core == std::vector<Lit>{LitOf(1)});
  EXPECT_EQ(s.Solve({}, core), Result::Unsat);
  EXPECT_TRUE(core.empty());
}

// With a proof open, a search under no assumption goes on (its steps have
// a derivation); assumptions and added clauses have none.
TEST_F(FastIncremental, RefusesProofs) {
  Solver s;
  ASSERT_TRUE(Load(s, {{LitOf(1), LitOf(2)}}, 2));
  ProofWriter proof;
  std::string error;
  ASSERT_TRUE(proof.Open("/dev/null", false, error)) << error;
  s.SetProof(&proof);
  std::vector<Lit> core, clause = {LitOf(1)};
  EXPECT_EQ(s.Solve({}, core), Result::Sat);
  EXPECT_EXIT(s.Solve({LitOf(1)}, core), ::testing::ExitedWithCode(1), "no proof under assumptions");
  EXPECT_EXIT(s.AddClause(clause), ::testing::ExitedWithCode(1), "no proof open");
  proof.Close();
}

}  // namespace
