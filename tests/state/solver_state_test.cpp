// Per-variable state: Resize fill values and FlushQueue.
#include <gtest/gtest.h>

#include "state/SolverState.h"
#include "support/TestSupport.h"

using namespace draxen_test;

namespace {

// Checks how the vectors in the shared Vars grow and how FlushQueue empties the shared ImplQueue.
// One helper holds the expected fill value of each vector, and the resize test applies it to new
// entries and to an untouched old one. Since this state outlives a test, each test resets it first
// and last; the first reset also covers a predecessor that an ASSERT ended early.
void ExpectFreshVariable(int v, unsigned char phase) {
  // Adds the variable's index to failure messages, since the callers loop over variables.
  SCOPED_TRACE(v);
  EXPECT_EQ(-1, Vars.VarDLevel[v]);
  EXPECT_EQ(0, Vars.VarValue[v]);
  EXPECT_EQ(0, Vars.VarImplied[v]);
  EXPECT_EQ(ReasonKind::None, Vars.VarReasonKind[v]);
  EXPECT_EQ(phase, Vars.VarPhase[v]);
  EXPECT_FALSE(Vars.VarInFormula[v]);
  EXPECT_EQ(0, Vars.VarSeenStamp[v]);
  EXPECT_EQ(0, Vars.VarAntecedent[v]);
  EXPECT_TRUE(Vars.VarReason[v].empty());
  EXPECT_EQ(-1, Vars.VarReasonStamp[v]);
  EXPECT_TRUE(Vars.PosPointers[v].empty());
  EXPECT_TRUE(Vars.NegPointers[v].empty());
}

}  // namespace

TEST(VarState, ResizeFillsNewEntriesAndKeepsExistingOnes) {
  ResetForTest();
  Vars.Resize(3, 1);
  for (int v = 0; v < 3; ++v) ExpectFreshVariable(v, 1);

  // Give variable 2 a value in every vector, then grow with phase 0 (as under -z).
  Vars.VarDLevel[2] = 4;
  // These values differ from the fill values, so an entry that the second Resize refilled would
  // show.
  Vars.VarValue[2] = -1;
  Vars.VarImplied[2] = -1;
  Vars.VarReasonKind[2] = ReasonKind::PB;
  Vars.VarInFormula[2] = true;
  Vars.VarSeenStamp[2] = 9;
  Vars.VarAntecedent[2] = 17;
  Vars.VarReason[2] = {1, 5};
  Vars.VarReasonStamp[2] = 8;
  Vars.PosPointers[2] = {3};
  Vars.NegPointers[2] = {6, 7};
  Vars.Resize(6, 0);

  // ASSERT rather than EXPECT: a wrong size ends the test before the checks below index up to 5.
  ASSERT_EQ(6u, Vars.VarDLevel.size());
  ASSERT_EQ(6u, Vars.VarValue.size());
  ASSERT_EQ(6u, Vars.VarImplied.size());
  ASSERT_EQ(6u, Vars.VarReasonKind.size());
  ASSERT_EQ(6u, Vars.VarPhase.size());
  ASSERT_EQ(6u, Vars.VarInFormula.size());
  ASSERT_EQ(6u, Vars.VarSeenStamp.size());
  ASSERT_EQ(6u, Vars.VarAntecedent.size());
  ASSERT_EQ(6u, Vars.VarReason.size());
  ASSERT_EQ(6u, Vars.VarReasonStamp.size());
  ASSERT_EQ(6u, Vars.PosPointers.size());
  ASSERT_EQ(6u, Vars.NegPointers.size());
  ExpectFreshVariable(1, 1);  // existing entries keep the phase of their time
  for (int v = 3; v < 6; ++v) ExpectFreshVariable(v, 0);
  EXPECT_EQ(4, Vars.VarDLevel[2]);
  EXPECT_EQ(-1, Vars.VarValue[2]);
  EXPECT_EQ(-1, Vars.VarImplied[2]);
  EXPECT_EQ(ReasonKind::PB, Vars.VarReasonKind[2]);
  // Never set by hand: the 1 comes from Resize(3, 1), and a refill by Resize(6, 0) would leave 0.
  EXPECT_EQ(1, Vars.VarPhase[2]);
  EXPECT_TRUE(Vars.VarInFormula[2]);
  EXPECT_EQ(9, Vars.VarSeenStamp[2]);
  EXPECT_EQ(17, Vars.VarAntecedent[2]);
  // The outer parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ((std::vector<int>{1, 5}), Vars.VarReason[2]);
  EXPECT_EQ(8, Vars.VarReasonStamp[2]);
  EXPECT_EQ((std::vector<int>{3}), Vars.PosPointers[2]);
  EXPECT_EQ((std::vector<int>{6, 7}), Vars.NegPointers[2]);
  ResetForTest();
}

TEST(VarState, FlushQueueClearsOnlyThePendingMarksOfQueuedLiterals) {
  ResetForTest();
  Vars.Resize(9, 1);
  // Literals carry a sign, marks are indexed by variable: -7 belongs to VarImplied[7], which holds
  // -1.
  ImplQueue = {5, -7};
  Vars.VarImplied[5] = 1;
  Vars.VarImplied[7] = -1;
  Vars.VarImplied[3] = 1;  // assigned earlier, no longer in the queue
  Vars.VarReasonKind[7] = ReasonKind::PB;
  FlushQueue();
  EXPECT_TRUE(ImplQueue.empty());
  EXPECT_EQ(0, Vars.VarImplied[5]);
  EXPECT_EQ(0, Vars.VarImplied[7]);
  // Fails if the flush wipes the whole vector instead of walking the queue.
  EXPECT_EQ(1, Vars.VarImplied[3]);
  EXPECT_EQ(ReasonKind::PB, Vars.VarReasonKind[7]);  // only the pending mark goes
  ResetForTest();
}
