// Score buckets under a max-heap of the distinct scores that hold literals.
#include "decision/Decision.h"
#include "ground/Options.h"
#include "state/SolverState.h"

void Decision::PlaceInHeap(std::size_t pos, uint32_t score) {
  scoreHeap[pos] = score;
  heapIndex[score] = static_cast<uint32_t>(pos);
}

void Decision::SiftDown(std::size_t node) {
  const std::size_t n = scoreHeap.size();
  const uint32_t value = scoreHeap[node];
  std::size_t hole = node;
  for (;;) {
    std::size_t child = 2 * hole + 1;
    if (child >= n) break;
    if (child + 1 < n && !(scoreHeap[child + 1] < scoreHeap[child])) ++child;
    if (!(scoreHeap[child] > value)) break;
    PlaceInHeap(hole, scoreHeap[child]);
    hole = child;
  }
  PlaceInHeap(hole, value);
}

void Decision::Insert(int v, int lit, uint32_t score, int& slot) {
  if (UsePiFile && !PiListed(v)) return;
  if (buckets.size() <= score) {
    buckets.resize(static_cast<std::size_t>(score) + 1);
    heapIndex.resize(buckets.size());
  }
  bucket = &buckets[score];
  if (bucket->empty()) {
    // Sift the new score up from the end of the heap.
    std::size_t p = scoreHeap.size();
    scoreHeap.push_back(score);
    while (p > 0) {
      const std::size_t parent = (p - 1) / 2;
      if (!(scoreHeap[parent] < score)) break;
      PlaceInHeap(p, scoreHeap[parent]);
      p = parent;
    }
    PlaceInHeap(p, score);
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
    // The score leaves the heap: the last entry takes its place.  The array
    // must end exactly as a bottom-up rebuild of the whole heap would leave
    // it (random decisions index it).  That rebuild sifts every parent down,
    // last parent first; the heap was valid apart from the refilled place,
    // so outside the path from that place to the root every sift moves
    // nothing.  Sifting down along the path, lowest node first, gives the
    // same array in logarithmic instead of linear time.
    const std::size_t at = heapIndex[score];
    const uint32_t last = scoreHeap.back();
    scoreHeap.pop_back();
    if (at < scoreHeap.size()) {
      PlaceInHeap(at, last);
      for (std::size_t node = at;; node = (node - 1) / 2) {
        SiftDown(node);
        if (node == 0) break;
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
  heapIndex.clear();
  varScores.resize(static_cast<std::size_t>(NumVars) + 1);
}
