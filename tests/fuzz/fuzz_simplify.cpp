// The fast core's preprocessing on arbitrary small formulas: the bytes are
// clauses over at most 12 variables, solved with preprocessing forced to
// eliminate all it can (some variables frozen, some searches under
// assumptions); every answer is judged by brute force and every model by
// the formula as given.  A wrong answer or model aborts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fast/Solver.h"

namespace {

using fast::Lit;

bool Holds(Lit lit, uint32_t bits) { return (((bits >> (fast::VarOf(lit) - 1)) & 1u) != 0) != ((lit & 1u) != 0); }

bool Satisfies(const std::vector<std::vector<Lit>>& clauses, const std::vector<Lit>& units, uint32_t bits) {
  for (Lit u : units)
    if (!Holds(u, bits)) return false;
  for (const std::vector<Lit>& c : clauses) {
    bool sat = false;
    for (Lit lit : c) sat = sat || Holds(lit, bits);
    if (!sat) return false;
  }
  return true;
}

bool Satisfiable(const std::vector<std::vector<Lit>>& clauses, int vars, const std::vector<Lit>& units) {
  for (uint32_t bits = 0; bits < (1u << vars); ++bits)
    if (Satisfies(clauses, units, bits)) return true;
  return false;
}

void Fail(const char* what) {
  std::fprintf(stderr, "fuzz_simplify: %s\n", what);
  std::abort();
}

}  // namespace

// Byte 0: the variables (1..12) and, in its high bits, how many of them are
// frozen (0..3, the lowest) and whether the first search assumes variable 1
// false.  Then one byte a literal: its low 4 bits the variable (modulo the
// count), bit 4 its sign, bit 7 the end of its clause.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 400) return 0;
  const int vars = 1 + data[0] % 12;
  const int frozen = (data[0] >> 4) & 3;
  const bool assume = (data[0] & 0x40) != 0;
  std::vector<std::vector<Lit>> clauses(1);
  for (size_t k = 1; k < size; ++k) {
    const int v = 1 + (data[k] & 15) % vars;
    clauses.back().push_back(fast::LitOf((data[k] & 16) ? -v : v));
    if (data[k] & 128) clauses.emplace_back();
  }
  if (clauses.back().empty()) clauses.pop_back();
  fast::Config cfg;
  cfg.simplify = true;
  cfg.simplifyMinTicks = 1LL << 40;
  cfg.elimOccLimit = 1000;
  cfg.elimClauseLimit = 1000;
  fast::Solver s(cfg);
  s.BeginLoad(vars);
  std::vector<int> dimacs;
  for (const std::vector<Lit>& c : clauses) {
    dimacs.clear();
    for (Lit lit : c) dimacs.push_back(fast::DimacsOf(lit));
    s.LoadClause(dimacs.data(), dimacs.size());
  }
  const bool loaded = s.EndLoad();
  for (int v = 1; v <= frozen && v <= vars; ++v) s.Freeze(static_cast<uint32_t>(v));
  std::vector<Lit> as, core;
  if (assume) as.push_back(fast::LitOf(-1));
  for (int round = 0; round < 2; ++round) {
    const fast::Result r = loaded ? s.Solve(as, core) : fast::Result::Unsat;
    const bool expected = Satisfiable(clauses, vars, as);
    if (r == fast::Result::Unknown || (r == fast::Result::Sat) != expected) Fail("wrong answer");
    if (r == fast::Result::Sat) {
      uint32_t bits = 0;
      for (int v = 1; v <= vars; ++v)
        if (s.ModelValue(v) > 0) bits |= 1u << (v - 1);
      if (!Satisfies(clauses, as, bits)) Fail("the model falsifies a clause or an assumption");
    }
    // The second search: the other value of variable 1, when it is left.
    if (!loaded || s.Eliminated(1)) break;
    as = {fast::LitOf(assume ? 1 : -1)};
  }
  return 0;
}
