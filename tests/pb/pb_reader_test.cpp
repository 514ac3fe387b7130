// The PB file reader: normal form, merging, objective lines, bad input.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ground/Objects.h"
#include "ground/Options.h"
#include "pb/PBConst.h"
#include "state/SolverState.h"
#include "support/TestSupport.h"

using namespace draxen_test;

namespace {

struct Term {
  int coef;
  int var;
  bool positive;
  bool operator==(const Term& o) const { return coef == o.coef && var == o.var && positive == o.positive; }
};
std::ostream& operator<<(std::ostream& os, const Term& t) {
  return os << t.coef << (t.positive ? "*x" : "*~x") << t.var;
}

struct Expected {
  const char* type;  // "GE", "SE", "E"
  int goal;
  int objKind;  // 0 none, 1 MAX, 2 MIN
  std::vector<Term> lits;  // in file order
};

class PBReader : public testing::Test {
 protected:
  void SetUp() override {
    ResetForTest();
    UsePB = true;
    SummarizedOutput = true;
    RandomSeed = 1;
    BuildCnf("p cnf 4 0\n");
  }
  void TearDown() override { ResetForTest(); }

  // Reads the PB text without preparing it (file order of the terms kept).
  static void Read(const std::string& text) {
    const std::string dir = MakeTempDir();
    const std::string path = dir + "/r.cnf.pb";
    WriteFile(path, text);
    delete ThePBConst;
    ThePBConst = new PBConst();
    ThePBConst->SizeTables();
    ThePBConst->readPBFile(path.c_str());
    std::remove(path.c_str());
    rmdir(dir.c_str());
  }
};

TEST_F(PBReader, NormalFormOfTheConstraints) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<Expected> constraints;
    int objIndex;
    int objType;  // -1 none, 1 MAX, 2 MIN
  };
  const Case cases[] = {
      {"3 x1 + 2 ~x1 is 1 x1, goal lowered by 2",
       "# PBType : GE\n# PBGoal : 5\n# NumCoef : 2\nv1 c3\nv-1 c2\n", {{"GE", 3, 0, {{1, 1, true}}}}, -1, -1},
      {"2 x1 + 5 ~x1 is 3 ~x1, goal lowered by 2",
       "# PBType : GE\n# PBGoal : 5\n# NumCoef : 2\nv1 c2\nv-1 c5\n", {{"GE", 3, 0, {{3, 1, false}}}}, -1, -1},
      {"2 x1 + 2 ~x1 leaves a 0 term",
       "# PBType : SE\n# PBGoal : 5\n# NumCoef : 2\nv1 c2\nv-1 c2\n", {{"SE", 3, 0, {{0, 1, true}}}}, -1, -1},
      {"-3 x2 after the goal line: 3 ~x2, goal 1 + 3",
       "# PBType : GE\n# PBGoal : 1\n# NumCoef : 1\nv2 c-3\n", {{"GE", 4, 0, {{3, 2, false}}}}, -1, -1},
      {"-3 x2 before the goal line: the goal line wins",
       "# PBType : GE\n# NumCoef : 1\nv2 c-3\n# PBGoal : 1\n", {{"GE", 1, 0, {{3, 2, false}}}}, -1, -1},
      {"a merged term keeps the place of its first occurrence",
       "# PBType : GE\n# PBGoal : 2\n# NumCoef : 3\nv1 c2\nv2 c1\nv1 c3\n",
       {{"GE", 2, 0, {{5, 1, true}, {1, 2, true}}}}, -1, -1},
      {"a negative term merges with its own variable: 4 x1 - x1 is 3 x1",
       "# PBType : GE\n# PBGoal : 2\n# NumCoef : 2\nv1 c4\nv1 c-1\n", {{"GE", 2, 0, {{3, 1, true}}}}, -1, -1},
      {"repeats across NumCoef blocks of one constraint merge",
       "# PBType : SE\n# PBGoal : 9\n# NumCoef : 1\nv-3 c2\n# NumCoef : 1\nv-3 c3\n",
       {{"SE", 9, 0, {{5, 3, false}}}}, -1, -1},
      {"the same variable in two constraints stays apart",
       "# PBType : GE\n# PBGoal : 1\n# NumCoef : 1\nv1 c2\n# PBType : SE\n# PBGoal : 4\n# NumCoef : 2\nv1 c3\nv-1 c1\n",
       {{"GE", 1, 0, {{2, 1, true}}}, {"SE", 3, 0, {{2, 1, true}}}}, -1, -1},
      {"lower-case tokens and headers are ignored",
       "# PBType : SE\n# PBObj : max\n# pbgoal : 7\n# PBGoal : 2\n# NumCoef : 1\nv1 c1\n",
       {{"SE", 2, 0, {{1, 1, true}}}}, -1, -1},
      {"the later of two objective lines is the objective",
       "# PBType : SE\n# PBObj : MIN\n# PBGoal : 3\n# NumCoef : 1\nv1 c1\n"
       "# PBType : GE\n# PBObj : MAX\n# PBGoal : 1\n# NumCoef : 1\nv2 c1\n",
       {{"SE", 3, 2, {{1, 1, true}}}, {"GE", 1, 1, {{1, 2, true}}}}, 1, 1},
      {"an objective line with another token changes nothing",
       "# PBType : SE\n# PBObj : MIN\n# PBObj : BEST\n# NumCoef : 0\n", {{"SE", 0, 2, {}}}, 0, 2},
      {"no type line, no constraint", "c only comments\nv1 c2\n# PBObj MAX\n", {}, -1, -1},
      {"a count of 0 or less reads no term line",
       "# PBType : GE\n# NumCoef : -1\nv1 c2\n", {{"GE", 0, 0, {}}}, -1, -1},
      {"blanks match any run of white space, also none",
       "#PBType:E\n#   PBGoal :   -2\n# NumCoef  :2\nv -1   c 3\nv2\tc+1  trailing\n",
       {{"E", -2, 0, {{3, 1, false}, {1, 2, true}}}}, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Read(c.text);
    const PBConst& pb = *ThePBConst;
    ASSERT_EQ(pb.PBConstraints.size(), c.constraints.size());
    EXPECT_EQ(pb.numPBConstraints, static_cast<int>(c.constraints.size()));
    EXPECT_EQ(pb.objIndex, c.objIndex);
    EXPECT_EQ(pb.objType, c.objType == -1 ? ObjectiveKind::None : static_cast<ObjectiveKind>(c.objType));
    for (std::size_t k = 0; k < c.constraints.size(); ++k) {
      const PB_CONSTRAINT& got = pb.PBConstraints[k];
      const Expected& want = c.constraints[k];
      const std::string type = want.type;
      EXPECT_EQ(got.index, static_cast<int>(k));
      EXPECT_EQ(got.isGE, type != "SE") << k;
      EXPECT_EQ(got.isSE, type != "GE") << k;
      EXPECT_EQ(got.goal, want.goal) << k;
      EXPECT_EQ(static_cast<int>(got.objKind), want.objKind) << k;
      EXPECT_EQ(got.status, PB_OPEN);
      EXPECT_FALSE(got.prepared);
      std::vector<Term> lits;
      for (const PB_LITERAL& l : got.lits) lits.push_back({l.coef, l.var, l.positive});
      EXPECT_EQ(lits, want.lits) << k;
    }
  }
}

