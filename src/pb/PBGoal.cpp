// The objective: moving its goal, its status, its deepest level, a lower bound
// from variable-disjoint clauses, and the PB literals' initial scores.
#include <climits>

#include "decision/Decision.h"
#include "ground/Objects.h"
#include "pb/PBConst.h"
#include "state/SolverState.h"

// Reads trueSum, so the solution to beat must still be assigned. Only the goal changes here; the
// stored status stays as it was until the constraint is evaluated again.
bool PBConst::tightenGoal(int index) {
  PB_CONSTRAINT& c = PBConstraints[index];
  if (c.isGE && c.isSE) return false;
  if (c.isGE) {
    if (c.trueSum == c.totalSum) return false;
    c.goal = c.trueSum + 1;
    return true;
  }
  // Coefficients are never negative, so no sum can get below a goal of 0.
  if (c.goal == 0) return false;
  c.goal = c.trueSum - 1 < 0 ? 0 : c.trueSum - 1;
  return true;
}

bool PBConst::setGoal(int index, long long value, long long current) {
  PB_CONSTRAINT& c = PBConstraints[index];
  // Clamped first so that the narrowing casts below keep the value.
  if (value > INT_MAX) value = INT_MAX;
  if (value < INT_MIN) value = INT_MIN;
  if (c.isGE && c.isSE) return false;
  if (c.isGE) {
    if ((current == kUseTrueSum ? c.trueSum : current) == c.totalSum) return false;
    if (c.goal == value) return false;
    c.goal = static_cast<int>(value);
    return true;
  }
  if (c.goal == 0) return false;
  c.goal = value <= 0 ? 0 : static_cast<int>(value);
  return true;
}

// Recomputes the status from the current sums and goal, which is how a goal change reaches it.
unsigned char PBConst::checkStatusPB(int index, bool noExplain) {
  pbconstraint = &PBConstraints[index];
  return evaluatePBConstraint(pbconstraint, noExplain);
}

int PBConst::objectiveMaxLevel() {
  if (objIndex < 0) return -1;
  int level = -1;
  for (const PB_LITERAL& l : PBConstraints[objIndex].lits)
    if (Vars.VarDLevel[l.var] > level) level = Vars.VarDLevel[l.var];
  return level;
}

void PBConst::loadObjectiveCoefs() {
  if (objIndex < 0) return;
  // Codes outside the objective keep the 0 from SizeTables, so those literals cost nothing in
  // objectiveLowerBound, which needs this loaded first.
  for (const PB_LITERAL& l : PBConstraints[objIndex].lits) objCoef[Code(l.var, l.positive)] = l.coef;
}

// A satisfied clause has a true literal, so it costs at least its cheapest one, and clauses
// sharing no variable add up. With costs a=3, b=2, c=4, d=1, clause (a b) gives 2, (b c) is
// dropped for sharing b, and (c d) gives 1: bound 3.
int PBConst::objectiveLowerBound() {
  const int n = NumVarsAtSizing;
  std::vector<bool> chosen(2 * static_cast<std::size_t>(n) + 1, false);
  std::vector<bool> used(static_cast<std::size_t>(n) + 1, false);
  for (ClauseRef clause : Clauses) {
    int bestCost = -1;
    int bestCode = 0;
    bool dropped = false;
    for (int lit : clause) {
      const int var = LitVar(lit);
      if (used[var]) {
        dropped = true;
        break;
      }
      const int code = Code(var, lit > 0);
      const int cost = objCoef[code];
      if (bestCost == -1 || cost < bestCost) {
        bestCost = cost;
        bestCode = code;
      }
    }
    if (dropped || clause.empty()) continue;
    chosen[bestCode] = true;
    // Marked only once the clause is accepted, so a dropped clause blocks no later one.
    for (int lit : clause) used[LitVar(lit)] = true;
  }
  long long bound = 0;
  for (int code = 1; code <= 2 * n; ++code)
    if (chosen[code]) bound += objCoef[code];
  objLowerBound = bound > INT_MAX ? INT_MAX : static_cast<int>(bound);
  return objLowerBound;
}

void PBConst::addPBLiteralScores() {
  for (const PB_CONSTRAINT& c : PBConstraints)
    for (const PB_LITERAL& l : c.lits) TheDecision->AddLiteralScore(l.var, 1);
}
