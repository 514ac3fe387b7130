// Conflict analysis (first unique implication point) and clause learning.
#include "diagnose/Diagnose.h"

#include <algorithm>

#include "decision/Decision.h"
#include "deduce/ClausePool.h"
#include "ground/Fatal.h"
#include "ground/Objects.h"
#include "ground/Options.h"
#include "ground/Proof.h"
#include "pb/PBConst.h"
#include "state/SolverState.h"

Diagnose::Diagnose() {
  conflictVars.reserve(1000);
  learnedLits.reserve(1000);
}

namespace {

// Calls f on the variables of the clause around pool node i, other than
// node i's own: toward the clause start, then toward its end.  Index 0 or
// less means no clause (level-0 facts only).
template <class F>
void ForEachOtherClauseVar(int i, F f) {
  if (i <= 0) return;
  for (int k = i - 1; LitPool[k].var != 0; --k) f(static_cast<int>(LitPool[k].var));
  for (int k = i + 1; LitPool[k].var != 0; ++k) f(static_cast<int>(LitPool[k].var));
}

}  // namespace

void Diagnose::CollectClauseVars(int i, std::vector<int>& list) {
  ForEachOtherClauseVar(i, [&list](int var) { list.push_back(var); });
}

const std::vector<int>& Diagnose::FindConflictClause() {
  conflictVars.clear();
  conflictVars.push_back(LitPool[ConflictIndex].var);
  CollectClauseVars(ConflictIndex, conflictVars);
  return conflictVars;
}

const std::vector<int>& Diagnose::FindConflictClausePB() {
  if (!UsePB) PBConflictWithoutPB();
  return ThePBConst->conflictVars;
}

void Diagnose::ComputeConflictLevel(const std::vector<int>& list, int& level, int& count) {
  level = -1;
  count = 0;
  for (int var : list) {
    // The condition is printed as written.
    // clang-format off
    DRAXEN_CHECK(var>0, "Diagnose", "ComputeConflictLevel");
    // clang-format on
    const int l = Vars.VarDLevel[var];
    if (l > level) {
      level = l;
      count = 1;
    } else if (l == level) {
      ++count;
    }
  }
}

void Diagnose::UpdateVarReason(int v) {
  if (Vars.VarReasonStamp[v] == backtracks) return;
  if (Vars.VarReasonKind[v] == ReasonKind::Clause) {
    Vars.VarReason[v].clear();
    CollectClauseVars(Vars.VarAntecedent[v], Vars.VarReason[v]);
  }
  UpdateVarGetDLevelInfo(v);
}

void Diagnose::UpdateVarGetDLevelInfo(int v) {
  if (Vars.VarImplied[v] == 0) return;
  for (int r : Vars.VarReason[v])
    if (!(r > 0)) CheckFailed("Diagnose", "UpdateVarGetDLevelInfo", "(*lit_iter) > 0");
}

bool Diagnose::FirstVisit(int v, long long stamp) {
  if (Vars.VarSeenStamp[v] == stamp) return false;
  Vars.VarSeenStamp[v] = stamp;
  return true;
}

void Diagnose::AddConflictLit(int v) {
  if (Vars.VarDLevel[v] == 0) return;
  learnedLits.push_back(FalseLit(v));
}

