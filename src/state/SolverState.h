// Process-wide solver state.
//
// Every subsystem reads and writes this state directly; there is one search
// thread and no locking.  Encodings used throughout:
//   variable  int 1..NumVars; every per-variable vector has NumVars+1 entries
//             and entry 0 is never a variable
//   literal   signed int, +v = v true, -v = v false, 0 is never a literal
//   value     signed char, 1 = true, -1 = false, 0 = unassigned
//   level     int, 0 = facts that hold before any decision, -1 = unassigned
//
// Textbook names: LevelVars is the trail (split per level), ImplQueue is the
// propagation queue (used last in, first out), LitPool is the clause arena.
#pragma once

#include <cstdint>
#include <vector>

#include "state/ClauseStore.h"

// ---------------------------------------------------------------- kinds
// Kinds of conflict that Deduce stops on.
enum class ConflictKind : char {
  None = 0,    // no conflict yet
  Clause = 1,  // a clause with every literal false (ConflictIndex locates it)
  PB = 4,      // a violated PB constraint (PBConst's conflictVars explain it)
};

// Reason kinds stored in VarReasonKind.
enum class ReasonKind : unsigned char {
  None = 0,       // decision, or unassigned
  Clause = 1,     // a clause in LitPool (VarAntecedent locates it)
  PB = 4,         // a PB constraint (VarReason holds the variables)
  Discarded = 5,  // a learned clause too long to keep (VarReason)
};

// ---------------------------------------------------------------- scalars
extern int NumVars;                 // variables, from the "p" line
extern int NumClauses;              // "p" line claim, then clauses kept after dedup
extern int NumLiterals;             // literal tokens read (before duplicate removal)
extern int InitialPoolTop;          // NumLiterals + NumClauses; exact after a rebuild
extern int PoolTop;                 // index of the last LitPool node in use (start 1)
extern int NumInputClauses;         // Clauses[0..NumInputClauses) predate the last search
extern int CurrentDLevel;           // current decision level
extern int ConflictIndex;           // LitPool index of the falsified pointer of the
                                    // last clause conflict
extern ConflictKind ExistConflict;  // kind of the last conflict; never reset
extern bool EmptyClauseRead;        // the CNF file holds the empty clause (a 0
                                    // with no clause open), which no assignment
                                    // satisfies; it is not stored in Clauses

// ---------------------------------------------------------------- per variable
struct VarState {
  std::vector<int> VarDLevel;                 // level of the value; -1 unassigned
  std::vector<signed char> VarValue;          // 1 / -1 / 0
  std::vector<signed char> VarImplied;        // value of a pending or recorded
                                              // implication; 0 = none (decisions
                                              // never set it)
  std::vector<ReasonKind> VarReasonKind;      // ReasonKind above
  std::vector<unsigned char> VarPhase;        // 1 = decide +v first, else -v
  std::vector<bool> VarInFormula;             // occurs in the CNF or PB file
  std::vector<long long> VarSeenStamp;        // conflict number of last visit
  std::vector<int> VarAntecedent;             // kind Clause: LitPool index of the
                                              // implied literal's own node
  std::vector<std::vector<int>> VarReason;    // reason variables (all > 0)
  std::vector<long long> VarReasonStamp;      // conflict of last VarReason rebuild;
                                              // -1 = never
  std::vector<std::vector<int>> PosPointers;  // LitPool indexes of pointers on +v
  std::vector<std::vector<int>> NegPointers;  // LitPool indexes of pointers on -v
  // Under -K only, beside PosPointers / NegPointers entry for entry: a
  // literal of the entry's clause (0 = none yet).  Whenever it is true, the
  // clause is satisfied and the entry need not be evaluated: the blocker was
  // assigned no later than the pointer's literal was falsified, so it stays
  // true for as long as that pointer stays false.  Any literal of the clause
  // is a safe blocker; the scans record the other pointer's literal when the
  // clause stays where it is (satisfied or unit).
  std::vector<std::vector<int>> PosBlockers;
  std::vector<std::vector<int>> NegBlockers;
  // Under -p only: the value each variable had when last unassigned (0 = none).
  std::vector<signed char> VarSavedPhase;

