// The seam between the fast core and the program's driver.  The driver reads
// the CNF file with the shared reader (state/CnfReader.h), hands the parsed
// clauses over with FastLoad, and runs FastSearch; it reads the counters
// (FastState.h: Fast.stats) and the model back for the shared report.
#pragma once

#include <cstdint>
#include <vector>

#include "search/Search.h"

// Builds the fast core's clauses from the reader's (Clauses, NumVars);
// tautologies are dropped, repeated literals merged.  Returns false when the
// clauses are refuted by their unit clauses alone (the formula is UNSAT
// before any decision).
bool FastLoad();
// The search: Sat, Unsat (with the empty clause written to an open proof),
// or TimeOut at the CPU-time limit or a stop requested by a front end.
SearchResult FastSearch();
// The value of variable v (1..NumVars) after FastSearch returned Sat:
// 1 true, -1 false.
int FastModelValue(int v);

// ---- PB constraints and the objective (after FastLoad)

// A term of a PB constraint: a coefficient > 0 and a DIMACS literal.
struct FastTerm {
  int64_t coef;
  int lit;
};
// Adds  sum coef·lit >= bound  (distinct variables, coefficients whose sum
// fits in 64 bits) at level 0, and returns its number in `which`.  False
// when it can never hold (its coefficients sum below the bound); a
// constraint that the facts of level 0 violate makes the next search Unsat.
bool FastAddPb(const std::vector<FastTerm>& terms, int64_t bound, uint32_t& which);
// Takes back every decision and raises constraint which's bound to `bound`
// (the constraint only tightens: clauses learned so far stay valid).  False
// when the constraint can then never hold under the facts of level 0.
bool FastRaiseBound(uint32_t which, int64_t bound);
// The present model becomes the phase that every decision takes first
// (solution-guided search); once called, decisions follow it.
void FastFollowModel();
