// Core-guided minimisation on the fast core (CoreGuided.cpp): a lower bound
// raised by unsatisfiable cores of assumptions, each core's members summed
// by a totalizer whose outputs are built as they are needed (OLL), with the
// heavier terms assumed first (stratification by weight).
//
// The totalizers' clauses only define new variables (an output is forced
// true by enough true inputs), so they stay valid for any later search on
// the same clauses, a linear search from above among them.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "fast/FastState.h"

// One term of the objective: `weight` is paid when `lit` is true.
struct WeightedLit {
  Lit lit;         // a literal of a variable 1..Fast.numVars
  int64_t weight;  // 1 .. 2^63-1
};

struct CoreGuidedOutcome {
  bool optimum = false;    // the best cost reported is the minimum
  bool refuted = false;    // the clauses alone are unsatisfiable
  int64_t lowerBound = 0;  // no model costs less (proved so far)
};

// Minimises the sum of the weights of the true literals of `objective` over
// the models of the fast core's clauses.  onModel(cost) is called whenever
// the core holds a full model (FastModelValue) whose cost, recomputed over
// `objective`, is lower than every cost reported before.  Stops with
// optimum=true when the lower bound meets the best cost, refuted=true when
// the clauses have no model, or at the CPU-time limit, a stop requested by a
// front end, or after conflictBudget more conflicts (-1: no budget), with the
// lower bound proved so far.  The sum of all weights must fit in 63 bits (a
// failed check otherwise).  No proof may be open (fast/Incremental.h).
CoreGuidedOutcome CoreGuidedMinimise(const std::vector<WeightedLit>& objective,
                                     const std::function<void(int64_t)>& onModel, long long conflictBudget);
