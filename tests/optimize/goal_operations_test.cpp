// The objective's goal operations, the lower bound from disjoint clauses,
// RecordBest and the rebuild for a loosened goal.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "decision/Decision.h"
#include "deduce/Deduction.h"
#include "diagnose/Diagnose.h"
#include "ground/Objects.h"
#include "ground/Options.h"
#include "optimize/Solve.h"
#include "pb/PBConst.h"
#include "search/Search.h"
#include "state/SolverState.h"
#include "support/TestSupport.h"

using namespace draxen_test;

namespace {

// The solver keeps its state in globals, so it is reset on both sides of each test to keep one
// test's clauses, options and assignments out of the next.
class GoalOperations : public testing::Test {
 protected:
  void SetUp() override { ResetForTest(); }
  void TearDown() override { ResetForTest(); }

  // The reset comes first so that one test can build several problems in turn, and the options are
  // set after it and before the input is read. Anything a test wants to change for a single case,
  // such as SummarizedOutput, has to be set after this call.
  static void Build(const std::string& cnf, const std::string& pb, int heuristic = 0) {
    ResetForTest();
    DecisionHeuristic = static_cast<int8_t>(heuristic);
    UsePB = true;
    IncrementalPB = true;
    SummarizedOutput = true;
    RandomSeed = 1;
    BuildCnf(cnf);
    BuildPB(pb);
  }
  // The objective 4 x1 + 3 x2 + 2 x3 + x4 (totalSum 10) of the given kind.
  static std::string Objective(const std::string& type, int goal) {
    // Any type other than GE gets the MIN header, so the equality objective "E" is declared as a
    // minimisation too.
    const std::string obj = type == "GE" ? "# PBObj : MAX\n" : "# PBObj : MIN\n";
    return "# PBType : " + type + "\n" + obj + "# PBGoal : " + std::to_string(goal) +
           "\n# NumCoef : 4\nv1 c4\nv2 c3\nv3 c2\nv4 c1\n";
  }
  // Decides each literal on a level of its own and propagates.
  static void Decide(const std::vector<int>& lits) {
    // Literals go straight into the queue, and the result of Deduce is not looked at, so a caller
    // must pass literals that lead to no conflict it needs to know about. An empty list leaves the
    // level unchanged.
    for (int lit : lits) {
      ++CurrentDLevel;
      ImplQueue.push_back(lit);
      TheDeduction->Deduce();
    }
  }
  // Looks the constraint up on each call, so it is right after every Build; a reference held
  // across a Build could dangle.
  static PB_CONSTRAINT& G() { return ThePBConst->PBConstraints[0]; }
};

TEST_F(GoalOperations, TightenAndSetGoal) {
  enum Op { Tighten, Set };
  struct Case {
    const char* type;
    int goal;
    std::vector<int> trueVars;  // the solution's value is their weight
    Op op;
    int value;
    bool changed;
    int goalAfter;
  };
  // Tightening asks for one better than the current true sum: x1 and x3 give 4 + 2 = 6, so a GE
  // goal becomes 7, while x2 alone gives 3 and an SE goal becomes 2. An SE goal stops at 0 and
  // then reports no change. Once all weight is true (10), a GE goal stays put for both operations,
  // and an E goal does not move.
  const Case cases[] = {
      {"GE", 1, {1, 2, 3, 4}, Tighten, 0, false, 1},  // 10 = totalSum: nothing better
      {"GE", 1, {1, 3}, Tighten, 0, true, 7},         // 6 -> 7
      {"SE", 5, {}, Tighten, 0, true, 0},             // 0 - 1 is below 0
      {"SE", 0, {}, Tighten, 0, false, 0},            // called again
      {"SE", 5, {2}, Tighten, 0, true, 2},
      {"E", 6, {1, 3}, Tighten, 0, false, 6},
      {"SE", 5, {}, Set, -3, true, 0},
      {"SE", 5, {}, Set, 5, true, 5},  // unchanged, still reported as changed
      {"SE", 5, {2}, Set, 2, true, 2},
      {"SE", 0, {}, Set, 3, false, 0},
      {"GE", 5, {1}, Set, 5, false, 5},  // its current goal
      {"GE", 5, {1}, Set, 8, true, 8},
      {"GE", 5, {1, 2, 3, 4}, Set, 8, false, 5},
      {"E", 6, {1, 3}, Set, 3, false, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " goal " << c.goal << (c.op == Tighten ? " tighten" : " set ")
                                    << (c.op == Set ? std::to_string(c.value) : std::string()));
    Build("p cnf 4 0\n", Objective(c.type, c.goal));
    Decide(c.trueVars);
    // Taken before the call, because moving a goal must not disturb the sums that belong to the
    // current assignment.
    const int trueSum = G().trueSum;
    const bool changed = c.op == Tighten ? ThePBConst->tightenGoal(0) : ThePBConst->setGoal(0, c.value);
    EXPECT_EQ(changed, c.changed);
    EXPECT_EQ(G().goal, c.goalAfter);
    EXPECT_EQ(G().trueSum, trueSum);  // sums are left alone
    EXPECT_EQ(G().totalSum, 10);
  }
}

TEST_F(GoalOperations, LowerBoundFromDisjointClauses) {
  struct Case {
    const char* name;
    const char* cnf;
    const char* objectiveTerms;
    int bound;
  };
  // Each clause used adds the cost of its cheapest literal, and its variables are then taken. In
  // the chain, (1 2) gives min(2, 1) = 1, (2 3) shares x2 and is dropped without taking x3, and (3
  // 4) gives min(5, 1) = 1, for a bound of 2. With coefficient -4 on x1, making x1 false costs 4,
  // so (-1 2) gives min(4, 1) = 1.
  const Case cases[] = {
      {"(1 2) (-1 3) (4 5), costs x1 3, x2 1, x3 2", "p cnf 8 3\n1 2 0\n-1 3 0\n4 5 0\n",
       "# NumCoef : 3\nv1 c3\nv2 c1\nv3 c2\n", 1},
      {"(-7 8), cost only on not x7: 8 costs nothing", "p cnf 8 1\n-7 8 0\n", "# NumCoef : 1\nv-7 c3\n", 0},
      {"(-7 8), not x7 the cheaper: read at code 7 + n", "p cnf 8 1\n-7 8 0\n", "# NumCoef : 2\nv-7 c3\nv8 c5\n", 3},
      {"a negative coefficient is a cost on the negation", "p cnf 8 1\n-1 2 0\n", "# NumCoef : 2\nv1 c-4\nv2 c1\n", 1},
      {"chains: every clause meeting a used variable is dropped", "p cnf 8 3\n1 2 0\n2 3 0\n3 4 0\n",
       "# NumCoef : 4\nv1 c2\nv2 c1\nv3 c5\nv4 c1\n", 2},
      {"one-literal clauses count", "p cnf 8 2\n6 0\n-5 0\n", "# NumCoef : 2\nv6 c4\nv-5 c2\n", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build(c.cnf, std::string("# PBType : SE\n# PBObj : MIN\n# PBGoal : 100\n") + c.objectiveTerms);
    // Loading the coefficients comes before the bound is asked for, since the bound is made up of
    // literal costs.
    ThePBConst->loadObjectiveCoefs();
    EXPECT_EQ(ThePBConst->objectiveLowerBound(), c.bound);
    EXPECT_EQ(ThePBConst->objLowerBound, c.bound);
  }
}

TEST_F(GoalOperations, LowerBoundSeesLearnedClauses) {
  // The one input clause has no literal with a cost, so the bound starts at 0. The appended clause
  // (3 4) shares no variable with it and adds min(2, 3) = 2, which shows that the second call
  // looks at the clause list anew.
  Build("p cnf 4 1\n1 2 0\n", "# PBType : SE\n# PBObj : MIN\n# PBGoal : 9\n# NumCoef : 2\nv3 c2\nv4 c3\n");
  ThePBConst->loadObjectiveCoefs();
  EXPECT_EQ(ThePBConst->objectiveLowerBound(), 0);
  Clauses.push_back({3, 4});  // as conflict analysis appends it
  EXPECT_EQ(ThePBConst->objectiveLowerBound(), 2);
}

TEST_F(GoalOperations, ObjectiveMaxLevel) {
  Build("p cnf 5 1\n5 0\n", "# PBType : SE\n# PBObj : MIN\n# PBGoal : 9\n# NumCoef : 3\nv1 c1\nv-2 c1\nv5 c1\n");
  EXPECT_EQ(ThePBConst->objectiveMaxLevel(), -1);
  TheDeduction->SetupUnitClauses();
  TheDeduction->Deduce();
  EXPECT_EQ(ThePBConst->objectiveMaxLevel(), 0);
  // These literals get levels 1 to 4. Of the objective's variables, x1 is on level 1, x2 on level
  // 3 and x5 on level 0, so the answer is 3 although the search stands on level 4. Before any
  // assignment the answer is -1.
  Decide({1, 3, -2, 4});
  EXPECT_EQ(ThePBConst->objectiveMaxLevel(), 3);
}

TEST_F(GoalOperations, CheckStatusExplainsAViolatedObjectiveOnRequest) {
  Build("p cnf 4 0\n", Objective("SE", 9));
  Decide({1, 2, 3});  // value 9
  EXPECT_EQ(ThePBConst->checkStatusPB(0, false), PB_SATISFIED);
  // The value 4 + 3 + 2 = 9 meets the goal 9 but not 8, so the constraint becomes violated without
  // any new assignment. This is what happens when a solution is found and the goal is tightened
  // behind it.
  ASSERT_TRUE(ThePBConst->tightenGoal(0));  // goal 8
  const int conflicts = ThePBConst->numPBConflicts;
  // With true the violation is reported but not counted. With false the same call adds to the
  // conflict count and leaves the responsible variables in conflictVars.
  EXPECT_EQ(ThePBConst->checkStatusPB(0, true), PB_CONFLICT);
  EXPECT_EQ(ThePBConst->numPBConflicts, conflicts);
  EXPECT_EQ(ThePBConst->checkStatusPB(0, false), PB_CONFLICT);
  EXPECT_EQ(ThePBConst->numPBConflicts, conflicts + 1);
  EXPECT_EQ(ThePBConst->conflictVars, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(ThePBConst->maxLitsInPBConflict, 3);
  EXPECT_EQ(G().status, PB_CONFLICT);
}

TEST_F(GoalOperations, RecordBestKeepsTheBestValue) {
  struct Case {
    const char* type;
    std::vector<int> values;
    int best;
  };
  // Later, worse values must not replace the best: SE with 5, 7, 2, 4 goes 5, 5, 2, 2. The single
  // 0 shows that zero counts as a recorded value.
  const Case cases[] = {
      {"GE", {5, 3, 8, 7}, 8}, {"GE", {0}, 0},   {"SE", {5, 7, 2, 4}, 2},
      {"SE", {9}, 9},          {"E", {5, 2}, 5},  // an equality objective takes the maximisation branch
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Build("p cnf 4 0\n", Objective(c.type, 3));
    for (int value : c.values) RecordBest(value);
    EXPECT_EQ(BestObjective, c.best);
  }
  // -1 stands for the objective's current value.
  Build("p cnf 4 0\n", Objective("SE", 9));
  // x2 and x4 are true, so the objective's current value is 3 + 1 = 4.
  Decide({2, 4});
  RecordBest(-1);
  EXPECT_EQ(BestObjective, 4);
}

// The rebuild returns to a fresh level-0 state: the clauses learned in the
// last search go, the pool and pointers are laid out again, every value is
// undone, and the one-literal clauses and PB-forced literals are queued.
TEST_F(GoalOperations, RebuildForNewGoal) {
  struct Case {
    bool dropLearned;
    int heuristic;
    bool quiet;
  };
  const Case cases[] = {{true, 0, false}, {false, 0, true}, {true, 1, false}};
  // The unit clause forces x1, and the second PB constraint, x5 >= 1, forces x5. These are the two
  // literals the rebuilt queue must hold, one from each source.
  const std::string cnf = "p cnf 6 3\n1 0\n-1 2 3 0\n-2 -3 4 6 0\n";
  const std::string pb =
      "# PBType : SE\n# PBObj : MIN\n# PBGoal : 3\n# NumCoef : 3\nv2 c2\nv3 c1\nv6 c1\n"
      "# PBType : GE\n# PBGoal : 1\n# NumCoef : 1\nv5 c1\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "drop " << c.dropLearned << " -D " << c.heuristic);
    Build(cnf, pb, c.heuristic);
    SummarizedOutput = c.quiet;
    const std::vector<std::vector<int>> input = Clauses.ToVectors();
    // Level 0 as Solve leaves it, then two searches' worth of learned clauses.
    TheDeduction->SetupUnitClauses();
    ASSERT_EQ(TheDeduction->Deduce(), DeduceResult::NoConflict);
    ThePBConst->findInitUnitLits(-1);
    for (int lit : ThePBConst->initUnitLits) TheDeduction->Enqueue(lit, ReasonKind::Clause);
    ASSERT_EQ(TheDeduction->Deduce(), DeduceResult::NoConflict);
    Clauses.push_back({-4, 6});  // learned in an earlier search
    // NumInputClauses marks where the last search's clauses begin. (-4 6) lies before the mark and
    // survives either way; (-2 -6), added behind it, goes when dropLearned is set. After the
    // rebuild the mark covers everything kept.
    NumInputClauses = static_cast<int>(Clauses.size());
    Clauses.push_back({-2, -6});  // learned in the last search
    Decide({2, -6});
    TheDeduction->Enqueue(-4, ReasonKind::Clause);  // left pending
    const int restarts = RestartCount;

    testing::internal::CaptureStdout();
    RebuildForNewGoal(c.dropLearned);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.quiet ? "" : "|");

    std::vector<std::vector<int>> kept = input;
    kept.push_back({-4, 6});
    if (!c.dropLearned) kept.push_back({-2, -6});
    EXPECT_EQ(Clauses.ToVectors(), kept);
    EXPECT_EQ(NumInputClauses, static_cast<int>(kept.size()));
    int nodes = 0, pointers = 0;
    for (const auto& clause : kept) {
      // One node per literal and one more per clause; a clause has two watch pointers, or one if
      // it has a single literal. Without (-2 -6) that makes 2 + 4 + 5 + 3 = 14 nodes and 1 + 2 + 2
      // + 2 = 7 pointers.
      nodes += static_cast<int>(clause.size()) + 1;
      pointers += clause.size() > 1 ? 2 : 1;
    }
    EXPECT_EQ(InitialPoolTop, nodes);
    EXPECT_EQ(PoolTop, nodes);
    EXPECT_EQ(LitPool.size(), static_cast<std::size_t>(nodes) + 5);
    int listed = 0, flagged = 0;
    // The pointers are counted twice, through the variables' lists and through the flags in the
    // pool, so an entry that is stale or missing on either side shows up.
    for (int v = 1; v <= NumVars; ++v) listed += Vars.PosPointers[v].size() + Vars.NegPointers[v].size();
    for (const LitNode& node : LitPool) flagged += node.isPointer;
    EXPECT_EQ(listed, pointers);
    EXPECT_EQ(flagged, pointers);

    EXPECT_EQ(CurrentDLevel, 0);
    for (int v = 1; v <= NumVars; ++v) {
      EXPECT_EQ(Vars.VarValue[v], 0) << v;
      EXPECT_EQ(Vars.VarDLevel[v], -1) << v;
    }
    for (const auto& level : LevelVars) EXPECT_TRUE(level.empty());
    EXPECT_EQ(ImplQueue, (std::vector<int>{1, 5}));
    EXPECT_EQ(Vars.VarImplied[4], 0);  // the stale pending mark is gone
    EXPECT_EQ(Vars.VarImplied[1], 1);
    EXPECT_EQ(Vars.VarImplied[5], 1);
    for (const PB_CONSTRAINT& con : ThePBConst->PBConstraints) {
      EXPECT_EQ(con.trueSum, 0);
      EXPECT_EQ(con.maxSum, con.totalSum);
    }
    EXPECT_EQ(RestartCount, restarts + 1);

    // The scores are copied before the second Build, which replaces the solver state they are
    // compared with.
    if (c.heuristic == 1) {
      // The scores are those of a fresh build of the kept clauses.
      const std::vector<VarScore> rebuilt = TheDecision->varScores;
      std::string text = "p cnf 6 " + std::to_string(kept.size()) + "\n";
      for (const auto& clause : kept) {
        for (int lit : clause) text += std::to_string(lit) + " ";
        text += "0\n";
      }
      Build(text, pb, 1);
      for (int v = 1; v <= NumVars; ++v) {
        EXPECT_EQ(rebuilt[v].posScore, TheDecision->varScores[v].posScore) << v;
        EXPECT_EQ(rebuilt[v].negScore, TheDecision->varScores[v].negScore) << v;
        EXPECT_NE(rebuilt[v].posSlot, NoSlot) << v;
      }
      // The state now belongs to the fresh build, so going on would test that and not the rebuild.
      continue;
    }
    // The search goes on from the rebuilt state.
    EXPECT_EQ(TheDeduction->Deduce(), DeduceResult::NoConflict);
    EXPECT_EQ(Vars.VarValue[1], 1);
    EXPECT_EQ(Vars.VarValue[5], 1);
    // The goal 3 can be met, for instance with x3 true and x2, x4 and x6 false at a cost of 1, so
    // the search must succeed with or without the learned clause.
    EXPECT_EQ(SearchLoop(), SearchResult::Sat);
  }
}

}  // namespace
