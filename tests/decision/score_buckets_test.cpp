// Score buckets and the heap of their scores.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "decision/Decision.h"
#include "ground/Objects.h"
#include "ground/Options.h"
#include "state/SolverState.h"
#include "support/TestSupport.h"

using namespace draxen_test;

namespace {

class ScoreBuckets : public testing::Test {
 protected:
  void SetUp() override {
    ResetForTest();
    DecisionHeuristic = 1;
    UsePB = false;
    SummarizedOutput = true;
    RandomSeed = 1;
    BuildCnf("p cnf 12 0\n");
    d = TheDecision;
  }
  void TearDown() override { ResetForTest(); }

  void InsertPos(int v, uint32_t score) {
    d->varScores[v].posScore = score;
    d->InsertPosLit(v);
  }
  void InsertNeg(int v, uint32_t score) {
    d->varScores[v].negScore = score;
    d->InsertNegLit(v);
  }
  int SlotOf(int lit) const { return lit > 0 ? d->varScores[lit].posSlot : d->varScores[-lit].negSlot; }

  // Every slotted literal sits at its slot in the bucket of its score, every
  // bucket entry points back, and the heap holds exactly the scores of the
  // non-empty buckets, each parent at least as large as its children.
  void ExpectConsistent() const {
    std::size_t slotted = 0;
    for (int v = 1; v <= NumVars; ++v) {
      const VarScore& s = d->varScores[v];
      if (s.posSlot != NoSlot) {
        ++slotted;
        ASSERT_LT(s.posScore, d->buckets.size());
        ASSERT_LT(static_cast<std::size_t>(s.posSlot), d->buckets[s.posScore].size());
        EXPECT_EQ(d->buckets[s.posScore][s.posSlot], v);
      }
      if (s.negSlot != NoSlot) {
        ++slotted;
        ASSERT_LT(s.negScore, d->buckets.size());
        ASSERT_LT(static_cast<std::size_t>(s.negSlot), d->buckets[s.negScore].size());
        EXPECT_EQ(d->buckets[s.negScore][s.negSlot], -v);
      }
    }
    std::size_t entries = 0;
    std::vector<uint32_t> nonEmpty;
    for (std::size_t score = 0; score < d->buckets.size(); ++score) {
      entries += d->buckets[score].size();
      if (!d->buckets[score].empty()) nonEmpty.push_back(static_cast<uint32_t>(score));
    }
    EXPECT_EQ(entries, slotted);
    std::vector<uint32_t> heap = d->scoreHeap;
    for (std::size_t i = 1; i < heap.size(); ++i) EXPECT_LE(heap[i], heap[(i - 1) / 2]) << "heap order broken at " << i;
    for (std::size_t i = 0; i < heap.size(); ++i) EXPECT_EQ(d->heapIndex[heap[i]], i) << "score " << heap[i];
    std::sort(heap.begin(), heap.end());
    EXPECT_EQ(heap, nonEmpty);
  }

