// Propagation: Deduce over the implication queue, the level-0 queuing of
// one-literal clauses, Enqueue and the statistics lines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "deduce/Deduction.h"
#include "driver/Report.h"
#include "ground/Objects.h"
#include "ground/Options.h"
#include "state/SolverState.h"
#include "support/TestSupport.h"

using namespace draxen_test;

namespace {

// Quiet in-process build of a CNF-only formula.
void Build(const std::string& cnf) {
  ResetForTest();
  SummarizedOutput = true;
  UsePB = false;
  RandomSeed = 1;
  BuildCnf(cnf);
}

// A decision as the search loop makes it: a new level and the literal queued.
void Decide(int lit) {
  ++CurrentDLevel;
  ImplQueue.push_back(lit);
}

}  // namespace

TEST(Deduce, ChainOfImplicationsIsPropagatedNewestFirst) {
  // Pool: (-3 4) at nodes 1-2, (-4 5) at nodes 4-5.
  Build("p cnf 5 2\n-3 4 0\n-4 5 0\n");
  Decide(3);
  Deduction& d = *TheDeduction;
  EXPECT_EQ(DeduceResult::NoConflict, d.Deduce());
  EXPECT_EQ(3.0, d.implications);
  EXPECT_EQ(2.0, d.lookups);
  EXPECT_EQ(0.0, d.removals);
  EXPECT_TRUE(ImplQueue.empty());
  EXPECT_EQ((std::vector<int>{3, 4, 5}), LevelVars[1]);
  for (int v : {3, 4, 5}) {
    EXPECT_EQ(1, Vars.VarValue[v]);
    EXPECT_EQ(1, Vars.VarDLevel[v]);
  }
  EXPECT_EQ(ReasonKind::None, Vars.VarReasonKind[3]);  // the decision
  EXPECT_EQ(ReasonKind::Clause, Vars.VarReasonKind[4]);
  EXPECT_EQ(2, Vars.VarAntecedent[4]);
  EXPECT_EQ(ReasonKind::Clause, Vars.VarReasonKind[5]);
  EXPECT_EQ(5, Vars.VarAntecedent[5]);
  // Unit results keep their pointers where they were.
  EXPECT_EQ(std::vector<int>{1}, Vars.NegPointers[3]);
  EXPECT_EQ(std::vector<int>{4}, Vars.NegPointers[4]);
  EXPECT_EQ(0, Vars.VarValue[1]);
  ResetForTest();
}

TEST(Deduce, ContradictingImplicationEndsInAConflict) {
  // Pool: (-1 -2) at nodes 1-2, (-1 2) at nodes 4-5; NegPointers[1] = (1 4).
  Build("p cnf 2 2\n-1 2 0\n-1 -2 0\n");
  ASSERT_EQ((std::vector<int>{1, 4}), Vars.NegPointers[1]);
  Decide(1);
  Deduction& d = *TheDeduction;
  EXPECT_EQ(DeduceResult::Conflict, d.Deduce());
  EXPECT_EQ(ConflictKind::Clause, ExistConflict);
  EXPECT_EQ(5, ConflictIndex);  // the pointer on literal 2 of (-1 2)
  EXPECT_EQ(2.0, d.implications);
  EXPECT_EQ(3.0, d.lookups);
  EXPECT_EQ(1, Vars.VarValue[1]);
  EXPECT_EQ(-1, Vars.VarValue[2]);
  EXPECT_EQ((std::vector<int>{1, 2}), LevelVars[1]);
  EXPECT_EQ(ReasonKind::Clause, Vars.VarReasonKind[2]);
  EXPECT_EQ(2, Vars.VarAntecedent[2]);  // from (-1 -2), the implication kept
  EXPECT_TRUE(ImplQueue.empty());
  ResetForTest();
}

TEST(Deduce, ImplicationsAreBlockedAfterAContradiction) {
  // Deciding 1: (-1 -2) queues -2, then (-1 2) finds -2 pending, cuts the
  // queue to it and blocks implications; (-1 3), walked next, must not queue
  // 3 (else 3 would be assigned before the conflict on -2 is reached).
  // Pool: (-1 -2) nodes 1-2, (-1 2) nodes 4-5, (-1 3) nodes 7-8.
  Build("p cnf 3 3\n-1 2 0\n-1 -2 0\n-1 3 0\n");
  ASSERT_EQ((std::vector<int>{1, 4, 7}), Vars.NegPointers[1]);
  Decide(1);
  EXPECT_EQ(DeduceResult::Conflict, TheDeduction->Deduce());
  EXPECT_EQ(5, ConflictIndex);
  EXPECT_EQ(0, Vars.VarValue[3]);
  EXPECT_EQ(0, Vars.VarImplied[3]);
  EXPECT_EQ(4.0, TheDeduction->lookups);
  ResetForTest();
}

