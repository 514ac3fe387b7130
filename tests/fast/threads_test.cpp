// Several fast-core solvers in one process, in threads at once: each owns
// its state, so each answers as it does alone.  A solver run alone gives the
// reference (its answer, every counter, its proof); the same problems run
// again two threads at a time, mixed with other problems, must give the
// same, and the answers are checked by brute force.  Under ThreadSanitizer
// (the tsan preset) the runs also show that no state is shared.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fast/FastBrute.h"
#include "fast/Optimise.h"
#include "ground/Proof.h"
#include "support/TestSupport.h"

namespace {

using namespace fast_brute;

// One problem: clauses over `vars` variables, an optional objective, a
// configuration and, for a refutation, a proof file.
struct Problem {
  std::vector<Clause> clauses;
  int vars = 0;
  std::vector<WeightedLit> objective;
  Config config;
  std::string proofPath;
};

// What a run gives: the answer, the cost reached, every counter, the proof.
struct Ending {
  Result result = Result::Unknown;
  int64_t best = -1;
  std::vector<int64_t> costs;
  Stats stats;
  std::string proof;
  uint64_t model = 0;
};

std::string Counters(const Stats& s) {
  std::ostringstream o;
  o << s.decisions << " " << s.conflicts << " " << s.propagations << " " << s.visits << " " << s.watchMoves << " "
    << s.learned << " " << s.learnedLits << " " << s.deleted << " " << s.restarts << " " << s.reductions << " "
    << s.heapPops;
  return o.str();
}

Ending Solve(const Problem& p) {
  Ending run;
  Solver s(p.config);
  ProofWriter proof;
  if (!p.proofPath.empty()) {
    std::string error;
    EXPECT_TRUE(proof.Open(p.proofPath, false, error)) << error;
    s.SetProof(&proof);
  }
  if (!Load(s, p.clauses, p.vars)) {
    run.result = Result::Unsat;
  } else if (p.objective.empty()) {
    run.result = s.Solve();
    if (run.result == Result::Sat && p.vars <= 64) run.model = ModelBits(s, p.vars);
  } else {
    Objective objective;
    objective.terms = p.objective;
    for (const WeightedLit& t : p.objective) objective.total += t.weight;
    const MinimiseOutcome out = Minimise(s, objective, [&](const FoundModel& found) {
      run.costs.push_back(found.cost);
      run.model = ModelBits(s, p.vars);
    });
    run.result = out.result;
    if (out.haveModel) run.best = out.best;
  }
  run.stats = s.Counters();
  if (!p.proofPath.empty()) {
    proof.Close();
    std::ifstream in(p.proofPath, std::ios::binary);
    run.proof.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return run;
}

// The problems: refutations with proofs under each restart scheme, random
// satisfiable formulas, and optimisation under each strategy.
std::vector<Problem> Problems(const std::string& scratch) {
  std::vector<Problem> problems;
  for (int k = 0; k < 3; ++k) {
    Problem p;
    p.clauses = Pigeonhole(7);
    p.vars = 8 * 7;
    p.config.luby = k == 1;
    p.config.target = k == 2;
    p.proofPath = scratch + "/proof" + std::to_string(problems.size());
    problems.push_back(p);
  }
  const OptMode modes[] = {OptMode::Linear, OptMode::Cores, OptMode::CoresLinear};
  for (unsigned seed = 1; seed <= 6; ++seed) {
    std::mt19937 rng(seed);
    Problem p;
    p.vars = 14;
    p.clauses = RandomClauses(rng, p.vars, 40);
    p.config.seed = static_cast<int>(seed);
    if (seed % 2 == 0) {
      for (int v = 1; v <= p.vars; ++v)
        p.objective.push_back(
            WeightedLit{LitOf(v) ^ static_cast<Lit>(rng() & 1u), 1 + static_cast<int64_t>(rng() % 9)});
      p.config.optMode = modes[seed % 3];
      p.config.coreBudget = 5;
    }
    problems.push_back(p);
  }
  return problems;
}

TEST(FastThreads, SolversInThreadsAnswerAsAlone) {
  const std::vector<Problem> problems = Problems(draxen_test::MakeTempDir());
  std::vector<Ending> alone;
  for (const Problem& p : problems) alone.push_back(Solve(p));

  // The answers alone, against brute force.
  for (std::size_t k = 0; k < problems.size(); ++k) {
    const Problem& p = problems[k];
    const Ending& r = alone[k];
    if (p.vars > 20) {
      EXPECT_EQ(r.result, Result::Unsat) << k;
      EXPECT_FALSE(r.proof.empty()) << k;
      continue;
    }
    const bool sat = Satisfiable(p.clauses, p.vars, {});
    if (p.objective.empty()) {
      ASSERT_EQ(r.result, sat ? Result::Sat : Result::Unsat) << k;
      if (sat) {
        EXPECT_TRUE(Satisfies(p.clauses, r.model)) << k;
      }
      continue;
    }
    int64_t optimum = -1;
    for (uint64_t bits = 0; bits < (uint64_t{1} << p.vars); ++bits) {
      if (!Satisfies(p.clauses, bits)) continue;
      int64_t cost = 0;
      for (const WeightedLit& t : p.objective)
        if (Holds(t.lit, bits)) cost += t.weight;
      if (optimum < 0 || cost < optimum) optimum = cost;
    }
    EXPECT_EQ(r.best, optimum) << k;
    EXPECT_NE(r.result, Result::Unknown) << k;
  }

  // Two threads at a time, every pair of problems, the same problem twice
  // among them: each run gives what it gave alone.
  for (std::size_t a = 0; a < problems.size(); ++a)
    for (std::size_t b = a; b < problems.size(); b += 3) {
      Problem pa = problems[a], pb = problems[b];
      pa.proofPath = pa.proofPath.empty() ? "" : pa.proofPath + ".a";
      pb.proofPath = pb.proofPath.empty() ? "" : pb.proofPath + ".b";
      Ending ra, rb;
      std::thread ta([&] { ra = Solve(pa); });
      std::thread tb([&] { rb = Solve(pb); });
      ta.join();
      tb.join();
      const std::pair<const Ending*, std::size_t> pairs[] = {{&ra, a}, {&rb, b}};
      for (const auto& [run, k] : pairs) {
        const std::string where = "problem " + std::to_string(k) + " beside " + std::to_string(a == k ? b : a);
        EXPECT_EQ(run->result, alone[k].result) << where;
        EXPECT_EQ(run->best, alone[k].best) << where;
        EXPECT_EQ(run->costs, alone[k].costs) << where;
        EXPECT_EQ(Counters(run->stats), Counters(alone[k].stats)) << where;
        EXPECT_EQ(run->model, alone[k].model) << where;
        EXPECT_TRUE(run->proof == alone[k].proof) << where << ": the proofs differ";
      }
    }
}

}  // namespace
