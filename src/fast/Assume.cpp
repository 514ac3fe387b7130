// Incremental use of the fast core: variables and clauses added between
// searches, and the search under assumptions with the core of its final
// conflict.
#include <algorithm>

#include "fast/FastOps.h"
#include "fast/Incremental.h"
#include "ground/Fatal.h"
#include "ground/Objects.h"
#include "ground/Options.h"
#include "ground/Proof.h"
#include "ground/Timer.h"

namespace {

// A binary reason keeps a literal in its 30 low bits.
constexpr uint32_t kMaxVars = (1u << 29) - 1;

void CheckLiteral(Lit lit, const char* operation) {
  if (lit < 2 || VarOf(lit) > static_cast<uint32_t>(Fast.numVars))
    CheckFailed("fast/Assume", operation, "literal of a variable 1..numVars");
}

// The assumption `failed` is false: the assumptions of the current levels
// that imply its negation, found by walking the trail back through the
// reasons (level-0 facts need no assumption).  The trail's levels are all
// assumptions' levels here.
void FinalCore(Lit failed, std::vector<Lit>& core) {
  core.push_back(failed);
  if (Fast.level[VarOf(failed)] == 0) return;
  Fast.seen[VarOf(failed)] = 1;
  std::vector<Lit>& why = Fast.stack;
  for (std::size_t k = Fast.trail.size(); k-- > Fast.levelStart[0];) {
    const Lit lit = Fast.trail[k];
    const uint32_t v = VarOf(lit);
    if (!Fast.seen[v]) continue;
    Fast.seen[v] = 0;
    const uint32_t reason = Fast.reason[v];
    if (reason == kNoReason) {
      core.push_back(lit);  // an assumption, as it was given
      continue;
    }
    why.clear();
    const uint32_t kind = reason & kReasonKindMask;
    if (kind == 0) {
      const Lit* lits = ClauseLits(reason);
      why.assign(lits + 1, lits + ClauseSize(reason));
    } else if (kind == kBinaryReason) {
      why.push_back(reason & ~kReasonKindMask);
    } else {
      ExplainOutside(reason & ~kReasonKindMask, lit, why);
      why.erase(why.begin());
    }
    for (Lit p : why)
      if (Fast.level[VarOf(p)] > 0) Fast.seen[VarOf(p)] = 1;
  }
}

}  // namespace

uint32_t NewFastVar() {
  if (static_cast<uint32_t>(Fast.numVars) >= kMaxVars) CheckFailed("fast/Assume", "NewFastVar", "variables below 2^29");
  const uint32_t v = static_cast<uint32_t>(++Fast.numVars);
  const std::size_t vars = static_cast<std::size_t>(v) + 1;
  Fast.value.resize(2 * vars, 0);
  Fast.watches.resize(2 * vars);
  Fast.level.resize(vars, 0);
  Fast.reason.resize(vars, kNoReason);
  Fast.savedPhase.resize(vars, 0);
  Fast.targetPhase.resize(vars, 0);
  Fast.seen.resize(vars, 0);
  Fast.activity.resize(vars, 0.0);
  Fast.heapPos.resize(vars, -1);
  Fast.trailPos.resize(vars, 0);
  Fast.bestPhase.resize(vars, 0);
  Fast.pbOccurs.resize(2 * vars);
  if (Fast.levelStamp.size() < vars + 1) Fast.levelStamp.resize(vars + 1, 0);
  HeapInsert(v);
  return v;
}

bool AddFastClause(std::vector<Lit>& lits) {
  if (ProofOn) CheckFailed("fast/Assume", "AddFastClause", "no proof open");
  for (Lit lit : lits) CheckLiteral(lit, "AddFastClause");
  if (Fast.refuted) return false;
  Backtrack(0);
  std::sort(lits.begin(), lits.end());
  lits.erase(std::unique(lits.begin(), lits.end()), lits.end());
  for (std::size_t k = 1; k < lits.size(); ++k)
    if (lits[k] == Neg(lits[k - 1])) return true;
  std::size_t kept = 0;
  for (Lit lit : lits) {
    if (Fast.value[lit] > 0) return true;  // satisfied for good
    if (Fast.value[lit] == 0) lits[kept++] = lit;
  }
  lits.resize(kept);
  if (lits.empty()) {
    Fast.refuted = true;
    return false;
  }
  if (lits.size() == 1)
    Assign(lits[0], kNoReason);
  else if (lits.size() == 2)
    AddBinary(lits[0], lits[1]);
  else
    WatchClause(NewClause(lits.data(), static_cast<uint32_t>(lits.size()), false, 0));
  // Level 0 is left fully propagated, also when an earlier search stopped
  // right after learning a unit.
  if (!Propagate()) Fast.refuted = true;
  return !Fast.refuted;
}

SearchResult FastSearchUnder(const std::vector<Lit>& assumptions, std::vector<Lit>& core, long long conflictLimit) {
  if (ProofOn) CheckFailed("fast/Assume", "FastSearchUnder", "no proof open");
  for (Lit lit : assumptions) CheckLiteral(lit, "FastSearchUnder");
  core.clear();
  if (Fast.refuted) return SearchResult::Unsat;
  if (conflictLimit >= 0 && Fast.stats.conflicts >= conflictLimit) return SearchResult::TimeOut;
  Backtrack(0);
  // Levels may outnumber the variables when assumptions repeat or already
  // hold: the glue count's table covers every level.
  const std::size_t levels = static_cast<std::size_t>(Fast.numVars) + assumptions.size() + 2;
  if (Fast.levelStamp.size() < levels) Fast.levelStamp.resize(levels, 0);
  const double limit = static_cast<double>(TimeLimit);
  for (;;) {
    if (!Propagate()) {
      if (!AnalyzeConflict()) {
        Fast.refuted = true;
        return SearchResult::Unsat;
      }
      if (conflictLimit >= 0 && Fast.stats.conflicts >= conflictLimit) return SearchResult::TimeOut;
      if (TheTimer->LapExceeds(limit)) return SearchResult::TimeOut;
      continue;
    }
    if (RestartDue()) DoRestart();
    if (ReduceDue()) {
      DoRestart();
      Reduce();
    }
    bool decided = false;
    while (!decided && static_cast<std::size_t>(DecisionLevel()) < assumptions.size()) {
      const Lit a = assumptions[static_cast<std::size_t>(DecisionLevel())];
      if (Fast.value[a] < 0) {
        FinalCore(a, core);
        return SearchResult::Unsat;
      }
      Fast.levelStart.push_back(static_cast<uint32_t>(Fast.trail.size()));
      if (Fast.value[a] == 0) {
        ++Fast.stats.decisions;
        Assign(a, kNoReason);
        decided = true;
      }
    }
    if (!decided && !Decide()) return SearchResult::Sat;
    if (TheTimer->LapExceeds(limit)) return SearchResult::TimeOut;
  }
}
