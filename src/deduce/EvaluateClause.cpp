// Clause evaluation with head and tail pointers.  The scans are loops: `other`
// is the index of the clause's other pointer once the scan has passed it on an
// unassigned literal (the recursive formulation's "passed" call).
#include <iostream>

#include "deduce/Deduction.h"
#include "driver/Fatal.h"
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
    Vars.VarReasonKind[v] = kReasonNone;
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
    Vars.VarImplied[v] = s;
    Vars.VarReasonKind[v] = kReasonClause;
    Vars.VarAntecedent[v] = i;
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
    ImplQueue.push_back(v * s);
    Vars.VarImplied[v] = s;
    Vars.VarReasonKind[v] = kReasonClause;
    Vars.VarAntecedent[v] = i;
  } else if (q == -s) {
    conflictUp = true;
    if (ImplQueue.size() > 1) {
      const unsigned char kind = Vars.VarReasonKind[v];
      FlushQueue();
      ImplQueue.push_back(q * v);
      Vars.VarImplied[v] = q;
      Vars.VarReasonKind[v] = kind;
    }
  }
  return kUnit;
}

unsigned char Deduction::ScanDown(int i, int passed) {
  int other = 0;
  for (;; ++i) {
    const LitNode n = LitPool[i];
    if (n.var == 0) return other != 0 ? ImplyDown(other) : kFalse;
    downs += 1;
    const signed char val = Vars.VarValue[n.var];
    if (val != 0 && val != n.sign) continue;  // false literal
    if (val == n.sign) {
      if (n.isPointer) return other != 0 ? kMoved : kSatisfied;
      AddPointer(n.var, n.sign, i);
      inserts += 1;
      return kMoved;
    }
    if (!n.isPointer) {
      AddPointer(n.var, n.sign, i);
      inserts += 1;
      return kMoved;
    }
    // Unassigned literal under a pointer.
    if (blockImplications) {
      if (other != 0) {
        std::cout << "DOWN: SHOULD NEVER HAPPEN res= " << int(kUnit) << "??\n";
        FatalExit(1);
      }
      return kUnit;
    }
    if (passed != 0 || other != 0) return kMoved;
    other = i;
  }
}

unsigned char Deduction::ScanUp(int i, int passed) {
  int other = 0;
  for (;; --i) {
    const LitNode n = LitPool[i];
    if (n.var == 0) return other != 0 ? ImplyUp(other) : kFalse;
    ups += 1;
    const signed char val = Vars.VarValue[n.var];
    if (val != 0 && val != n.sign) continue;
    if (val == n.sign) {
      if (n.isPointer) return other != 0 ? kMoved : kSatisfied;
      AddPointer(n.var, n.sign, i);
      inserts += 1;
      return kMoved;
    }
    if (!n.isPointer) {
      AddPointer(n.var, n.sign, i);
      inserts += 1;
      return kMoved;
    }
    if (downResult == kUnit) {
      std::cout << "Is thispossible???? \n";
      return kMoved;
    }
    if (blockImplications) {
      if (other != 0) {
        std::cout << "UP: SHOULD NEVER HAPPEN res= " << int(kUnit) << "??\n";
        FatalExit(1);
      }
      return kUnit;
    }
    if (passed != 0 || other != 0) return kMoved;
    other = i;
  }
}

unsigned char Deduction::EvaluateClause(int p) {
  tentativeLits.clear();
  conflictUp = false;
  conflictDown = false;
  const unsigned char d = ScanDown(p + 1, 0);
  if (d == kSatisfied || d == kMoved) return d;
  downResult = d;
  const unsigned char u = ScanUp(p - 1, 0);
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
    const unsigned char kind = Vars.VarReasonKind[v];
    FlushQueue();
    UndoTentative();
    ImplQueue.push_back(lit);
    Vars.VarImplied[v] = LitSign(lit);
    Vars.VarReasonKind[v] = kind;
    return kUnit;
  }
  ImplQueue.insert(ImplQueue.end(), tentativeLits.begin(), tentativeLits.end());
  tentativeVars.clear();
  return kUnit;
}