TEST_F(PBReader, TermVariablesOccurInTheFormula) {
  Read("# PBType : GE\n# PBGoal : 1\n# NumCoef : 2\nv-2 c1\nv4 c-2\n");
  EXPECT_FALSE(Vars.VarInFormula[1]);
  EXPECT_TRUE(Vars.VarInFormula[2]);
  EXPECT_FALSE(Vars.VarInFormula[3]);
  EXPECT_TRUE(Vars.VarInFormula[4]);
}

TEST_F(PBReader, PreparationSortsByCoefficientAndIndexesOccurrences) {
  BuildPB("# PBType : GE\n# PBGoal : 3\n# NumCoef : 3\nv1 c1\nv-2 c4\nv3 c2\n"
          "# PBType : SE\n# PBGoal : 2\n# NumCoef : 2\nv3 c1\nv2 c5\n");
  const PBConst& pb = *ThePBConst;
  const PB_CONSTRAINT& c0 = pb.PBConstraints[0];
  ASSERT_EQ(c0.lits.size(), 3u);
  EXPECT_EQ(c0.lits[0].coef, 4);
  EXPECT_EQ(c0.lits[1].coef, 2);
  EXPECT_EQ(c0.lits[2].coef, 1);
  EXPECT_EQ(c0.totalSum, 7);
  EXPECT_EQ(c0.maxSum, 7);
  EXPECT_EQ(c0.trueSum, 0);
  EXPECT_TRUE(c0.prepared);
  const int n = NumVars;
  using Occ = std::vector<std::pair<int, int>>;
  EXPECT_EQ(pb.PBOccurs[2 + n], (Occ{{0, 0}}));
  EXPECT_EQ(pb.PBOccurs[3], (Occ{{0, 1}, {1, 1}}));
  EXPECT_EQ(pb.PBOccurs[2], (Occ{{1, 0}}));
  EXPECT_EQ(pb.PBOccurs[1], (Occ{{0, 2}}));
  EXPECT_TRUE(pb.PBOccurs[1 + n].empty());
}

