// Reduction of the learned clauses, at level 0: clauses satisfied by the
// facts of level 0 go, and so does the worse half of the learned clauses
// that are neither core nor recently used; then the arena is compacted.
#include <algorithm>

#include "fast/Solver.h"
#include "ground/Proof.h"

namespace fast {

// The facts of level 0 go to the proof as unit clauses before any clause
// that implied them may be deleted.
void Solver::ProveFacts() {
  for (; fixedProved < trail.size(); ++fixedProved) {
    const int unit = DimacsOf(trail[fixedProved]);
    proof->Add(&unit, &unit + 1);
  }
}

void Solver::Reduce() {
  ++stats.reductions;
  if (proof != nullptr) ProveFacts();
  if (trail.size() > fixedAtSimplify) {
    fixedAtSimplify = trail.size();
    for (std::size_t ref = 0; ref < arena.size(); ref += kHeaderWords + arena[ref]) {
      const uint32_t r = static_cast<uint32_t>(ref);
      if (ClauseGarbage(r)) continue;
      const Lit* lits = ClauseLits(r);
      bool satisfied = false;
      for (uint32_t k = 0; k < ClauseSize(r) && !satisfied; ++k) satisfied = value[lits[k]] > 0;
      if (satisfied) DeleteClause(r);
    }
  }
  std::vector<uint32_t>& candidates = reduceScratch;
  candidates.clear();
  for (uint32_t ref : learnedRefs) {
    if (ClauseGarbage(ref)) continue;
    uint32_t& flags = ClauseFlags(ref);
    const uint32_t glue = flags >> kGlueShift;
    const uint32_t used = (flags & kUsedMask) >> kUsedShift;
    if (used > 0) flags -= 1u << kUsedShift;
    if (glue <= cfg.coreGlue || used > 0) continue;
    candidates.push_back(ref);
  }
  // Worst first: higher glue, then longer.
  std::sort(candidates.begin(), candidates.end(), [this](uint32_t a, uint32_t b) {
    const uint32_t ga = ClauseGlue(a), gb = ClauseGlue(b);
    if (ga != gb) return ga > gb;
    return ClauseSize(a) > ClauseSize(b);
  });
  for (std::size_t k = 0; k < candidates.size() / 2; ++k) DeleteClause(candidates[k]);
  ReducePb();
  CompactArena();
  reduceStep += cfg.reduceStep;
  reduceAt = stats.conflicts + reduceStep;
}

}  // namespace fast
