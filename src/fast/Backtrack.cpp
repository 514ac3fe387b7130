// Taking back decision levels.
#include "fast/Solver.h"

namespace fast {

void Solver::Backtrack(int to) {
  if (DecisionLevel() <= to) return;
  const std::size_t keep = levelStart[static_cast<std::size_t>(to)];
  if (cfg.target && stable && trail.size() > bestTrail) {
    // The longest assignment of the stable phase becomes the target.
    bestTrail = trail.size();
    for (Lit lit : trail) targetPhase[VarOf(lit)] = (lit & 1u) ? 0 : 1;
  }
  // The PB constraints count a literal's falsity once it is propagated:
  // those counts go back.
  if (!pbs.empty())
    for (std::size_t k = propagated; k-- > keep;) UndoPb(Neg(trail[k]));
  for (std::size_t k = trail.size(); k-- > keep;) {
    const Lit lit = trail[k];
    const uint32_t v = VarOf(lit);
    value[lit] = 0;
    value[Neg(lit)] = 0;
    savedPhase[v] = (lit & 1u) ? 0 : 1;
    if (heapPos[v] < 0) HeapInsert(v);
  }
  trail.resize(keep);
  propagated = keep;
  levelStart.resize(static_cast<std::size_t>(to));
}

}  // namespace fast
