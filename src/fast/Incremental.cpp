// Incremental use of the fast core: variables and clauses added between
// searches, and the core of a search's final conflict under assumptions.
// Learned clauses and level-0 facts stay from one search to the next, since
// they follow from the constraints alone and the constraints only grow.
//
// No proof is written for what comes through here: clauses added by a
// caller and answers under assumptions have no DRAT derivation, so adding a
// clause or assuming anything while a proof is open is a failed check (the
// driver refuses -P/-Q wherever it uses them).
#include <algorithm>

#include "fast/Solver.h"
#include "ground/Fatal.h"

namespace fast {

namespace {

// A binary reason keeps a literal in its 30 low bits.
constexpr uint32_t kMaxVars = (1u << 29) - 1;

}  // namespace

// The assumption `failed` is false: the assumptions of the current levels
// that imply its negation, found by walking the trail back through the
// reasons (level-0 facts need no assumption).  The trail's levels are all
// assumptions' levels here.
void Solver::FinalCore(Lit failed, std::vector<Lit>& core) {
  core.push_back(failed);
  if (level[VarOf(failed)] == 0) return;
  seen[VarOf(failed)] = 1;
  std::vector<Lit>& why = stack;
  for (std::size_t k = trail.size(); k-- > levelStart[0];) {
    const Lit lit = trail[k];
    const uint32_t v = VarOf(lit);
    if (!seen[v]) continue;
    seen[v] = 0;
    const uint32_t r = reason[v];
    if (r == kNoReason) {
      core.push_back(lit);  // an assumption, as it was given
      continue;
    }
    why.clear();
    const uint32_t kind = r & kReasonKindMask;
    if (kind == 0) {
      const Lit* lits = ClauseLits(r);
      why.assign(lits + 1, lits + ClauseSize(r));
    } else if (kind == kBinaryReason) {
      why.push_back(r & ~kReasonKindMask);
    } else {
      ExplainOutside(r & ~kReasonKindMask, lit, why);
      why.erase(why.begin());
    }
    for (Lit p : why)
      if (level[VarOf(p)] > 0) seen[VarOf(p)] = 1;
  }
}

uint32_t Solver::NewVar() {
  if (static_cast<uint32_t>(numVars) >= kMaxVars) CheckFailed("fast/Incremental", "NewVar", "variables below 2^29");
  GrowTables(numVars + 1);
  const uint32_t v = static_cast<uint32_t>(numVars);
  HeapInsert(v);
  return v;
}

bool Solver::AddClause(std::vector<Lit>& lits) {
  if (proof != nullptr) CheckFailed("fast/Incremental", "AddClause", "no proof open");
  for (Lit lit : lits)
    if (lit < 2 || VarOf(lit) > static_cast<uint32_t>(numVars))
      CheckFailed("fast/Incremental", "AddClause", "literal of a variable 1..numVars");
  for (Lit lit : lits)
    if (Eliminated(VarOf(lit))) CheckFailed("fast/Incremental", "AddClause", "no literal of an eliminated variable");
  if (refuted) return false;
  // The levels above 0 stay (config().keepTrail) only over a trail that is
  // fully propagated; a search stopped right after learning is not.
  if (!cfg.keepTrail || propagated < trail.size()) Backtrack(0);
  std::sort(lits.begin(), lits.end());
  lits.erase(std::unique(lits.begin(), lits.end()), lits.end());
  for (std::size_t k = 1; k < lits.size(); ++k)
    if (lits[k] == Neg(lits[k - 1])) return true;
  std::size_t kept = 0;
  for (Lit lit : lits) {
    const bool fixed = value[lit] != 0 && level[VarOf(lit)] == 0;
    if (fixed && value[lit] > 0) return true;  // satisfied for good
    if (!fixed) lits[kept++] = lit;
  }
  lits.resize(kept);
  if (lits.empty()) {
    refuted = true;
    return false;
  }
  if (lits.size() == 1) {
    Backtrack(0);
    Assign(lits[0], kNoReason);
  } else {
    if (DecisionLevel() > 0) WatchAboveLevelZero(lits);
    if (lits.size() == 2)
      AddBinary(lits[0], lits[1]);
    else
      WatchClause(NewClause(lits.data(), static_cast<uint32_t>(lits.size()), false, 0));
  }
  // Level 0 is left fully propagated, also when an earlier search stopped
  // right after learning a unit; above it the trail was (the clause is
  // neither unit nor false there).
  if (DecisionLevel() == 0 && !Propagate()) refuted = true;
  return !refuted;
}

// A clause of two or more literals, none fixed at level 0, about to be
// watched while the trail is above level 0: its two best literals go first
// (true or unassigned ones, then false ones of the highest levels), and
// the levels are taken back until its watches keep the watch invariant.
void Solver::WatchAboveLevelZero(std::vector<Lit>& lits) {
  const auto better = [this](Lit a, Lit b) {
    if (value[b] < 0) return value[a] >= 0 || level[VarOf(a)] > level[VarOf(b)];
    return false;
  };
  for (std::size_t w = 0; w < 2; ++w)
    for (std::size_t k = w + 1; k < lits.size(); ++k)
      if (better(lits[k], lits[w])) std::swap(lits[k], lits[w]);
  if (value[lits[1]] >= 0) return;  // two watches that are not false
  // A false second watch is allowed beside a true first one assigned no
  // later; else both are freed by taking back the second one's level.
  const int second = level[VarOf(lits[1])];
  if (value[lits[0]] > 0 && level[VarOf(lits[0])] <= second) return;
  Backtrack(second - 1);
}

}  // namespace fast
