// Linear search, the dispatcher among the strategies, and the hybrid of
// cores then linear search.
#include "fast/Optimise.h"

#include "ground/Fatal.h"

namespace fast {

namespace {

int64_t CostOfModel(const Solver& solver, const Objective& objective) {
  int64_t cost = 0;
  // A negative literal is true when its variable's model value is -1, a positive one when it is 1.
  for (const WeightedLit& t : objective.terms)
    if (solver.ModelValue(static_cast<int>(VarOf(t.lit))) == ((t.lit & 1u) ? -1 : 1)) cost += t.weight;
  return cost;
}

// The objective's bound constraint, added at 0 when the caller has none.
void EnsureBound(Solver& solver, Objective& objective) {
  if (objective.bound >= 0) return;
  std::vector<Term> terms;
  // Negating the literals turns an upper limit on cost into a lower bound: the weights of the
  // objective's false literals sum to total - cost.
  for (const WeightedLit& t : objective.terms) terms.push_back(Term{t.weight, -DimacsOf(t.lit)});
  uint32_t which = 0;
  if (!solver.AddPb(terms, 0, which))
    CheckFailed("fast/Optimise", "Minimise", "an objective whose weights sum to its total");
  objective.bound = which;
}

}  // namespace

MinimiseOutcome MinimiseLinear(Solver& solver, Objective& objective, const ModelCallback& onModel, bool haveModel,
                               int64_t best, int64_t lowerBound) {
  EnsureBound(solver, objective);
  const uint32_t side = static_cast<uint32_t>(objective.bound);
  MinimiseOutcome out;
  out.haveModel = haveModel;
  out.best = best;
  out.lowerBound = lowerBound;
  // A cost of at most best - 1 means unpaid weight of at least total - (best - 1): with total 10
  // and best 4 the bound is 7, leaving at most 3 to pay. If that cannot hold, the given model is
  // already optimal and no search is run.
  if (haveModel && !solver.RaiseBound(side, objective.total - (best - 1))) {
    out.result = Result::Unsat;
    return out;
  }
  for (;;) {
    const Result result = solver.Solve();
    // Unsat after a model proves out.best optimal; Unknown leaves it as the best so far.
    if (result != Result::Sat) {
      out.result = result;
      return out;
    }
    const int64_t cost = CostOfModel(solver, objective);
    out.haveModel = true;
    out.best = cost;
    // From Minimise's direct call lowerBound is 0, so a model that pays nothing ends the search.
    if (objective.anyModelOptimal || cost <= lowerBound) {
      onModel(FoundModel{cost, true, false});
      out.result = Result::Sat;
      return out;
    }
    // Reported before the bound is raised, while the solver still holds this model.
    onModel(FoundModel{cost, false, true});
    solver.FollowModel();
    solver.RaiseBound(side, objective.total - (cost - 1));
  }
}

MinimiseOutcome Minimise(Solver& solver, Objective& objective, const ModelCallback& onModel) {
  const Config& cfg = solver.config();
  if (objective.anyModelOptimal || cfg.optMode == OptMode::Linear)
    return MinimiseLinear(solver, objective, onModel, false, 0, 0);
  const long long budget = cfg.optMode == OptMode::Cores ? -1 : cfg.coreBudget;
  MinimiseOutcome cores = MinimiseByCores(solver, objective.terms, onModel, budget);
  // Linear search follows only an Unknown under a finite budget with the solver's own limit not
  // reached.
  if (cores.result != Result::Unknown || budget < 0 || solver.LimitReached()) return cores;
  // The budget is spent: linear search from the cores' best model and bound.
  return MinimiseLinear(solver, objective, onModel, cores.haveModel, cores.best, cores.lowerBound);
}

}  // namespace fast
