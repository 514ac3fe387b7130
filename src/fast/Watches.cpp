// Watch lists: adding clauses to them, and the check of their invariant.
#include <string>

#include "fast/Solver.h"

namespace fast {

// The clause needs at least two literals. The first two are watched, each entry carrying the other
// as blocker, so code that reorders a clause must keep the watched pair in positions 0 and 1.
void Solver::WatchClause(uint32_t ref) {
  const Lit* lits = ClauseLits(ref);
  watches[lits[0]].push_back(Watch{ref, lits[1]});
  watches[lits[1]].push_back(Watch{ref, lits[0]});
}

// A binary clause takes no arena space: its two entries hold it whole, with kBinaryWatch in place
// of a clause reference.
void Solver::AddBinary(Lit a, Lit b) {
  watches[a].push_back(Watch{kBinaryWatch, b});
  watches[b].push_back(Watch{kBinaryWatch, a});
  ++binaries;
}

namespace {

std::string Describe(const Lit* lits, uint32_t size) {
  std::string s = "(";
  for (uint32_t k = 0; k < size; ++k) s += (k ? " " : "") + std::to_string(DimacsOf(lits[k]));
  return s + ")";
}

// Checks one clause after a complete propagation: not falsified, not unit
// with its last literal unassigned.
bool ClauseSettled(const std::vector<signed char>& value, const Lit* lits, uint32_t size, std::string* fault) {
  int unassigned = 0;
  for (uint32_t k = 0; k < size; ++k) {
    if (value[lits[k]] > 0) return true;
    if (value[lits[k]] == 0) ++unassigned;
  }
  // With no literal true, values 0, 0, -1 leave two unassigned and pass; 0, -1, -1 leave one, a
  // missed implication; -1, -1 leave none, a conflict.
  if (unassigned >= 2) return true;
  if (fault) *fault = "clause " + Describe(lits, size) + (unassigned ? " is unit" : " is falsified");
  return false;
}

}  // namespace

bool Solver::WatchInvariantHolds(std::string* fault) {
  std::vector<int> watchCount(arena.size(), 0);
  for (Lit lit = 2; lit < watches.size(); ++lit) {
    for (const Watch& w : watches[lit]) {
      if (w.ref == kBinaryWatch) {
        const Lit pair[2] = {lit, w.blocker};
        if (!ClauseSettled(value, pair, 2, fault)) return false;
        continue;
      }
      // The range test comes first so that ClauseGarbage is not asked about a reference past the
      // arena.
      if (w.ref >= arena.size() || ClauseGarbage(w.ref)) {
        if (fault) *fault = "a watch of " + std::to_string(DimacsOf(lit)) + " names no live clause";
        return false;
      }
      const Lit* lits = ClauseLits(w.ref);
      const uint32_t size = ClauseSize(w.ref);
      if (lits[0] != lit && lits[1] != lit) {
        if (fault) *fault = "clause " + Describe(lits, size) + " is watched by " + std::to_string(DimacsOf(lit));
        return false;
      }
      bool blockerFound = false;
      // A blocker equal to the watching literal is refused even though it occurs in the clause.
      for (uint32_t k = 0; k < size; ++k) blockerFound = blockerFound || (lits[k] == w.blocker && w.blocker != lit);
      if (!blockerFound) {
        if (fault) *fault = "blocker " + std::to_string(DimacsOf(w.blocker)) + " is not in " + Describe(lits, size);
        return false;
      }
      ++watchCount[w.ref];
    }
  }
  // arena[ref] holds the literal count, so from a 3-literal clause the walk advances kHeaderWords
  // + 3 words. Garbage clauses must keep this word, as the walk steps over them too.
  for (std::size_t ref = 0; ref < arena.size(); ref += kHeaderWords + arena[ref]) {
    const uint32_t r = static_cast<uint32_t>(ref);
    if (ClauseGarbage(r)) continue;
    if (watchCount[r] != 2) {
      if (fault)
        *fault =
            "clause " + Describe(ClauseLits(r), ClauseSize(r)) + " has " + std::to_string(watchCount[r]) + " watches";
      return false;
    }
    if (!ClauseSettled(value, ClauseLits(r), ClauseSize(r), fault)) return false;
  }
  return true;
}

}  // namespace fast
