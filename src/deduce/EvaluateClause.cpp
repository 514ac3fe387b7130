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
#include "state/SolverState.h"

void Deduction::AddPointer(int var, int sign, int i) {
  if (sign == 1)
    Vars.PosPointers[var].push_back(i);
  else
    Vars.NegPointers[var].push_back(i);
  LitPool[i].isPointer = true;
}

void Deduction::UndoTentative() {
  for (int v : tentativeVars) {
    Vars.VarImplied[v] = 0;
    Vars.VarReasonKind[v] = ReasonKind::None;
  }
  tentativeVars.clear();
}

unsigned char Deduction::ImplyDown(int i) {
  const LitNode& n = LitPool[i];
  const int v = n.var;
  const signed char s = n.sign;
  const signed char q = Vars.VarImplied[v];
  if (q == 0) {
    tentativeLits.push_back(v * s);
    MarkImplied(v * s, ReasonKind::Clause, i);
    tentativeVars.push_back(v);
  } else if (q == -s) {
    conflictDown = true;
    conflictLit = q * v;
  }
  return kUnit;
}

unsigned char Deduction::ImplyUp(int i) {
  const LitNode& n = LitPool[i];
  const int v = n.var;
  const signed char s = n.sign;
  const signed char q = Vars.VarImplied[v];
  if (q == 0) {
    QueueImplied(v * s, ReasonKind::Clause, i);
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
  return kUnit;
}

// Shared body of the two scans; Step is +1 (ScanDown) or -1 (ScanUp).  It is
// inlined into EvaluateClause: most scans pass a few false literals only, so
// a call per scan would cost as much as the scan.  The visit count is the
// distance covered, added to the counter once on leaving.
template <int Step>
DRAXEN_ALWAYS_INLINE unsigned char Deduction::Scan(int i, int passed) {
  constexpr bool down = Step > 0;
  const LitNode* pool = LitPool.data();
  const signed char* value = Vars.VarValue.data();
  const int start = i;
  int other = 0;  // index of the other pointer once the scan has passed it
  // Nodes visited when leaving at node i: the nodes passed, plus node i
  // unless it is the separator.
  auto leave = [&](unsigned char result, bool atSeparator = false) {
    const long long visited = (down ? i - start : start - i) + (atSeparator ? 0 : 1);
    (down ? downs : ups) += visited;
    return result;
  };
  for (;; i += Step) {
    const LitNode n = pool[i];
    if (n.var == 0) {
      leave(kFalse, true);
      if (other == 0) return kFalse;
      return down ? ImplyDown(other) : ImplyUp(other);
    }
    const signed char val = value[n.var];
    if (val != 0 && val != n.sign) continue;  // false literal
    if (val == n.sign && n.isPointer) return leave(other != 0 ? kMoved : kSatisfied);
    if (!n.isPointer) {
      AddPointer(n.var, n.sign, i);
      inserts += 1;
      return leave(kMoved);
    }
    // Unassigned literal under a pointer: the clause's other pointer.
    if (!down && downResult == kUnit) {
      std::cout << "Is thispossible???? \n";
      return leave(kMoved);
    }
    if (blockImplications) {
      if (other != 0) {
        std::cout << (down ? "DOWN" : "UP") << ": SHOULD NEVER HAPPEN res= " << int(kUnit) << "??\n";
        FatalExit(1);
      }
      return leave(kUnit);
    }
    if (passed != 0 || other != 0) return leave(kMoved);
    other = i;
  }
}

unsigned char Deduction::ScanDown(int i, int passed) { return Scan<1>(i, passed); }
unsigned char Deduction::ScanUp(int i, int passed) { return Scan<-1>(i, passed); }

unsigned char Deduction::EvaluateClause(int p) {
  tentativeLits.clear();
  conflictUp = false;
  conflictDown = false;
  const unsigned char d = Scan<1>(p + 1, 0);
  if (d == kSatisfied || d == kMoved) return d;
  downResult = d;
  const unsigned char u = Scan<-1>(p - 1, 0);
  if (u == kSatisfied || u == kMoved) {
    UndoTentative();
    return u;
  }
  if (d == kFalse) {
    if (u == kFalse) {
      ConflictIndex = p;
      ExistConflict = 1;
      return kFalse;
    }
    return kUnit;  // ScanUp has dealt with the unit clause
  }
  if (u == kUnit) {
    std::cout << "THIS IS NEVER POSSIBLE!------\n";
    UndoTentative();
    return kMoved;
  }
  if (u == 1) {
    std::cout << "ERROR: SHOULD NEVER HAPPEN............\n";
    FatalExit(1);
  }
  // d = 2, u = 0: the clause is unit toward its end.
  if (conflictDown) {
    const int lit = conflictLit;
    const int v = LitVar(lit);
    const ReasonKind kind = Vars.VarReasonKind[v];
    FlushQueue();
    UndoTentative();
    QueueImplied(lit, kind, Vars.VarAntecedent[v]);
    return kUnit;
  }
  ImplQueue.insert(ImplQueue.end(), tentativeLits.begin(), tentativeLits.end());
  tentativeVars.clear();
  return kUnit;
}
