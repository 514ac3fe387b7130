// Non-chronological backtracking, level undo and the learning statistics.

#include "decision/Decision.h"
#include "diagnose/Diagnose.h"
#include "ground/Fatal.h"
#include "ground/Objects.h"
#include "ground/Options.h"
#include "ground/Progress.h"
#include "ground/Proof.h"
#include "ground/Random.h"
#include "pb/PBConst.h"
#include "state/SolverState.h"

// Returns true when the conflict lies at level 0 and cannot be undone, false when the search can
// go on. The count is raised first because the analysis stamps the variables it meets with it.
bool Diagnose::Backtrack() {
  ++backtracks;
  FlushQueue();
  const std::vector<int>& conflict =
      ExistConflict == ConflictKind::Clause ? FindConflictClause() : FindConflictClausePB();
  int level = 0, count = 0;
  ComputeConflictLevel(conflict, level, count);
  // An empty conflict (level -1) can only come from an empty PB explanation:
  // nothing can be undone to repair it, so it counts as a level-0 conflict.
  if (level <= 0) {
    if (ProofOn) ProofEmptyClause();
    return true;
  }

  // With a single variable at the conflict level, the conflict clause already implies its literal
  // after the jump, so no resolution is needed.
  const LearnedClause learned = count == 1 ? LearnConflictDirectly(conflict, level) : AnalyzeConflict(conflict, level);
  int jumpLevel = learned.jumpLevel;

  bool random = false;
  if (RandomBacktracks != 0 && static_cast<uint32_t>(backtracks) % static_cast<uint32_t>(RandomBacktracks) == 0) {
    ProgressMark(Progress::RandomBacktrack);
    // The list's last clause: the learned one, unless it was discarded.
    if (!Clauses.empty()) jumpLevel = RandomBacktrackLevel(Clauses.back(), jumpLevel);
    // Set even when the jump level did not change: the implied literal is left unqueued in either
    // case.
    random = true;
  }

  if (jumpLevel != level - 1) {
    ++ncrBacktracks;
    const int jump = level - jumpLevel;
    if (ExistConflict == ConflictKind::Clause) {
      if (jump > maxJumpClause) maxJumpClause = jump;
      ++ncrClause;
    } else {
      if (jump > maxJumpPB) maxJumpPB = jump;
      ++ncrPB;
    }
  }
  // Must be read before UndoLevel empties the trail.
  if (DecisionHeuristic == 0 && !LevelVars[jumpLevel + 1].empty()) fixedStartVar = LevelVars[jumpLevel + 1].front();
  for (int l = level; l > jumpLevel; --l) UndoLevel(l);
  CurrentDLevel = jumpLevel;
  if (random) {
    // Nothing is implied: a discarded clause is no one's reason.
    if (ProofOn && learned.kind == ReasonKind::Discarded) ProofDelete(learned.lits.begin(), learned.lits.end());
    return false;
  }

  // Queued after the undo, which clears the variable's old implication, and after CurrentDLevel is
  // set, since Deduce assigns the literal at that level.
  QueueImplied(learned.impliedLit, learned.kind, learned.poolPos);
  if (learned.kind == ReasonKind::Discarded) {
    // No pool node to read the reason from: it is the discarded clause's
    // other variables.
    const int ImpliedV = LitVar(learned.impliedLit);
    DRAXEN_CHECK(ImpliedV > 0, "Diagnose", "Backtrack");
    // Copied, as learned.lits lasts only until the next conflict. Literals 3, -5 and 8 implying 8
    // give the reason 3, 5.
    std::vector<int>& reason = Vars.VarReason[ImpliedV];
    reason.clear();
    for (int lit : learned.lits)
      if (LitVar(lit) != ImpliedV) reason.push_back(LitVar(lit));
    if (ProofOn) KeepDiscardedForProof(ImpliedV, learned.lits);
  }
  return false;
}

void Diagnose::UndoLevel(int level) {
  std::vector<int>& trail = LevelVars[level];
  for (int v : trail) {
    // This test reads VarReasonKind, and the PB update and saved phase read VarValue, so all three
    // must precede the resets below.
    if (ProofOn && Vars.VarReasonKind[v] == ReasonKind::Discarded) DeleteDiscardedFromProof(v);
    if (DecisionHeuristic == 1) {
      TheDecision->InsertPosLit(v);
      TheDecision->InsertNegLit(v);
    }
    if (UsePB) ThePBConst->updatePBOnUnassign(v, Vars.VarValue[v] == 1 ? 1 : -1);
    if (SavePhases) Vars.VarSavedPhase[v] = Vars.VarValue[v];
    Vars.VarValue[v] = 0;
    Vars.VarDLevel[v] = -1;
    Vars.VarImplied[v] = 0;
    Vars.VarReasonKind[v] = ReasonKind::None;
    Vars.VarReason[v].clear();
  }
  trail.clear();
}

// Undoes level and those above it, then reopens it with the same decision. Going from 5 to 3
// undoes 5, 4 and 3; the counter drops to 2 and is raised to 3.
bool Diagnose::BacktrackToLevel(int level) {
  const bool hasDecision = !LevelVars[level].empty();
  int v = 0;
  signed char sign = 0;
  if (hasDecision) {
    v = LevelVars[level].front();
    sign = Vars.VarValue[v];
    if (DecisionHeuristic == 0) fixedStartVar = v;
  }
  while (CurrentDLevel >= level) {
    UndoLevel(CurrentDLevel);
    --CurrentDLevel;
  }
  ++CurrentDLevel;
  // Pushed without QueueImplied, so v keeps no reason and stands as a decision again.
  if (hasDecision) ImplQueue.push_back(v * sign);
  return true;
}

// Needs the levels still in VarDLevel, hence the call before any undo. Literals at levels 2, 2, 3
// and 6 with jump 5 give the candidates 2, 2, 3; repeats stay in the draw.
int Diagnose::RandomBacktrackLevel(ClauseRef clause, int jump) {
  std::vector<int> candidates;
  for (int lit : clause) {
    const int l = Vars.VarDLevel[LitVar(lit)];
    if (l > 0 && l < jump) candidates.push_back(l);
  }
  if (candidates.empty()) return jump;
  return candidates[RandomIndex(static_cast<int>(candidates.size()))];
}
