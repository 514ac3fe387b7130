// Incremental PB propagation: running sums, lazy positions, status and the
// literals a constraint forces.
#include <iostream>

#include "driver/Fatal.h"
#include "pb/PBConst.h"
#include "state/SolverState.h"

namespace {

inline signed char LiteralValue(const PB_LITERAL& l) {
  const signed char v = Vars.VarValue[l.var];
  return l.positive ? v : static_cast<signed char>(-v);
}

}  // namespace

void PBConst::findInitUnitLits(int index) {
  initUnitLits.clear();
  if (index == -1) {
    for (PB_CONSTRAINT& c : PBConstraints) identifyInitUnitLits(&c);
  } else {
    identifyInitUnitLits(&PBConstraints[index]);
  }
}

void PBConst::identifyInitUnitLits(PB_CONSTRAINT* c) {
  DRAXEN_CHECK(CurrentDLevel == 0, "PBConst", "identifyInitUnitLits");
  if (c->status == PB_CONFLICT || c->status == PB_SATISFIED) return;
  const std::size_t n = c->lits.size();
  if (c->isSE) {
    const long long slack = static_cast<long long>(c->goal) - c->trueSum;
    for (std::size_t j = 0; j < n && c->lits[j].coef > slack; ++j) {
      const PB_LITERAL& l = c->lits[j];
      if (Vars.VarValue[l.var] != 0) continue;
      initUnitLits.push_back(l.positive ? -l.var : l.var);
      ++numPBImpl;
    }
  }
  if (c->isGE) {
    const long long slack = static_cast<long long>(c->maxSum) - c->goal;
    for (std::size_t j = 0; j < n && c->lits[j].coef > slack; ++j) {
      const PB_LITERAL& l = c->lits[j];
      if (Vars.VarValue[l.var] != 0) continue;
      initUnitLits.push_back(l.positive ? l.var : -l.var);
      ++numPBImpl;
    }
  }
}

void PBConst::MoveFirstFree(PB_CONSTRAINT& c, int j) {
  if (c.firstFree != j) return;
  const int n = static_cast<int>(c.lits.size());
  int k = j + 1;
  while (k < n && Vars.VarValue[c.lits[k].var] != 0) ++k;
  c.firstFree = k;
}

void PBConst::ApplyTrueStep(PB_CONSTRAINT& c, int j) {
  MoveFirstFree(c, j);
  if (c.firstTrue > j) c.firstTrue = j;
}

void PBConst::ApplyFalseStep(PB_CONSTRAINT& c, int j) {
  MoveFirstFree(c, j);
  if (c.firstFalse > j) c.firstFalse = j;
}

void PBConst::ApplyUnassignStep(PB_CONSTRAINT& c, int j) {
  const int n = static_cast<int>(c.lits.size());
  if (c.firstFree > j) c.firstFree = j;
  if (c.firstTrue == j) {
    int k = j + 1;
    while (k < n && LiteralValue(c.lits[k]) != 1) ++k;
    c.firstTrue = k;
  }
  if (c.firstFalse == j) {
    int k = j + 1;
    while (k < n && LiteralValue(c.lits[k]) != -1) ++k;
    c.firstFalse = k;
  }
}

bool PBConst::updatePBOnAssign(int var, int value) {
  varInSums[var] = true;
  const int n = NumVarsAtSizing;
  const int trueCode = value == -1 ? var + n : var;
  const int falseCode = value == -1 ? var : var + n;
  bool conflict = false;
  for (const auto& [ci, j] : PBOccurs[trueCode]) {
    PB_CONSTRAINT& c = PBConstraints[ci];
    c.trueSum += c.lits[j].coef;
    ApplyTrueStep(c, j);
    if (evaluatePBConstraint(&c, conflict) == PB_CONFLICT) conflict = true;
  }
  for (const auto& [ci, j] : PBOccurs[falseCode]) {
    PB_CONSTRAINT& c = PBConstraints[ci];
    c.maxSum -= c.lits[j].coef;
    ApplyFalseStep(c, j);
    if (evaluatePBConstraint(&c, conflict) == PB_CONFLICT) conflict = true;
  }
  return conflict;
}

