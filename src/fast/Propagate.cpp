// Unit propagation over the trail with two watched literals and blockers,
// and the slack counters of PB constraints (Pb.cpp).
#include "fast/Solver.h"

namespace fast {

bool Solver::Propagate() {
  signed char* const values = value.data();
  uint32_t* const words = arena.data();
  long long visits = 0;
  long long moves = 0;
  const std::size_t before = trail.size();
  bool ok = true;
  while (ok && propagated < trail.size()) {
    const Lit falseLit = Neg(trail[propagated++]);
    // PB constraints first: their counts then always include every literal
    // before `propagated`, as backtracking assumes.
    if (!pbs.empty() && !PropagatePb(falseLit)) {
      ok = false;
      break;
    }
    std::vector<Watch>& list = watches[falseLit];
    Watch* i = list.data();
    Watch* j = i;
    Watch* const end = i + list.size();
    while (i != end) {
      const Watch w = *i++;
      const signed char blockerValue = values[w.blocker];
      if (blockerValue > 0) {
        *j++ = w;
        continue;
      }
      if (w.ref == kBinaryWatch) {
        *j++ = w;
        if (blockerValue == 0) {
          Assign(w.blocker, BinaryReason(falseLit));
          continue;
        }
        conflictRef = kBinaryWatch;
        conflictBinary[0] = falseLit;
        conflictBinary[1] = w.blocker;
        ok = false;
        break;
      }
      ++visits;
      Lit* lits = words + w.ref + kHeaderWords;
      // The false literal goes second; the first is the other watch.
      if (lits[0] == falseLit) {
        lits[0] = lits[1];
        lits[1] = falseLit;
      }
      const Lit first = lits[0];
      const signed char firstValue = values[first];
      if (first != w.blocker && firstValue > 0) {
        *j++ = Watch{w.ref, first};
        continue;
      }
      const uint32_t size = words[w.ref];
      bool moved = false;
      for (uint32_t k = 2; k < size; ++k) {
        const Lit other = lits[k];
        if (values[other] >= 0) {
          lits[1] = other;
          lits[k] = falseLit;
          watches[other].push_back(Watch{w.ref, first});
          ++moves;
          moved = true;
          break;
        }
      }
      if (moved) continue;
      *j++ = Watch{w.ref, first};
      if (firstValue == 0) {
        Assign(first, w.ref);
        continue;
      }
      conflictRef = w.ref;
      ok = false;
      break;
    }
    while (i != end) *j++ = *i++;
    list.resize(static_cast<std::size_t>(j - list.data()));
  }
  stats.propagations += static_cast<long long>(trail.size() - before);
  stats.visits += visits;
  stats.watchMoves += moves;
  return ok;
}

}  // namespace fast
