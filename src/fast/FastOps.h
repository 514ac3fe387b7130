// The operations of the fast core, one file each (Arena.cpp, Watches.cpp,
// Propagate.cpp, Analyze.cpp, Decide.cpp, Backtrack.cpp, Restart.cpp,
// Reduce.cpp, Solve.cpp), over the state of fast/FastState.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fast/FastState.h"

// ---- the arena (Arena.cpp)
inline uint32_t ClauseSize(uint32_t ref) { return Fast.arena[ref]; }
inline uint32_t& ClauseFlags(uint32_t ref) { return Fast.arena[ref + 1]; }
inline Lit* ClauseLits(uint32_t ref) { return Fast.arena.data() + ref + kHeaderWords; }
inline uint32_t ClauseGlue(uint32_t ref) { return Fast.arena[ref + 1] >> kGlueShift; }
inline bool ClauseLearned(uint32_t ref) { return (Fast.arena[ref + 1] & kLearnedFlag) != 0; }
inline bool ClauseGarbage(uint32_t ref) { return (Fast.arena[ref + 1] & kGarbageFlag) != 0; }
// Appends a clause of lits (three or more) and returns its reference; ends
// the run when the arena would pass 2^30 words.
uint32_t NewClause(const Lit* lits, uint32_t size, bool learned, uint32_t glue);
// Marks the clause deleted: written to the proof as a deletion, its words
// counted as garbage; its watches must go before the next propagation.
void DeleteClause(uint32_t ref);
// Moves the live clauses together and rebuilds learnedRefs and every watch
// list (binary watches stay as they are).  Only at level 0, where no reason
// refers to the arena.
void CompactArena();

// ---- watches (Watches.cpp)
// Adds the clause's two watches (its first two literals, each blocked by the other).
void WatchClause(uint32_t ref);
// Adds a binary clause (a b) to the watch lists.
void AddBinary(Lit a, Lit b);
// Whether the watch invariant of FastState.h holds; when not, a description
// of the first breach in `fault`.  For tests and checks, not for the search.
bool WatchInvariantHolds(std::string* fault);

// ---- assignment (Propagate.cpp, Backtrack.cpp)
inline int DecisionLevel() { return static_cast<int>(Fast.levelStart.size()); }
inline void Assign(Lit lit, uint32_t reason) {
  const uint32_t v = VarOf(lit);
  Fast.value[lit] = 1;
  Fast.value[Neg(lit)] = -1;
  Fast.level[v] = DecisionLevel();
  Fast.reason[v] = reason;
  Fast.trailPos[v] = static_cast<uint32_t>(Fast.trail.size());
  Fast.trail.push_back(lit);
}
// Propagates the trail from `propagated` on.  Returns false on a conflict,
// which conflictRef / conflictBinary then name.
bool Propagate();
// Takes back every level above `level`, saving phases and refilling the heap.
void Backtrack(int level);

// ---- PB constraints (Pb.cpp)
// Adds  sum coef·lit >= bound  at level 0 (terms of distinct variables,
// coefficients > 0 whose sum fits in 64 bits, not below the bound).  Returns
// false when the facts of level 0 violate it; implications it makes at
// level 0 are assigned, to be propagated.
bool AddPb(std::vector<PbTermRef>& terms, int64_t bound);
// Raises constraint pb's bound to `bound` (not below the present one), at
// level 0.  False when it then can never hold.
bool RaisePbBound(uint32_t pb, int64_t bound);
// Counts lit's falsity in the constraints where lit occurs; implies what
// they force.  False on a conflict (conflictRef names the constraint); the
// counting is finished for every constraint either way.
bool PropagatePb(Lit falseLit);
// Gives back the count of lit's falsity (backtracking).
inline void UndoPb(Lit falseLit) {
  for (const PbOccur& o : Fast.pbOccurs[falseLit]) {
    FastPb& c = Fast.pbs[o.pb];
    c.slack += o.coef;
    --c.falseCount;
  }
}
// The reason clause of a literal implied by constraint pb: `implied`, then
// the constraint's false literals assigned before it.
void ExplainPb(uint32_t pb, Lit implied, std::vector<Lit>& out);
// The violated constraint pb as a clause of its false literals.
void ExplainPbConflict(uint32_t pb, std::vector<Lit>& out);
// The reason clause of a literal with an outside reason: from the PB
// constraint it names, or from the explainer a test has set.
inline void ExplainOutside(uint32_t which, Lit implied, std::vector<Lit>& out) {
  if (Fast.explainOutside == nullptr)
    ExplainPb(which, implied, out);
  else
    Fast.explainOutside(which, implied, out);
}

// ---- conflict analysis (Analyze.cpp)
// Learns a clause from the conflict, backjumps and asserts it.  Returns false
// when the conflict is at level 0 (the formula is refuted).
bool AnalyzeConflict();

// ---- decisions (Decide.cpp)
void HeapInsert(uint32_t v);
void BumpVariable(uint32_t v);
void DecayActivities();
// Takes the next decision; returns false when every variable has a value.
bool Decide();
// Puts all variables in the heap, in index order (or shuffled by seed != 0).
void InitHeap(int seed);

// ---- restarts (Restart.cpp)
void RecordGlue(uint32_t glue);
bool RestartDue();
void DoRestart();

// ---- reductions (Reduce.cpp)
bool ReduceDue();
// At level 0: deletes the clauses satisfied there and the worse half of the
// learned clauses that are not core nor recently used; compacts the arena.
void Reduce();
