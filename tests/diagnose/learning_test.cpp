// Conflict analysis, clause learning and backtracking on small hand-built
// assignments.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "decision/Decision.h"
#include "decision/ForcedRand.h"
#include "deduce/Deduction.h"
#include "diagnose/Diagnose.h"
#include "driver/Report.h"
#include "driver/SpecifiedOutcome.h"
#include "ground/Objects.h"
#include "ground/Options.h"
#include "pb/PBConst.h"
#include "state/SolverState.h"
#include "support/TestSupport.h"

using namespace draxen_test;

namespace {

class Learning : public testing::Test {
 protected:
  void SetUp() override {
    ResetForTest();
    Quiet();
  }
  void TearDown() override { ResetForTest(); }

  static void Quiet() {
    UsePB = false;
    SummarizedOutput = true;
    RandomSeed = 1;
  }
  // Builds the formula (with an empty PB file when UsePB is on) and
  // propagates its one-literal clauses at level 0.
  void Build(const std::string& cnf) {
    BuildCnf(cnf);
    if (UsePB) BuildPB("");
    TheDeduction->SetupUnitClauses();
    ASSERT_EQ(TheDeduction->Deduce(), DeduceResult::NoConflict);
    inputClauses = Clauses.size();
  }
  // A decision: opens a level, assigns lit and propagates.  Returns Deduce's result.
  static DeduceResult DecideAndPropagate(int lit) {
    ++CurrentDLevel;
    ImplQueue.push_back(lit);
    return TheDeduction->Deduce();
  }
  // Makes the decisions in order; the last one must end in a conflict.
  static void DecideIntoConflict(const std::vector<int>& decisions) {
    for (std::size_t k = 0; k < decisions.size(); ++k) {
      const DeduceResult result = DecideAndPropagate(decisions[k]);
      ASSERT_EQ(result, k + 1 == decisions.size() ? DeduceResult::Conflict : DeduceResult::NoConflict)
          << "decision " << decisions[k];
    }
  }
  static std::vector<int> PointersIn(int from, int to) {
    std::vector<int> at;
    for (int i = from; i <= to; ++i)
      if (LitPool[i].isPointer) at.push_back(i);
    return at;
  }

