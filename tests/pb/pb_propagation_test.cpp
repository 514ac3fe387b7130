// PB propagation (sums, positions, status, implications) and the
// explanation of violated constraints.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "deduce/Deduction.h"
#include "diagnose/Diagnose.h"
#include "driver/Objects.h"
#include "driver/Options.h"
#include "pb/PBConst.h"
#include "state/SolverState.h"
#include "support/TestSupport.h"

using namespace draxen_test;

namespace {

using Lists = std::vector<std::vector<int>>;

class PBPropagation : public testing::Test {
 protected:
  void SetUp() override { ResetForTest(); }
  void TearDown() override { ResetForTest(); }

  static void Build(const std::string& cnf, const std::string& pb) {
    ResetForTest();
    UsePB = true;
    SummarizedOutput = true;
    RandomSeed = 1;
    BuildCnf(cnf);
    BuildPB(pb);
  }
  // Assigns lit at the current level the way propagation does, without
  // walking clauses or collecting implications.  Returns true on a conflict.
  static bool Assign(int lit) {
    const int v = LitVar(lit);
    Vars.VarValue[v] = LitSign(lit);
    Vars.VarDLevel[v] = CurrentDLevel;
    LevelVars[CurrentDLevel].push_back(v);
    return ThePBConst->updatePBOnAssign(v, LitSign(lit));
  }
  static PB_CONSTRAINT& C(int k) { return ThePBConst->PBConstraints[k]; }
};

TEST_F(PBPropagation, ImplicationsAndTheirReasons) {
  struct Case {
    const char* name;
    const char* pb;
    std::vector<int> assigned;
    Lists implications;
  };
  const Case cases[] = {
      {"x1 + x2 + x3 >= 2 with x1 false", "# PBType : GE\n# PBGoal : 2\n# NumCoef : 3\nv1 c1\nv2 c1\nv3 c1\n",
       {-1}, {{2}, {3}, {0, 1}}},
      {"2 x1 + x2 <= 2 with x1 true", "# PBType : SE\n# PBGoal : 2\n# NumCoef : 2\nv1 c2\nv2 c1\n",
       {1}, {{-2}, {0, 1}}},
      {"GE: only the literals whose coefficient exceeds the slack",
       "# PBType : GE\n# PBGoal : 5\n# NumCoef : 4\nv1 c4\nv2 c3\nv-3 c2\nv4 c1\n", {-2}, {{1}, {0, 2}}},
      {"SE: reasons are the true literals, largest first",
       "# PBType : SE\n# PBGoal : 6\n# NumCoef : 4\nv1 c1\nv2 c4\nv3 c3\nv-4 c2\n", {1, -4}, {{-2}, {0, 4, 1}}},
      {"E: both sides form a group", "# PBType : E\n# PBGoal : 2\n# NumCoef : 3\nv1 c2\nv2 c1\nv3 c1\n",
       {1}, {{-2}, {-3}, {0, 1}}},
      {"a 0 term is neither forced nor a reason",
       "# PBType : SE\n# PBGoal : 3\n# NumCoef : 4\nv1 c2\nv2 c1\nv3 c1\nv-3 c1\n", {3, 1}, {{-2}, {0, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build("p cnf 4 0\n", c.pb);
    CurrentDLevel = 1;
    for (int lit : c.assigned) ASSERT_FALSE(Assign(lit));
    const int before = ThePBConst->numPBImpl;
    int listed = 0;
    for (const auto& list : c.implications) listed += list[0] != 0;
    if (listed > 0) {
      EXPECT_EQ(C(0).status, PB_IMPLYING);
    }
    EXPECT_EQ(ThePBConst->collectPBImplications(), listed);
    EXPECT_EQ(ThePBConst->pbImplications, c.implications);
    EXPECT_EQ(ThePBConst->numPBImpl, before + listed);
  }
}

// Propagation takes the PB-implied literals with their reasons.
TEST_F(PBPropagation, DeduceAssignsImpliedLiteralsWithPBReasons) {
  Build("p cnf 3 0\n", "# PBType : GE\n# PBGoal : 2\n# NumCoef : 3\nv1 c1\nv2 c1\nv3 c1\n");
  ++CurrentDLevel;
  ImplQueue.push_back(-1);
  ASSERT_EQ(TheDeduction->Deduce(), 0);
  for (int v : {2, 3}) {
    EXPECT_EQ(Vars.VarValue[v], 1) << v;
    EXPECT_EQ(Vars.VarDLevel[v], 1) << v;
    EXPECT_EQ(Vars.VarReasonKind[v], kReasonPB) << v;
    EXPECT_EQ(Vars.VarReason[v], std::vector<int>{1}) << v;
  }
  EXPECT_EQ(C(0).status, PB_SATISFIED);
  EXPECT_EQ(ThePBConst->numPBImpl, 2);
}

TEST_F(PBPropagation, LiteralsForcedAtLevelZero) {
  struct Case {
    const char* name;
    const char* pb;
    std::vector<int> forced;
  };
  const Case cases[] = {
      {"E 3 x1 + x2 = 2: the SE side, then the GE side", "# PBType : E\n# PBGoal : 2\n# NumCoef : 2\nv1 c3\nv2 c1\n",
       {-1, 1}},
      {"SE with a negative goal forces every literal false",
       "# PBType : SE\n# PBGoal : -1\n# NumCoef : 2\nv1 c1\nv-2 c1\n", {-1, 2}},
      {"GE at its total forces everything", "# PBType : GE\n# PBGoal : 3\n# NumCoef : 2\nv-1 c2\nv2 c1\n",
       {-1, 2}},
      {"constraints in order", "# PBType : GE\n# PBGoal : 1\n# NumCoef : 1\nv3 c1\n"
                               "# PBType : SE\n# PBGoal : 0\n# NumCoef : 1\nv-2 c5\n", {3, 2}},
      {"nothing forced", "# PBType : GE\n# PBGoal : 1\n# NumCoef : 2\nv1 c1\nv2 c1\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build("p cnf 3 0\n", c.pb);
    ThePBConst->findInitUnitLits(-1);
    EXPECT_EQ(ThePBConst->initUnitLits, c.forced);
    EXPECT_EQ(ThePBConst->numPBImpl, static_cast<int>(c.forced.size()));
  }
}

TEST_F(PBPropagation, NegativeSEGoalConflictsAtItsFirstEvaluation) {
  Build("p cnf 2 0\n", "# PBType : SE\n# PBGoal : -1\n# NumCoef : 2\nv1 c1\nv2 c1\n");
  EXPECT_TRUE(Assign(-1));
  EXPECT_EQ(C(0).status, PB_CONFLICT);
  EXPECT_EQ(ThePBConst->numPBConflicts, 1);
}

// Sums and positions follow every assignment and undo; undoing everything
// restores the start values.
TEST_F(PBPropagation, SumsAndPositionsFollowAssignmentsAndUndo) {
  const std::string pb =
      "# PBType : GE\n# PBGoal : 6\n# NumCoef : 5\nv1 c3\nv-2 c3\nv3 c2\nv4 c5\nv-6 c1\n"
      "# PBType : SE\n# PBGoal : 7\n# NumCoef : 6\nv2 c4\nv3 c4\nv-5 c2\nv6 c2\nv7 c1\nv-8 c6\n"
      "# PBType : E\n# PBGoal : 5\n# NumCoef : 4\nv-1 c2\nv5 c2\nv7 c3\nv8 c1\n"
      "# PBType : SE\n# PBGoal : 3\n# NumCoef : 3\nv1 c1\nv1 c2\nv-4 c1\n";
  Build("p cnf 8 0\n", pb);
  std::mt19937 gen(7);
  auto check = [](const char* when) {
    for (const PB_CONSTRAINT& c : ThePBConst->PBConstraints) {
      SCOPED_TRACE(testing::Message() << when << ", constraint " << c.index);
      int trueSum = 0, falseSum = 0;
      int firstFree = static_cast<int>(c.lits.size());
      int firstTrue = firstFree, firstFalse = firstFree;
      for (int j = static_cast<int>(c.lits.size()) - 1; j >= 0; --j) {
        const PB_LITERAL& l = c.lits[j];
        const int value = Vars.VarValue[l.var] * (l.positive ? 1 : -1);
        if (value == 1) trueSum += l.coef, firstTrue = j;
        if (value == -1) falseSum += l.coef, firstFalse = j;
        if (value == 0) firstFree = j;
      }
      ASSERT_EQ(c.trueSum, trueSum);
      ASSERT_EQ(c.maxSum, c.totalSum - falseSum);
      ASSERT_EQ(c.firstFree, firstFree);
      ASSERT_LE(c.firstTrue, firstTrue);
      ASSERT_LE(c.firstFalse, firstFalse);
    }
  };
  for (int round = 0; round < 200; ++round) {
    const int levels = 1 + static_cast<int>(gen() % 4);
    for (int level = 1; level <= levels; ++level) {
      CurrentDLevel = level;
      for (int k = 0; k < 2; ++k) {
        const int v = 1 + static_cast<int>(gen() % 8);
        if (Vars.VarValue[v] != 0) continue;
        Assign(gen() & 1 ? v : -v);
        check("after an assignment");
      }
    }
    const int keep = static_cast<int>(gen() % static_cast<unsigned>(levels + 1));
    for (int level = levels; level > keep; --level) {
      TheDiagnose->UndoLevel(level);
      check("after an undo");
    }
    for (int level = keep; level >= 1; --level) TheDiagnose->UndoLevel(level);
    CurrentDLevel = 0;
    if (HasFailure()) break;
  }
  for (const PB_CONSTRAINT& c : ThePBConst->PBConstraints) {
    EXPECT_EQ(c.trueSum, 0);
    EXPECT_EQ(c.maxSum, c.totalSum);
  }
  for (int v = 1; v <= 8; ++v) EXPECT_FALSE(ThePBConst->varInSums[v]);
}

TEST_F(PBPropagation, ExplanationsListTheShortestSufficientPrefix) {
  struct Case {
    const char* name;
    const char* pb;
    std::vector<int> assigned;  // the last one violates the constraint
    std::vector<int> explanation;
  };
  const Case cases[] = {
      {"x1 + x2 + x3 <= 1 with x1, x2 true", "# PBType : SE\n# PBGoal : 1\n# NumCoef : 3\nv1 c1\nv2 c1\nv3 c1\n",
       {1, 2}, {1, 2}},
      {"3 x1 + 2 x2 + x3 >= 4 with x1 false",
       "# PBType : GE\n# PBGoal : 4\n# NumCoef : 3\nv1 c3\nv2 c2\nv3 c1\n", {-1}, {1}},
      {"SE: stops once the true weight exceeds the goal",
       "# PBType : SE\n# PBGoal : 4\n# NumCoef : 4\nv1 c1\nv2 c2\nv3 c3\nv4 c4\n", {1, 2, 4}, {4, 2}},
      {"GE: false literals up to a weight above totalSum - goal",
       "# PBType : GE\n# PBGoal : 6\n# NumCoef : 4\nv1 c1\nv-2 c2\nv3 c3\nv4 c4\n", {-1, 2, -3}, {3, 2}},
      {"E violated on its SE side", "# PBType : E\n# PBGoal : 1\n# NumCoef : 2\nv1 c1\nv2 c1\n", {1, 2}, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build("p cnf 4 0\n", c.pb);
    CurrentDLevel = 1;
    for (std::size_t k = 0; k < c.assigned.size(); ++k)
      ASSERT_EQ(Assign(c.assigned[k]), k + 1 == c.assigned.size());
    EXPECT_EQ(C(0).status, PB_CONFLICT);
    EXPECT_EQ(ThePBConst->conflictVars, c.explanation);
    EXPECT_EQ(ThePBConst->numPBConflicts, 1);
    EXPECT_EQ(ThePBConst->maxLitsInPBConflict, static_cast<int>(c.explanation.size()));
  }
}

TEST_F(PBPropagation, ConflictCountersAccumulate) {
  Build("p cnf 5 0\n",
        "# PBType : SE\n# PBGoal : 2\n# NumCoef : 3\nv1 c1\nv2 c1\nv3 c1\n"
        "# PBType : SE\n# PBGoal : 4\n# NumCoef : 5\nv1 c1\nv2 c1\nv3 c1\nv4 c1\nv5 c1\n"
        "# PBType : SE\n# PBGoal : 1\n# NumCoef : 2\nv1 c1\nv2 c1\n");
  for (int v = 1; v <= 5; ++v) Assign(v);
  ThePBConst->numPBConflicts = 0;
  ThePBConst->maxLitsInPBConflict = 0;
  const std::size_t sizes[] = {3, 5, 2};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(ThePBConst->checkStatusPB(k, false), PB_CONFLICT);
    EXPECT_EQ(ThePBConst->conflictVars.size(), sizes[k]);
  }
  EXPECT_EQ(ThePBConst->numPBConflicts, 3);
  EXPECT_EQ(ThePBConst->maxLitsInPBConflict, 5);

  // Without explanation nothing changes.
  const std::vector<int> last = ThePBConst->conflictVars;
  EXPECT_EQ(ThePBConst->checkStatusPB(1, true), PB_CONFLICT);
  EXPECT_EQ(ThePBConst->conflictVars, last);
  EXPECT_EQ(ThePBConst->numPBConflicts, 3);
  EXPECT_EQ(ThePBConst->maxLitsInPBConflict, 5);
}

TEST_F(PBPropagation, OnlyTheFirstViolatedConstraintIsExplained) {
  Build("p cnf 3 0\n",
        "# PBType : SE\n# PBGoal : 1\n# NumCoef : 2\nv1 c1\nv2 c1\n"
        "# PBType : SE\n# PBGoal : 1\n# NumCoef : 2\nv2 c1\nv3 c1\n");
  ASSERT_FALSE(Assign(1));
  ASSERT_FALSE(Assign(3));
  EXPECT_TRUE(Assign(2));
  EXPECT_EQ(C(0).status, PB_CONFLICT);
  EXPECT_EQ(C(1).status, PB_CONFLICT);
  EXPECT_EQ(ThePBConst->conflictVars, (std::vector<int>{1, 2}));
  EXPECT_EQ(ThePBConst->numPBConflicts, 1);

  // The literal made true comes before the one made false.
  Build("p cnf 3 0\n",
        "# PBType : GE\n# PBGoal : 1\n# NumCoef : 2\nv1 c1\nv2 c1\n"
        "# PBType : SE\n# PBGoal : 0\n# NumCoef : 2\nv-1 c1\nv3 c1\n");
  ASSERT_FALSE(Assign(-2));
  EXPECT_TRUE(Assign(-1));
  EXPECT_EQ(ThePBConst->conflictVars, std::vector<int>{1});
  EXPECT_EQ(C(1).status, PB_CONFLICT);
  EXPECT_EQ(C(0).status, PB_CONFLICT);
  EXPECT_EQ(ThePBConst->numPBConflicts, 1);
  EXPECT_EQ(ThePBConst->maxLitsInPBConflict, 1);
}

// A PB conflict found by propagation is learned from like a clause conflict.
TEST_F(PBPropagation, PBConflictIsLearnedFrom) {
  // x1 makes the clause (-1 2) imply x2, which breaks x1 + x2 + x3 <= 1.
  Build("p cnf 3 1\n-1 2 0\n", "# PBType : SE\n# PBGoal : 1\n# NumCoef : 3\nv1 c1\nv2 c1\nv3 c1\n");
  ++CurrentDLevel;
  ImplQueue.push_back(1);
  ASSERT_EQ(TheDeduction->Deduce(), 1);
  EXPECT_EQ(ExistConflict, 4);
  EXPECT_EQ(ThePBConst->conflictVars, (std::vector<int>{1, 2}));
  EXPECT_FALSE(TheDiagnose->Backtrack());
  EXPECT_EQ(Clauses.back(), std::vector<int>{-1});
  EXPECT_EQ(CurrentDLevel, 0);
  EXPECT_EQ(ImplQueue, std::vector<int>{-1});
  // Undoing level 1 put the sums back.
  EXPECT_EQ(C(0).trueSum, 0);
  EXPECT_EQ(C(0).maxSum, 3);
  ASSERT_EQ(TheDeduction->Deduce(), 0);
  EXPECT_EQ(Vars.VarValue[1], -1);
  EXPECT_EQ(Vars.VarDLevel[1], 0);
}

}  // namespace