  Decision* d = nullptr;
};

TEST_F(ScoreBuckets, FirstInsertSizesBucketsAndStartsTheHeap) {
  InsertPos(3, 7);
  EXPECT_EQ(d->buckets.size(), 8u);
  EXPECT_EQ(d->scoreHeap, std::vector<uint32_t>{7});
  EXPECT_EQ(d->varScores[3].posSlot, 0);
  EXPECT_EQ(d->buckets[7], std::vector<int>{3});
  EXPECT_EQ(d->varScores[3].negSlot, NoSlot);
}

TEST_F(ScoreBuckets, RemovalMovesTheBucketsLastLiteralIntoTheHole) {
  struct Case {
    int removed;
    std::vector<int> bucketAfter;
  };
  const Case cases[] = {
      {4, {2, -9}},  // the last literal fills slot 0
      {2, {4, -9}},  // removing the last literal moves nothing
      {-9, {4, 2}},  // the last literal fills slot 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.removed);
    SetUp();
    InsertPos(4, 5);
    InsertNeg(9, 5);
    InsertPos(2, 5);
    if (c.removed > 0)
      d->RemovePosLit(c.removed);
    else
      d->RemoveNegLit(-c.removed);
    EXPECT_EQ(d->buckets[5], c.bucketAfter);
    EXPECT_EQ(SlotOf(c.removed), NoSlot);
    for (std::size_t k = 0; k < c.bucketAfter.size(); ++k) EXPECT_EQ(SlotOf(c.bucketAfter[k]), static_cast<int>(k));
    EXPECT_EQ(d->heapDeletions, 0u);
    ExpectConsistent();
  }
}

TEST_F(ScoreBuckets, EmptyingTheTopBucketPromotesTheNextScore) {
  InsertPos(1, 9);
  InsertPos(2, 5);
  InsertNeg(3, 7);
  InsertPos(4, 3);
  InsertNeg(4, 7);
  ASSERT_EQ(d->scoreHeap.front(), 9u);

  d->RemovePosLit(1);
  EXPECT_EQ(d->heapDeletions, 1u);
  EXPECT_EQ(d->scoreHeap.front(), 7u);
  EXPECT_TRUE(d->buckets[9].empty());
  EXPECT_EQ(std::count(d->scoreHeap.begin(), d->scoreHeap.end(), 9u), 0);
  ExpectConsistent();

  d->RemoveNegLit(3);  // bucket 7 keeps -4: no deletion
  EXPECT_EQ(d->heapDeletions, 1u);
  EXPECT_EQ(d->scoreHeap.front(), 7u);
  d->RemoveNegLit(4);
  EXPECT_EQ(d->heapDeletions, 2u);
  EXPECT_EQ(d->scoreHeap.front(), 5u);
  ExpectConsistent();
}

TEST_F(ScoreBuckets, RemovingALiteralOutsideEveryBucketChangesNothing) {
  InsertPos(2, 4);
  InsertNeg(2, 4);
  const auto buckets = d->buckets;
  const auto heap = d->scoreHeap;
  d->RemovePosLit(5);  // never inserted
  d->RemoveNegLit(7);
  d->varScores[6].posScore = 4;  // a score, but no slot
  d->RemovePosLit(6);
  EXPECT_EQ(d->buckets, buckets);
  EXPECT_EQ(d->scoreHeap, heap);
  EXPECT_EQ(d->heapDeletions, 0u);

  d->RemovePosLit(2);
  d->RemovePosLit(2);  // second removal: already out
  EXPECT_EQ(d->buckets[4], std::vector<int>{-2});
  EXPECT_EQ(d->heapDeletions, 0u);
  ExpectConsistent();
}

TEST_F(ScoreBuckets, DecayIntoBucketZeroBringsEveryUnassignedLiteralIn) {
  for (int v = 1; v <= 8; ++v) Vars.VarInFormula[v] = true;
  for (int v = 1; v <= 7; ++v) InsertPos(v, static_cast<uint32_t>(v));
  // Variable 8 is assigned: its scores shrink but it enters no bucket.
  Vars.VarValue[8] = 1;
  d->varScores[8].posScore = 16;
  d->varScores[8].negScore = 9;

  d->DecayScores();

  EXPECT_EQ(d->scoreHeap, std::vector<uint32_t>{0});
  std::vector<int> zero = d->buckets[0];
  std::sort(zero.begin(), zero.end());
  EXPECT_EQ(zero, (std::vector<int>{-7, -6, -5, -4, -3, -2, -1, 1, 2, 3, 4, 5, 6, 7}));
  for (int v = 1; v <= 7; ++v) EXPECT_EQ(d->varScores[v].posScore, 0u);
  EXPECT_EQ(d->varScores[8].posScore, 2u);
  EXPECT_EQ(d->varScores[8].negScore, 1u);
  EXPECT_EQ(d->varScores[8].posSlot, NoSlot);
  EXPECT_EQ(d->varScores[8].negSlot, NoSlot);
  // Variables outside the formula are left alone.
  EXPECT_EQ(d->varScores[9].posSlot, NoSlot);
  ExpectConsistent();
}

TEST_F(ScoreBuckets, UnlistedVariablesStayOutUnderPiFile) {
  UsePiFile = true;
  PiVars = {false, false, true};  // only variable 2 is listed
  InsertPos(3, 4);
  InsertNeg(3, 4);
  EXPECT_TRUE(d->scoreHeap.empty());
  EXPECT_EQ(d->varScores[3].posSlot, NoSlot);
  d->BumpScore(3, 1, 5);
  d->AddLiteralScore(-3, 1);
  EXPECT_EQ(d->varScores[3].posScore, 4u);
  EXPECT_EQ(d->varScores[3].negScore, 4u);
  EXPECT_TRUE(d->scoreHeap.empty());

  InsertPos(2, 4);  // the listed one goes in
  EXPECT_EQ(d->buckets[4], std::vector<int>{2});
  d->RemovePosLit(3);
  EXPECT_EQ(d->buckets[4], std::vector<int>{2});
  ExpectConsistent();
}

TEST_F(ScoreBuckets, BumpsAndInitialScoresMoveLiteralsBetweenBuckets) {
  d->AddLiteralScore(5, 3);  // first occurrence: the weight
  d->AddLiteralScore(5, 3);  // later ones: +1
  d->AddLiteralScore(-5, 1);
  EXPECT_EQ(d->varScores[5].posScore, 4u);
  EXPECT_EQ(d->varScores[5].negScore, 1u);
  d->BumpScore(5, -1, 32);
  EXPECT_EQ(d->varScores[5].negScore, 33u);
  EXPECT_EQ(d->scoreHeap.front(), 33u);
  EXPECT_EQ(d->buckets[33], std::vector<int>{-5});
  // An assigned variable's score grows without entering a bucket.
  Vars.VarValue[6] = -1;
  d->BumpScore(6, 1, 16);
  EXPECT_EQ(d->varScores[6].posScore, 16u);
  EXPECT_EQ(d->varScores[6].posSlot, NoSlot);
  ExpectConsistent();
}

// Many random insertions, removals, bumps and decays: the structure stays
// consistent and the heap's first entry is always the highest score present.
TEST_F(ScoreBuckets, RandomOperationsKeepTheInvariants) {
  for (int v = 1; v <= NumVars; ++v) Vars.VarInFormula[v] = true;
  std::mt19937 gen(12345);
  for (int step = 0; step < 4000; ++step) {
    const int v = 1 + static_cast<int>(gen() % static_cast<unsigned>(NumVars));
    const bool pos = gen() & 1;
    VarScore& s = d->varScores[v];
    switch (gen() % 6) {
      case 0:
      case 1:
        if ((pos ? s.posSlot : s.negSlot) == NoSlot && Vars.VarValue[v] == 0) {
          if (pos)
            InsertPos(v, gen() % 40);
          else
            InsertNeg(v, gen() % 40);
        }
        break;
      case 2:
        if (pos)
          d->RemovePosLit(v);
        else
          d->RemoveNegLit(v);
        break;
      case 3:
        if ((pos ? s.posSlot : s.negSlot) != NoSlot) d->BumpScore(v, pos ? 1 : -1, 1 + gen() % 20);
        break;
      case 4:
        if (gen() % 50 == 0) d->DecayScores();
        break;
      default:
        break;
    }
    ExpectConsistent();
    uint32_t best = 0;
    bool any = false;
    for (int u = 1; u <= NumVars; ++u) {
      const VarScore& su = d->varScores[u];
      if (su.posSlot != NoSlot) {
        best = std::max(best, su.posScore);
        any = true;
      }
      if (su.negSlot != NoSlot) {
        best = std::max(best, su.negScore);
        any = true;
      }
    }
    ASSERT_EQ(!d->scoreHeap.empty(), any);
    if (any) {
      ASSERT_EQ(d->scoreHeap.front(), best) << "step " << step;
    }
    if (HasFailure()) break;
  }
}

// The heap array after a bucket empties: the score's place is refilled with
// the last entry and the whole array rebuilt bottom-up.  Random score-class
// decisions index this array, so the order must match to the entry.
std::vector<uint32_t> RebuiltWithout(std::vector<uint32_t> heap, uint32_t score) {
  std::size_t at = 0;
  while (heap[at] != score) ++at;
  heap[at] = heap.back();
  heap.pop_back();
  const std::size_t n = heap.size();
  if (n > 1) {
    for (std::size_t parent = (n - 2) / 2 + 1; parent-- > 0;) {
      const uint32_t value = heap[parent];
      std::size_t hole = parent;
      for (;;) {
        std::size_t child = 2 * hole + 1;
        if (child >= n) break;
        if (child + 1 < n && !(heap[child + 1] < heap[child])) ++child;
        if (!(heap[child] > value)) break;
        heap[hole] = heap[child];
        hole = child;
      }
      heap[hole] = value;
    }
  }
  return heap;
}

TEST_F(ScoreBuckets, EmptyingABucketLeavesTheArrayAsAFullRebuildWould) {
  ResetForTest();
  DecisionHeuristic = 1;
  SummarizedOutput = true;
  BuildCnf("p cnf 400 0\n");
  d = TheDecision;
  std::mt19937 gen(99);
  int emptied = 0;
  for (int step = 0; step < 20000; ++step) {
    const int v = 1 + static_cast<int>(gen() % 400u);
    const bool slotted = d->varScores[v].posSlot != NoSlot;
    // Mostly distinct scores, with some sharing, so the heap grows large and
    // buckets of one and of several literals both occur.
    if (!slotted && gen() % 3 != 0) {
      InsertPos(v, gen() % 2000);
    } else if (slotted) {
      const uint32_t score = d->varScores[v].posScore;
      const bool empties = d->buckets[score].size() == 1;
      const std::vector<uint32_t> expected = empties ? RebuiltWithout(d->scoreHeap, score) : d->scoreHeap;
      d->RemovePosLit(v);
      ASSERT_EQ(d->scoreHeap, expected) << "step " << step;
      emptied += empties;
    }
  }
  ExpectConsistent();
  EXPECT_GT(emptied, 1000);
}

TEST_F(ScoreBuckets, ResetScoresEmptiesEverythingButTheCounters) {
  InsertPos(1, 3);
  d->RemovePosLit(1);
  InsertNeg(2, 6);
  d->ResetScores();
  EXPECT_TRUE(d->buckets.empty());
  EXPECT_TRUE(d->scoreHeap.empty());
  ASSERT_EQ(d->varScores.size(), static_cast<std::size_t>(NumVars) + 1);
  EXPECT_EQ(d->varScores[2].negScore, 0u);
  EXPECT_EQ(d->varScores[2].negSlot, NoSlot);
  EXPECT_EQ(d->heapDeletions, 1u);
}

}  // namespace
