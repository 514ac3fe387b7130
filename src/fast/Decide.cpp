// Decisions: variable activities (EVSIDS) in a binary heap, saved phases.
#include <algorithm>
#include <cstdint>

#include "fast/Solver.h"

namespace fast {

// Moves v towards the root by shifting smaller parents down into the gap and writing v once at the
// end, with heapPos updated for each entry moved. From pos 5 it compares with parent 2, then 0.
void Solver::SiftUp(std::size_t pos) {
  std::vector<uint32_t>& h = heap;
  const uint32_t v = h[pos];
  while (pos > 0) {
    const std::size_t parent = (pos - 1) / 2;
    if (!Above(v, h[parent])) break;
    h[pos] = h[parent];
    heapPos[h[pos]] = static_cast<int>(pos);
    pos = parent;
  }
  h[pos] = v;
  heapPos[v] = static_cast<int>(pos);
}

void Solver::SiftDown(std::size_t pos) {
  std::vector<uint32_t>& h = heap;
  const uint32_t v = h[pos];
  const std::size_t n = h.size();
  for (;;) {
    std::size_t child = 2 * pos + 1;
    if (child >= n) break;
    if (child + 1 < n && Above(h[child + 1], h[child])) ++child;
    if (!Above(h[child], v)) break;
    h[pos] = h[child];
    heapPos[h[pos]] = static_cast<int>(pos);
    pos = child;
  }
  h[pos] = v;
  heapPos[v] = static_cast<int>(pos);
}

// The heap must not be empty.
uint32_t Solver::PopMax() {
  std::vector<uint32_t>& h = heap;
  const uint32_t top = h[0];
  heapPos[top] = -1;
  const uint32_t last = h.back();
  h.pop_back();
  // When top was the sole entry, last is top itself, and its heapPos must stay -1.
  if (!h.empty()) {
    h[0] = last;
    SiftDown(0);
  }
  ++stats.heapPops;
  return top;
}

namespace {

// A small generator of its own, so that a seed reorders the first decisions
// without touching the draws of the rest of the program.
uint64_t NextDraw(uint64_t& state) {
  // A xorshift step: a state of 0 would stay 0 for good.
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}

}  // namespace

void Solver::HeapInsert(uint32_t v) {
  heap.push_back(v);
  SiftUp(heap.size() - 1);
}

void Solver::BumpVariable(uint32_t v) {
  double& a = activity[v];
  a += bump;
  // Scores and bump shrink by the same factor, so their relative weight is kept and the heap needs
  // no rebuild.
  if (a > 1e100) {
    for (double& x : activity) x *= 1e-100;
    bump *= 1e-100;
  }
  if (heapPos[v] >= 0) SiftUp(static_cast<std::size_t>(heapPos[v]));
}

void Solver::InitHeap(int seed) {
  if (seed != 0) {
    // Tiny distinct starting scores: a seeded order of the first decisions.
    uint64_t state = 0x9e3779b97f4a7c15ull ^ static_cast<uint32_t>(seed);
    // Scores are set before the inserts below, which order by them. The shift leaves 53 bits,
    // which a double holds exactly, so scores stay below about 1e-4.
    for (int v = 1; v <= numVars; ++v) activity[v] = static_cast<double>(NextDraw(state) >> 11) * 1e-20;
  }
  for (int v = 1; v <= numVars; ++v)
    if (value[LitOf(v)] == 0) HeapInsert(static_cast<uint32_t>(v));
}

bool Solver::Decide() {
  uint32_t v = 0;
  for (;;) {
    if (heap.empty()) return false;
    v = PopMax();
    // Variables assigned while still in the heap are discarded here, when popped.
    if (value[LitOf(static_cast<int>(v))] == 0) break;
  }
  const bool positive = decideBest               ? bestPhase[v] != 0
                        : (cfg.target && stable) ? targetPhase[v] != 0
                                                 : savedPhase[v] != 0;
  // Recorded before Assign, so the decision is the first literal of its own level; LearnPb stops
  // its trail walk at this index.
  levelStart.push_back(static_cast<uint32_t>(trail.size()));
  ++stats.decisions;
  Assign(LitOf(positive ? static_cast<int>(v) : -static_cast<int>(v)), kNoReason);
  return true;
}

}  // namespace fast