// Infeasible constraints are refused before the search.
TEST_F(PBReader, PreparationRejectsWhatCannotBeMet) {
  struct Case {
    const char* name;
    const char* text;
    bool rejected;
  };
  const Case cases[] = {
      {"GE above its total", "# PBType : GE\n# PBGoal : 4\n# NumCoef : 2\nv1 c1\nv2 c2\n", true},
      {"GE at its total", "# PBType : GE\n# PBGoal : 3\n# NumCoef : 2\nv1 c1\nv2 c2\n", false},
      {"E above its total", "# PBType : E\n# PBGoal : 4\n# NumCoef : 1\nv1 c3\n", true},
      {"SE with no term and a negative goal", "# PBType : SE\n# PBGoal : -1\n# NumCoef : 0\n", true},
      {"E with no term and a negative goal", "# PBType : E\n# PBGoal : -1\n", true},
      {"SE with no term and goal 0", "# PBType : SE\n# PBGoal : 0\n", false},
      {"GE with no term and goal 0", "# PBType : GE\n# PBGoal : 0\n", false},
      {"SE with terms and a negative goal: left to propagation",
       "# PBType : SE\n# PBGoal : -1\n# NumCoef : 1\nv1 c1\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.rejected) {
      EXPECT_EXIT(
          {
            std::fflush(stdout);
            dup2(STDERR_FILENO, STDOUT_FILENO);
            BuildPB(c.text);
          },
          testing::ExitedWithCode(1), "^UNS Instance\\. PB infeasible\\.\\. exit\n$");
    } else {
      BuildPB(c.text);
      EXPECT_EQ(ThePBConst->numPBConstraints, 1);
      delete ThePBConst;
      ThePBConst = nullptr;
    }
  }
}

// Bad PB files through the program: status 1 and one line naming the problem.
class PBFileErrors : public testing::Test {
 protected:
  void SetUp() override {
    dir = MakeTempDir();
    cnf = dir + "/e.cnf";
    pb = cnf + ".pb";
    WriteFile(cnf, "p cnf 3 1\n1 2 3 0\n");
  }
  void TearDown() override {
    std::remove(pb.c_str());
    std::remove(cnf.c_str());
    rmdir(dir.c_str());
  }
  std::string dir, cnf, pb;
};

