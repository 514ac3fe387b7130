// Clause evaluation with head and tail pointers.  The scans are loops, so a
// clause of any length is scanned without deep recursion.
#include <iostream>

#if defined(__GNUC__)
#define DRAXEN_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define DRAXEN_ALWAYS_INLINE inline
#endif

#include "deduce/Deduction.h"
#include "ground/Fatal.h"
#include "ground/Options.h"
#include "state/SolverState.h"

void Deduction::AddPointer(int var, int sign, int i, int blocker) {
  if (sign == 1) {
    Vars.PosPointers[var].push_back(i);
    if (PointerBlockers) Vars.PosBlockers[var].push_back(blocker);
  } else {
    Vars.NegPointers[var].push_back(i);
    if (PointerBlockers) Vars.NegBlockers[var].push_back(blocker);
  }
  LitPool[i].isPointer = true;
}

void Deduction::UndoTentative() {
  for (int v : tentativeVars) {
    Vars.VarImplied[v] = 0;
    Vars.VarReasonKind[v] = ReasonKind::None;
  }
  tentativeVars.clear();
}

ScanResult Deduction::ImplyDown(int i) {
  keptNode = i;
  const LitNode& n = LitPool[i];
  const int v = n.var;
  const signed char s = n.sign;
  const signed char q = Vars.VarImplied[v];
  if (q == 0) {
    tentativeLits.push_back(v * s);
    MarkImplied(v, s, ReasonKind::Clause, i);
    tentativeVars.push_back(v);
  } else if (q == -s) {
    conflictDown = true;
    conflictLit = q * v;
  }
  return ScanResult::Unit;
}

ScanResult Deduction::ImplyUp(int i) {
  keptNode = i;
  const LitNode& n = LitPool[i];
  const int v = n.var;
  const signed char s = n.sign;
  const signed char q = Vars.VarImplied[v];
  if (q == 0) {
    QueueImplied(v, s, ReasonKind::Clause, i);
  } else if (q == -s) {
    conflictUp = true;
    if (ImplQueue.size() > 1) {
      // Only the pending literal that contradicts this clause stays queued,
      // with the reason it was queued with.
      const ReasonKind kind = Vars.VarReasonKind[v];
      FlushQueue();
      QueueImplied(q * v, kind, Vars.VarAntecedent[v]);
    }
  }
  return ScanResult::Unit;
}

// Shared body of the two scans; Step is +1 (ScanDown) or -1 (ScanUp).  It is
// inlined into EvaluateClause: most scans pass a few false literals only, so
// a call per scan would cost as much as the scan.  The visit count is the
// distance covered, added to the counter once on leaving.
template <int Step>
DRAXEN_ALWAYS_INLINE ScanResult Deduction::Scan(int i, int passed) {
  constexpr bool down = Step > 0;
  const LitNode* pool = LitPool.data();
  const signed char* value = Vars.VarValue.data();
  const int start = i;
  int other = 0;  // index of the other pointer once the scan has passed it
  // Nodes visited when leaving at node i: the nodes passed, plus node i
  // unless it is the separator.
  auto leave = [&](ScanResult result, bool atSeparator = false) {
    const long long visited = (down ? i - start : start - i) + (atSeparator ? 0 : 1);
    (down ? downs : ups) += visited;
    return result;
  };
  for (;; i += Step) {
    const LitNode n = pool[i];
    if (n.var == 0) {
      leave(ScanResult::False, true);
      if (other == 0) return ScanResult::False;
      return down ? ImplyDown(other) : ImplyUp(other);
    }
    const signed char val = value[n.var];
    if (val != 0 && val != n.sign) continue;  // false literal
    if (val == n.sign && n.isPointer) {
      keptNode = i;
      return leave(other != 0 ? ScanResult::Moved : ScanResult::Satisfied);
    }
    if (!n.isPointer) {
      AddPointer(n.var, n.sign, i, carriedBlocker);
      inserts += 1;
      return leave(ScanResult::Moved);
    }
    // Unassigned literal under a pointer: the clause's other pointer.
    if (!down && downResult == ScanResult::Unit) {
      std::cout << "Is thispossible???? \n";
      return leave(ScanResult::Moved);
    }
    if (blockImplications) {
      if (other != 0) ScanUnitWhileBlocked(down, static_cast<int>(ScanResult::Unit));
      keptNode = i;
      return leave(ScanResult::Unit);
    }
    if (passed != 0 || other != 0) return leave(ScanResult::Moved);
    other = i;
  }
}

ScanResult Deduction::ScanDown(int i, int passed) { return Scan<1>(i, passed); }
ScanResult Deduction::ScanUp(int i, int passed) { return Scan<-1>(i, passed); }

ScanResult Deduction::EvaluateClause(int p) {
  keptNode = 0;
  tentativeLits.clear();
  conflictUp = false;
  conflictDown = false;
  const ScanResult d = Scan<1>(p + 1, 0);
  if (d == ScanResult::Satisfied || d == ScanResult::Moved) return d;
  downResult = d;
  const ScanResult u = Scan<-1>(p - 1, 0);
  if (u == ScanResult::Satisfied || u == ScanResult::Moved) {
    UndoTentative();
    return u;
  }
  if (d == ScanResult::False) {
    if (u == ScanResult::False) {
      ConflictIndex = p;
      ExistConflict = ConflictKind::Clause;
      return ScanResult::False;
    }
    return ScanResult::Unit;  // ScanUp has dealt with the unit clause
  }
  if (u == ScanResult::Unit) {
    std::cout << "THIS IS NEVER POSSIBLE!------\n";
    UndoTentative();
    return ScanResult::Moved;
  }
  // Down Unit, up False: the clause is unit toward its end.
  if (conflictDown) {
    const int lit = conflictLit;
    const int v = LitVar(lit);
    const ReasonKind kind = Vars.VarReasonKind[v];
    FlushQueue();
    UndoTentative();
    QueueImplied(lit, kind, Vars.VarAntecedent[v]);
    return ScanResult::Unit;
  }
  ImplQueue.insert(ImplQueue.end(), tentativeLits.begin(), tentativeLits.end());
  tentativeVars.clear();
  return ScanResult::Unit;
}
