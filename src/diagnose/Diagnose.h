// Conflict analysis, clause learning and backtracking.
//
// backtracks doubles as the number of the current conflict: VarSeenStamp and
// VarReasonStamp are compared with it, so no mark needs clearing.
#pragma once

#include <cstdint>
#include <vector>

#include "state/ClauseStore.h"
#include "state/SolverState.h"

class Diagnose {
 public:
  Diagnose();

  bool Backtrack();
  void UndoLevel(int level);
  bool BacktrackToLevel(int level);
  int RandomBacktrackLevel(ClauseRef clause, int jump);
  void PrintLearnStats();

  void FindConflictClause();
  void FindConflictClausePB();
  void CollectClauseVars(int i, std::vector<int>& list);
  void ComputeConflictLevel(const std::vector<int>& list, int& level, int& count);
  void UpdateVarReason(int v);
  void UpdateVarGetDLevelInfo(int v);
  void AnalyzeConflict(const std::vector<int>& list, int level);
  void LearnConflictDirectly(const std::vector<int>& list, int level);
  void StartConflictClause();
  void AddConflictLit(int v, int sign, bool implied);
  int AddConflictClause(int level);

  bool keepLearnedClauses = true;              // false: Clauses keeps only the newest
                                               // learned clause (no rebuild will need them)
  int learnSize = 0;                           // literals of the clause being built
  std::vector<int> discardedReason;            // discarded clause's variables but ImpliedV
  std::vector<std::vector<int>> conflClVars;   // the conflict's variables: last list
  int ImpliedV = 0;                            // variable the learned clause implies
  int impliedPos = 0;                          // its literal's LitPool index
  int8_t impliedSign = 0;                      // the value it will take
  ReasonKind impliedKind = ReasonKind::None;   // Clause: at impliedPos; Discarded: discardedReason
  int jumpLevel = -1;                          // level to return to
  int learnedCount = 0;
  int maxLearnedSize = 0;
  int minLearnedSize = -1;
  double totalLearnedLits = 0.0;
  long long backtracks = 0;                    // Backtrack calls = current conflict stamp
                                               // (64 bits: a stamp never wraps)
  int ncrBacktracks = 0;                       // jumps over at least one level
  int ncrClause = 0;
  int ncrPB = 0;
  int deletedClauses = 0;
  int maxJumpClause = 0;
  int maxJumpPB = 0;

 private:
  static int FalseSign(int v);  // +1 when v is false (or unassigned), else -1
};