TEST_F(PBFileErrors, EachEndsTheRunWithOneClearLine) {
  struct Case {
    const char* name;
    const char* text;  // nullptr: no .pb file
    bool onStderr;
    std::string message;  // "%f" stands for the PB file's name
  };
  const Case cases[] = {
      {"unknown type", "# PBType : LE\n# PBGoal : 1\n", false, "Not Defined PBType.. LE .. exit!\n"},
      {"lower-case type", "# PBType : ge\n", false, "Not Defined PBType.. ge .. exit!\n"},
      {"term variable above the CNF's variables",
       "# PBType : GE\n# PBGoal : 1\n# NumCoef : 2\nv1 c1\nv4 c1\n", false, "Error: %f:5: "},
      {"term variable 0", "# PBType : GE\n# NumCoef : 1\nv0 c1\n", false, "Error: %f:3: "},
      {"negative term variable out of range", "# PBType : GE\n# NumCoef : 1\nv-9 c1\n", false, "Error: %f:3: "},
      {"term line that is no term", "# PBType : GE\n# NumCoef : 2\nv1 c1\n# PBGoal : 1\n", false,
       "Error: %f:4: "},
      {"term without a coefficient", "# PBType : GE\n# NumCoef : 1\nv1\n", false, "Error: %f:3: "},
      {"fewer term lines than announced", "# PBType : GE\n# NumCoef : 3\nv1 c1\nv2 c1\n", false,
       "Error: %f:"},
      {"NumCoef before any type line", "# NumCoef : 1\nv1 c1\n# PBType : GE\n", false, "Error: %f:1: "},
      {"coefficient beyond 32 bits", "# PBType : GE\n# NumCoef : 1\nv1 c3000000000\n", false,
       "Error: %f:3: "},
      {"coefficient -2^31 has no positive form", "# PBType : GE\n# NumCoef : 1\nv1 c-2147483648\n", false,
       "Error: %f:3: "},
      {"goal beyond 32 bits", "# PBType : GE\n# PBGoal : 3000000000\n", false, "Error: %f:2: "},
      {"goal shifted past 32 bits by normalisation",
       "# PBType : SE\n# PBGoal : 2147483647\n# NumCoef : 1\nv1 c-1\n", false, "Error: %f:4: "},
      {"merged coefficient past 32 bits",
       "# PBType : SE\n# PBGoal : 1\n# NumCoef : 2\nv1 c2000000000\nv1 c2000000000\n", false, "Error: %f:5: "},
      {"coefficients summing past 32 bits",
       "# PBType : SE\n# PBGoal : 1\n# NumCoef : 2\nv1 c2000000000\nv2 c2000000000\n", false, "Error: %f:"},
      {"NumCoef beyond 32 bits", "# PBType : GE\n# NumCoef : 99999999999\n", false, "Error: %f:2: "},
      {"zero coefficient", "# PBType : GE\n# NumCoef : 1\nv1 c0\n", true, "vCoef != 0"},
      {"goal line before any type line", "# PBGoal : 1\n# PBType : GE\n", true, "pbconstraint"},
      {"objective line before any type line", "# PBObj : MIN\n# PBType : SE\n", true, "pbconstraint"},
      {"missing PB file", nullptr, true, "Can't open File %f\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(pb.c_str());
    if (c.text != nullptr) WriteFile(pb, c.text);
    RunResult r = RunDraxen({"-E", "-e", "1", "-f", cnf});
    EXPECT_EQ(r.status, 1);
    std::string message = c.message;
    const std::size_t at = message.find("%f");
    if (at != std::string::npos) message.replace(at, 2, pb);
    const std::string& stream = c.onStderr ? r.err : r.out;
    const std::size_t pos = stream.find(message);
    ASSERT_NE(pos, std::string::npos) << "stdout:\n" << r.out << "\nstderr:\n" << r.err;
    // One line, the last thing written, and no report.
    const std::size_t lineStart = pos == 0 ? 0 : stream.rfind('\n', pos - 1) + 1;
    const std::size_t lineEnd = stream.find('\n', pos);
    ASSERT_NE(lineEnd, std::string::npos);
    EXPECT_EQ(lineEnd, stream.size() - 1) << stream;
    const std::string line = stream.substr(lineStart, lineEnd - lineStart);
    if (message.rfind("Error: ", 0) == 0) {
      EXPECT_GT(line.size(), message.size() + 10) << line;
    }
    if (c.onStderr && c.text != nullptr) {
      EXPECT_NE(line.find("readPBFile"), std::string::npos) << line;
    }
    if (!c.onStderr) {
      EXPECT_TRUE(r.err.empty()) << r.err;
    }
    EXPECT_EQ(r.out.find("E " + cnf), std::string::npos) << r.out;
  }
}

}  // namespace
