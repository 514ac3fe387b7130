// Conflict analysis (first unique implication point) and clause learning.
#include "diagnose/Diagnose.h"

#include <algorithm>
#include <climits>
#include <iostream>

#include "decision/Decision.h"
#include "deduce/Deduction.h"
#include "ground/Fatal.h"
#include "ground/Objects.h"
#include "ground/Options.h"
#include "pb/PBConst.h"
#include "state/SolverState.h"

Diagnose::Diagnose() {
  discardedReason.reserve(1000);
  conflClVars.emplace_back();
}

int Diagnose::FalseSign(int v) { return Vars.VarValue[v] <= 0 ? 1 : -1; }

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

void Diagnose::FindConflictClause() {
  std::vector<int>& list = conflClVars.back();
  list.clear();
  list.push_back(LitPool[ConflictIndex].var);
  CollectClauseVars(ConflictIndex, list);
}

void Diagnose::FindConflictClausePB() {
  if (!UsePB) {
    std::cout << "Error: FindConflictClausePB should not be called if CNF only mode"
              << " .. abort!\n";
    FatalExit(1);
  }
  std::vector<int>& list = conflClVars.back();
  list = ThePBConst->conflictVars;
}

void Diagnose::ComputeConflictLevel(const std::vector<int>& list, int& level, int& count) {
  level = -1;
  count = 0;
  for (int var : list) {
    DRAXEN_CHECK(var>0, "Diagnose", "ComputeConflictLevel");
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

void Diagnose::StartConflictClause() {
  Clauses.StartClause();
  learnSize = 0;
}

void Diagnose::AddConflictLit(int v, int sign, bool implied) {
  if (Vars.VarDLevel[v] == 0) return;
  Clauses.PushLiteral(v * sign);
  ++learnSize;
  if (implied) {
    impliedSign = static_cast<int8_t>(sign);
    impliedKind = ReasonKind::Clause;
    ImpliedV = v;
    impliedPos = learnSize + PoolTop;
  }
}

void Diagnose::AnalyzeConflict(const std::vector<int>& list, int level) {
  const long long stamp = backtracks;
  StartConflictClause();
  int pending = 0;
  for (int v : list) {
    // A clause may repeat a variable (the reader keeps repeats that were not
    // adjacent in the file): counting it twice would leave pending one too
    // high, so the walk would resolve the decision itself.
    if (Vars.VarSeenStamp[v] == stamp) continue;
    Vars.VarSeenStamp[v] = stamp;
    if (Vars.VarDLevel[v] == level)
      ++pending;
    else
      AddConflictLit(v, FalseSign(v), false);
  }
  const std::vector<int>& trail = LevelVars[level];
  for (std::size_t k = trail.size(); k-- > 0;) {
    const int v = trail[k];
    if (Vars.VarSeenStamp[v] != stamp) {
      Vars.VarReasonStamp[v] = stamp;
      continue;
    }
    if (pending == 1) {
      AddConflictLit(v, FalseSign(v), true);
      AddConflictClause(level);
      return;
    }
    auto resolve = [&](int r) {
      if (Vars.VarSeenStamp[r] == stamp) return;
      Vars.VarSeenStamp[r] = stamp;
      if (Vars.VarDLevel[r] == level)
        ++pending;
      else
        AddConflictLit(r, FalseSign(r), false);
    };
    if (Vars.VarReasonKind[v] == ReasonKind::Clause) {
      // A clause reason is read in place, in the order CollectClauseVars
      // lists it, instead of being copied into VarReason: each variable is
      // visited once per conflict, so the copy would never be read again.
      ForEachOtherClauseVar(Vars.VarAntecedent[v], resolve);
    } else {
      UpdateVarReason(v);
      for (int r : Vars.VarReason[v]) resolve(r);
    }
    --pending;
    Vars.VarReasonStamp[v] = stamp;
  }
  // The walk passed the level's first entry: its decision is the implication point.
  if (!trail.empty()) AddConflictLit(trail.front(), FalseSign(trail.front()), true);
  AddConflictClause(level);
}

void Diagnose::LearnConflictDirectly(const std::vector<int>& list, int level) {
  Clauses.StartClause();
  learnSize = 0;
  for (int v : list) {
    if (Vars.VarDLevel[v] == 0 || Vars.VarSeenStamp[v] == backtracks) continue;
    Vars.VarSeenStamp[v] = backtracks;  // each variable enters the clause once
    const int sign = FalseSign(v);
    Clauses.PushLiteral(v * sign);
    ++learnSize;
    if (Vars.VarDLevel[v] == level) {
      ImpliedV = v;
      impliedSign = static_cast<int8_t>(sign);
      impliedKind = ReasonKind::Clause;
      impliedPos = learnSize + PoolTop;
    }
  }
  AddConflictClause(level);
}

int Diagnose::AddConflictClause(int level) {
  ClauseRef c = Clauses.back();
  // Jump level: the highest level among the literals below the conflict level.
  int atOrAbove = 0;
  int below = 0;
  for (int lit : c) {
    const int l = Vars.VarDLevel[LitVar(lit)];
    if (l >= level)
      ++atOrAbove;
    else if (l > below)
      below = l;
  }
  if (atOrAbove <= 1) jumpLevel = below;

  if (ConflClSizeLimit != -1 && learnSize > ConflClSizeLimit) {
    ++deletedClauses;
    impliedKind = ReasonKind::Discarded;
    discardedReason.clear();
    for (int lit : c)
      if (LitVar(lit) != ImpliedV) discardedReason.push_back(LitVar(lit));
    Clauses.pop_back();
    return learnSize;
  }

  // Without rebuilds the pool is the only copy a learned clause needs: the
  // list keeps just the newest one (random backtracks read it).
  if (!keepLearnedClauses && Clauses.size() >= static_cast<std::size_t>(NumInputClauses) + 2) {
    Clauses.EraseBeforeLast();
    c = Clauses.back();  // its literals moved
  }

  const int top = PoolTop;
  const std::size_t needed = static_cast<std::size_t>(top) + learnSize + 2;
  if (needed > static_cast<std::size_t>(INT_MAX)) {
    std::cout << "Error: the literal pool is full (" << INT_MAX << " nodes); no room for a learned clause\n";
    FatalExit(1);
  }
  if (needed > LitPool.capacity()) LitPool.reserve(std::max(needed, LitPool.capacity() + LitPool.capacity() / 2));
  LitPool.resize(needed, LitNode{0, 0, false});
  for (int lit : c) {
    ++PoolTop;
    LitPool[PoolTop] = NodeOf(lit);
  }
  if (DecisionHeuristic == 1) {
    int8_t w = 1;
    if (ConflictClauseWeights) w = learnSize <= 5 ? 32 : (learnSize <= 15 ? 16 : 1);
    for (int lit : c) TheDecision->BumpScore(LitVar(lit), LitSign(lit), w);
  }
  ++learnedCount;
  if (learnSize > maxLearnedSize) maxLearnedSize = learnSize;
  if (minLearnedSize == -1 || minLearnedSize > learnSize) minLearnedSize = learnSize;
  totalLearnedLits += learnSize;

  if (learnSize == 1) {
    TheDeduction->AddPointer(LitVar(c[0]), LitSign(c[0]), PoolTop);
    TheDeduction->pointers += 1;
    ++PoolTop;
    LitPool[PoolTop] = LitNode{0, 0, false};
    return 1;
  }
  int placed = 0;
  int bestLevel = -2;
  int bestK = -1;
  for (int k = 0; k < learnSize; ++k) {
    const int v = LitVar(c[k]);
    const int l = Vars.VarDLevel[v];
    if (l >= level) {
      TheDeduction->AddPointer(v, LitSign(c[k]), top + k + 1);
      TheDeduction->pointers += 1;
      ++placed;
    } else if (l > bestLevel) {
      bestLevel = l;
      bestK = k;
    }
  }
  if (placed < 2 && bestK >= 0) {
    TheDeduction->AddPointer(LitVar(c[bestK]), LitSign(c[bestK]), top + bestK + 1);
    jumpLevel = bestLevel;
  }
  ++PoolTop;
  LitPool[PoolTop] = LitNode{0, 0, false};
  return learnSize;
}