void PBConst::updatePBOnUnassign(int var, int value) {
  varInSums[var] = false;
  const int n = NumVarsAtSizing;
  const int trueCode = value == -1 ? var + n : var;
  const int falseCode = value == -1 ? var : var + n;
  for (const auto& [ci, j] : PBOccurs[trueCode]) {
    PB_CONSTRAINT& c = PBConstraints[ci];
    c.trueSum -= c.lits[j].coef;
    ApplyUnassignStep(c, j);
    evaluatePBConstraint(&c, true);
  }
  for (const auto& [ci, j] : PBOccurs[falseCode]) {
    PB_CONSTRAINT& c = PBConstraints[ci];
    c.maxSum += c.lits[j].coef;
    ApplyUnassignStep(c, j);
    evaluatePBConstraint(&c, true);
  }
}

unsigned char PBConst::evaluatePBConstraint(PB_CONSTRAINT* c, bool noExplain) {
  pbconstraint = c;
  const long long goal = c->goal;
  unsigned char status;
  if ((!c->isSE || c->maxSum <= goal) && (!c->isGE || c->trueSum >= goal)) {
    status = PB_SATISFIED;
  } else if (c->isSE && c->trueSum > goal) {
    status = PB_CONFLICT;
    if (!noExplain) ExplainAndCount(c, true);
  } else if (c->isGE && c->maxSum < goal) {
    status = PB_CONFLICT;
    if (!noExplain) ExplainAndCount(c, false);
  } else {
    // Neither satisfied nor violated, so some literal is unassigned; the
    // bound on firstFree only guards against an inconsistent store.
    const bool hasFree = c->firstFree < static_cast<int>(c->lits.size());
    const long long largest = hasFree ? c->lits[c->firstFree].coef : 0;
    if (hasFree && c->isSE && largest > goal - c->trueSum)
      status = PB_IMPLYING;
    else if (hasFree && c->isGE && largest > c->maxSum - goal)
      status = PB_IMPLYING;
    else
      status = PB_OPEN;
  }
  c->status = status;
  return status;
}

int PBConst::collectPBImplications() {
  pbImplications.clear();
  int total = 0;
  for (PB_CONSTRAINT& c : PBConstraints) {
    if (c.status != PB_IMPLYING) continue;
    const int n = static_cast<int>(c.lits.size());
    if (c.isSE) {
      const long long slack = static_cast<long long>(c.goal) - c.trueSum;
      int k = 0;
      for (int j = c.firstFree; j < n && c.lits[j].coef > slack; ++j) {
        const PB_LITERAL& l = c.lits[j];
        if (Vars.VarValue[l.var] != 0) continue;
        pbImplications.push_back({l.positive ? -l.var : l.var});
        ++k;
      }
      if (k > 0) {
        std::vector<int> reason{0};
        long long sum = 0;
        for (int j = c.firstTrue; j < n && sum < c.trueSum; ++j) {
          if (LiteralValue(c.lits[j]) != 1) continue;
          reason.push_back(c.lits[j].var);
          sum += c.lits[j].coef;
        }
        pbImplications.push_back(std::move(reason));
      }
      total += k;
    }
    if (c.isGE) {
      const long long slack = static_cast<long long>(c.maxSum) - c.goal;
      int k = 0;
      for (int j = c.firstFree; j < n && c.lits[j].coef > slack; ++j) {
        const PB_LITERAL& l = c.lits[j];
        if (Vars.VarValue[l.var] != 0) continue;
        if (varInSums[l.var])
          std::cout << "hmmm.... var is already assigned " << "(or updated in PB) yet setting as Impl\n";
        pbImplications.push_back({l.positive ? l.var : -l.var});
        ++k;
      }
      if (k > 0) {
        std::vector<int> reason{0};
        const long long falseWeight = static_cast<long long>(c.totalSum) - c.maxSum;
        long long sum = 0;
        for (int j = c.firstFalse; j < n && sum < falseWeight; ++j) {
          if (LiteralValue(c.lits[j]) != -1) continue;
          reason.push_back(c.lits[j].var);
          sum += c.lits[j].coef;
        }
        pbImplications.push_back(std::move(reason));
      }
      total += k;
    }
  }
  numPBImpl += total;
  return total;
}
