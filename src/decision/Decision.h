// Decisions: fixed variable order or literal scores (VSIDS).
//
// Score buckets.  Every literal of an unassigned variable (in score mode) sits
// in buckets[score]; scoreHeap is an array max-heap of the distinct scores
// whose bucket is not empty, so the best candidates are always
// buckets[scoreHeap[0]].  A literal's position in its bucket is kept in its
// VarScore slot.  Removal swaps the bucket's last literal into the hole: O(1),
// and the resulting order is what the tie rules (first, last, earliest
// minimum...) see, so it must not be "improved".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "state/ClauseStore.h"

class InputSource;

// Literal is in no bucket.  Negative, so no position in a bucket of any size
// can equal it.
constexpr int NoSlot = -1;

struct VarScore {
  uint32_t posScore = 0;  // score of +v
  uint32_t negScore = 0;  // score of -v
  int posSlot = NoSlot;   // position of +v in buckets[posScore]
  int negSlot = NoSlot;   // position of -v in buckets[negScore]
};

extern int fixedStartVar;         // where the fixed-order scan starts (1..NumVars)
extern std::vector<bool> PiVars;  // variables listed in the .pi file (-v)

// True when v is listed in the .pi file (false beyond the file's list).
bool PiListed(int v);

// The current assignment settles the formula, whatever the unassigned
// variables become: every input clause has a true literal (or holds both
// literals of a variable), every PB constraint holds, and under -I every
// variable of the objective has a value.
bool FormulaSettled();

// The PB half of FormulaSettled, installed by the PB layer when it loads the
// constraints (decisions sit below PB and cannot read the constraints
// themselves); nullptr while no PB constraints are loaded.
extern bool (*PBConstraintsSettled)();

// Score weight of a clause of size literals: 1, or under -w 32 up to 5
// literals, 16 up to 15 and 1 above.
int8_t ClauseWeight(std::size_t size);

class Decision {
 public:
  Decision();

  bool Decide();
  bool DecideFixed();
  bool DecideVsids();
  int BreakTie();
  int RandomBucketLiteral();
  // Under -v with every listed variable assigned: the lowest-numbered
  // unassigned variable of the formula with its VarPhase sign, or 0 when
  // nothing is left to decide (every variable of the formula has a value, or
  // FormulaSettled).  Always 0 without -v.
  int UnlistedDecision() const;
  void DecayScores();
  void BumpScore(int var, int8_t sign, int8_t delta);
  void AddLiteralScore(int lit, int8_t weight);
  // Starts the scores over (ResetScores) and gives every literal of Clauses
  // its initial score, each clause weighted by ClauseWeight.
  void InitialScores();
  // Raises the score of each literal of a learned clause by its ClauseWeight.
  void BumpClauseScores(ClauseRef clause);
  void ReadPiFile(const std::string& inputName);
  // The same reading from an input already open; name names it in messages.
  void ReadPi(InputSource& source, const std::string& name);

  void InsertPosLit(int v);
  void InsertNegLit(int v);
  void RemovePosLit(int v);
  void RemoveNegLit(int v);
  void ResetScores();

  std::vector<std::vector<int>> buckets;  // literals by exact score
  std::vector<uint32_t> scoreHeap;        // max-heap of scores with a non-empty bucket
  std::vector<uint32_t> heapIndex;        // by score: its position in scoreHeap (valid
                                          // while its bucket is non-empty)
  std::vector<VarScore> varScores;        // per variable, NumVars+1 in score mode
  std::vector<int>* bucket = nullptr;     // scratch: bucket of the current operation
  long long decisionCount = 0;            // Decide calls (64 bits: never wraps)
  uint8_t randomDecisionsLeft = 0;        // coming decisions taken at random
  long long nextDecayAt = 2000;           // decisionCount of the next decay
  int decayPeriod = 2000;                 // distance between decays
  int decayPeriodStep = 10;               // growth of decayPeriod per decay
  uint32_t heapDeletions = 0;             // buckets emptied

 private:
  // Queues a decision at a new level (under -p with the variable's saved value).
  void Push(int lit);
  void Insert(int v, int lit, uint32_t score, int& slot);
  void Remove(int v, uint32_t score, int& slot);
  int PointerCount(int lit) const;
  void PlaceInHeap(std::size_t pos, uint32_t score);
  void SiftDown(std::size_t node);
};
