// The fast core's entry points: loading the reader's clauses and the search
// loop.
#include <algorithm>

#include "fast/FastCore.h"
#include "fast/FastOps.h"
#include "ground/Objects.h"
#include "ground/Options.h"
#include "ground/Proof.h"
#include "ground/Timer.h"
#include "state/SolverState.h"

namespace {

void SizeFor(int numVars) {
  Fast.numVars = numVars;
  const std::size_t vars = static_cast<std::size_t>(numVars) + 1;
  const std::size_t lits = 2 * vars;
  Fast.value.assign(lits, 0);
  Fast.watches.assign(lits, {});
  Fast.level.assign(vars, 0);
  Fast.reason.assign(vars, kNoReason);
  Fast.savedPhase.assign(vars, 0);
  Fast.targetPhase.assign(vars, 0);
  Fast.seen.assign(vars, 0);
  Fast.activity.assign(vars, 0.0);
  Fast.heapPos.assign(vars, -1);
  Fast.trailPos.assign(vars, 0);
  Fast.bestPhase.assign(vars, 0);
  Fast.pbOccurs.assign(lits, {});
  Fast.levelStamp.assign(vars + 1, 0);
  Fast.trail.reserve(vars);
}

// Adds one clause of the reader; false when it leaves level 0 in conflict.
bool AddInputClause(std::vector<Lit>& c) {
  // Repeated literals merge; a literal beside its negation makes a tautology.
  std::sort(c.begin(), c.end());
  c.erase(std::unique(c.begin(), c.end()), c.end());
  for (std::size_t k = 1; k < c.size(); ++k)
    if (c[k] == Neg(c[k - 1])) return true;
  // Literals false at level 0 stay in the clause (the proof knows it as it is
  // read); the watches go to literals that are not false, when there are.
  std::stable_partition(c.begin(), c.end(), [](Lit l) { return Fast.value[l] >= 0; });
  if (c.empty()) return false;
  const signed char v0 = Fast.value[c[0]];
  if (v0 < 0) return false;  // every literal false
  if (c.size() == 1 || (v0 == 0 && Fast.value[c[1]] < 0)) {
    // Unit now: assert it at level 0 (a stored clause keeps its watches on c[0], c[1]).
    if (c.size() == 2)
      AddBinary(c[0], c[1]);
    else if (c.size() > 2)
      WatchClause(NewClause(c.data(), static_cast<uint32_t>(c.size()), false, 0));
    if (v0 == 0) Assign(c[0], kNoReason);
    return true;
  }
  if (c.size() == 2)
    AddBinary(c[0], c[1]);
  else
    WatchClause(NewClause(c.data(), static_cast<uint32_t>(c.size()), false, 0));
  return true;
}

}  // namespace

bool FastLoad() {
  SizeFor(NumVars);
  std::vector<Lit> c;
  bool ok = true;
  for (ClauseRef clause : Clauses) {
    c.clear();
    for (int lit : clause) c.push_back(LitOf(lit));
    if (ok) ok = AddInputClause(c);
    // Level-0 implications as the clauses come: the watches of the next
    // clause then see every fact so far.
    if (ok) ok = Propagate();
  }
  // The reader's copy is no longer needed.
  Clauses.Release();
  Fast.reduceStep = FastReduceInterval;
  Fast.reduceAt = FastReduceInterval;
  Fast.modeSwitchAt = 0;
  Fast.rephaseAt = 1000;
  InitHeap(RandomSeed);
  Fast.refuted = !ok;
  return ok;
}

SearchResult FastSearch() {
  const double limit = static_cast<double>(TimeLimit);
  if (Fast.refuted) return SearchResult::Unsat;
  for (;;) {
    if (!Propagate()) {
      if (!AnalyzeConflict()) {
        if (ProofOn) ProofEmptyClause();
        return SearchResult::Unsat;
      }
      if (TheTimer->LapExceeds(limit)) return SearchResult::TimeOut;
      continue;
    }
    if (RestartDue()) DoRestart();
    if (ReduceDue()) {
      DoRestart();
      Reduce();
    }
    if (!Decide()) return SearchResult::Sat;
    if (TheTimer->LapExceeds(limit)) return SearchResult::TimeOut;
  }
}

int FastModelValue(int v) { return Fast.value[LitOf(v)] > 0 ? 1 : -1; }