TEST(Deduce, EmptyQueueWithoutPBReturnsAtOnce) {
  Build("p cnf 2 1\n1 2 0\n");
  Deduction& d = *TheDeduction;
  EXPECT_EQ(DeduceResult::NoConflict, d.Deduce());
  EXPECT_EQ(0.0, d.implications);
  EXPECT_EQ(0.0, d.lookups);
  EXPECT_EQ(0.0, d.removals);
  EXPECT_EQ(0.0, d.downs);
  EXPECT_EQ(0.0, d.ups);
  ResetForTest();
}

TEST(Deduce, MovedPointersAreSwappedOutOfTheWalkedList) {
  // Pool: (1 2 3) nodes 1-3, (1 2 4) nodes 5-7, (1 2 5) nodes 9-11.
  Build("p cnf 5 3\n1 2 3 0\n1 2 4 0\n1 2 5 0\n");
  ASSERT_EQ((std::vector<int>{1, 5, 9}), Vars.PosPointers[1]);
  Decide(-1);
  Deduction& d = *TheDeduction;
  EXPECT_EQ(DeduceResult::NoConflict, d.Deduce());
  EXPECT_EQ(3.0, d.lookups);
  EXPECT_EQ(3.0, d.removals);
  EXPECT_EQ(3.0, d.inserts);
  EXPECT_TRUE(Vars.PosPointers[1].empty());
  for (int p : {1, 5, 9}) EXPECT_FALSE(LitPool[p].isPointer) << p;
  // The last entry moves into the hole and is evaluated next: 1, 9, 5.
  EXPECT_EQ((std::vector<int>{2, 10, 6}), Vars.PosPointers[2]);

  // The report's statistics block prints these counters.
  std::ostringstream stats;
  PrintStatistics(stats);
  EXPECT_NE(std::string::npos, stats.str().find("\nInsert/Rem    : 3 / 3\nLookups       : 3\nDown/Ups      : 3 / 0\n"))
      << stats.str();
  ResetForTest();
}

TEST(Deduce, UnitClausesAreQueuedInPoolOrder) {
  // Pool: (1 2) nodes 1-2, (-3) node 4, (5) node 6.
  Build("p cnf 5 3\n5 0\n-3 0\n1 2 0\n");
  Deduction& d = *TheDeduction;
  Vars.VarAntecedent[3] = 42;
  Vars.VarImplied[5] = 1;  // an earlier level-0 implication that agrees
  d.SetupUnitClauses();
  EXPECT_EQ(std::vector<int>{-3}, ImplQueue);
  EXPECT_EQ(-1, Vars.VarImplied[3]);
  EXPECT_EQ(ReasonKind::Clause, Vars.VarReasonKind[3]);
  EXPECT_EQ(4, Vars.VarAntecedent[3]);  // its own node, as for every clause reason
  EXPECT_EQ(0, Vars.VarImplied[1]);

  // Enqueue skips variables with a pending implication and sets antecedent 0.
  d.Enqueue(3, ReasonKind::PB);
  d.Enqueue(-4, ReasonKind::PB);
  EXPECT_EQ((std::vector<int>{-3, -4}), ImplQueue);
  EXPECT_EQ(-1, Vars.VarImplied[3]);
  EXPECT_EQ(ReasonKind::Clause, Vars.VarReasonKind[3]);
  EXPECT_EQ(-1, Vars.VarImplied[4]);
  EXPECT_EQ(ReasonKind::PB, Vars.VarReasonKind[4]);
  EXPECT_EQ(0, Vars.VarAntecedent[4]);

  const int reason[] = {7, 1};
  d.SetPBReason(4, reason, reason + 2);
  EXPECT_EQ((std::vector<int>{7, 1}), Vars.VarReason[4]);
  ResetForTest();
}

TEST(Deduce, ContradictingUnitClausesEndTheProgram) {
  const std::string dir = MakeTempDir();
  const std::string file = dir + "/units.cnf";
  WriteFile(file, "p cnf 4 2\n4 0\n-4 0\n");
  RunResult r = RunDraxen({"-c", "-e", "1", "-f", file});
  EXPECT_EQ(1, r.status);
  const std::string tail = "Conflict on var.. 4 N[3].. UNS... exiting!\n";
  ASSERT_GE(r.out.size(), tail.size());
  EXPECT_EQ(tail, r.out.substr(r.out.size() - tail.size())) << r.out;
  EXPECT_EQ(std::string::npos, r.out.find("Result is")) << r.out;
  std::remove(file.c_str());
  rmdir(dir.c_str());

  // In-process: -4 at node 1 is queued before node 3 contradicts it.
  EXPECT_EXIT(
      {
        Build("p cnf 4 2\n4 0\n-4 0\n");
        TheDeduction->SetupUnitClauses();
      },
      testing::ExitedWithCode(1), "");
  ResetForTest();
}
