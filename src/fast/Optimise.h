// Minimising an objective on a fast-core solver: three strategies on its
// incremental interface (add a constraint, raise a bound, search under
// assumptions, the final conflict's core), each reporting every better model
// through one callback.
//   linear        models from above: each model found tightens the bound
//                 past its cost, the next search decides the model's phases
//                 first (solution-guided), and the clauses learned under a
//                 bound stay, since the bound only tightens;
//   core-guided   a lower bound raised by unsatisfiable cores of
//                 assumptions (OLL, CoreGuided.cpp);
//   hybrid        the cores for a conflict budget, then linear search from
//                 their best model and proved bound.
// Config::optMode picks one for Minimise.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "fast/Solver.h"

namespace fast {

// One term of an objective: `weight` is paid when `lit` is true.
struct WeightedLit {
  Lit lit;         // a literal of a variable 1..NumVars()
  int64_t weight;  // 1 .. 2^63-1
};

// What to minimise: the sum of the weights of the true literals of `terms`.
struct Objective {
  std::vector<WeightedLit> terms;  // the literals of distinct variables
  int64_t total = 0;               // the sum of the weights (63 bits)
  // The solver's constraint  sum weight·(not lit) >= bound  that linear
  // search raises, when the caller has one; -1: Minimise adds it.
  long long bound = -1;
  // Every model costs the same (an objective fixed by an equality): the
  // first model is the best.
  bool anyModelOptimal = false;
};

// A model better than every one reported before; the solver holds it
// (ModelValue) while the callback runs.
struct FoundModel {
  int64_t cost;
  bool optimal;   // known optimal as found: the search ends with it
  bool tightens;  // linear search: the bound goes to cost - 1 next
};
using ModelCallback = std::function<void(const FoundModel&)>;

struct MinimiseOutcome {
  // Sat      the last model reported is the optimum, known as it was found;
  // Unsat    no better model than the last reported (none: no model at all);
  // Unknown  a limit or a stop came first.
  Result result = Result::Unknown;
  bool provedByCores = false;  // Unsat as the cores' lower bound met the best cost
  bool haveModel = false;
  int64_t best = 0;        // the lowest cost reported, once haveModel
  int64_t lowerBound = 0;  // no model costs less (proved so far)
};

// Minimises with the solver's Config::optMode (linear when every model is
// optimal).  The sum of all weights must fit in 63 bits.  No proof may be
// open while the core-guided search runs (it searches under assumptions).
MinimiseOutcome Minimise(Solver& solver, Objective& objective, const ModelCallback& onModel);

// The strategies one by one.  Linear search may start from a model of cost
// `best` (haveModel) and a proved lower bound.
MinimiseOutcome MinimiseLinear(Solver& solver, Objective& objective, const ModelCallback& onModel, bool haveModel,
                               int64_t best, int64_t lowerBound);
// Core-guided: stops with Unsat and provedByCores when the lower bound meets
// the best cost, Unsat without a model when the constraints have none, or at
// a limit or after conflictBudget more conflicts (-1: no budget) with
// Unknown and the lower bound proved so far.
MinimiseOutcome MinimiseByCores(Solver& solver, const std::vector<WeightedLit>& terms, const ModelCallback& onModel,
                                long long conflictBudget);

}  // namespace fast
