// Conflict analysis by cutting planes (Config::cuttingPlanes) against brute
// force: random small formulas of clauses and PB constraints whose
// coefficients are small, near 2^31 or near 2^62.  Every learned PB
// constraint must be implied (each total assignment satisfying the formula
// satisfies it), every model must satisfy every constraint, every Unsat
// answer and every optimum (linear, core-guided, hybrid) must be the
// exhaustive one.  Reductions come often, to delete learned constraints and
// reuse their slots.  And the pigeonhole formula with its holes as
// cardinality constraints, exponential for clausal learning, is refuted in a
// number of conflicts linear in the holes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "fast/FastBrute.h"
#include "fast/Optimise.h"

namespace {

using namespace fast_brute;

// DRAXEN_FULL_SWEEP=1 asks for the long sweeps.
bool FullSweep() {
  const char* v = std::getenv("DRAXEN_FULL_SWEEP");
  return v != nullptr && std::string(v) == "1";
}

struct Pb {
  std::vector<Term> terms;  // distinct variables
  int64_t bound;
};

struct Formula {
  int vars = 0;
  std::vector<Clause> clauses;
  std::vector<Pb> pbs;
};

bool HoldsPb(const std::vector<Term>& terms, __int128 bound, uint64_t bits) {
  __int128 sum = 0;
  for (const Term& t : terms)
    if (Holds(LitOf(t.lit), bits)) sum += t.coef;
  return sum >= bound;
}

bool SatisfiesAll(const Formula& f, uint64_t bits) {
  if (!Satisfies(f.clauses, bits)) return false;
  for (const Pb& p : f.pbs)
    if (!HoldsPb(p.terms, p.bound, bits)) return false;
  return true;
}

enum class Scale { Small, Near2To31, Near2To62 };

int64_t Coefficient(std::mt19937& rng, Scale scale, int64_t room) {
  int64_t c = 1 + static_cast<int64_t>(rng() % 6);
  if (scale == Scale::Near2To31 && rng() % 4 != 0) c = (int64_t{1} << 31) - static_cast<int64_t>(rng() % 9);
  if (scale == Scale::Near2To62 && rng() % 3 != 0)
    c = (int64_t{1} << (60 + rng() % 3)) - static_cast<int64_t>(rng() % 9);
  return c <= room ? c : 1 + static_cast<int64_t>(rng() % 6);
}

// Clauses and PB constraints over `vars` variables, coefficients of each
// constraint summing within 63 bits (room is left for small ones to come); some of its constraints are
// cardinality ones.
Formula RandomFormula(std::mt19937& rng, int vars, Scale scale) {
  Formula f;
  f.vars = vars;
  f.clauses = RandomClauses(rng, vars, static_cast<int>(rng() % static_cast<unsigned>(vars)));
  const int count = 2 + static_cast<int>(rng() % static_cast<unsigned>(vars + 2));
  for (int k = 0; k < count; ++k) {
    Pb p;
    std::vector<int> order;
    for (int v = 1; v <= vars; ++v) order.push_back(v);
    std::shuffle(order.begin(), order.end(), rng);
    const int size = 2 + static_cast<int>(rng() % static_cast<unsigned>(vars - 1));
    const bool cardinality = rng() % 4 == 0;
    int64_t sum = 0;
    for (int i = 0; i < size; ++i) {
      const int64_t c = cardinality ? 1 : Coefficient(rng, scale, INT64_MAX - sum - 6 * (size - i));
      sum += c;
      p.terms.push_back(Term{c, rng() % 2 ? order[static_cast<std::size_t>(i)] : -order[static_cast<std::size_t>(i)]});
    }
    // A bound from a tenth to about two thirds of the sum.
    const unsigned tenths = 1 + rng() % 7;
    p.bound = static_cast<int64_t>(static_cast<__int128>(sum) * tenths / 10);
    if (p.bound < 1) p.bound = 1;
    f.pbs.push_back(p);
  }
  return f;
}

Config CuttingConfig(unsigned seed) {
  Config c;
  c.cuttingPlanes = true;
  c.reduceInterval = 3;  // reductions early and often
  c.reduceStep = 1;
  c.luby = seed % 3 == 1;
  c.target = seed % 3 == 2;
  c.seed = static_cast<int>(seed % 5);
  return c;
}

// Loads f into s; every PB constraint learned is checked against the
// models of f as it is learned.
bool LoadChecked(Solver& s, const Formula& f, const std::vector<uint64_t>& models, const std::string& where,
                 long long& learned) {
  s.learnPbHook = [&models, &where, &learned](const std::vector<PbTermRef>& terms, int64_t bound) {
    ++learned;
    std::vector<Term> t;
    for (const PbTermRef& r : terms) {
      EXPECT_GT(r.coef, 0) << where;
      EXPECT_LE(r.coef, bound) << where;
      t.push_back(Term{r.coef, DimacsOf(r.lit)});
    }
    for (uint64_t m : models)
      if (!HoldsPb(t, bound, m)) {
        ADD_FAILURE() << where << ": a learned constraint that a model of the formula breaks";
        break;
      }
  };
  bool ok = Load(s, f.clauses, f.vars);
  for (const Pb& p : f.pbs) {
    uint32_t which = 0;
    ok = s.AddPb(p.terms, p.bound, which) && ok;
  }
  return ok;
}

std::vector<uint64_t> Models(const Formula& f) {
  std::vector<uint64_t> models;
  for (uint64_t bits = 0; bits < (uint64_t{1} << f.vars); ++bits)
    if (SatisfiesAll(f, bits)) models.push_back(bits);
  return models;
}

const Scale kScales[] = {Scale::Small, Scale::Near2To31, Scale::Near2To62};

TEST(FastCuttingPlanes, AnswersAndLearnedConstraintsAgreeWithBruteForce) {
  long long learned = 0, deleted = 0, unsat = 0, sat = 0;
  const int count = FullSweep() ? 3000 : 400;
  for (Scale scale : kScales)
    for (int i = 0; i < count; ++i) {
      const unsigned seed = 7100u + static_cast<unsigned>(i) + 100000u * static_cast<unsigned>(scale);
      std::mt19937 rng(seed);
      const Formula f = RandomFormula(rng, 4 + static_cast<int>(rng() % 9), scale);
      const std::string where = "seed " + std::to_string(seed);
      const std::vector<uint64_t> models = Models(f);
      Solver s(CuttingConfig(seed));
      LoadChecked(s, f, models, where, learned);
      const Result r = s.Solve();
      ASSERT_NE(r, Result::Unknown) << where;
      deleted += s.Counters().pbDeleted;
      if (r == Result::Sat) {
        ++sat;
        EXPECT_TRUE(SatisfiesAll(f, ModelBits(s, f.vars))) << where << ": a model that breaks a constraint";
      } else {
        ++unsat;
        EXPECT_TRUE(models.empty()) << where << ": Unsat on a satisfiable formula";
      }
      if (::testing::Test::HasFailure()) return;
    }
  // The sweep must exercise what it checks.
  std::printf("%lld PB constraints learned, %lld deleted; %lld Sat, %lld Unsat\n", learned, deleted, sat, unsat);
  EXPECT_GT(learned, 100);
  EXPECT_GT(deleted, 10);
  EXPECT_GT(sat, 50);
  EXPECT_GT(unsat, 50);
}

// Minimising under each mode, every reported model checked and the optimum
// against brute force; the bound constraint that linear search
// raises takes part in the derivations.
TEST(FastCuttingPlanes, OptimaUnderEveryModeAgreeWithBruteForce) {
  const OptMode modes[] = {OptMode::Linear, OptMode::Cores, OptMode::CoresLinear};
  long long learned = 0;
  const int count = FullSweep() ? 600 : 80;
  for (OptMode mode : modes)
    for (Scale scale : kScales)
      for (int i = 0; i < count; ++i) {
        const unsigned seed = 9300u + static_cast<unsigned>(i) + 1000u * static_cast<unsigned>(scale) +
                              10000u * static_cast<unsigned>(mode);
        std::mt19937 rng(seed);
        const Formula f = RandomFormula(rng, 4 + static_cast<int>(rng() % 8), scale);
        const std::string where = "seed " + std::to_string(seed);
        Objective objective;
        int64_t room = INT64_MAX / 2;
        for (int v = 1; v <= f.vars; ++v) {
          if (rng() % 3 == 0) continue;
          const int64_t w = Coefficient(rng, scale, room / 2);
          room -= w;
          objective.terms.push_back(WeightedLit{LitOf(v) ^ static_cast<Lit>(rng() & 1u), w});
          objective.total += w;
        }
        if (objective.terms.empty()) continue;
        __int128 best = -1;
        const std::vector<uint64_t> models = Models(f);
        for (uint64_t m : models) {
          __int128 cost = 0;
          for (const WeightedLit& t : objective.terms)
            if (Holds(t.lit, m)) cost += t.weight;
          if (best < 0 || cost < best) best = cost;
        }
        Config config = CuttingConfig(seed);
        config.optMode = mode;
        config.coreBudget = 30;
        Solver s(config);
        // Learned constraints follow from the formula and the bound of the
        // moment (and the cores' own variables): counted, not checked.
        Load(s, f.clauses, f.vars);
        for (const Pb& p : f.pbs) {
          uint32_t which = 0;
          s.AddPb(p.terms, p.bound, which);
        }
        s.learnPbHook = [&learned](const std::vector<PbTermRef>&, int64_t) { ++learned; };
        int64_t last = -1;
        const MinimiseOutcome o = Minimise(s, objective, [&](const FoundModel& found) {
          const uint64_t m = ModelBits(s, f.vars);
          EXPECT_TRUE(SatisfiesAll(f, m)) << where;
          __int128 cost = 0;
          for (const WeightedLit& t : objective.terms)
            if (Holds(t.lit, m)) cost += t.weight;
          EXPECT_TRUE(cost == found.cost) << where;
          if (last >= 0) {
            EXPECT_LT(found.cost, last) << where;
          }
          last = found.cost;
        });
        ASSERT_NE(o.result, Result::Unknown) << where;
        if (best < 0) {
          EXPECT_FALSE(o.haveModel) << where;
        } else {
          ASSERT_TRUE(o.haveModel) << where;
          EXPECT_TRUE(o.best == best) << where << ": optimum " << o.best;
        }
        if (::testing::Test::HasFailure()) return;
      }
  EXPECT_GT(learned, 100);
}

// The pigeonhole formula, n+1 pigeons and n holes: a clause per pigeon, a
// cardinality constraint per hole (at most one pigeon: the negations, at
// least n of them).  Cutting planes refute it in a few conflicts per hole;
// clausal learning needs exponentially many.
TEST(FastCuttingPlanes, PigeonholeRefutedInLinearlyManyConflicts) {
  for (int n : {6, 12, 24}) {
    auto var = [n](int pigeon, int hole) { return pigeon * n + hole + 1; };
    std::vector<Clause> clauses;
    for (int p = 0; p <= n; ++p) {
      Clause c;
      for (int h = 0; h < n; ++h) c.push_back(LitOf(var(p, h)));
      clauses.push_back(c);
    }
    Config config;
    config.cuttingPlanes = true;
    Solver s(config);
    Load(s, clauses, (n + 1) * n);
    for (int h = 0; h < n; ++h) {
      std::vector<Term> terms;
      for (int p = 0; p <= n; ++p) terms.push_back(Term{1, -var(p, h)});
      uint32_t which = 0;
      ASSERT_TRUE(s.AddPb(terms, n, which));
    }
    EXPECT_EQ(s.Solve(), Result::Unsat) << n;
    EXPECT_LE(s.Counters().conflicts, 4 * n) << n;
    EXPECT_GT(s.Counters().pbLearned, 0) << n;
  }
}

}  // namespace
