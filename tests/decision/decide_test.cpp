// Decisions: tie rules, random draws, the decay schedule, fixed order.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "decision/Decision.h"
#include "decision/ForcedRand.h"
#include "diagnose/Diagnose.h"
#include "ground/Objects.h"
#include "ground/Options.h"
#include "ground/Random.h"
#include "pb/PBConst.h"
#include "state/SolverState.h"
#include "support/TestSupport.h"

using namespace draxen_test;

namespace {

// Sends standard output to standard error, so that a death test can match a
// message the program writes on standard output.
void StdoutToStderr() {
  std::fflush(stdout);
  dup2(STDERR_FILENO, STDOUT_FILENO);
}

TEST(RandomIndex, StaysBelowNAlsoForTheLargestDraw) {
  {
    ForcedRand forced(2147483647u);
    ASSERT_EQ(std::rand(), 2147483647);  // the forcing itself works
  }
  struct Case {
    uint32_t draw;
    int n;
    int expected;
  };
  const Case cases[] = {
      {0u, 5, 0},          {1073741824u, 4, 2},  // floor(0.5000000002 * 4)
      {2147483646u, 7, 6}, {2147483647u, 1, 0},  // r / 2147483647 * n = n: the last entry
      {2147483647u, 7, 6}, {2147483647u, 2147483647, 2147483646},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "draw " << c.draw << " n " << c.n);
    ForcedRand forced(c.draw);
    EXPECT_EQ(RandomIndex(c.n), c.expected);
  }
}

class DecisionTest : public testing::Test {
 protected:
  void SetUp() override { ResetForTest(); }
  void TearDown() override { ResetForTest(); }

  // Score mode on a formula whose variables have no clause-given scores.
  void BuildScoreMode(int numVars) {
    DecisionHeuristic = 1;
    UsePB = false;
    SummarizedOutput = true;
    RandomSeed = 1;
    BuildCnf("p cnf " + std::to_string(numVars) + " 0\n");
    for (int v = 1; v <= numVars; ++v) Vars.VarInFormula[v] = true;
  }
  void Insert(int lit, uint32_t score) {
    VarScore& s = TheDecision->varScores[LitVar(lit)];
    if (lit > 0) {
      s.posScore = score;
      TheDecision->InsertPosLit(lit);
    } else {
      s.negScore = score;
      TheDecision->InsertNegLit(-lit);
    }
  }
  // Gives the literal lit a pointer count of n (the pointers deciding lit walks).
  static void SetPointerCount(int lit, int n) {
    std::vector<int>& list = lit > 0 ? Vars.NegPointers[lit] : Vars.PosPointers[-lit];
    list.assign(static_cast<std::size_t>(n), 1);
  }
};

// One bucket for every rule: the top score 10 holds
//   literal        -6  +4  +5  -2  +8  +2
//   pointer count   2   4   1   3   4   1
// and a lower bucket holds +1.
TEST_F(DecisionTest, TieRulesOnOneBucket) {
  struct Case {
    int rule;
    long forcedDraw;  // -1: none
    int expected;
  };
  const Case cases[] = {
      {0, -1, -6},          // first
      {1, -1, 2},           // last
      {2, 0, -6},           // random index 0
      {2, 1073741824, -2},  // floor(0.5000000002 * 6) = index 3
      {2, 2147483647, 2},   // the largest draw takes the last literal
      {3, -1, 5},           // fewest pointers, earliest of the equal ones
      {4, -1, 4},           // most pointers, earliest of the equal ones
      {5, -1, -2},          // smallest variable, -2 before +2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rule " << c.rule << " draw " << c.forcedDraw);
    ResetForTest();
    BuildScoreMode(10);
    BreakTies = static_cast<uint8_t>(c.rule);
    Insert(1, 3);
    for (int lit : {-6, 4, 5, -2, 8, 2}) Insert(lit, 10);
    SetPointerCount(-6, 2);
    SetPointerCount(4, 4);
    SetPointerCount(5, 1);
    SetPointerCount(-2, 3);
    SetPointerCount(8, 4);
    SetPointerCount(2, 1);
    ASSERT_EQ(TheDecision->buckets[10], (std::vector<int>{-6, 4, 5, -2, 8, 2}));
    int chosen;
    if (c.forcedDraw >= 0) {
      ForcedRand forced(static_cast<uint32_t>(c.forcedDraw));
      chosen = TheDecision->BreakTie();
    } else {
      chosen = TheDecision->BreakTie();
    }
    EXPECT_EQ(chosen, c.expected);
  }
}