  std::size_t inputClauses = 0;
};

// Learned clause, implied literal and jump for conflicts of the clause kind.
TEST_F(Learning, FirstUipClauseAndJump) {
  struct Case {
    const char* name;
    const char* cnf;
    std::vector<int> decisions;
    std::vector<int> learned;
    int impliedLit;
    int jump;
  };
  const Case cases[] = {
      {"resolution back to the decision", "p cnf 5 3\n-1 2 0\n-1 3 0\n-2 -3 -5 0\n", {5, 1}, {-5, -1}, -1, 1},
      {"implication point below the decision",
       "p cnf 5 4\n-1 4 0\n-4 2 0\n-4 3 0\n-2 -3 -5 0\n",
       {5, 1},
       {-5, -4},
       -4,
       1},
      {"level-0 variables left out", "p cnf 6 4\n6 0\n-1 2 0\n-1 3 0\n-2 -3 -5 -6 0\n", {5, 1}, {-5, -1}, -1, 1},
      {"unit learned clause jumps to 0", "p cnf 5 4\n5 0\n-1 2 0\n-1 3 0\n-2 -3 -5 0\n", {1}, {-1}, -1, 0},
      {"jump over two levels", "p cnf 7 3\n-1 2 0\n-1 3 0\n-2 -3 -5 0\n", {5, 6, 7, 1}, {-5, -1}, -1, 1},
      {"a variable repeated at the conflict level counts once",
       "p cnf 5 4\n-1 4 0\n-4 2 0\n-4 3 0\n-2 -3 -2 -5 0\n",
       {5, 1},
       {-5, -4},
       -4,
       1},
      {"a variable repeated below the conflict level enters once",
       "p cnf 5 4\n-1 4 0\n-4 2 0\n-4 3 0\n-5 -2 -3 -5 0\n",
       {5, 1},
       {-5, -4},
       -4,
       1},
      {"negative decision", "p cnf 5 3\n1 2 0\n1 3 0\n-2 -3 -5 0\n", {5, -1}, {-5, 1}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetForTest();
    Quiet();
    Build(c.cnf);
    DecideIntoConflict(c.decisions);
    const int conflictLevel = CurrentDLevel;
    const int top = PoolTop;
    Diagnose& d = *TheDiagnose;

    EXPECT_FALSE(d.Backtrack());

    const int size = static_cast<int>(c.learned.size());
    ASSERT_EQ(Clauses.size(), inputClauses + 1);
    EXPECT_EQ(Clauses.back(), c.learned);
    EXPECT_EQ(d.ncrBacktracks, c.jump == conflictLevel - 1 ? 0 : 1);
    EXPECT_EQ(d.maxJumpClause, c.jump == conflictLevel - 1 ? 0 : conflictLevel - c.jump);

    // Stored after the old top, closed by a separator; the pool ends there.
    EXPECT_EQ(PoolTop, top + size + 1);
    EXPECT_EQ(LitPool.size(), static_cast<std::size_t>(top + size + 2));
    for (int k = 0; k < size; ++k) {
      EXPECT_EQ(LitPool[top + 1 + k].var, LitVar(c.learned[k]));
      EXPECT_EQ(LitPool[top + 1 + k].sign, LitSign(c.learned[k]));
    }
    EXPECT_EQ(LitPool[PoolTop].var, 0);
    // One pointer on the implied literal, one on the literal of the jump level.
    std::vector<int> expectedPointers;
    for (int k = 0; k < size; ++k)
      if (c.learned[k] == c.impliedLit || (size > 1 && Vars.VarDLevel[LitVar(c.learned[k])] == c.jump))
        expectedPointers.push_back(top + 1 + k);
    EXPECT_EQ(PointersIn(top + 1, PoolTop), expectedPointers);

    // Back at the jump level with the implied literal queued.
    EXPECT_EQ(CurrentDLevel, c.jump);
    for (int level = c.jump + 1; level <= conflictLevel; ++level) EXPECT_TRUE(LevelVars[level].empty());
    EXPECT_EQ(ImplQueue, std::vector<int>{c.impliedLit});
    const int v = LitVar(c.impliedLit);
    EXPECT_EQ(Vars.VarImplied[v], LitSign(c.impliedLit));
    EXPECT_EQ(Vars.VarReasonKind[v], ReasonKind::Clause);
    const int implied =
        static_cast<int>(std::find(c.learned.begin(), c.learned.end(), c.impliedLit) - c.learned.begin());
    ASSERT_EQ(Vars.VarAntecedent[v], top + 1 + implied);
    EXPECT_EQ(LitPool[top + 1 + implied].var, v);
    EXPECT_EQ(LitPool[top + 1 + implied].sign, LitSign(c.impliedLit));

    // Propagation goes on from there.
    EXPECT_EQ(TheDeduction->Deduce(), DeduceResult::NoConflict);
    EXPECT_EQ(Vars.VarValue[v], LitSign(c.impliedLit));
    EXPECT_EQ(Vars.VarDLevel[v], c.jump);

    EXPECT_EQ(d.learnedCount, 1);
    EXPECT_EQ(d.minLearnedSize, size);
    EXPECT_EQ(d.maxLearnedSize, size);
  }
}

TEST_F(Learning, LongLearnedClauseIsDiscardedAboveTheSizeLimit) {
  struct Case {
    int limit;
    bool discarded;
  };
  for (const Case& c : {Case{3, true}, Case{4, false}, Case{-1, false}}) {
    SCOPED_TRACE(c.limit);
    ResetForTest();
    Quiet();
    ConflClSizeLimit = c.limit;
    Build("p cnf 7 3\n-1 2 0\n-1 3 0\n-2 -3 -5 -6 -7 0\n");
    DecideIntoConflict({5, 6, 7, 1});
    const int top = PoolTop;
    const std::size_t poolSize = LitPool.size();
    const double pointers = TheDeduction->pointers;
    Diagnose& d = *TheDiagnose;

    EXPECT_FALSE(d.Backtrack());

    EXPECT_EQ(CurrentDLevel, 3);
    EXPECT_EQ(ImplQueue, std::vector<int>{-1});
    if (c.discarded) {
      EXPECT_EQ(d.deletedClauses, 1);
      EXPECT_EQ(Clauses.size(), inputClauses);
      std::vector<int> reason = Vars.VarReason[1];  // the clause's other variables
      std::sort(reason.begin(), reason.end());
      EXPECT_EQ(reason, (std::vector<int>{5, 6, 7}));
      EXPECT_EQ(PoolTop, top);
      EXPECT_EQ(LitPool.size(), poolSize);
      EXPECT_EQ(TheDeduction->pointers, pointers);
      EXPECT_EQ(d.learnedCount, 0);
      EXPECT_EQ(d.minLearnedSize, -1);
      EXPECT_EQ(Vars.VarReasonKind[1], ReasonKind::Discarded);
    } else {
      EXPECT_EQ(d.deletedClauses, 0);
      EXPECT_EQ(Clauses.size(), inputClauses + 1);
      ASSERT_EQ(Clauses.back().size(), 4u);
      EXPECT_EQ(Clauses.back().back(), -1);  // the implication point comes last
      EXPECT_EQ(Vars.VarReasonKind[1], ReasonKind::Clause);
      EXPECT_EQ(Vars.VarAntecedent[1], top + 4);
      EXPECT_EQ(PoolTop, top + 5);
      EXPECT_EQ(TheDeduction->pointers, pointers + 1);  // the second pointer is not counted
      EXPECT_EQ(d.learnedCount, 1);
    }
    EXPECT_EQ(TheDeduction->Deduce(), DeduceResult::NoConflict);
    EXPECT_EQ(Vars.VarValue[1], -1);
    EXPECT_EQ(Vars.VarDLevel[1], 3);
  }
}

// A variable implied by a discarded clause serves as a reason in a later
// conflict through its copied variable list.
TEST_F(Learning, DiscardedReasonFeedsTheNextAnalysis) {
  ConflClSizeLimit = 2;
  Build("p cnf 7 6\n-1 2 0\n-1 3 0\n-2 -3 -5 -6 0\n1 4 0\n-4 -6 7 0\n-4 -6 -7 0\n");
  DecideIntoConflict({5, 6, 1});
  Diagnose& d = *TheDiagnose;
  // (-5 -6 -1) is too long: x1 is forced false at level 2 with the reason {5, 6}.
  ASSERT_FALSE(d.Backtrack());
  ASSERT_EQ(Vars.VarReasonKind[1], ReasonKind::Discarded);
  ASSERT_EQ(CurrentDLevel, 2);
  // x1 false implies x4, and x4 with x6 forces x7 both ways.
  ASSERT_EQ(TheDeduction->Deduce(), DeduceResult::Conflict);
  ASSERT_FALSE(d.Backtrack());
  // Resolving x7, x4 and x1 (through its list) reaches the decision x6.
  EXPECT_EQ(Clauses.back(), (std::vector<int>{-5, -6}));
  EXPECT_EQ(ImplQueue, std::vector<int>{-6});
  EXPECT_EQ(CurrentDLevel, 1);
  EXPECT_EQ(d.deletedClauses, 1);
  EXPECT_EQ(d.learnedCount, 1);
}

// The conflict itself is learned when only one of its variables lies at the
// conflict level (here through a PB explanation).
TEST_F(Learning, DirectCaseLearnsTheConflict) {
  struct Case {
    std::vector<int> conflictVars;
    std::vector<int> learned;
    int jump;
  };
  const Case cases[] = {
      {{2, 4, 3, 1}, {2, -3, -1}, 2},  // levels 2, 0, 3, 1
      {{1, 3}, {-1, -3}, 1},           // jump over level 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.conflictVars.size());
    ResetForTest();
    Quiet();
    UsePB = true;
    Build("p cnf 4 0\n");
    ImplQueue.push_back(4);  // level 0
    ASSERT_EQ(TheDeduction->Deduce(), DeduceResult::NoConflict);
    ASSERT_EQ(DecideAndPropagate(1), DeduceResult::NoConflict);
    ASSERT_EQ(DecideAndPropagate(-2), DeduceResult::NoConflict);
    ASSERT_EQ(DecideAndPropagate(3), DeduceResult::NoConflict);
    ThePBConst->conflictVars = c.conflictVars;
    ExistConflict = ConflictKind::PB;
    const int top = PoolTop;
    Diagnose& d = *TheDiagnose;

    EXPECT_FALSE(d.Backtrack());

    EXPECT_EQ(Clauses.back(), c.learned);
    EXPECT_EQ(CurrentDLevel, c.jump);
    EXPECT_EQ(ImplQueue, std::vector<int>{-3});
    const int implied = static_cast<int>(std::find(c.learned.begin(), c.learned.end(), -3) - c.learned.begin());
    EXPECT_EQ(Vars.VarAntecedent[3], top + 1 + implied);
    EXPECT_EQ(LitPool[top + 1 + implied].var, 3);
    const bool skipped = c.jump != 2;
    EXPECT_EQ(d.ncrBacktracks, skipped ? 1 : 0);
    EXPECT_EQ(d.ncrPB, skipped ? 1 : 0);
    EXPECT_EQ(d.ncrClause, 0);
    EXPECT_EQ(d.maxJumpPB, skipped ? 3 - c.jump : 0);
    EXPECT_EQ(d.maxJumpClause, 0);
  }
}

TEST_F(Learning, ConflictAtLevelZeroEndsTheSearch) {
  // A clause conflict at level 0.
  BuildCnf("p cnf 2 3\n1 0\n-1 2 0\n-1 -2 0\n");
  TheDeduction->SetupUnitClauses();
  ASSERT_EQ(TheDeduction->Deduce(), DeduceResult::Conflict);
  const std::size_t clauses = Clauses.size();
  Diagnose& d = *TheDiagnose;
  EXPECT_TRUE(d.Backtrack());
  EXPECT_EQ(d.backtracks, 1);
  EXPECT_EQ(d.ncrBacktracks, 0);
  EXPECT_EQ(d.learnedCount, 0);
  EXPECT_EQ(Clauses.size(), clauses);
  EXPECT_EQ(CurrentDLevel, 0);

  // An empty PB explanation counts as a level-0 conflict, at any level.
  ResetForTest();
  Quiet();
  UsePB = true;
  Build("p cnf 3 0\n");
  ASSERT_EQ(DecideAndPropagate(1), DeduceResult::NoConflict);
  ASSERT_EQ(DecideAndPropagate(2), DeduceResult::NoConflict);
  ThePBConst->conflictVars.clear();
  ExistConflict = ConflictKind::PB;
  EXPECT_TRUE(TheDiagnose->Backtrack());
  EXPECT_EQ(TheDiagnose->backtracks, 1);
  EXPECT_EQ(TheDiagnose->ncrBacktracks, 0);
  EXPECT_EQ(CurrentDLevel, 2);
}

TEST_F(Learning, ConflictClauseWeightsBumpByClauseSize) {
  struct Case {
    bool weights;
    int size;
    uint32_t bump;
  };
  const Case cases[] = {{true, 5, 32}, {true, 6, 16}, {true, 15, 16}, {true, 16, 1}, {false, 5, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.size << (c.weights ? " -w" : ""));
    ResetForTest();
    Quiet();
    DecisionHeuristic = 1;
    ConflictClauseWeights = c.weights;
    Build("p cnf 16 0\n");
    for (int v = 1; v <= c.size; ++v) ASSERT_EQ(DecideAndPropagate(v), DeduceResult::NoConflict);
    Diagnose& d = *TheDiagnose;
    std::vector<int> clause;
    for (int v = 1; v <= c.size; ++v) clause.push_back(-v);
    const int top = PoolTop;
    const LearnedClause learned = d.Learn(clause, -c.size, c.size);
    // The result: the clause attached after the old top, its last literal implied.
    EXPECT_EQ(learned.lits, clause);
    EXPECT_EQ(learned.impliedLit, -c.size);
    EXPECT_EQ(learned.kind, ReasonKind::Clause);
    EXPECT_EQ(learned.poolPos, top + c.size);
    EXPECT_EQ(LitPool[learned.poolPos].var, c.size);
    EXPECT_EQ(Clauses.back(), clause);
    EXPECT_EQ(CurrentDLevel, c.size);  // learning neither jumps nor queues
    EXPECT_TRUE(ImplQueue.empty());
    for (int v = 1; v <= 16; ++v) {
      EXPECT_EQ(TheDecision->varScores[v].negScore, v <= c.size ? c.bump : 0u) << v;
      EXPECT_EQ(TheDecision->varScores[v].posScore, 0u) << v;
    }
    EXPECT_EQ(learned.jumpLevel, c.size - 1);
  }
}

TEST_F(Learning, BacktrackToLevelRepeatsThatLevelsDecision) {
  for (int heuristic : {0, 1}) {
    SCOPED_TRACE(heuristic);
    ResetForTest();
    Quiet();
    DecisionHeuristic = static_cast<int8_t>(heuristic);
    Build("p cnf 8 2\n3 7 0\n-5 8 0\n");
    for (int lit : {1, -2, -3, -4, 5, 6}) ASSERT_EQ(DecideAndPropagate(lit), DeduceResult::NoConflict);
    ASSERT_EQ(CurrentDLevel, 6);
    ASSERT_EQ(Vars.VarValue[7], 1);  // implied at level 3
    fixedStartVar = 6;

    EXPECT_TRUE(TheDiagnose->BacktrackToLevel(3));

    EXPECT_EQ(CurrentDLevel, 3);
    EXPECT_EQ(ImplQueue, std::vector<int>{-3});
    EXPECT_EQ(Vars.VarImplied[3], 0);
    EXPECT_EQ(Vars.VarReasonKind[3], ReasonKind::None);
    for (int v : {3, 4, 5, 6, 7, 8}) {
      EXPECT_EQ(Vars.VarValue[v], 0) << v;
      EXPECT_EQ(Vars.VarDLevel[v], -1) << v;
    }
    for (int level = 3; level <= 6; ++level) EXPECT_TRUE(LevelVars[level].empty());
    EXPECT_EQ(Vars.VarValue[1], 1);
    EXPECT_EQ(Vars.VarValue[2], -1);
    EXPECT_EQ(LevelVars[2], std::vector<int>{2});
    EXPECT_EQ(fixedStartVar, heuristic == 0 ? 3 : 6);
    if (heuristic == 1) {
      // The undone variables are back in the buckets.
      for (int v : {3, 4, 5, 6}) {
        EXPECT_NE(TheDecision->varScores[v].posSlot, NoSlot) << v;
        EXPECT_NE(TheDecision->varScores[v].negSlot, NoSlot) << v;
      }
    }
    // The queued decision is assigned at level 3 again, with its consequences.
    EXPECT_EQ(TheDeduction->Deduce(), DeduceResult::NoConflict);
    EXPECT_EQ(Vars.VarValue[3], -1);
    EXPECT_EQ(Vars.VarDLevel[3], 3);
    EXPECT_EQ(Vars.VarValue[7], 1);
  }
}

TEST_F(Learning, UndoPutsBothLiteralsBackPositiveFirst) {
  DecisionHeuristic = 1;
  Build("p cnf 3 0\n");
  Decision& dec = *TheDecision;
  for (int v : {1, 2}) {
    dec.varScores[v].posScore = dec.varScores[v].negScore = 5;
    dec.InsertPosLit(v);
    dec.InsertNegLit(v);
  }
  ASSERT_EQ(dec.buckets[5], (std::vector<int>{1, -1, 2, -2}));
  ASSERT_EQ(DecideAndPropagate(1), DeduceResult::NoConflict);
  EXPECT_EQ(dec.buckets[5], (std::vector<int>{2, -2}));
  TheDiagnose->UndoLevel(1);
  EXPECT_EQ(dec.buckets[5], (std::vector<int>{2, -2, 1, -1}));
  EXPECT_TRUE(LevelVars[1].empty());
  EXPECT_EQ(CurrentDLevel, 1);  // UndoLevel leaves the level number to its callers
}

// -B: every B-th conflict jumps to a random lower level of the learned clause
// and queues nothing.
TEST_F(Learning, RandomBacktracks) {
  struct Case {
    const char* name;
    const char* cnf;
    std::vector<int> decisions;
    int before;  // backtracks before this conflict
    bool quiet;
    std::string mark;
    int jump;
    std::vector<int> queue;
    int ncr;
  };
  const Case cases[] = {
      {"ninth conflict: ordinary", "p cnf 5 3\n-1 2 0\n-1 3 0\n-2 -3 -5 0\n", {5, 1}, 8, false, "", 1, {-1}, 0},
      {"tenth conflict, no level strictly between 0 and the jump",
       "p cnf 5 3\n-1 2 0\n-1 3 0\n-2 -3 -5 0\n",
       {5, 1},
       9,
       false,
       "B",
       1,
       {},
       0},
      {"tenth conflict under -E", "p cnf 5 3\n-1 2 0\n-1 3 0\n-2 -3 -5 0\n", {5, 1}, 9, true, "", 1, {}, 0},
      {"twentieth conflict, level 1 is the only candidate",
       "p cnf 6 3\n-1 2 0\n-1 3 0\n-2 -3 -5 -6 0\n",
       {5, 6, 1},
       19,
       false,
       "B",
       1,
       {},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetForTest();
    Quiet();
    RandomBacktracks = 10;
    Build(c.cnf);
    SummarizedOutput = c.quiet;
    DecideIntoConflict(c.decisions);
    const std::size_t clauses = Clauses.size();
    TheDiagnose->backtracks = c.before;
    testing::internal::CaptureStdout();
    const bool unsat = TheDiagnose->Backtrack();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.mark);
    EXPECT_FALSE(unsat);
    EXPECT_EQ(CurrentDLevel, c.jump);
    EXPECT_EQ(ImplQueue, c.queue);
    EXPECT_EQ(Clauses.size(), clauses + 1);  // the learned clause is stored anyway
    EXPECT_EQ(TheDiagnose->ncrBacktracks, c.ncr);
  }
}

TEST_F(Learning, RandomBacktrackWithTheLearnedClauseDiscardedAndNoClauses) {
  UsePB = true;
  RandomBacktracks = 1;
  ConflClSizeLimit = 0;
  Build("p cnf 3 0\n");
  for (int lit : {1, 2, 3}) ASSERT_EQ(DecideAndPropagate(lit), DeduceResult::NoConflict);
  ThePBConst->conflictVars = {1, 3};
  ExistConflict = ConflictKind::PB;
  EXPECT_FALSE(TheDiagnose->Backtrack());
  EXPECT_TRUE(Clauses.empty());
  EXPECT_EQ(CurrentDLevel, 1);
  EXPECT_TRUE(ImplQueue.empty());
}

TEST_F(Learning, RandomBacktrackLevelDrawsAmongTheClausesLowerLevels) {
  Build("p cnf 6 0\n");
  for (int lit : {1, 2, 3, 4, 5}) ASSERT_EQ(DecideAndPropagate(lit), DeduceResult::NoConflict);
  // Levels 1, 2, 2(dup), 5: candidates below 4 are 1 and 2; none equal to 0.
  const std::vector<int> clause = {-1, -2, -5, -2};
  struct Case {
    uint32_t draw;
    int level;
  };
  for (const Case& c : {Case{0u, 1}, Case{1073741824u, 2}, Case{2147483647u, 2}}) {
    ForcedRand forced(c.draw);
    EXPECT_EQ(TheDiagnose->RandomBacktrackLevel(clause, 4), c.level) << c.draw;
  }
  EXPECT_EQ(TheDiagnose->RandomBacktrackLevel(std::vector<int>{-5, 6}, 4), 4);  // no candidate
}

// The learning lines of the report's statistics block, up to the restarts.
std::string LearnStats() {
  std::ostringstream out;
  RecordSpecifiedCounters();
  PrintStatistics(out);
  const std::string all = out.str();
  const std::size_t from = all.find("# Learned CL");
  const std::size_t to = all.find("\nRestarts Num");
  return from == std::string::npos || to == std::string::npos ? all : all.substr(from, to - from);
}

TEST_F(Learning, LearnStatisticsInTheReport) {
  Build("p cnf 5 3\n-1 2 0\n-1 3 0\n-2 -3 -5 0\n");
  const std::size_t pool = LitPool.size();
  EXPECT_EQ(LearnStats(), "# Learned CL  : 0\tMin(-1) Max(0) \n# Deleted Cl  : 0\n# Final CL    : 3\n# Total Lits  : " +
                              std::to_string(pool) + "\n");

  DecideIntoConflict({5, 1});
  const int top = PoolTop;
  ASSERT_FALSE(TheDiagnose->Backtrack());
  EXPECT_EQ(LearnStats(),
            "# Learned CL  : 1\tMin(2) Max(2) Avg(2)\n# Deleted Cl  : 0\n# Final CL    : 4\n# Total Lits  : " +
                std::to_string(top + 4) + "\n");
}

// Consistency checks stop the program with the operation and condition named.
TEST_F(Learning, ConsistencyChecksEndTheRun) {
  UsePB = true;
  Build("p cnf 3 0\n");
  ASSERT_EQ(DecideAndPropagate(1), DeduceResult::NoConflict);
  ThePBConst->conflictVars = {1, 0};
  ExistConflict = ConflictKind::PB;
  EXPECT_EXIT(TheDiagnose->Backtrack(), testing::ExitedWithCode(1), "Diagnose.*ComputeConflictLevel.*var>0");

  Vars.VarImplied[2] = 1;
  Vars.VarReason[2] = {1, 0};
  EXPECT_EXIT(TheDiagnose->UpdateVarGetDLevelInfo(2), testing::ExitedWithCode(1),
              "Diagnose.*UpdateVarGetDLevelInfo.*\\(\\*lit_iter\\) > 0");
}

TEST_F(Learning, PBConflictInCnfOnlyModeEndsTheRun) {
  Build("p cnf 2 1\n1 2 0\n");
  ASSERT_EQ(DecideAndPropagate(1), DeduceResult::NoConflict);
  ExistConflict = ConflictKind::PB;
  EXPECT_EXIT(
      {
        std::fflush(stdout);
        dup2(STDERR_FILENO, STDOUT_FILENO);
        TheDiagnose->Backtrack();
      },
      testing::ExitedWithCode(1), "Error: FindConflictClausePB should not be called if CNF only mode \\.\\. abort!");
}

}  // namespace

namespace {

// A search that never rebuilds keeps learned clauses in the pool only; the
// list holds the newest one, which a random backtrack draws from.
TEST_F(Learning, WithoutRebuildsTheListKeepsOnlyTheNewestLearnedClause) {
  Build("p cnf 4 2\n1 2 0\n3 4 0\n");
  KeepLearnedClauses = false;
  NumInputClauses = static_cast<int>(Clauses.size());
  const std::vector<std::vector<int>> input = Clauses.ToVectors();
  const int top = PoolTop;
  auto learn = [](const std::vector<int>& clause) { TheDiagnose->Learn(clause, 0, 1); };
  const std::vector<std::vector<int>> learned = {{-1, 3}, {2, -4, 1}, {-3}, {4, -2}};
  for (const std::vector<int>& clause : learned) {
    learn(clause);
    std::vector<std::vector<int>> expected = input;
    expected.push_back(clause);
    ASSERT_EQ(Clauses.ToVectors(), expected);
  }
  // A discarded clause leaves the newest kept one in place.
  ConflClSizeLimit = 1;
  learn({1, 2, 3});
  EXPECT_EQ(Clauses.back(), learned.back());
  EXPECT_EQ(Clauses.size(), input.size() + 1);

  // The pool holds every kept learned clause, in order.
  std::vector<std::vector<int>> inPool(1);
  for (int i = top + 1; i <= PoolTop; ++i) {
    if (LitPool[i].var == 0) {
      inPool.emplace_back();
      continue;
    }
    inPool.back().push_back(static_cast<int>(LitPool[i].var) * LitPool[i].sign);
  }
  inPool.pop_back();  // after the last separator
  EXPECT_EQ(inPool, learned);
}

}  // namespace
