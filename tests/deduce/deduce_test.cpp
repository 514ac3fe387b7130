// Propagation: Deduce over the implication queue, the level-0 queuing of
// one-literal clauses, Enqueue and the statistics lines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "deduce/ClausePool.h"
#include "deduce/Deduction.h"
#include "diagnose/Diagnose.h"
#include "driver/Report.h"
#include "driver/SpecifiedOutcome.h"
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
  RecordSpecifiedCounters();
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

namespace {

// The literals of the clause that pool node i belongs to.
std::vector<int> ClauseAt(int i) {
  int first = i;
  while (LitPool[first - 1].var != 0) --first;
  std::vector<int> lits;
  for (int k = first; LitPool[k].var != 0; ++k) lits.push_back(static_cast<int>(LitPool[k].var) * LitPool[k].sign);
  return lits;
}

// What propagation must leave after it ends without a conflict: no clause of
// the pool false or unit, and under -K a blocker beside every pointer-list
// entry, each a literal of the entry's clause.  Returns a description of the
// first fault, or "".
std::string PropagationFault() {
  for (int i = 1; i <= PoolTop; ++i) {
    if (LitPool[i].var == 0 || LitPool[i - 1].var != 0) continue;
    int open = 0;
    bool satisfied = false;
    for (int lit : ClauseAt(i)) {
      const signed char val = Vars.VarValue[LitVar(lit)];
      satisfied = satisfied || val == LitSign(lit);
      open += val == 0 ? 1 : 0;
    }
    if (!satisfied && open < 2) return "the clause at node " + std::to_string(i) + " is left false or unit";
  }
  if (!PointerBlockers) return "";
  for (int v = 1; v <= NumVars; ++v)
    for (int sign : {1, -1}) {
      const std::vector<int>& list = sign == 1 ? Vars.PosPointers[v] : Vars.NegPointers[v];
      const std::vector<int>& blockers = sign == 1 ? Vars.PosBlockers[v] : Vars.NegBlockers[v];
      if (list.size() != blockers.size()) return "blockers of " + std::to_string(v * sign) + " out of step";
      for (std::size_t k = 0; k < list.size(); ++k) {
        const std::vector<int> lits = ClauseAt(list[k]);
        if (blockers[k] != 0 && std::find(lits.begin(), lits.end(), blockers[k]) == lits.end())
          return "blocker " + std::to_string(blockers[k]) + " is not in the clause at node " + std::to_string(list[k]);
      }
    }
  return "";
}

}  // namespace

// Random decisions, propagation and backjumps over random 3-CNF formulas
// (three distinct variables a clause), with and without blockers: after every propagation that ends without a
// conflict, no clause is false or unit.  A blocker that skips a clause that
// is not satisfied, or a blocker list that falls out of step with its
// pointer list, leaves such a clause behind.
TEST(Deduce, PropagationLeavesNoClauseFalseOrUnit) {
  for (const bool blockers : {false, true}) {
    for (unsigned seed = 1; seed <= 30; ++seed) {
      std::mt19937 rng(seed);
      const int n = 30;
      std::string cnf = "p cnf 30 120\n";
      for (int c = 0; c < 120; ++c) {
        int vars[3];
        for (int k = 0; k < 3; ++k) {
          do vars[k] = static_cast<int>(rng() % n) + 1;
          while (std::find(vars, vars + k, vars[k]) != vars + k);
          cnf += std::to_string(rng() % 2 ? vars[k] : -vars[k]) + " ";
        }
        cnf += "0\n";
      }
      Build(cnf);
      PointerBlockers = blockers;
      BuildPool(InitialPoolTop);  // the pointer lists again, now with blockers beside them
      Deduction& d = *TheDeduction;
      for (int step = 0; step < 400; ++step) {
        const DeduceResult r = d.Deduce();
        if (r == DeduceResult::Conflict) {
          if (CurrentDLevel == 0) break;
          FlushQueue();
          const int to = static_cast<int>(rng() % static_cast<unsigned>(CurrentDLevel));
          for (int l = CurrentDLevel; l > to; --l) TheDiagnose->UndoLevel(l);
          CurrentDLevel = to;
          continue;
        }
        const std::string fault = PropagationFault();
        ASSERT_EQ("", fault) << "seed " << seed << (blockers ? " with" : " without") << " blockers, step " << step;
        std::vector<int> open;
        for (int v = 1; v <= n; ++v)
          if (Vars.VarValue[v] == 0) open.push_back(v);
        if (open.empty()) {
          // Everything assigned: start again from a random level.
          const int to = static_cast<int>(rng() % static_cast<unsigned>(CurrentDLevel + 1));
          for (int l = CurrentDLevel; l > to; --l) TheDiagnose->UndoLevel(l);
          CurrentDLevel = to;
          continue;
        }
        const int v = open[rng() % open.size()];
        Decide(rng() % 2 ? v : -v);
      }
      ResetForTest();
    }
  }
}
