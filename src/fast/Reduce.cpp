// Reduction of the learned clauses, at level 0: clauses satisfied by the
// facts of level 0 go, and so does the worse half of the learned clauses
// that are neither core nor recently used; then the arena is compacted.
#include <algorithm>

#include "fast/FastOps.h"
#include "ground/Options.h"
#include "ground/Proof.h"

namespace {

bool SatisfiedAtLevelZero(uint32_t ref) {
  const Lit* lits = ClauseLits(ref);
  for (uint32_t k = 0; k < ClauseSize(ref); ++k)
    if (Fast.value[lits[k]] > 0) return true;
  return false;
}

// The facts of level 0 go to the proof as unit clauses before any clause
// that implied them may be deleted.
void ProveFacts() {
  for (; Fast.fixedProved < Fast.trail.size(); ++Fast.fixedProved) {
    const int unit = DimacsOf(Fast.trail[Fast.fixedProved]);
    ProofAdd(&unit, &unit + 1);
  }
}

std::vector<uint32_t> candidates;

}  // namespace

bool ReduceDue() { return Fast.stats.conflicts >= Fast.reduceAt; }

void Reduce() {
  ++Fast.stats.reductions;
  if (ProofOn) ProveFacts();
  if (Fast.trail.size() > Fast.fixedAtSimplify) {
    Fast.fixedAtSimplify = Fast.trail.size();
    for (std::size_t ref = 0; ref < Fast.arena.size(); ref += kHeaderWords + Fast.arena[ref]) {
      const uint32_t r = static_cast<uint32_t>(ref);
      if (!ClauseGarbage(r) && SatisfiedAtLevelZero(r)) DeleteClause(r);
    }
  }
  candidates.clear();
  for (uint32_t ref : Fast.learnedRefs) {
    if (ClauseGarbage(ref)) continue;
    uint32_t& flags = ClauseFlags(ref);
    const uint32_t glue = flags >> kGlueShift;
    const uint32_t used = (flags & kUsedMask) >> kUsedShift;
    if (used > 0) flags -= 1u << kUsedShift;
    if (glue <= kCoreGlue || used > 0) continue;
    candidates.push_back(ref);
  }
  // Worst first: higher glue, then longer.
  std::sort(candidates.begin(), candidates.end(), [](uint32_t a, uint32_t b) {
    const uint32_t ga = ClauseGlue(a), gb = ClauseGlue(b);
    if (ga != gb) return ga > gb;
    return ClauseSize(a) > ClauseSize(b);
  });
  for (std::size_t k = 0; k < candidates.size() / 2; ++k) DeleteClause(candidates[k]);
  CompactArena();
  Fast.reduceStep += 300;
  Fast.reduceAt = Fast.stats.conflicts + Fast.reduceStep;
}
