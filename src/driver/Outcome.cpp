/*
 * Copies the specified core's results into the shared record that the report prints from. Counters
 * and model are copied separately, and both copies take the best objective value.
 */
#include "driver/Outcome.h"

#include "decision/Decision.h"
#include "deduce/Deduction.h"
#include "diagnose/Diagnose.h"
#include "driver/SpecifiedOutcome.h"
#include "ground/Objects.h"
#include "optimize/Solve.h"
#include "pb/PBConst.h"
#include "search/Search.h"
#include "state/SolverState.h"

Outcome TheOutcome;

// The three objects are dereferenced unchecked, so CreateGlobalObjects must have run first.
void RecordSpecifiedCounters() {
  Outcome& o = TheOutcome;
  const Decision& dec = *TheDecision;
  const Deduction& ded = *TheDeduction;
  const Diagnose& dia = *TheDiagnose;
  o.decisions = dec.decisionCount;
  o.heapDeletions = dec.heapDeletions;
  o.implications = ded.implications;
  o.pointers = ded.pointers;
  o.inserts = ded.inserts;
  o.removals = ded.removals;
  o.lookups = ded.lookups;
  o.downs = ded.downs;
  o.ups = ded.ups;
  o.conflicts = dia.backtracks;
  o.ncrBacktracks = dia.ncrBacktracks;
  o.ncrClause = dia.ncrClause;
  o.ncrPB = dia.ncrPB;
  o.maxJumpClause = dia.maxJumpClause;
  o.maxJumpPB = dia.maxJumpPB;
  o.learned = dia.learnedCount;
  o.learnedLiterals = static_cast<int64_t>(dia.totalLearnedLits);
  o.minLearned = dia.minLearnedSize;
  o.maxLearned = dia.maxLearnedSize;
  o.deleted = dia.deletedClauses;
  o.restarts = RestartCount;
  o.poolTop = PoolTop;
  o.poolSize = static_cast<int64_t>(LitPool.size());
  o.inputClauses = NumClauses;
  o.pbCounted = ThePBConst != nullptr;
  // Without a PB object the three PB counters keep what the record already held, which is zero in
  // a fresh Outcome.
  if (o.pbCounted) {
    o.pbImplications = ThePBConst->numPBImpl;
    o.pbConflicts = ThePBConst->numPBConflicts;
    o.pbLongestConflict = ThePBConst->maxLitsInPBConflict;
  }
  o.best = BestObjective;
}

void RecordSpecifiedModel() {
  // Entry 0 is copied too, so a variable's number stays its index: three variables give four
  // entries, 0 to 3.
  TheOutcome.model.assign(Vars.VarValue.begin(), Vars.VarValue.begin() + NumVars + 1);
  TheOutcome.best = BestObjective;
}
