// The ".pb" file read with 64-bit coefficients, goals and sums: the normal
// form against an exact one (goal lines after terms included), every
// overflow an error naming its line, the faults that do not depend on the
// width named as the 32-bit store names them, and the same file under the
// 32-bit store still refused as before.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "ground/InputSource.h"
#include "ground/Objects.h"
#include "ground/Options.h"
#include "pb/PBConst.h"
#include "pb/PbProblem.h"
#include "state/SolverState.h"
#include "support/Oracle64.h"
#include "support/TestSupport.h"

using namespace draxen_oracle;

namespace {

const char* const kName = "p.cnf.pb";

// Reads text as the ".pb" file of a CNF file with numVars variables, from
// memory.
PbProblem Read(const std::string& text, int numVars = 4) {
  const auto input = TextInput(text);
  return ReadPbProblem(*input, kName, numVars);
}

// The same text read into the 32-bit store, over a CNF file of numVars
// variables; the store is left in ThePBConst, unprepared (file order).
void ReadNarrow(const std::string& text, int numVars = 4) {
  draxen_test::ResetForTest();
  SummarizedOutput = true;  // no banner lines around the error
  draxen_test::BuildCnf("p cnf " + std::to_string(numVars) + " 0\n");
  ThePBConst = new PBConst();
  ThePBConst->SizeTables();
  const auto input = TextInput(text);
  ThePBConst->readPB(*input, kName);
}

// The terms of a constraint as literal -> coefficient (literal -v for not x_v).
std::map<int, Wide> TermMap(const PbConstraint& c) {
  std::map<int, Wide> m;
  for (const PbTerm& t : c.lits) m[t.positive ? t.var : -t.var] = t.coef;
  return m;
}

// Runs read in a child whose standard output goes to its standard error,
// where EXPECT_EXIT looks: one line "Error: p.cnf.pb:<message>".
#define EXPECT_READ_ERROR(read, message)    \
  EXPECT_EXIT(                              \
      {                                     \
        std::fflush(stdout);                \
        dup2(STDERR_FILENO, STDOUT_FILENO); \
        read;                               \
      },                                    \
      testing::ExitedWithCode(1), std::string("^Error: p\\.cnf\\.pb:") + (message) + "\n$")

TEST(PbProblem, WideNormalForm) {
  struct Case {
    const char* name;
    const char* text;
    long long goal;
    long long totalSum;
    std::map<int, Wide> terms;
  };
  const Case cases[] = {
      {"coefficients past 32 bits",
       "# PBType : SE\n# PBObj : MIN\n# PBGoal : 4000000000\n# NumCoef : 2\nv1 c2000000000\nv3 c2000000000\n",
       4000000000LL,
       4000000000LL,
       {{1, 2000000000}, {3, 2000000000}}},
      {"the largest coefficient alone",
       "# PBType : GE\n# PBGoal : 1\n# NumCoef : 1\nv-2 c9223372036854775807\n",
       1,
       INT64_MAX,
       {{-2, INT64_MAX}}},
      {"two coefficients summing to 2^63-1 exactly",
       "# PBType : GE\n# PBGoal : 1\n# NumCoef : 2\nv1 c4611686018427387904\nv2 c4611686018427387903\n",
       1,
       INT64_MAX,
       {{1, 4611686018427387904LL}, {2, 4611686018427387903LL}}},
      {"a negative coefficient moves to the opposite literal",
       "# PBType : GE\n# PBGoal : -4611686018427387904\n# NumCoef : 2\nv1 c-4611686018427387904\nv2 c5\n",
       0,
       4611686018427387909LL,
       {{-1, 4611686018427387904LL}, {2, 5}}},
      {"opposite literals cancel and the term goes",
       "# PBType : GE\n# PBGoal : 7\n# NumCoef : 3\nv1 c6\nv-1 c6\nv2 c1\n",
       1,
       1,
       {{2, 1}}},
      {"opposite literals merge",
       "# PBType : E\n# PBGoal : 3\n# NumCoef : 2\nv4 c3000000000\nv-4 c5000000000\n",
       -2999999997LL,
       2000000000LL,
       {{-4, 2000000000}}},
      {"the goal at the bottom of the range",
       "# PBType : SE\n# PBGoal : -9223372036854775808\n# NumCoef : 1\nv1 c1\n",
       INT64_MIN,
       1,
       {{1, 1}}},
      // A goal line gives the right-hand side as written wherever it stands in
      // its block: the terms before it keep what they moved to the goal.
      {"the goal line after a negative term", "# PBType : GE\n# NumCoef : 1\nv2 c-3\n# PBGoal : 1\n", 4, 3, {{-2, 3}}},
      {"a goal line between two term groups, merges on both sides of it",
       "# PBType : E\n# NumCoef : 2\nv1 c-2\nv2 c3\n# PBGoal : 5\n# NumCoef : 2\nv1 c5\nv-3 c-1\n",
       6,
       7,
       {{1, 3}, {2, 3}, {3, 1}}},
      {"a second goal line replaces the first, the terms' moves stay",
       "# PBType : GE\n# PBGoal : 9\n# NumCoef : 1\nv3 c-2\n# PBGoal : 1\n",
       3,
       2,
       {{-3, 2}}},
      {"a goal line after the terms lands on 2^63-1",
       "# PBType : GE\n# NumCoef : 1\nv1 c-1\n# PBGoal : 9223372036854775806\n",
       INT64_MAX,
       1,
       {{-1, 1}}},
      {"the least goal written after a move of 2^63-1",
       "# PBType : SE\n# NumCoef : 1\nv1 c-9223372036854775807\n# PBGoal : -9223372036854775808\n",
       -1,
       INT64_MAX,
       {{-1, INT64_MAX}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PbProblem p = Read(c.text);
    ASSERT_EQ(p.constraints.size(), 1u);
    EXPECT_EQ(p.constraints[0].goal, c.goal);
    EXPECT_EQ(p.constraints[0].totalSum, c.totalSum);
    EXPECT_EQ(TermMap(p.constraints[0]), c.terms);
    EXPECT_EQ(p.constraints[0].line, 1);
  }
}

// The file at a path reads as the same text from memory; a missing one is
// named.
TEST(PbProblem, ReadsAFileByItsPath) {
  Scratch scratch;
  const std::string path = scratch.Path("f.cnf.pb");
  const std::string text = "* x\n# PBType : SE\n# PBObj : MAX\n# NumCoef : 1\nv-3 c-5\n# PBGoal : 2\n";
  draxen_test::WriteFile(path, text);
  const PbProblem p = ReadPbProblem(path, 3);
  ASSERT_EQ(p.constraints.size(), 1u);
  EXPECT_EQ(p.numVars, 3);
  EXPECT_EQ(p.objIndex, 0);
  EXPECT_EQ(p.objType, ::ObjectiveKind::Max);
  EXPECT_EQ(p.constraints[0].line, 2);
  EXPECT_EQ(p.constraints[0].goal, 7);
  EXPECT_TRUE(p.constraints[0].isSE && !p.constraints[0].isGE);
  EXPECT_EQ(TermMap(p.constraints[0]), (std::map<int, Wide>{{3, 5}}));
  EXPECT_EXIT(ReadPbProblem(scratch.Path("none.cnf.pb"), 3), testing::ExitedWithCode(2),
              "Can't open File .*none\\.cnf\\.pb");
}

// Each fault of the wide reader: one line naming the file, the line and the problem.
TEST(PbProblem, OverflowsAreErrorsNamingTheLine) {
  struct Case {
    const char* name;
    const char* text;
    const char* message;  // after "Error: p.cnf.pb:"
  };
  const Case cases[] = {
      {"two coefficients sum past 64 bits",
       "* x\n# PBType : GE\n# PBGoal : 1\n# NumCoef : 2\nv1 c9223372036854775807\nv2 c1\n",
       "2: the coefficients of this constraint sum past 9223372036854775807"},
      {"a merged coefficient past 64 bits", "# PBType : GE\n# NumCoef : 2\nv1 c9223372036854775807\nv1 c1\n",
       "4: merged coefficient out of the 64-bit range"},
      {"a coefficient past 64 bits", "# PBType : GE\n# NumCoef : 1\nv1 c9223372036854775808\n",
       "3: number out of the 64-bit range"},
      {"a literal past 64 bits", "# PBType : GE\n# NumCoef : 1\nv-99999999999999999999 c1\n",
       "3: number out of the 64-bit range"},
      {"the least coefficient cannot be made positive", "# PBType : GE\n# NumCoef : 1\nv1 c-9223372036854775808\n",
       "3: coefficient out of the 64-bit range once made positive"},
      {"a goal past 64 bits", "# PBType : GE\n# PBGoal : -9223372036854775809\n", "2: number out of the 64-bit range"},
      {"a goal past 64 bits after a negative coefficient",
       "# PBType : GE\n# PBGoal : 9223372036854775807\n# NumCoef : 1\nv1 c-1\n",
       "4: goal out of the 64-bit range after normalisation"},
      {"a goal line after a negative coefficient passes 64 bits",
       "# PBType : GE\n# NumCoef : 1\nv1 c-1\n# PBGoal : 9223372036854775807\n",
       "4: goal out of the 64-bit range after normalisation"},
      {"a goal past 64 bits after a merge",
       "# PBType : GE\n# PBGoal : -9223372036854775807\n# NumCoef : 2\nv1 c5\nv-1 c3\n",
       "5: goal out of the 64-bit range after normalisation"},
      {"a count past 64 bits", "# PBType : GE\n# NumCoef : 99999999999999999999\n",
       "2: number out of the 64-bit range"},
      {"the sum of the first constraint, found when the second opens",
       "# PBType : GE\n# NumCoef : 2\nv1 c9223372036854775807\nv-2 c9\n# PBType : SE\n# NumCoef : 1\nv9 c1\n",
       "1: the coefficients of this constraint sum past 9223372036854775807"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_READ_ERROR(Read(c.text), c.message);
  }
}

// The faults that do not depend on the width: both stores stop at the same
// line with the same words.
TEST(PbProblem, FaultsNamedAsTheThirtyTwoBitStoreNamesThem) {
  struct Case {
    const char* name;
    const char* text;
    const char* message;  // after "Error: p.cnf.pb:"
  };
  const Case cases[] = {
      {"unknown type", "* c\n\n# PBType : LE\n", "3: Not Defined PBType.. LE .. exit!"},
      {"term variable outside the CNF file", "# PBType : GE\n# NumCoef : 2\nv1 c1\nv-5 c1\n",
       "4: term variable -5 outside the 4 variables of the CNF file"},
      {"a line that is no term", "# PBType : GE\n# NumCoef : 2\nv1 c1\n# PBGoal : 1\n",
       "4: expected a term line \"v<literal> c<coefficient>\""},
      {"fewer term lines than announced", "# PBType : GE\n# NumCoef : 3\nv1 c1\nv2 c1\n",
       "4: the file ends after 2 of 3 announced term lines"},
      {"a count before any type line", "# NumCoef : 1\nv1 c1\n", "1: \"# NumCoef\" line before any \"# PBType\" line"},
      {"a goal that is no whole integer", "# PBType : GE\n# PBGoal : 2.5\n",
       "2: \"# PBGoal\" value \"2.5\" is not a whole integer"},
      {"a goal line without a value", "# PBType : GE\n# PBGoal :  \n", "2: \"# PBGoal\" line without a value"},
      {"a count of two numbers", "# PBType : GE\n# NumCoef : 1 1\nv1 c1\n",
       "2: \"# NumCoef\" value \"1 1\" is not a whole integer"},
      {"a term line beyond the count", "# PBType : GE\n# NumCoef : 1\nv1 c1\nv2 c1\n",
       "4: term line beyond the 1 announced by \"# NumCoef\" on line 2"},
      {"a term line of a new constraint without a count", "# PBType : GE\n# NumCoef : 1\nv1 c1\n# PBType : SE\nv2 c1\n",
       "5: term line not announced by a \"# NumCoef\" line"},
      {"zero coefficient", "# PBType : GE\n# NumCoef : 1\nv1 c0\n",
       "3: readPBFile: condition `vCoef != 0' failed: zero coefficient"},
      {"a goal line before any type line", "# PBGoal : 1\n",
       "1: readPBFile: condition `pbconstraint' failed: goal line before any \"# PBType\" line"},
      {"an objective line before any type line", "\n# PBObj : MIN\n",
       "2: readPBFile: condition `pbconstraint' failed: objective line before any \"# PBType\" line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_READ_ERROR(Read(c.text), c.message);
    EXPECT_READ_ERROR(ReadNarrow(c.text), c.message);
  }
}

// The 32-bit store keeps its limits: the same wide file is refused by draxen.
TEST(PbProblem, TheSolversOwnEngineKeepsTheThirtyTwoBitRange) {
  Scratch scratch;
  const std::string cnf = scratch.Path("p.cnf");
  draxen_test::WriteFile(cnf, "p cnf 3 0\n");
  draxen_test::WriteFile(
      cnf + ".pb",
      "# PBType : SE\n# PBObj : MIN\n# PBGoal : 4000000000\n# NumCoef : 2\nv1 c2000000000\nv3 c2000000000\n");
  const draxen_test::RunResult r = draxen_test::RunDraxen({"-E", "-f", cnf});
  EXPECT_EQ(r.status, 1);
  const std::string error = "Error: " + cnf + ".pb:3: number out of the 32-bit range\n";
  EXPECT_EQ(r.out.substr(r.out.size() - std::min(r.out.size(), error.size())), error);
  const PbProblem p = ReadPbProblem(cnf + ".pb", 3);
  EXPECT_EQ(p.objIndex, 0);
  EXPECT_EQ(p.objType, ::ObjectiveKind::Min);
}

// Random blocks with coefficients of every scale, their goal lines before,
// between and after their terms: the reader's normal form is the exact one,
// and keeps every assignment's slack (sum - goal).
TEST(PbProblem, RandomBlocksMatchTheExactNormalForm) {
  std::mt19937 rng(2027);
  for (WeightScale scale : {WeightScale::Small, WeightScale::Near2To31, WeightScale::Near2To62}) {
    for (int round = 0; round < 40; ++round) {
      const int numVars = Uniform(rng, 1, 6);
      const Problem problem = RandomWidePB(rng, numVars, scale, Chance(rng, 0.5));
      const std::string text = PBText(problem, &rng);
      SCOPED_TRACE(std::string(WeightScaleName(scale)) + "\n" + text);
      const PbProblem p = Read(text, numVars);
      ASSERT_EQ(p.constraints.size(), problem.blocks.size());
      EXPECT_EQ(p.objIndex, problem.ObjectiveBlock());
      for (std::size_t k = 0; k < problem.blocks.size(); ++k) {
        const NormalBlock n = Normalise(problem.blocks[k], numVars);
        const PbConstraint& c = p.constraints[k];
        EXPECT_EQ(WideText(c.goal), WideText(n.goal));
        EXPECT_EQ(WideText(c.totalSum), WideText(n.total));
        std::map<int, Wide> exact(n.terms.begin(), n.terms.end());
        EXPECT_TRUE(TermMap(c) == exact);
        for (Assignment a = 0; a < (Assignment{1} << numVars); ++a) {
          std::vector<bool> value(numVars + 1);
          for (int v = 1; v <= numVars; ++v) value[v] = LitTrue(v, a);
          const Wide slack = WideTermSum(problem.blocks[k].terms, a) - problem.blocks[k].goal;
          ASSERT_EQ(WideText(Wide{p.Value(static_cast<int>(k), value)} - c.goal), WideText(slack));
        }
      }
    }
  }
}

// On the files the 32-bit store takes, both stores hold the same
// constraints: the same terms in the same order (the 32-bit store keeps a
// cancelled term at 0), the same goals, types and objective.
TEST(PbProblem, TheTwoStoresAgreeOnSmallWeights) {
  std::mt19937 rng(404);
  for (int round = 0; round < 60; ++round) {
    const int numVars = Uniform(rng, 1, 7);
    const Problem problem = RandomWidePB(rng, numVars, WeightScale::Small, Chance(rng, 0.5));
    const std::string text = PBText(problem, &rng);
    SCOPED_TRACE(text);
    const PbProblem wide = Read(text, numVars);
    ReadNarrow(text, numVars);
    const PBConst& narrow = *ThePBConst;
    ASSERT_EQ(wide.constraints.size(), narrow.PBConstraints.size());
    EXPECT_EQ(wide.objIndex, narrow.objIndex);
    EXPECT_EQ(wide.objType, narrow.objType);
    for (std::size_t k = 0; k < wide.constraints.size(); ++k) {
      const PbConstraint& w = wide.constraints[k];
      const PB_CONSTRAINT& n = narrow.PBConstraints[k];
      EXPECT_EQ(w.goal, n.goal);
      EXPECT_EQ(w.isGE, n.isGE);
      EXPECT_EQ(w.isSE, n.isSE);
      EXPECT_EQ(w.objKind, n.objKind);
      std::vector<PbTerm> kept;
      for (const PB_LITERAL& l : n.lits)
        if (l.coef != 0) kept.push_back(PbTerm{l.coef, l.var, l.positive});
      ASSERT_EQ(w.lits.size(), kept.size());
      for (std::size_t j = 0; j < kept.size(); ++j) {
        EXPECT_EQ(w.lits[j].coef, kept[j].coef);
        EXPECT_EQ(w.lits[j].var, kept[j].var);
        EXPECT_EQ(w.lits[j].positive, kept[j].positive);
      }
    }
  }
  draxen_test::ResetForTest();
}

// Blocks whose exact normal form passes 64 bits are refused, never wrapped.
TEST(PbProblem, RandomBlocksPastSixtyFourBitsAreRefused) {
  std::mt19937 rng(77);
  int refused = 0;
  for (int round = 0; round < 60 && refused < 4; ++round) {
    const int numVars = Uniform(rng, 2, 6);
    const Problem problem = RandomWidePB(rng, numVars, WeightScale::Near2To62, false, false);
    bool past = false;
    for (const PBBlock& b : problem.blocks) {
      const NormalBlock n = Normalise(b, numVars);
      past = past || !FitsIn64(n.total) || !FitsIn64(n.goal);
    }
    if (!past) continue;
    ++refused;
    SCOPED_TRACE(PBText(problem));
    EXPECT_READ_ERROR(Read(PBText(problem), numVars), "[0-9]+: (.*64-bit range.*|.*sum past [0-9]+)");
  }
  EXPECT_EQ(refused, 4);
}

}  // namespace
