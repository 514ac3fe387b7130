// Boolean constraint propagation over the literal pool.
//
// A clause needs attention only when the literal under one of its pointers
// becomes false.  EvaluateClause then scans from the falsified pointer toward
// the clause end (ScanDown) and toward its start (ScanUp): it moves the
// pointer to a literal that is not false, finds the clause satisfied (the
// other pointer's literal is true), unit (the other pointer's literal is the
// only one left: it is queued) or false (conflict).  ScanDown only records its
// implication tentatively; it is queued once ScanUp confirms that nothing
// non-false lies toward the clause start either.
//
// When an implied literal meets its opposite already pending in ImplQueue,
// a conflict is certain: the queue is cut down to that pending literal and
// blockImplications stops further implications until the next queue entry.
#pragma once

#include <vector>

#include "state/SolverState.h"

// Result of a clause evaluation and of each of its two scans.
enum class ScanResult : unsigned char {
  False = 0,      // the clause is false (conflict)
  Unit = 2,       // unit: its literal is queued
  Satisfied = 3,  // the other pointer's literal is true
  Moved = 4,      // a new pointer was placed
};

enum class DeduceResult { NoConflict, Conflict };

class Deduction {
 public:
  ScanResult EvaluateClause(int p);
  ScanResult ScanDown(int i, int passed);
  ScanResult ScanUp(int i, int passed);
  // Lists pointer index i on var's literal of the given sign; under -K the
  // entry gets the blocker (a literal of i's clause, 0 = none) beside it.
  void AddPointer(int var, int sign, int i, int blocker = 0);
  void UndoTentative();

  // Propagates ImplQueue until a conflict or until nothing is left to imply.
  DeduceResult Deduce();
  // Queues the literal of every one-literal clause in LitPool[1..PoolTop].
  void SetupUnitClauses();
  // Queues lit with the given reason kind unless its variable has an
  // implication pending or recorded.
  void Enqueue(int lit, ReasonKind kind);
  // VarReason[var] := the reason variables [begin, end) of a PB implication.
  void SetPBReason(int var, const int* begin, const int* end);

  int conflictLit = 0;                        // pending literal contradicting ScanDown's implication
  bool blockImplications = false;             // scans answer Unit at the other pointer without implying
  bool conflictUp = false;                    // ScanUp met a contradicting pending literal
  bool conflictDown = false;                  // ScanDown met a contradicting pending literal
  ScanResult downResult = ScanResult::False;  // this evaluation's ScanDown result
  std::vector<int> tentativeVars;             // variables ScanDown marked tentatively
  std::vector<int> tentativeLits;             // literals ScanDown found implied
  int carriedBlocker = 0;                     // under -K: the blocker of the entry under
                                              // evaluation, handed to a pointer it moves to
  int keptNode = 0;                           // the last evaluation's other pointer when the
                                              // clause was found satisfied or unit; 0 = none
  // Counters; the report (driver/Report.cpp) prints them as doubles (exact:
  // they stay far below 2^53).
  long long implications = 0;  // queue entries processed by Deduce
  long long pointers = 0;      // pointers placed when clauses enter the pool
  long long inserts = 0;       // pointers placed by the scans
  long long removals = 0;      // pointers taken off a list by Deduce
  long long lookups = 0;       // pointer-list entries evaluated by Deduce (under -K,
                               // those whose blocker was true are not evaluated)
  long long ups = 0;           // nodes visited by ScanUp
  long long downs = 0;         // nodes visited by ScanDown

 private:
  template <int Step>
  ScanResult Scan(int i, int passed);
  ScanResult ImplyDown(int i);
  ScanResult ImplyUp(int i);
  // Deduce's pass over the pointer list of a falsified literal; under -K
  // an entry whose blocker is true is passed over unevaluated.  True on a
  // conflict.
  bool ScanList(std::vector<int>& watched);
  bool ScanListBlocked(std::vector<int>& watched, std::vector<int>& blockers);
};
