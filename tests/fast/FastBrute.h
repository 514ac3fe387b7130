// Small formulas for the fast core's incremental tests, with their answers
// by brute force: random clauses over a few variables, loaded through the
// CNF reader, and the clauses kept aside to judge every answer.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "fast/FastCore.h"
#include "fast/FastState.h"
#include "support/TestSupport.h"

namespace fast_brute {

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

// The fast core's current model over variables 1..vars, as bits.
inline uint64_t ModelBits(int vars) {
  uint64_t bits = 0;
  for (int v = 1; v <= vars; ++v)
    if (FastModelValue(v) > 0) bits |= uint64_t{1} << (v - 1);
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

// Resets the program and loads the clauses into the fast core (FastLoad's answer).
inline bool Load(const std::vector<Clause>& clauses, int vars) {
  draxen_test::ResetForTest();
  std::string text = "p cnf " + std::to_string(vars) + " " + std::to_string(clauses.size()) + "\n";
  for (const Clause& c : clauses) {
    for (Lit lit : c) text += std::to_string(DimacsOf(lit)) + " ";
    text += "0\n";
  }
  draxen_test::ReadCnfText(text);
  return FastLoad();
}

}  // namespace fast_brute
