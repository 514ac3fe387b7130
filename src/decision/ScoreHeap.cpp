// Score buckets under a max-heap of the distinct scores that hold literals.
#include "decision/Decision.h"
#include "driver/Options.h"
#include "state/SolverState.h"

void Decision::Insert(int v, int lit, uint32_t score, int& slot) {
  if (UsePiFile && !PiListed(v)) return;
  if (buckets.size() <= score) buckets.resize(static_cast<std::size_t>(score) + 1);
  bucket = &buckets[score];
  if (bucket->empty()) {
    // Sift the new score up from the end of the heap.
    std::size_t p = scoreHeap.size();
    scoreHeap.push_back(score);
    while (p > 0) {
      const std::size_t parent = (p - 1) / 2;
      if (!(scoreHeap[parent] < score)) break;
      scoreHeap[p] = scoreHeap[parent];
      p = parent;
    }
    scoreHeap[p] = score;
  }
  slot = static_cast<int>(bucket->size());
  bucket->push_back(lit);
}

void Decision::Remove(int v, uint32_t score, int& slot) {
  if (UsePiFile && !PiListed(v)) return;
  if (slot == NoSlot) return;
  bucket = &buckets[score];
  if (bucket->size() == 1) {
    ++heapDeletions;
    std::size_t at = 0;
    while (scoreHeap[at] != score) ++at;
    scoreHeap[at] = scoreHeap.back();
    scoreHeap.pop_back();
    // Bottom-up rebuild of the whole heap.
    const std::size_t n = scoreHeap.size();
    if (n > 1) {
      for (std::size_t parent = (n - 2) / 2 + 1; parent-- > 0;) {
        const uint32_t value = scoreHeap[parent];
        std::size_t hole = parent;
        for (;;) {
          std::size_t child = 2 * hole + 1;
          if (child >= n) break;
          if (child + 1 < n && !(scoreHeap[child + 1] < scoreHeap[child])) ++child;
          if (!(scoreHeap[child] > value)) break;
          scoreHeap[hole] = scoreHeap[child];
          hole = child;
        }
        scoreHeap[hole] = value;
      }
    }
    bucket->clear();
  } else {
    // Swap the bucket's last literal into the hole.
    const int last = bucket->back();
    if (last > 0)
      varScores[last].posSlot = slot;
    else
      varScores[-last].negSlot = slot;
    (*bucket)[slot] = last;
    bucket->pop_back();
  }
  slot = NoSlot;
}

void Decision::InsertPosLit(int v) { Insert(v, v, varScores[v].posScore, varScores[v].posSlot); }
void Decision::InsertNegLit(int v) { Insert(v, -v, varScores[v].negScore, varScores[v].negSlot); }
void Decision::RemovePosLit(int v) { Remove(v, varScores[v].posScore, varScores[v].posSlot); }
void Decision::RemoveNegLit(int v) { Remove(v, varScores[v].negScore, varScores[v].negSlot); }

void Decision::ResetScores() {
  varScores.clear();
  buckets.clear();
  scoreHeap.clear();
  varScores.resize(static_cast<std::size_t>(NumVars) + 1);
}
