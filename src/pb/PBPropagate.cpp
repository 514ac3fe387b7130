// Incremental PB propagation: running sums, lazy positions, status and the
// literals a constraint forces.
#include <algorithm>
#include <cstddef>
#include <iostream>

#include "ground/Fatal.h"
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
  if (c.firstFree > j) c.firstFree = j;
  // Nothing before j has a value it could lose here, and j is becoming free.
  if (c.firstTrue == j) c.firstTrue = j + 1;
  if (c.firstFalse == j) c.firstFalse = j + 1;
}

// Sets c's status from its sums and positions, listing c when it implies.
inline unsigned char PBConst::UpdateStatus(PB_CONSTRAINT& c) {
  const long long goal = c.goal;
  unsigned char status;
  if ((!c.isSE || c.maxSum <= goal) && (!c.isGE || c.trueSum >= goal)) {
    status = PB_SATISFIED;
  } else if ((c.isSE && c.trueSum > goal) || (c.isGE && c.maxSum < goal)) {
    status = PB_CONFLICT;
  } else {
    // Neither satisfied nor violated, so some literal is unassigned; the
    // bound on firstFree only guards against an inconsistent store.
    const bool hasFree = c.firstFree < static_cast<int>(c.lits.size());
    const long long largest = hasFree ? c.lits[c.firstFree].coef : 0;
    if (hasFree && c.isSE && largest > goal - c.trueSum)
      status = PB_IMPLYING;
    else if (hasFree && c.isGE && largest > c.maxSum - goal)
      status = PB_IMPLYING;
    else
      status = PB_OPEN;
  }
  c.status = status;
  if (status == PB_IMPLYING && !c.listed) {
    c.listed = true;
    implying.push_back(c.index);
  }
  return status;
}

// Explains the violated constraint c by its SE side when that one is violated.
void PBConst::ExplainViolated(PB_CONSTRAINT& c) { ExplainAndCount(&c, c.isSE && c.trueSum > c.goal); }

bool PBConst::updatePBOnAssign(int var, int value) {
  varInSums[var] = true;
  const int n = NumVarsAtSizing;
  const int trueCode = value == -1 ? var + n : var;
  const int falseCode = value == -1 ? var : var + n;
  // Only the first violated constraint is explained.
  bool conflict = false;
  for (const auto& [ci, j] : PBOccurs[trueCode]) {
    PB_CONSTRAINT& c = PBConstraints[ci];
    c.trueSum += c.lits[j].coef;
    ApplyTrueStep(c, j);
    if (UpdateStatus(c) == PB_CONFLICT && !conflict) {
      ExplainViolated(c);
      conflict = true;
    }
  }
  for (const auto& [ci, j] : PBOccurs[falseCode]) {
    PB_CONSTRAINT& c = PBConstraints[ci];
    c.maxSum -= c.lits[j].coef;
    ApplyFalseStep(c, j);
    if (UpdateStatus(c) == PB_CONFLICT && !conflict) {
      ExplainViolated(c);
      conflict = true;
    }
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
    UpdateStatus(c);
  }
  for (const auto& [ci, j] : PBOccurs[falseCode]) {
    PB_CONSTRAINT& c = PBConstraints[ci];
    c.maxSum += c.lits[j].coef;
    ApplyUnassignStep(c, j);
    UpdateStatus(c);
  }
}

unsigned char PBConst::evaluatePBConstraint(PB_CONSTRAINT* c, bool noExplain) {
  const unsigned char status = UpdateStatus(*c);
  if (status == PB_CONFLICT && !noExplain) ExplainViolated(*c);
  return status;
}

// Drops the listed constraints that are no longer implying and puts the
// rest in index order.  The entries listed since the last call follow the
// sorted ones: they are sorted on their own, then merged in.  Returns a bound
// on the entries collectPBImplications makes of them: per side at most one
// for each literal (an implied literal is free, a reason literal is not).
std::size_t PBConst::SortImplying() {
  std::size_t kept = 0;
  std::size_t keptSorted = 0;
  std::size_t room = 0;
  for (std::size_t k = 0; k < implying.size(); ++k) {
    const int ci = implying[k];
    PB_CONSTRAINT& c = PBConstraints[ci];
    if (c.status != PB_IMPLYING) {
      c.listed = false;
      continue;
    }
    room += (static_cast<std::size_t>(c.isSE) + c.isGE) * c.lits.size();
    implying[kept++] = ci;
    if (k < implyingSorted) keptSorted = kept;
  }
  implying.resize(kept);
  const auto mid = implying.begin() + static_cast<std::ptrdiff_t>(keptSorted);
  if (kept - keptSorted > 1) std::sort(mid, implying.end());
  if (keptSorted > 0 && keptSorted<kept&&*(mid - 1)> * mid) {
    implyingMerge.resize(kept);
    std::merge(implying.begin(), mid, mid, implying.end(), implyingMerge.begin());
    implying.swap(implyingMerge);
  }
  implyingSorted = kept;
  return room;
}

// Writes at out the literals that c's SE side (seSide) or GE side forces and,
// when there are any, their reason: the side's true (SE) or false (GE)
// literals in c's order until their coefficients add up to the weight of all
// of them.  firstTrue / firstFalse move up to the first of these.  Records the
// group and returns the end of what was written.
int* PBConst::CollectSide(PB_CONSTRAINT& c, bool seSide, const int* base, int* out) {
  const int n = static_cast<int>(c.lits.size());
  const long long goal = c.goal;
  const long long slack = seSide ? goal - c.trueSum : c.maxSum - goal;
  int* const begin = out;
  for (int j = c.firstFree; j < n && c.lits[j].coef > slack; ++j) {
    const PB_LITERAL& l = c.lits[j];
    if (Vars.VarValue[l.var] != 0) continue;
    if (!seSide && varInSums[l.var])
      std::cout << "hmmm.... var is already assigned "
                << "(or updated in PB) yet setting as Impl\n";
    // SE: the literal must be false; GE: it must be true.
    *out++ = l.positive != seSide ? l.var : -l.var;
  }
  if (out == begin) return out;
  int* const reason = out;
  const long long weight = seSide ? c.trueSum : static_cast<long long>(c.totalSum) - c.maxSum;
  if (weight > 0) {
    const signed char value = seSide ? 1 : -1;
    int& first = seSide ? c.firstTrue : c.firstFalse;
    int j = first;
    while (j < n && LiteralValue(c.lits[j]) != value) ++j;
    first = j;
    long long sum = 0;
    for (; j < n && sum < weight; ++j) {
      if (LiteralValue(c.lits[j]) != value) continue;
      *out++ = c.lits[j].var;
      sum += c.lits[j].coef;
    }
  }
  pbImplGroups.push_back(
      {static_cast<int>(begin - base), static_cast<int>(reason - base), static_cast<int>(out - base)});
  return out;
}

int PBConst::collectPBImplications() {
  pbImplGroups.clear();
  pbImplications.resize(SortImplying());
  int* const base = pbImplications.data();
  int* out = base;
  for (const int ci : implying) {
    PB_CONSTRAINT& c = PBConstraints[ci];
    if (c.isSE) out = CollectSide(c, true, base, out);
    if (c.isGE) out = CollectSide(c, false, base, out);
  }
  pbImplications.resize(static_cast<std::size_t>(out - base));
  int total = 0;
  for (const PB_IMPL_GROUP& g : pbImplGroups) total += g.reason - g.begin;
  numPBImpl += total;
  return total;
}
