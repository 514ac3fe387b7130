// Incremental use of the fast core (Assume.cpp): variables and clauses added
// between searches, and searches under assumptions.  A caller loads a formula
// (FastLoad), then may alternate NewFastVar / AddFastClause with searches in
// any order; learned clauses and level-0 facts stay from one search to the
// next, since they follow from the clauses alone and the clauses only grow.
//
// No proof is written through these entry points: clauses added by a caller
// and answers under assumptions have no DRAT derivation here, so each of
// them ends the run with a failed check when a proof is open (the driver
// refuses -P/-Q wherever it uses them).
#pragma once

#include <cstdint>
#include <vector>

#include "fast/FastState.h"
#include "search/Search.h"

// Adds a variable (numVars + 1) with every per-variable and per-literal table
// grown, the decision heap included, and returns it.
uint32_t NewFastVar();

// Adds a clause over variables 1..numVars at level 0 (the search is taken
// back there first).  Repeated literals merge, a tautology is dropped, and
// literals false at level 0 are left out.  Returns false when the formula is
// refuted at level 0 then (every later search is Unsat with an empty core).
// lits is reordered and may be shortened.
bool AddFastClause(std::vector<Lit>& lits);

// The search with the assumptions decided first, one decision level each (a
// level stays empty when its assumption already holds).  Returns
//   Sat      a full model (read through FastModelValue) that satisfies the
//            assumptions;
//   Unsat    with `core` a subset of the assumptions that cannot all hold
//            with the clauses, found by analysing the final conflict over
//            the trail; `core` is empty when the clauses alone are refuted;
//   TimeOut  at the CPU-time limit, on a stop requested by a front end, or
//            once Fast.stats.conflicts reaches conflictLimit (-1: no limit).
// The next search, or AddFastClause, starts again from level 0.
SearchResult FastSearchUnder(const std::vector<Lit>& assumptions, std::vector<Lit>& core, long long conflictLimit = -1);
