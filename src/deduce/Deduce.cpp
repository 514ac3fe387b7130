
/*
 * Drains the implication queue: each popped literal is assigned at the current level, then the
 * pointer list of its falsified opposite is scanned. Those scans queue further literals, so the
 * loop feeds itself, and PB implications are collected only once the queue has run dry. A conflict
 * leaves its kind in ExistConflict and returns at once, with the rest of the queue still pending.
 */
#include "decision/Decision.h"
#include "deduce/Deduction.h"
#include "ground/Fatal.h"
#include "ground/Objects.h"
#include "ground/Options.h"
#include "pb/PBConst.h"
#include "state/SolverState.h"

DeduceResult Deduction::Deduce() {
  for (;;) {
    if (ImplQueue.empty()) {
      if (!UsePB) return DeduceResult::NoConflict;
      if (ThePBConst->collectPBImplications() == 0) return DeduceResult::NoConflict;
      // Queue each group's implied literals, then hand the group's reason
      // list to those of them that are queued with this value.
      const int* entries = ThePBConst->pbImplications.data();
      for (const PB_IMPL_GROUP& g : ThePBConst->pbImplGroups) {
        for (int i = g.begin; i < g.reason; ++i) Enqueue(entries[i], ReasonKind::PB);
        for (int i = g.begin; i < g.reason; ++i) {
          const int lit = entries[i];
          // The sign test skips a variable already pending with the opposite value, which Enqueue
          // left alone. With begin 0, reason 2 and end 5, entries 0 and 1 are implied and entries
          // 2 to 4 are their reason.
          if (Vars.VarImplied[LitVar(lit)] == LitSign(lit))
            SetPBReason(LitVar(lit), entries + g.reason, entries + g.end);
        }
      }
      // Every listed literal may already have a value or a pending
      // implication: then nothing new was queued and propagation is done.
      if (ImplQueue.empty()) return DeduceResult::NoConflict;
      continue;
    }

    implications += 1;
    blockImplications = false;
    const int lit = ImplQueue.back();
    ImplQueue.pop_back();
    const int v = LitVar(lit);
    const signed char s = LitSign(lit);
    if (DecisionHeuristic == 1) {
      TheDecision->RemoveNegLit(v);
      TheDecision->RemovePosLit(v);
    }
    // Recorded before either conflict test, so that UndoLevel finds v on the trail and can take
    // back its PB update as well.
    Vars.VarValue[v] = s;
    Vars.VarDLevel[v] = CurrentDLevel;
    LevelVars[CurrentDLevel].push_back(v);
    if (UsePB && ThePBConst->updatePBOnAssign(v, s)) {
      ExistConflict = ConflictKind::PB;
      return DeduceResult::Conflict;
    }

    std::vector<int>& watched = s == 1 ? Vars.NegPointers[v] : Vars.PosPointers[v];
    const bool conflict = PointerBlockers ? ScanListBlocked(watched, s == 1 ? Vars.NegBlockers[v] : Vars.PosBlockers[v])
                                          : ScanList(watched);
    if (conflict) return DeduceResult::Conflict;
  }
}

inline bool Deduction::ScanList(std::vector<int>& watched) {
  std::size_t n = watched.size();
  std::size_t i = 0;
  while (i < n) {
    lookups += 1;
    const int p = watched[i];
    const ScanResult r = EvaluateClause(p);
    if (r == ScanResult::Unit || r == ScanResult::Satisfied) {
      // conflictDown alone does not count: ScanUp may still have found the clause satisfied, which
      // makes ScanDown's contradiction irrelevant.
      blockImplications = conflictUp || (conflictDown && r == ScanResult::Unit);
      ++i;
    } else if (r == ScanResult::Moved) {
      // Scan takes a flagged node for the other pointer, so the flag must go with the entry. i
      // stays put because the last entry, not yet evaluated, now sits there.
      LitPool[p].isPointer = false;
      watched[i] = watched.back();
      watched.pop_back();
      removals += 1;
      --n;
    } else {  // ScanResult::False
      return true;
    }
  }
  return false;
}

bool Deduction::ScanListBlocked(std::vector<int>& watched, std::vector<int>& blockers) {
  const signed char* value = Vars.VarValue.data();
  std::size_t n = watched.size();
  std::size_t i = 0;
  while (i < n) {
    const int b = blockers[i];
    if (b != 0 && value[LitVar(b)] == LitSign(b)) {
      // As if the evaluation had found the clause satisfied.
      blockImplications = false;
      ++i;
      continue;
    }
    lookups += 1;
    const int p = watched[i];
    carriedBlocker = b;
    const ScanResult r = EvaluateClause(p);
    if (r == ScanResult::Unit || r == ScanResult::Satisfied) {
      blockImplications = conflictUp || (conflictDown && r == ScanResult::Unit);
      // The other pointer's literal is already true if the clause is satisfied and pending if it
      // is unit, so a later scan can often skip the entry. Variable 7 with sign -1 is stored as
      // -7.
      if (keptNode != 0) blockers[i] = static_cast<int>(LitPool[keptNode].var) * LitPool[keptNode].sign;
      ++i;
    } else if (r == ScanResult::Moved) {
      LitPool[p].isPointer = false;
      watched[i] = watched.back();
      watched.pop_back();
      blockers[i] = blockers.back();
      blockers.pop_back();
      removals += 1;
      --n;
    } else {  // ScanResult::False
      return true;
    }
  }
  return false;
}

void Deduction::SetupUnitClauses() {
  for (int i = 1; i <= PoolTop; ++i) {
    const LitNode& n = LitPool[i];
    // A separator on both sides marks a one-literal clause, so the node after PoolTop must be
    // readable too.
    if (n.var == 0 || LitPool[i - 1].var != 0 || LitPool[i + 1].var != 0) continue;
    const int v = n.var;
    const signed char s = n.sign;
    const signed char q = Vars.VarImplied[v];
    if (q == 0) {
      QueueImplied(v, s, ReasonKind::Clause, i);
    } else if (q != s) {
      // Opposite unit clauses such as 4 and -4 meet here; a repeat of the same literal needs
      // nothing.
      ConflictOnVar(v, i);
    }
  }
}

void Deduction::Enqueue(int lit, ReasonKind kind) {
  // A pending opposite literal also makes this a no-op.
  if (Vars.VarImplied[LitVar(lit)] != 0) return;
  QueueImplied(lit, kind, 0);
}

void Deduction::SetPBReason(int var, const int* begin, const int* end) { Vars.VarReason[var].assign(begin, end); }
