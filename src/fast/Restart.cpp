// Restarts: steered by the glue of the learned clauses (a fast moving average
// against a slow one), or, under --fast-luby, by the Luby sequence.  With the
// target switch the search alternates a focused phase (these restarts) with
// a stable phase (Luby restarts, long periods) that decides toward the
// longest assignment met (target phases), and resets the saved phases now
// and then (rephasing).
#include "fast/Solver.h"
#include "ground/Luby.h"

namespace fast {

bool Solver::Luby() {
  if (stats.conflicts < lubyRestartAt) return false;
  lubyRestartAt = stats.conflicts + LubyTerm(lubyIndex++) * (cfg.luby ? cfg.lubyOnlyUnit : cfg.lubyUnit);
  return true;
}

void Solver::Rephase() {
  // Alternately back to the original phase (false) and to the target.
  ++rephaseCount;
  for (int v = 1; v <= numVars; ++v) savedPhase[v] = (rephaseCount & 1) ? targetPhase[v] : 0;
  bestTrail = 0;
  rephaseAt = stats.conflicts + cfg.rephaseStep * (rephaseCount + 1);
}

void Solver::RecordGlue(uint32_t glue) {
  const double g = static_cast<double>(glue);
  const long long n = stats.conflicts;
  // The first conflicts weigh like an exact average until the averages' spans are reached.
  const double fast = 1.0 / static_cast<double>(n < cfg.glueFastSpan ? n : cfg.glueFastSpan);
  const double slow = 1.0 / static_cast<double>(n < cfg.glueSlowSpan ? n : cfg.glueSlowSpan);
  glueFast += (g - glueFast) * fast;
  glueSlow += (g - glueSlow) * slow;
}

bool Solver::RestartDue() {
  if (cfg.target) {
    if (stats.conflicts >= rephaseAt) Rephase();
    if (stats.conflicts >= modeSwitchAt) {
      stable = !stable;
      modeLength = modeLength == 0 ? cfg.firstModeLength : modeLength * 2;
      modeSwitchAt = stats.conflicts + modeLength;
      lubyRestartAt = stats.conflicts;
      lubyIndex = 1;
      bestTrail = 0;
      return true;
    }
    if (stable) return Luby();
  } else if (cfg.luby) {
    return Luby();
  }
  if (stats.conflicts - conflictsAtRestart < cfg.restartMinInterval) return false;
  return glueFast > cfg.restartMargin * glueSlow;
}

void Solver::Restart() {
  ++stats.restarts;
  conflictsAtRestart = stats.conflicts;
  Backtrack(0);
}

}  // namespace fast
