// Taking back decision levels.
#include "fast/FastOps.h"
#include "ground/Options.h"

void Backtrack(int level) {
  if (DecisionLevel() <= level) return;
  const std::size_t keep = Fast.levelStart[static_cast<std::size_t>(level)];
  if (FastTarget && Fast.stable && Fast.trail.size() > Fast.bestTrail) {
    // The longest assignment of the stable phase becomes the target.
    Fast.bestTrail = Fast.trail.size();
    for (Lit lit : Fast.trail) Fast.targetPhase[VarOf(lit)] = (lit & 1u) ? 0 : 1;
  }
  // The PB constraints count a literal's falsity once it is propagated:
  // those counts go back.
  if (!Fast.pbs.empty())
    for (std::size_t k = Fast.propagated; k-- > keep;) UndoPb(Neg(Fast.trail[k]));
  for (std::size_t k = Fast.trail.size(); k-- > keep;) {
    const Lit lit = Fast.trail[k];
    const uint32_t v = VarOf(lit);
    Fast.value[lit] = 0;
    Fast.value[Neg(lit)] = 0;
    Fast.savedPhase[v] = (lit & 1u) ? 0 : 1;
    if (Fast.heapPos[v] < 0) HeapInsert(v);
  }
  Fast.trail.resize(keep);
  Fast.propagated = keep;
  Fast.levelStart.resize(static_cast<std::size_t>(level));
}
