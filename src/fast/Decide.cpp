// Decisions: variable activities (EVSIDS) in a binary heap, saved phases.
#include <algorithm>
#include <cstdint>

#include "fast/FastOps.h"
#include "ground/Options.h"

namespace {

bool Above(uint32_t a, uint32_t b) { return Fast.activity[a] > Fast.activity[b]; }

void SiftUp(std::size_t pos) {
  std::vector<uint32_t>& h = Fast.heap;
  const uint32_t v = h[pos];
  while (pos > 0) {
    const std::size_t parent = (pos - 1) / 2;
    if (!Above(v, h[parent])) break;
    h[pos] = h[parent];
    Fast.heapPos[h[pos]] = static_cast<int>(pos);
    pos = parent;
  }
  h[pos] = v;
  Fast.heapPos[v] = static_cast<int>(pos);
}

void SiftDown(std::size_t pos) {
  std::vector<uint32_t>& h = Fast.heap;
  const uint32_t v = h[pos];
  const std::size_t n = h.size();
  for (;;) {
    std::size_t child = 2 * pos + 1;
    if (child >= n) break;
    if (child + 1 < n && Above(h[child + 1], h[child])) ++child;
    if (!Above(h[child], v)) break;
    h[pos] = h[child];
    Fast.heapPos[h[pos]] = static_cast<int>(pos);
    pos = child;
  }
  h[pos] = v;
  Fast.heapPos[v] = static_cast<int>(pos);
}

uint32_t PopMax() {
  std::vector<uint32_t>& h = Fast.heap;
  const uint32_t top = h[0];
  Fast.heapPos[top] = -1;
  const uint32_t last = h.back();
  h.pop_back();
  if (!h.empty()) {
    h[0] = last;
    SiftDown(0);
  }
  ++Fast.stats.heapPops;
  return top;
}

// A small generator of its own, so that -e reorders the first decisions
// without touching the draws of the rest of the program.
uint64_t NextDraw(uint64_t& state) {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}

}  // namespace

void HeapInsert(uint32_t v) {
  Fast.heap.push_back(v);
  SiftUp(Fast.heap.size() - 1);
}

void BumpVariable(uint32_t v) {
  double& a = Fast.activity[v];
  a += Fast.bump;
  if (a > 1e100) {
    for (double& x : Fast.activity) x *= 1e-100;
    Fast.bump *= 1e-100;
  }
  if (Fast.heapPos[v] >= 0) SiftUp(static_cast<std::size_t>(Fast.heapPos[v]));
}

void DecayActivities() { Fast.bump /= Fast.decay; }

void InitHeap(int seed) {
  if (seed != 0) {
    // Tiny distinct starting scores: a seeded order of the first decisions.
    uint64_t state = 0x9e3779b97f4a7c15ull ^ static_cast<uint32_t>(seed);
    for (int v = 1; v <= Fast.numVars; ++v) Fast.activity[v] = static_cast<double>(NextDraw(state) >> 11) * 1e-20;
  }
  for (int v = 1; v <= Fast.numVars; ++v)
    if (Fast.value[LitOf(v)] == 0) HeapInsert(static_cast<uint32_t>(v));
}

bool Decide() {
  uint32_t v = 0;
  for (;;) {
    if (Fast.heap.empty()) return false;
    v = PopMax();
    if (Fast.value[LitOf(static_cast<int>(v))] == 0) break;
  }
  const bool positive = Fast.decideBest               ? Fast.bestPhase[v] != 0
                        : (FastTarget && Fast.stable) ? Fast.targetPhase[v] != 0
                                                      : Fast.savedPhase[v] != 0;
  Fast.levelStart.push_back(static_cast<uint32_t>(Fast.trail.size()));
  ++Fast.stats.decisions;
  Assign(LitOf(positive ? static_cast<int>(v) : -static_cast<int>(v)), kNoReason);
  return true;
}
