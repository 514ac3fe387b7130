// Conflict analysis, clause learning and backtracking.
//
// One conflict, in Backtrack: the conflict's variables are collected (a false
// clause or a PB explanation) and their highest level found; the learned
// clause is built (AnalyzeConflict, or LearnConflictDirectly when one of the
// variables lies at the conflict level) and handed to Learn, which attaches
// it to the pool (deduce/ClausePool.h) or discards it as too long, bumps the
// decision scores and keeps the statistics.  The analysis returns all of it
// as a LearnedClause; Backtrack jumps to its level and queues its implied
// literal.
//
// backtracks doubles as the number of the current conflict: VarSeenStamp and
// VarReasonStamp are compared with it, so no mark needs clearing.
#pragma once

#include <vector>

#include "state/ClauseStore.h"
#include "state/SolverState.h"

// What the analysis of one conflict produced.
struct LearnedClause {
  ClauseRef lits{nullptr, nullptr};      // the clause, implied literal included (Diagnose's
                                         // scratch: valid until the next conflict)
  int impliedLit = 0;                    // the literal it implies at jumpLevel (0 = none)
  ReasonKind kind = ReasonKind::Clause;  // Clause: attached to the pool; Discarded: longer
                                         // than -G, the reason is lits' other variables
  int poolPos = 0;                       // kind Clause: LitPool index of impliedLit's node
  int jumpLevel = -1;                    // level to return to: the highest level below the
                                         // conflict level (-1 when two literals lie at or
                                         // above it)
};

class Diagnose {
 public:
  Diagnose();

  bool Backtrack();
  void UndoLevel(int level);
  bool BacktrackToLevel(int level);
  int RandomBacktrackLevel(ClauseRef clause, int jump);

  // The conflict's variables: of the false clause at ConflictIndex, or
  // PBConst's explanation of the violated constraint.
  const std::vector<int>& FindConflictClause();
  const std::vector<int>& FindConflictClausePB();
  void CollectClauseVars(int i, std::vector<int>& list);
  void ComputeConflictLevel(const std::vector<int>& list, int& level, int& count);
  void UpdateVarReason(int v);
  void UpdateVarGetDLevelInfo(int v);
  // The first-UIP clause of the conflict list at level, learned.
  LearnedClause AnalyzeConflict(const std::vector<int>& list, int level);
  // The conflict itself (one of its variables lies at level), learned.
  LearnedClause LearnConflictDirectly(const std::vector<int>& list, int level);
  // Learns lits, whose literal impliedLit is the one at the conflict level:
  // works out the jump level; discards the clause when it is longer than -G,
  // else attaches it to the pool, bumps its literals' scores (-D 1) and
  // counts it.
  LearnedClause Learn(ClauseRef lits, int impliedLit, int level);

  int learnedCount = 0;
  int maxLearnedSize = 0;
  int minLearnedSize = -1;
  double totalLearnedLits = 0.0;
  long long backtracks = 0;  // Backtrack calls = current conflict stamp
                             // (64 bits: a stamp never wraps)
  int ncrBacktracks = 0;     // jumps over at least one level
  int ncrClause = 0;
  int ncrPB = 0;
  int deletedClauses = 0;
  int maxJumpClause = 0;
  int maxJumpPB = 0;

 private:
  // The literal of v that is false (+v when v is false or unassigned).
  static int FalseLit(int v) { return Vars.VarValue[v] <= 0 ? v : -v; }
  // Marks v as met in the conflict numbered stamp; false when it already was.
  static bool FirstVisit(int v, long long stamp);
  // Appends v's false literal to the clause being learned, unless v is a
  // level-0 fact.
  void AddConflictLit(int v);
  void CountLearned(int size);
  // A clause too long to keep stays in the proof while it is the reason of
  // var's implication: it is deleted from the proof once var is unassigned.
  void KeepDiscardedForProof(int var, ClauseRef lits);
  void DeleteDiscardedFromProof(int var);

  std::vector<int> conflictVars;  // a clause conflict's variables
  std::vector<int> learnedLits;   // the clause being learned
  // Per variable: the discarded clause that is the reason of its implication,
  // while a proof is written (empty = none).
  std::vector<std::vector<int>> discardedReasons;
};
