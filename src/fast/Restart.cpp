// Restarts: steered by the glue of the learned clauses (a fast moving average
// against a slow one), or, under --fast-luby, by the Luby sequence.  Under
// --fast-target the search alternates a focused phase (these restarts) with
// a stable phase (Luby restarts, long periods) that decides toward the
// longest assignment met (target phases), and resets the saved phases now
// and then (rephasing).
#include "fast/FastOps.h"
#include "ground/Options.h"
#include "search/Search.h"

namespace {

constexpr double kFastAlpha = 1.0 / 32;
constexpr double kSlowAlpha = 1.0 / 4096;
constexpr double kMargin = 1.15;       // fast above slow by this factor restarts
constexpr long long kMinInterval = 2;  // conflicts between two glue restarts
constexpr long long kLubyUnit = 512;   // conflicts per Luby unit (--fast-luby: 100)
constexpr long long kFirstModeLength = 1000;

bool Luby() {
  if (Fast.stats.conflicts < Fast.lubyRestartAt) return false;
  Fast.lubyRestartAt = Fast.stats.conflicts + LubyTerm(Fast.lubyIndex++) * (FastLuby ? 100 : kLubyUnit);
  return true;
}

void Rephase() {
  // Alternately back to the original phase (false) and to the target.
  ++Fast.rephaseCount;
  for (int v = 1; v <= Fast.numVars; ++v) Fast.savedPhase[v] = (Fast.rephaseCount & 1) ? Fast.targetPhase[v] : 0;
  Fast.bestTrail = 0;
  Fast.rephaseAt = Fast.stats.conflicts + 1000 * (Fast.rephaseCount + 1);
}

}  // namespace

void RecordGlue(uint32_t glue) {
  const double g = static_cast<double>(glue);
  const long long n = Fast.stats.conflicts;
  // The first conflicts weigh like an exact average until the averages' spans are reached.
  const double fast = n < 32 ? 1.0 / static_cast<double>(n) : kFastAlpha;
  const double slow = n < 4096 ? 1.0 / static_cast<double>(n) : kSlowAlpha;
  Fast.glueFast += (g - Fast.glueFast) * fast;
  Fast.glueSlow += (g - Fast.glueSlow) * slow;
}

bool RestartDue() {
  if (FastTarget) {
    if (Fast.stats.conflicts >= Fast.rephaseAt) Rephase();
    if (Fast.stats.conflicts >= Fast.modeSwitchAt) {
      Fast.stable = !Fast.stable;
      Fast.modeLength = Fast.modeLength == 0 ? kFirstModeLength : Fast.modeLength * 2;
      Fast.modeSwitchAt = Fast.stats.conflicts + Fast.modeLength;
      Fast.lubyRestartAt = Fast.stats.conflicts;
      Fast.lubyIndex = 1;
      Fast.bestTrail = 0;
      return true;
    }
    if (Fast.stable) return Luby();
  } else if (FastLuby) {
    return Luby();
  }
  if (Fast.stats.conflicts - Fast.conflictsAtRestart < kMinInterval) return false;
  return Fast.glueFast > kMargin * Fast.glueSlow;
}

void DoRestart() {
  ++Fast.stats.restarts;
  Fast.conflictsAtRestart = Fast.stats.conflicts;
  Backtrack(0);
}