TEST_F(DecisionTest, TieRulesOnEqualCandidatesTakeTheEarliest) {
  struct Case {
    int rule;
    std::vector<int> bucket;
    int expected;
  };
  const Case cases[] = {
      {5, {-7, 7}, -7},   {5, {7, -7}, 7}, {5, {9, -7, 7, 8}, -7}, {3, {6, -3, 4}, 6},  // equal pointer counts
      {4, {6, -3, 4}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rule " << c.rule << " first " << c.bucket.front());
    ResetForTest();
    BuildScoreMode(10);
    BreakTies = static_cast<uint8_t>(c.rule);
    for (int lit : c.bucket) {
      Insert(lit, 4);
      SetPointerCount(lit, 2);
    }
    EXPECT_EQ(TheDecision->BreakTie(), c.expected);
  }
}

TEST_F(DecisionTest, UndefinedTieRuleEndsTheRun) {
  BuildScoreMode(3);
  BreakTies = 6;
  Insert(2, 1);
  EXPECT_EXIT(
      {
        StdoutToStderr();
        TheDecision->BreakTie();
      },
      testing::ExitedWithCode(1), "Decision_V: Undefined Tie Type\\.\\.\\. die");
}

TEST_F(DecisionTest, EmptyBucketsMeanNothingLeftToDecide) {
  BuildScoreMode(3);
  EXPECT_EQ(TheDecision->BreakTie(), 0);
  EXPECT_EQ(TheDecision->RandomBucketLiteral(), 0);
  EXPECT_TRUE(TheDecision->Decide());
  EXPECT_EQ(TheDecision->decisionCount, 1);
  EXPECT_EQ(CurrentDLevel, 0);
  EXPECT_TRUE(ImplQueue.empty());
}

TEST_F(DecisionTest, RandomScoreClassTakesTheFirstLiteralOfTheDrawnClass) {
  BuildScoreMode(10);
  Insert(3, 9);
  Insert(-4, 9);
  Insert(5, 2);
  Insert(-6, 5);
  Insert(7, 5);
  const std::vector<uint32_t> heap = TheDecision->scoreHeap;
  ASSERT_EQ(heap.size(), 3u);
  for (uint32_t draw : {0u, 1073741824u, 2147483647u}) {
    SCOPED_TRACE(draw);
    const int position = draw == 0u ? 0 : (draw == 1073741824u ? 1 : 2);
    ForcedRand forced(draw);
    EXPECT_EQ(TheDecision->RandomBucketLiteral(), TheDecision->buckets[heap[position]].front());
  }
}

TEST_F(DecisionTest, ZeroInitMakesEveryScoreDecisionNegativeDespiteFlipping) {
  VsidsZeroInit = true;
  RandomFlipping = true;
  BuildScoreMode(4);
  Insert(2, 6);
  Insert(-3, 6);
  Insert(4, 1);
  int negatives = 0;
  for (int k = 0; k < 64; ++k) {
    ASSERT_FALSE(TheDecision->Decide());
    const int lit = ImplQueue.back();
    EXPECT_LT(lit, 0);
    negatives += lit < 0;
  }
  EXPECT_EQ(negatives, 64);
  EXPECT_EQ(CurrentDLevel, 64);
}

TEST_F(DecisionTest, FlippingAloneGivesBothSigns) {
  RandomFlipping = true;
  BuildScoreMode(4);
  Insert(2, 6);
  int positives = 0, negatives = 0;
  for (int k = 0; k < 64; ++k) {
    ASSERT_FALSE(TheDecision->Decide());
    const int lit = ImplQueue.back();
    ASSERT_EQ(LitVar(lit), 2);
    (lit > 0 ? positives : negatives) += 1;
  }
  EXPECT_GT(positives, 0);
  EXPECT_GT(negatives, 0);
}

// Under -p a decision gives its variable the value it had when last
// unassigned, whatever sign the heuristic, -z or -s chose; without -p, or
// for a variable never assigned, the heuristic's sign stands.
TEST_F(DecisionTest, SavedPhaseDecidesTheVariableAsItLastWas) {
  struct Case {
    const char* name;
    int heuristic;
    bool savePhases, zeroInit;
    int lastValue;  // the variable's value before it was unassigned; 0 = never assigned
    int expectedLit;
  };
  const Case cases[] = {
      {"score mode, never assigned", 1, true, false, 0, 2}, {"score mode, last false", 1, true, false, -2, -2},
      {"score mode, last true", 1, true, false, 2, 2},      {"score mode, last true beats -z", 1, true, true, 2, 2},
      {"score mode without -p", 1, false, false, -2, 2},    {"fixed order, last false", 0, true, false, -2, -2},
      {"fixed order without -p", 0, false, false, -2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetForTest();
    SavePhases = c.savePhases;
    VsidsZeroInit = c.zeroInit;
    BuildScoreMode(3);
    DecisionHeuristic = static_cast<int8_t>(c.heuristic);
    Vars.VarValue[1] = 1;  // the fixed order starts at variable 2
    if (c.heuristic == 1) Insert(2, 6);
    if (c.lastValue != 0) {
      // Assigned at level 1 as propagation does it, then unassigned by a backjump.
      if (c.heuristic == 1) {
        TheDecision->RemovePosLit(2);
        TheDecision->RemoveNegLit(2);
      }
      Vars.VarValue[2] = LitSign(c.lastValue);
      Vars.VarDLevel[2] = 1;
      LevelVars[1].push_back(2);
      TheDiagnose->UndoLevel(1);
    }
    ASSERT_FALSE(TheDecision->Decide());
    EXPECT_EQ(c.expectedLit, ImplQueue.back());
  }
}

// The decay divides the scores by 8 at the decisions 2000, 4000 and 6010 and
// writes "*" each time.
TEST_F(DecisionTest, DecaysFallOnDecisions2000And4000And6010) {
  BuildScoreMode(2);
  SummarizedOutput = false;
  Insert(1, 4096);
  std::vector<int> decayedAt;
  testing::internal::CaptureStdout();
  for (int k = 0; k < 6100; ++k) {
    const uint32_t before = TheDecision->varScores[1].posScore;
    ASSERT_FALSE(TheDecision->Decide());
    ASSERT_EQ(ImplQueue.back(), 1);  // the literal chosen before the decay is pushed
    if (TheDecision->varScores[1].posScore != before) {
      decayedAt.push_back(TheDecision->decisionCount);
      EXPECT_EQ(TheDecision->varScores[1].posScore, before / 8);
    }
  }
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(decayedAt, (std::vector<int>{2000, 4000, 6010}));
  EXPECT_EQ(out, "***");
}

TEST_F(DecisionTest, DecayMissedOnItsExactCountNeverComes) {
  BuildScoreMode(2);
  SummarizedOutput = false;
  TheDecision->decisionCount = 1999;
  // Call 2000 finds nothing to decide.
  EXPECT_TRUE(TheDecision->Decide());
  EXPECT_EQ(TheDecision->decisionCount, 2000);
  Insert(1, 4096);
  testing::internal::CaptureStdout();
  for (int k = 0; k < 6000; ++k) ASSERT_FALSE(TheDecision->Decide());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(TheDecision->varScores[1].posScore, 4096u);
}

TEST_F(DecisionTest, ScoreModeUnderEOutputWritesNoDecayMark) {
  BuildScoreMode(2);
  SummarizedOutput = true;
  Insert(1, 64);
  TheDecision->decisionCount = 1999;
  testing::internal::CaptureStdout();
  ASSERT_FALSE(TheDecision->Decide());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(TheDecision->varScores[1].posScore, 8u);
}

// Fixed order on variables 1..6, of which 6 occurs nowhere and 3 has phase 0.
TEST_F(DecisionTest, FixedOrderScansFromTheStartAndWrapsOnlyWithRestarts) {
  struct Case {
    const char* name;
    double restart;
    int start;
    std::vector<int> assigned;
    int randomLeft;
    long forcedDraw;
    bool expectDone;
    int expectedLit;
    int expectedStart;
  };
  const Case cases[] = {
      {"first variable", 0, 1, {}, 0, -1, false, 1, 1},
      {"phase 0 decides false", 0, 3, {}, 0, -1, false, -3, 3},
      {"assigned ones skipped", 0, 1, {1, 2}, 0, -1, false, -3, 3},
      {"no look below the start without -S", 0, 4, {4, 5}, 0, -1, true, 0, 4},
      {"second scan under -S", 100, 4, {4, 5}, 0, -1, false, 1, 1},
      {"second scan skips assigned", 100, 4, {1, 2, 4, 5}, 0, -1, false, -3, 3},
      {"everything assigned under -S", 100, 4, {1, 2, 3, 4, 5}, 0, -1, true, 0, 4},
      {"start beyond the variables", 100, 9, {}, 0, -1, false, 1, 1},
      {"random start, largest draw", 0, 1, {}, 1, 2147483647, true, 0, 6},
      {"random start, largest draw, -S", 100, 1, {}, 1, 2147483647, false, 1, 1},
      {"random start in the middle", 0, 1, {}, 1, 1073741824, false, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetForTest();
    UsePB = false;
    SummarizedOutput = true;
    RandomSeed = 1;
    RandomRestart = c.restart;
    BuildCnf("p cnf 6 3\n1 2 0\n3 4 0\n5 -1 0\n");
    Vars.VarPhase[3] = 0;
    for (int v : c.assigned) Vars.VarValue[v] = 1;
    fixedStartVar = c.start;
    TheDecision->randomDecisionsLeft = static_cast<uint8_t>(c.randomLeft);
    bool done;
    if (c.forcedDraw >= 0) {
      ForcedRand forced(static_cast<uint32_t>(c.forcedDraw));
      done = TheDecision->Decide();
    } else {
      done = TheDecision->Decide();
    }
    EXPECT_EQ(done, c.expectDone);
    if (!c.expectDone) {
      ASSERT_EQ(ImplQueue.size(), 1u);
      EXPECT_EQ(ImplQueue.back(), c.expectedLit);
      EXPECT_EQ(CurrentDLevel, 1);
      EXPECT_EQ(Vars.VarImplied[LitVar(c.expectedLit)], 0);
    } else {
      EXPECT_TRUE(ImplQueue.empty());
      EXPECT_EQ(CurrentDLevel, 0);
    }
    EXPECT_EQ(fixedStartVar, c.expectedStart);
    EXPECT_EQ(TheDecision->randomDecisionsLeft, 0);
  }
}

TEST_F(DecisionTest, FormulaWithoutVariablesDecidesNothing) {
  for (int heuristic : {0, 1}) {
    SCOPED_TRACE(heuristic);
    ResetForTest();
    DecisionHeuristic = static_cast<int8_t>(heuristic);
    UsePB = false;
    SummarizedOutput = true;
    RandomSeed = 1;
    RandomRestart = 10;
    BuildCnf("p cnf 0 0\n");
    TheDecision->randomDecisionsLeft = 3;
    EXPECT_TRUE(TheDecision->Decide());
    EXPECT_TRUE(ImplQueue.empty());
    EXPECT_EQ(CurrentDLevel, 0);
  }
}

// Under -v the listed variables come first; once they all have values,
// nothing is left to decide only when the assignment settles the formula
// whatever the other variables become. Otherwise the lowest unassigned
// variable of the formula is decided with its VarPhase sign.
//   clauses  (1 2) (-3 4 5) (2 -2 7)   the last one holds anyway; 6 occurs nowhere
//   PB rows  x4 + x5 + x7 >= 2,  2 x2 + x5 + x7 <= 3, objective MIN 2 x7 (<= 2)
// Only variable 3 is listed.
TEST_F(DecisionTest, ExhaustedPiListDecidesUnlistedVariablesUntilTheFormulaIsSettled) {
  const char* const clauses = "p cnf 7 3\n1 2 0\n-3 4 5 0\n2 -2 7 0\n";
  const char* const pb =
      "# PBType : GE\n# PBGoal : 2\n# NumCoef : 3\nv4 c1\nv5 c1\nv7 c1\n"
      "# PBType : SE\n# PBGoal : 3\n# NumCoef : 3\nv2 c2\nv5 c1\nv7 c1\n"
      "# PBType : SE\n# PBObj : MIN\n# PBGoal : 2\n# NumCoef : 1\nv7 c2\n";
  struct Case {
    const char* name;
    int heuristic;
    bool withPB, optimize, zeroFirst, flipping;
    std::vector<int> assigned;  // literals set before the call
    std::vector<int> phase0;    // variables given VarPhase 0
    int expected;               // decided literal, 0 = nothing left to decide
  };
  const Case cases[] = {
      {"the listed variable first", 0, false, false, false, false, {}, {}, 3},
      {"open clause: the lowest unassigned variable", 0, false, false, false, false, {3}, {}, 1},
      {"phase 0 decides false", 0, false, false, false, false, {3}, {1}, -1},
      {"lowest of the formula, not of the open clause", 0, false, false, false, false, {3, 1}, {}, 2},
      {"every clause holds: 2, 5, 7 stay open", 0, false, false, false, false, {3, 1, 4}, {}, 0},
      {"the listed variable settles its clause", 0, false, false, false, false, {-3, 1}, {}, 0},
      {"everything assigned", 0, false, false, false, false, {3, 1, 4, 2, 5, 7}, {}, 0},
      {"score mode, listed first: -3 has the score", 1, false, false, false, false, {}, {}, -3},
      {"score mode: no flip of an unlisted decision", 1, false, false, false, true, {3}, {}, 1},
      {"score mode under -z", 1, false, false, true, false, {3}, {}, -1},
      {"score mode, settled", 1, false, false, false, false, {3, 1, 4}, {}, 0},
      {"GE row below its goal", 0, true, false, false, false, {3, 1, 4}, {}, 2},
      {"SE row that may still pass its goal", 0, true, false, false, false, {3, 1, 4, 5}, {}, 2},
      {"rows settled, 7 open", 0, true, false, false, false, {3, 1, 4, 5, -2}, {}, 0},
      {"-I: the objective needs its variables", 0, true, true, false, false, {3, 1, 4, 5, -2}, {}, 7},
      {"-I: objective assigned", 0, true, true, false, false, {3, 1, 4, 5, -2, -7}, {}, 0},
      {"-I in score mode", 1, true, true, false, false, {3, 1, 4, 5, -2}, {}, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetForTest();
    DecisionHeuristic = static_cast<int8_t>(c.heuristic);
    UsePB = c.withPB;
    IncrementalPB = c.optimize;
    VsidsZeroInit = c.zeroFirst;
    RandomFlipping = c.flipping;
    SummarizedOutput = true;
    RandomSeed = 1;
    UsePiFile = true;
    PiVars = {false, false, false, true};
    BuildCnf(clauses);
    if (c.withPB) BuildPB(pb);
    for (int v : c.phase0) Vars.VarPhase[v] = 0;
    for (int lit : c.assigned) {  // as propagation leaves an assignment
      const int v = LitVar(lit);
      Vars.VarValue[v] = LitSign(lit);
      Vars.VarDLevel[v] = 0;
      if (c.heuristic == 1) {
        TheDecision->RemovePosLit(v);
        TheDecision->RemoveNegLit(v);
      }
      if (c.withPB) {
        ASSERT_FALSE(ThePBConst->updatePBOnAssign(v, LitSign(lit)));
      }
    }
    fixedStartVar = 2;
    // Flipping draws at random: many calls, the same literal every time.
    for (int call = 0; call < (c.flipping ? 32 : 1); ++call) {
      ImplQueue.clear();
      CurrentDLevel = 0;
      const bool done = TheDecision->Decide();
      EXPECT_EQ(done, c.expected == 0);
      if (c.expected == 0) {
        EXPECT_TRUE(ImplQueue.empty());
        EXPECT_EQ(CurrentDLevel, 0);
      } else {
        ASSERT_EQ(ImplQueue.size(), 1u);
        EXPECT_EQ(ImplQueue.back(), c.expected);
        EXPECT_EQ(CurrentDLevel, 1);
      }
    }
    EXPECT_EQ(TheDecision->decisionCount, c.flipping ? 32 : 1);
    // The fixed-order start index follows listed decisions only.
    if (c.heuristic == 0) {
      EXPECT_EQ(fixedStartVar, c.expected == 3 ? 3 : 2);
    }
  }
}

TEST_F(DecisionTest, UnknownHeuristicEndsTheRun) {
  UsePB = false;
  SummarizedOutput = true;
  RandomSeed = 1;
  BuildCnf("p cnf 2 1\n1 2 0\n");
  DecisionHeuristic = 7;
  EXPECT_EXIT(
      {
        StdoutToStderr();
        TheDecision->Decide();
      },
      testing::ExitedWithCode(1), "Error: Decision Heur 7 doesnt exist\\.\\. exit");
}

}  // namespace
