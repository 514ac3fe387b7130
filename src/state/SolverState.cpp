/*
 * Defines the solver's global state and the functions that size, flush and reset it. Start values
 * appear both in the definitions and in ResetSolverState; the two must agree, or a second run
 * starts differently.
 */
#include "state/SolverState.h"

int NumVars = 0;
int NumClauses = 0;
int NumLiterals = 0;
int InitialPoolTop = 0;
int PoolTop = 1;
int NumInputClauses = 0;
int CurrentDLevel = 0;
int ConflictIndex = 0;
ConflictKind ExistConflict = ConflictKind::None;
bool EmptyClauseRead = false;

VarState Vars;
std::vector<LitNode> LitPool;
std::vector<std::vector<int>> LevelVars;
std::vector<int> ImplQueue;
ClauseStore Clauses;
bool KeepLearnedClauses = true;

// n counts the unused entry 0, so 3 variables need n = 4. A later call with another phase leaves
// existing entries alone.
void VarState::SizeAssignment(int n, unsigned char phase) {
  const std::size_t size = static_cast<std::size_t>(n);
  VarDLevel.resize(size, -1);
  VarValue.resize(size, 0);
  VarImplied.resize(size, 0);
  VarReasonKind.resize(size, ReasonKind::None);
  VarPhase.resize(size, phase);
  VarInFormula.resize(size, false);
  VarAntecedent.resize(size, 0);
}

void VarState::SizeSearchTables(int n, bool blockers, bool savedPhases) {
  const std::size_t size = static_cast<std::size_t>(n);
  VarSeenStamp.resize(size, 0);
  VarReason.resize(size);
  VarReasonStamp.resize(size, -1);
  PosPointers.resize(size);
  NegPointers.resize(size);
  // Without the flag these lists stay empty after a reset and must not be indexed.
  if (blockers) {
    PosBlockers.resize(size);
    NegBlockers.resize(size);
  }
  if (savedPhases) VarSavedPhase.resize(size, 0);
}

void VarState::Resize(int n, unsigned char phase) {
  SizeAssignment(n, phase);
  SizeSearchTables(n, true, true);
}

void FlushQueue() {
  // Runs before the clear, which loses the list of variables to unmark.
  for (int lit : ImplQueue) Vars.VarImplied[LitVar(lit)] = 0;
  ImplQueue.clear();
}

// Needed before a second read: CnfReader increments NumLiterals without zeroing it and never sets
// EmptyClauseRead back to false.
void ResetSolverState() {
  NumVars = 0;
  NumClauses = 0;
  NumLiterals = 0;
  InitialPoolTop = 0;
  PoolTop = 1;
  NumInputClauses = 0;
  CurrentDLevel = 0;
  ConflictIndex = 0;
  ExistConflict = ConflictKind::None;
  EmptyClauseRead = false;
  // Swapped with fresh containers so that their memory is released too.
  Vars = VarState();
  std::vector<LitNode>().swap(LitPool);
  std::vector<std::vector<int>>().swap(LevelVars);
  std::vector<int>().swap(ImplQueue);
  Clauses.Release();
  KeepLearnedClauses = true;
}