  // The tables are sized in two steps, so that a header that declares far
  // more variables than the clauses use costs only what the running core
  // reads.  Existing entries keep their values, new ones get the fill
  // values above.
  //
  // SizeAssignment: the assignment tables, which the reader, both cores and
  // the report read (VarDLevel, VarValue, VarImplied, VarReasonKind,
  // VarPhase = phase, VarInFormula, VarAntecedent); the reader sizes them
  // at the "p" line, passing phase 0 under -z, else 1.
  void SizeAssignment(int n, unsigned char phase);
  // SizeSearchTables: the tables of the specified core's search (the stamps,
  // the reasons, the pointer lists; the blocker lists only when blockers is
  // set, VarSavedPhase only when savedPhases is set); BuildPool sizes them
  // for -K and -p.  The fast core reads none of them.
  void SizeSearchTables(int n, bool blockers, bool savedPhases);
  // Both, with the blocker lists and VarSavedPhase.
  void Resize(int n, unsigned char phase);
};
extern VarState Vars;

// ---------------------------------------------------------------- literal pool
// Clause runs stored one after another, each closed by a separator (var 0).
// Node 0 is a separator, so every clause has a separator on both sides and a
// one-literal clause is a literal node between two separators.  Input clauses
// occupy nodes 1..(sum of lengths + count); learned clauses are appended after
// PoolTop.  Every clause of two or more literals carries exactly two pointers
// (one for a one-literal clause); a pointer index is listed exactly once, in
// PosPointers[var] for sign 1 and NegPointers[var] for sign -1.  Pointers are
// not kept in head/tail order: propagation may move one past the other.
//
// A node is packed into 32 bits, so the pool costs 4 bytes a literal.
struct LitNode {
  unsigned var : 29;   // variable; 0 marks a separator
  int sign : 2;        // 1 / -1; 0 in a separator
  bool isPointer : 1;  // a clause pointer sits on this node
};
static_assert(sizeof(LitNode) == 4, "a pool node is one 32-bit word");
constexpr int kMaxNodeVar = (1 << 29) - 1;  // largest variable a node can hold
extern std::vector<LitNode> LitPool;

// ---------------------------------------------------------------- other containers
extern std::vector<std::vector<int>> LevelVars;  // per level 0..CurrentDLevel at
                                                 // least: variables in assignment
                                                 // order (trail); grows with the
                                                 // levels reached
extern std::vector<int> ImplQueue;               // literals waiting to be assigned;
                                                 // taken from the back
extern ClauseStore Clauses;                      // input clauses (canonical), then
                                                 // stored learned clauses
extern bool KeepLearnedClauses;                  // false: Clauses keeps only the newest
                                                 // learned clause (no pool rebuild will
                                                 // read them back); true at the start

// Empties ImplQueue and clears the pending marks (VarImplied) of its entries.
void FlushQueue();

// Sign of a literal as a value: 1 for a positive literal, -1 for a negative one.
inline signed char LitSign(int lit) { return lit > 0 ? 1 : -1; }
inline int LitVar(int lit) { return lit > 0 ? lit : -lit; }
// The pool node of a literal, without a pointer.
inline LitNode NodeOf(int lit) {
  LitNode n{0, 0, false};
  n.var = static_cast<unsigned>(LitVar(lit));
  n.sign = LitSign(lit);
  return n;
}

// Records the literal var * sign as implied, without queueing it: VarImplied
// (sign), VarReasonKind and VarAntecedent (the LitPool index of the literal's
// own node for a clause reason; 0 where no pool node is the reason).
inline void MarkImplied(int var, signed char sign, ReasonKind kind, int antecedent) {
  Vars.VarImplied[var] = sign;
  Vars.VarReasonKind[var] = kind;
  Vars.VarAntecedent[var] = antecedent;
}

// Queues an implied literal: the one way a literal with a reason enters
// ImplQueue (decisions are queued bare).  The caller has made sure that lit's
// variable has no implication pending or recorded, or is re-queueing it.
inline void QueueImplied(int lit, ReasonKind kind, int antecedent) {
  ImplQueue.push_back(lit);
  MarkImplied(LitVar(lit), LitSign(lit), kind, antecedent);
}
// The same for a literal at hand as variable and sign (a pool node's), which
// spares the propagation recomputing them.
inline void QueueImplied(int var, signed char sign, ReasonKind kind, int antecedent) {
  ImplQueue.push_back(var * sign);
  MarkImplied(var, sign, kind, antecedent);
}

// Puts every container and scalar of this header back to its start value.
void ResetSolverState();
