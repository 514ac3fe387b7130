// Explanations of violated PB constraints for conflict analysis: the shortest
// prefix, in coefficient order, of the assigned literals that already makes
// the constraint unsatisfiable.
#include "pb/PBConst.h"
#include "state/SolverState.h"

// Since prepared lits run from the largest coefficient down, taking true literals in order passes
// the goal with the fewest variables. With goal 5 and true coefficients 4, 3 and 2, the sums 4 and
// 7 stop the scan after two.
void PBConst::explainSEConflict(PB_CONSTRAINT* c) {
  conflictVars.clear();
  long long sum = 0;
  const int n = static_cast<int>(c->lits.size());
  for (int i = c->firstTrue; i < n; ++i) {
    const PB_LITERAL& l = c->lits[i];
    const signed char v = Vars.VarValue[l.var];
    if (v == 0 || (v == 1) != l.positive) continue;
    // No true literal precedes this one, so the lower bound can move up to it.
    if (conflictVars.empty()) c->firstTrue = i;
    conflictVars.push_back(l.var);
    sum += l.coef;
    if (sum > c->goal) break;
  }
}

void PBConst::explainGEConflict(PB_CONSTRAINT* c) {
  conflictVars.clear();
  long long sum = 0;
  // False weight above this leaves maxSum below goal: totalSum 10 and goal 7 give 3, so false
  // coefficients 2 and 2 suffice.
  const long long limit = static_cast<long long>(c->totalSum) - c->goal;
  const int n = static_cast<int>(c->lits.size());
  for (int i = c->firstFalse; i < n; ++i) {
    const PB_LITERAL& l = c->lits[i];
    const signed char v = Vars.VarValue[l.var];
    if (v == 0 || (v == 1) == l.positive) continue;
    if (conflictVars.empty()) c->firstFalse = i;
    conflictVars.push_back(l.var);
    sum += l.coef;
    if (sum > limit) break;
  }
}

void PBConst::ExplainAndCount(PB_CONSTRAINT* c, bool seSide) {
  if (seSide)
    explainSEConflict(c);
  else
    explainGEConflict(c);
  ++numPBConflicts;
  if (static_cast<int>(conflictVars.size()) > maxLitsInPBConflict)
    maxLitsInPBConflict = static_cast<int>(conflictVars.size());
}