LearnedClause Diagnose::AnalyzeConflict(const std::vector<int>& list, int level) {
  const long long stamp = backtracks;
  learnedLits.clear();
  int pending = 0;
  // A variable of the conflict or of a reason, met for the first time in
  // this conflict: at the conflict level it waits to be resolved, below it
  // its false literal joins the clause.  A clause may repeat a variable (the
  // reader keeps repeats that were not adjacent in the file): counting it
  // twice would leave pending one too high, so the walk would resolve the
  // decision itself.
  auto visit = [&](int v) {
    if (!FirstVisit(v, stamp)) return;
    if (Vars.VarDLevel[v] == level)
      ++pending;
    else
      AddConflictLit(v);
  };
  for (int v : list) visit(v);
  const std::vector<int>& trail = LevelVars[level];
  for (std::size_t k = trail.size(); k-- > 0;) {
    const int v = trail[k];
    if (Vars.VarSeenStamp[v] != stamp) {
      Vars.VarReasonStamp[v] = stamp;
      continue;
    }
    if (pending == 1) {
      AddConflictLit(v);
      return Learn(learnedLits, FalseLit(v), level);
    }
    if (Vars.VarReasonKind[v] == ReasonKind::Clause) {
      // A clause reason is read in place, in the order CollectClauseVars
      // lists it, instead of being copied into VarReason: each variable is
      // visited once per conflict, so the copy would never be read again.
      ForEachOtherClauseVar(Vars.VarAntecedent[v], visit);
    } else {
      UpdateVarReason(v);
      for (int r : Vars.VarReason[v]) visit(r);
    }
    --pending;
    Vars.VarReasonStamp[v] = stamp;
  }
  // The walk passed the level's first entry: its decision is the implication point.
  int implied = 0;
  if (!trail.empty()) {
    AddConflictLit(trail.front());
    implied = FalseLit(trail.front());
  }
  return Learn(learnedLits, implied, level);
}

LearnedClause Diagnose::LearnConflictDirectly(const std::vector<int>& list, int level) {
  learnedLits.clear();
  int implied = 0;
  for (int v : list) {
    if (!FirstVisit(v, backtracks)) continue;  // each variable enters the clause once
    AddConflictLit(v);
    if (Vars.VarDLevel[v] == level) implied = FalseLit(v);
  }
  return Learn(learnedLits, implied, level);
}

LearnedClause Diagnose::Learn(ClauseRef lits, int impliedLit, int level) {
  // Every learned clause is a proof step, also one too long to keep: it is
  // still the reason of its implied literal.
  if (ProofOn) ProofAdd(lits.begin(), lits.end());
  LearnedClause learned;
  learned.lits = lits;
  learned.impliedLit = impliedLit;
  const int size = static_cast<int>(lits.size());
  // Jump level: the highest level among the literals below the conflict level.
  int atOrAbove = 0;
  int below = 0;
  for (int lit : lits) {
    const int l = Vars.VarDLevel[LitVar(lit)];
    if (l >= level)
      ++atOrAbove;
    else if (l > below)
      below = l;
  }
  if (atOrAbove <= 1) learned.jumpLevel = below;

  if (ConflClSizeLimit != -1 && size > ConflClSizeLimit) {
    // Too long to keep: it never enters the pool or the clause list.
    ++deletedClauses;
    learned.kind = ReasonKind::Discarded;
    return learned;
  }

  int extraWatch = -1;
  const int first = AttachLearnedClause(lits, level, extraWatch);
  // A pointer placed below the conflict level marks the level the clause
  // becomes unit at.
  if (extraWatch >= 0) learned.jumpLevel = Vars.VarDLevel[LitVar(lits[extraWatch])];
  if (impliedLit != 0)
    learned.poolPos = first + static_cast<int>(std::find(lits.begin(), lits.end(), impliedLit) - lits.begin());
  if (DecisionHeuristic == 1) TheDecision->BumpClauseScores(lits);
  CountLearned(size);
  return learned;
}

void Diagnose::KeepDiscardedForProof(int var, ClauseRef lits) {
  if (discardedReasons.size() <= static_cast<std::size_t>(var))
    discardedReasons.resize(static_cast<std::size_t>(var) + 1);
  std::vector<int>& kept = discardedReasons[var];
  // One held before belongs to an implication of var that never took effect.
  if (!kept.empty()) ProofDelete(kept.data(), kept.data() + kept.size());
  kept.assign(lits.begin(), lits.end());
}

void Diagnose::DeleteDiscardedFromProof(int var) {
  if (discardedReasons.size() <= static_cast<std::size_t>(var)) return;
  std::vector<int>& kept = discardedReasons[var];
  if (kept.empty()) return;
  ProofDelete(kept.data(), kept.data() + kept.size());
  kept.clear();
}

void Diagnose::CountLearned(int size) {
  ++learnedCount;
  if (size > maxLearnedSize) maxLearnedSize = size;
  if (minLearnedSize == -1 || minLearnedSize > size) minLearnedSize = size;
  totalLearnedLits += size;
}
