// Small formulas for the fast core's tests, with their answers by brute
// force: random clauses over a few variables, loaded into a solver as the
// program loads a formula, and the clauses kept aside to judge every answer.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fast/Solver.h"

namespace fast_brute {

using namespace fast;

using Clause = std::vector<Lit>;

// Whether the assignment `bits` (bit v-1 = variable v true) satisfies lit.
inline bool Holds(Lit lit, uint64_t bits) { return (((bits >> (VarOf(lit) - 1)) & 1u) != 0) != ((lit & 1u) != 0); }

inline bool Satisfies(const std::vector<Clause>& clauses, uint64_t bits) {
  for (const Clause& c : clauses) {
    bool sat = false;
    for (Lit lit : c) sat = sat || Holds(lit, bits);
    if (!sat) return false;
  }
  return true;
}

// Whether some assignment of variables 1..vars satisfies every clause and
// every literal of `units`.
inline bool Satisfiable(const std::vector<Clause>& clauses, int vars, const std::vector<Lit>& units) {
  for (uint64_t bits = 0; bits < (uint64_t{1} << vars); ++bits) {
    bool ok = true;
    for (Lit u : units) ok = ok && Holds(u, bits);
    if (ok && Satisfies(clauses, bits)) return true;
  }
  return false;
}

// A solver's current model over variables 1..vars, as bits.
inline uint64_t ModelBits(const Solver& solver, int vars) {
  uint64_t bits = 0;
  for (int v = 1; v <= vars; ++v)
    if (solver.ModelValue(v) > 0) bits |= uint64_t{1} << (v - 1);
  return bits;
}

inline Lit RandomLit(std::mt19937& rng, int vars) {
  return LitOf(static_cast<int>(rng() % static_cast<unsigned>(vars)) + 1) ^ (rng() & 1u);
}

// `count` random clauses of 1 to 4 literals (mostly 3), as Lit lists.
inline std::vector<Clause> RandomClauses(std::mt19937& rng, int vars, int count) {
  std::vector<Clause> clauses;
  for (int c = 0; c < count; ++c) {
    const unsigned r = rng() % 16;
    const int size = r == 0 ? 1 : r < 4 ? 2 : r < 14 ? 3 : 4;
    Clause clause;
    for (int k = 0; k < size; ++k) clause.push_back(RandomLit(rng, vars));
    clauses.push_back(clause);
  }
  return clauses;
}

// The pigeonhole formula of n+1 pigeons and n holes (unsatisfiable),
// variables 1..(n+1)*n.
inline std::vector<Clause> Pigeonhole(int n) {
  auto var = [n](int pigeon, int hole) { return LitOf(pigeon * n + hole + 1); };
  std::vector<Clause> clauses;
  for (int p = 0; p <= n; ++p) {
    Clause c;
    for (int h = 0; h < n; ++h) c.push_back(var(p, h));
    clauses.push_back(c);
  }
  for (int h = 0; h < n; ++h)
    for (int p = 0; p <= n; ++p)
      for (int q = p + 1; q <= n; ++q) clauses.push_back({Neg(var(p, h)), Neg(var(q, h))});
  return clauses;
}

// Loads the clauses into `solver` as the program loads a formula; false
// when their units refute them.
inline bool Load(Solver& solver, const std::vector<Clause>& clauses, int vars) {
  solver.BeginLoad(vars);
  std::vector<int> dimacs;
  for (const Clause& c : clauses) {
    dimacs.clear();
    for (Lit lit : c) dimacs.push_back(DimacsOf(lit));
    solver.LoadClause(dimacs.data(), dimacs.size());
  }
  return solver.EndLoad();
}

}  // namespace fast_brute
