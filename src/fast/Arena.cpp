// The clause arena: allocation, deletion and compaction.
#include <cstring>

#include "fast/Solver.h"
#include "ground/Fatal.h"
#include "ground/Proof.h"

namespace fast {

namespace {

constexpr std::size_t kArenaLimit = std::size_t{1} << 30;  // references keep the two reason-kind bits free

}  // namespace

// Callers check that a proof is open: proof is dereferenced here without a test.
void Solver::ProveClause(const Lit* lits, std::size_t size, bool add) {
  std::vector<int>& out = proofScratch;
  out.clear();
  for (std::size_t k = 0; k < size; ++k) out.push_back(DimacsOf(lits[k]));
  if (add)
    proof->Add(out.data(), out.data() + out.size());
  else
    proof->Delete(out.data(), out.data() + out.size());
}

// Appends a size word, a flags word, then the literals; the reference is the size word's index.
// Growth may move the arena, so earlier literal pointers die, and lits must not point into it.
// Watching is left to the caller.
uint32_t Solver::NewClause(const Lit* lits, uint32_t size, bool learned, uint32_t glue) {
  std::vector<uint32_t>& a = arena;
  if (a.size() + kHeaderWords + size >= kArenaLimit) CheckFailed("fast/Arena", "NewClause", "arena below 2^30 words");
  const uint32_t ref = static_cast<uint32_t>(a.size());
  if (glue > kMaxGlue) glue = kMaxGlue;
  a.push_back(size);
  a.push_back((learned ? kLearnedFlag : 0u) | (glue << kGlueShift));
  a.insert(a.end(), lits, lits + size);
  if (learned) learnedRefs.push_back(ref);
  return ref;
}

// Only marks the clause: its words stay readable until CompactArena drops them.
void Solver::DeleteClause(uint32_t ref) {
  if (proof != nullptr) ProveClause(ClauseLits(ref), ClauseSize(ref), false);
  ClauseFlags(ref) |= kGarbageFlag;
  garbageWords += kHeaderWords + ClauseSize(ref);
  ++stats.deleted;
}

// Slides the survivors down in order, so references change: with clauses of 3, 4 and 3 literals at
// 0, 5 and 11, deleting the first moves the others to 0 and 6.
void Solver::CompactArena() {
  std::vector<uint32_t>& a = arena;
  std::size_t to = 0;
  learnedRefs.clear();
  for (std::size_t from = 0; from < a.size();) {
    // Read before the move, which may overwrite this header.
    const std::size_t words = kHeaderWords + a[from];
    if ((a[from + 1] & kGarbageFlag) == 0) {
      if (to != from) std::memmove(a.data() + to, a.data() + from, words * sizeof(uint32_t));
      if (a[to + 1] & kLearnedFlag) learnedRefs.push_back(static_cast<uint32_t>(to));
      to += words;
    }
    from += words;
  }
  a.resize(to);
  garbageWords = 0;
  // Level 0 only: no reason refers to the arena any more.
  for (Lit lit : trail) reason[VarOf(lit)] = kNoReason;
  for (std::vector<Watch>& list : watches) {
    std::size_t kept = 0;
    // Binary watches hold no arena reference and stay; the others are stale and are rebuilt below.
    for (const Watch& w : list)
      if (w.ref == kBinaryWatch) list[kept++] = w;
    list.resize(kept);
  }
  for (std::size_t ref = 0; ref < a.size(); ref += kHeaderWords + a[ref]) WatchClause(static_cast<uint32_t>(ref));
}

}  // namespace fast
