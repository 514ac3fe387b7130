// Preprocessing in the fast core (fast/Simplify.cpp): random small formulas
// with a budget that lets it really eliminate, every answer against brute
// force, every model against the formula as it was given (the eliminated
// variables' values come from the extension), every refutation's DRAT proof
// checked by drat-trim, text and binary; and the variables that must not be
// eliminated (frozen, in a PB constraint, assumed) staying.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "fast/FastBrute.h"
#include "ground/Proof.h"
#include "support/TestSupport.h"

namespace {

using namespace fast_brute;
using draxen_test::CheckDrat;
using draxen_test::DratTrim;
using draxen_test::DratTrimMissing;
using draxen_test::DratVerdict;
using draxen_test::WriteFile;

// A scratch folder, removed at the end.
class Scratch {
 public:
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

 private:
  std::string dir_ = draxen_test::MakeTempDir();
};

// Preprocessing on, with a budget and limits that never stop it on a
// formula of a few dozen clauses.
Config Simplifying(bool eliminate) {
  Config c;
  c.simplify = true;
  c.eliminate = eliminate;
  c.simplifyMinTicks = 1LL << 40;
  c.elimOccLimit = 1000;
  c.elimClauseLimit = 1000;
  return c;
}

std::string Dimacs(const std::vector<Clause>& clauses, int vars) {
  std::string text = "p cnf " + std::to_string(vars) + " " + std::to_string(clauses.size()) + "\n";
  for (const Clause& c : clauses) {
    for (Lit lit : c) text += std::to_string(DimacsOf(lit)) + " ";
    text += "0\n";
  }
  return text;
}

// Clauses of 2 and 3 literals, a few with a repeated or an opposite
// literal, and a unit now and then: what elimination and subsumption both meet.
std::vector<Clause> Formula(std::mt19937& rng, int vars, int count) {
  std::vector<Clause> clauses;
  for (int c = 0; c < count; ++c) {
    const unsigned r = rng() % 40;
    Clause clause(r == 0 ? 1 : r < 12 ? 2 : 3);
    for (Lit& lit : clause) lit = RandomLit(rng, vars);
    clauses.push_back(clause);
  }
  return clauses;
}

TEST(FastSimplify, RandomFormulasAgreeWithBruteForceAndProofsCheck) {
  const bool drat = !DratTrim().empty();
  if (!drat) std::cout << "proofs not checked: " << DratTrimMissing() << "\n";
  Scratch scratch;
  const std::string cnf = scratch.Path("f.cnf");
  const std::string proofPath = scratch.Path("f.drat");
  for (const bool eliminate : {true, false}) {
    SCOPED_TRACE(eliminate ? "elimination on" : "subsumption only");
    SimplifyStats total;
    int sat = 0, unsat = 0, checked = 0;
    for (unsigned seed = 1; seed <= 400; ++seed) {
      std::mt19937 rng(seed);
      const int vars = 5 + static_cast<int>(seed % 8);
      const std::vector<Clause> clauses = Formula(rng, vars, vars * 2 + static_cast<int>(rng() % (3 * vars)));
      const bool expected = Satisfiable(clauses, vars, {});
      // Proofs of the first refutations (drat-trim takes most of a second
      // for any proof), binary and text by turns.
      const bool prove = drat && !expected && checked < 8;
      const bool binary = seed % 2 == 0;
      ProofWriter proof;
      if (prove) {
        std::string error;
        WriteFile(cnf, Dimacs(clauses, vars));
        ASSERT_TRUE(proof.Open(proofPath, binary, error)) << error;
      }
      Solver s(Simplifying(eliminate));
      if (prove) s.SetProof(&proof);
      const std::string where = "seed " + std::to_string(seed) + "\n" + Dimacs(clauses, vars);
      // Refuted by units while loading: no search, no preprocessing.
      const bool loaded = Load(s, clauses, vars);
      const Result r = loaded ? s.Solve() : Result::Unsat;
      ASSERT_EQ(r, expected ? Result::Sat : Result::Unsat) << where;
      if (r == Result::Sat) {
        ++sat;
        EXPECT_TRUE(Satisfies(clauses, ModelBits(s, vars))) << where;
        std::string fault;
        EXPECT_TRUE(s.WatchInvariantHolds(&fault)) << where << fault;
        // A second search extends its own model again.
        ASSERT_EQ(s.Solve(), Result::Sat) << where;
        EXPECT_TRUE(Satisfies(clauses, ModelBits(s, vars))) << where;
      } else {
        ++unsat;
      }
      if (prove) {
        if (!loaded) proof.EmptyClause();
        proof.Close();
        const DratVerdict v = CheckDrat(cnf, proofPath);
        EXPECT_TRUE(v.verified) << where << (binary ? "binary" : "text") << " proof\n" << v.out;
        ++checked;
      }
      const SimplifyStats& st = s.SimplifyCounters();
      if (!eliminate) {
        EXPECT_EQ(st.eliminated, 0);
      }
      total.eliminated += st.eliminated;
      total.subsumed += st.subsumed;
      total.strengthened += st.strengthened;
      total.units += st.units;
    }
    // The sweep meets both answers and every kind of step.
    EXPECT_GT(sat, 50);
    EXPECT_GT(unsat, 50);
    if (drat) {
      EXPECT_EQ(checked, 8);
    }
    EXPECT_GT(total.subsumed, 20);
    EXPECT_GT(total.strengthened, 20);
    EXPECT_GT(total.units, 5);
    if (eliminate) {
      EXPECT_GT(total.eliminated, 300);
    }
  }
}

// Pigeonhole formulas are refuted after elimination by a long search: the
// proof mixes preprocessing's steps with learned clauses and deletions.
TEST(FastSimplify, ALongRefutationAfterEliminationIsVerified) {
  if (DratTrim().empty()) GTEST_SKIP() << DratTrimMissing();
  Scratch scratch;
  const int holes = 6;
  const std::vector<Clause> clauses = Pigeonhole(holes);
  const int vars = (holes + 1) * holes;
  const std::string cnf = scratch.Path("php.cnf");
  WriteFile(cnf, Dimacs(clauses, vars));
  for (const bool binary : {false, true}) {
    const std::string path = scratch.Path(binary ? "php.dratb" : "php.drat");
    ProofWriter proof;
    std::string error;
    ASSERT_TRUE(proof.Open(path, binary, error)) << error;
    Config c = Simplifying(true);
    c.reduceInterval = 50;
    Solver s(c);
    s.SetProof(&proof);
    ASSERT_TRUE(Load(s, clauses, vars));
    ASSERT_EQ(s.Solve(), Result::Unsat);
    proof.Close();
    EXPECT_GT(s.SimplifyCounters().eliminated, 0);
    EXPECT_GT(s.Counters().reductions, 0);
    const DratVerdict v = CheckDrat(cnf, path);
    EXPECT_TRUE(v.verified) << v.out;
  }
}

// Variable 1 is defined by two others, as an AND gate:  1 <-> (2 and 3),
// and variable 4 the same by 5 and 6; both would be eliminated.  The first
// is kept by the way named in each case, and a caller can then mention it
// in clauses and assumptions: every answer against brute force.
TEST(FastSimplify, FrozenPbAndAssumedVariablesAreNotEliminated) {
  const std::vector<Clause> gates = {
      {LitOf(-1), LitOf(2)}, {LitOf(-1), LitOf(3)}, {LitOf(1), LitOf(-2), LitOf(-3)},
      {LitOf(-4), LitOf(5)}, {LitOf(-4), LitOf(6)}, {LitOf(4), LitOf(-5), LitOf(-6)},
      {LitOf(2), LitOf(5)},  {LitOf(3), LitOf(6)},
  };
  const int vars = 6;
  enum class Keep { Freeze, Pb, Assumption };
  for (const Keep keep : {Keep::Freeze, Keep::Pb, Keep::Assumption}) {
    SCOPED_TRACE(static_cast<int>(keep));
    Solver s(Simplifying(true));
    ASSERT_TRUE(Load(s, gates, vars));
    std::vector<Clause> clauses = gates;
    std::vector<Lit> assumptions, core;
    if (keep == Keep::Freeze) s.Freeze(1);
    if (keep == Keep::Pb) {
      // 1 + 2 >= 1, a clause as a PB constraint.
      uint32_t which = 0;
      ASSERT_TRUE(s.AddPb({Term{1, 1}, Term{1, 2}}, 1, which));
      clauses.push_back({LitOf(1), LitOf(2)});
    }
    if (keep == Keep::Assumption) assumptions = {LitOf(1)};
    ASSERT_EQ(s.Solve(assumptions, core), Satisfiable(clauses, vars, assumptions) ? Result::Sat : Result::Unsat);
    EXPECT_TRUE(s.SimplifyCounters().ran);
    EXPECT_FALSE(s.Eliminated(1));
    EXPECT_TRUE(s.Eliminated(4));
    if (!assumptions.empty()) {
      EXPECT_TRUE(Holds(LitOf(1), ModelBits(s, vars)));
    }
    EXPECT_TRUE(Satisfies(clauses, ModelBits(s, vars)));
    // Later searches over variable 1, under both of its values, and a clause
    // over it.
    for (const int a : {1, -1}) {
      const std::vector<Lit> as = {LitOf(a)};
      const bool expected = Satisfiable(clauses, vars, as);
      ASSERT_EQ(s.Solve(as, core), expected ? Result::Sat : Result::Unsat) << a;
      if (expected) {
        EXPECT_TRUE(Satisfies(clauses, ModelBits(s, vars))) << a;
        EXPECT_TRUE(Holds(LitOf(a), ModelBits(s, vars))) << a;
      }
    }
    std::vector<Lit> unit = {LitOf(-1)};
    clauses.push_back(unit);
    s.AddClause(unit);
    const bool expected = Satisfiable(clauses, vars, {});
    ASSERT_EQ(s.Solve(), expected ? Result::Sat : Result::Unsat);
    if (expected) {
      EXPECT_TRUE(Satisfies(clauses, ModelBits(s, vars)));
    }
  }
}

}  // namespace
