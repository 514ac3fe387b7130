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

// A term as the reader should store it: the sign of the literal sits in positive, and coef is not
// below zero. operator== compares all three fields, which lets whole vectors of terms be compared
// in one EXPECT_EQ.
struct Term {
  int coef;
  int var;
  bool positive;
  bool operator==(const Term& o) const { return coef == o.coef && var == o.var && positive == o.positive; }
};
// GoogleTest prints values through this operator when a comparison fails, so {3, 1, false} shows
// up as 3*~x1 instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Term& t) {
  return os << t.coef << (t.positive ? "*x" : "*~x") << t.var;
}

// What a single constraint should look like after reading. goal is the right-hand side once all
// terms have been normalised, so it often differs from the number on the goal line.
struct Expected {
  const char* type;  // "GE", "SE", "E"
  int goal;
  // Compared with the stored kind cast to int, so these numbers have to follow the values of
  // ObjectiveKind.
  int objKind;             // 0 none, 1 MAX, 2 MIN
  std::vector<Term> lits;  // in file order
};

class PBReader : public testing::Test {
 protected:
  void SetUp() override {
    ResetForTest();
    UsePB = true;
    SummarizedOutput = true;
    RandomSeed = 1;
    // A formula of four variables and no clauses. The reader refuses term variables outside the
    // CNF's range, so the PB texts used with this fixture may name x1 to x4 and nothing higher.
    BuildCnf("p cnf 4 0\n");
  }
  void TearDown() override { ResetForTest(); }

  // Reads the PB text without preparing it (file order of the terms kept).
  static void Read(const std::string& text) {
    const std::string dir = MakeTempDir();
    const std::string path = dir + "/r.cnf.pb";
    WriteFile(path, text);
    // Read runs many times in one test, so the global object of the previous call is freed here.
    // References taken into it before this point are dangling afterwards.
    delete ThePBConst;
    ThePBConst = new PBConst();
    ThePBConst->SizeTables();
    ThePBConst->readPBFile(path.c_str());
    // The file has to go first, because rmdir removes only an empty directory. The constraints
    // stay available in ThePBConst.
    std::remove(path.c_str());
    rmdir(dir.c_str());
  }
};

// The expected values rest on ~x = 1 - x. A pair on one variable leaves a single literal: 3 x1 + 2
// ~x1 equals 1 x1 + 2, so "at least 5" becomes "x1 at least 3". A negative coefficient flips its
// literal: -3 x2 equals 3 ~x2 - 3, so goal 1 rises to 4.
TEST_F(PBReader, NormalFormOfTheConstraints) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<Expected> constraints;
    // Zero-based position of the constraint that carries the objective, -1 when there is none.
    int objIndex;
    // "None" is -1 here but 0 in Expected::objKind; the check below maps -1 to ObjectiveKind::None
    // before comparing.
    int objType;  // -1 none, 1 MAX, 2 MIN
  };
  // The case with the goal line between two groups, step by step: -2 x1 turns into 2 ~x1 and adds
  // 2; 3 x2 is kept; the goal line supplies 5; 5 x1 meets 2 ~x1, which leaves 3 x1 and takes off
  // 2; -1 ~x3 turns into 1 x3 and adds 1. The goal ends at 5 + 2 - 2 + 1 = 6, and x1 keeps the
  // first place although its second term came after x2.
  const Case cases[] = {
      {"3 x1 + 2 ~x1 is 1 x1, goal lowered by 2",
       "# PBType : GE\n# PBGoal : 5\n# NumCoef : 2\nv1 c3\nv-1 c2\n",
       {{"GE", 3, 0, {{1, 1, true}}}},
       -1,
       -1},
      {"2 x1 + 5 ~x1 is 3 ~x1, goal lowered by 2",
       "# PBType : GE\n# PBGoal : 5\n# NumCoef : 2\nv1 c2\nv-1 c5\n",
       {{"GE", 3, 0, {{3, 1, false}}}},
       -1,
       -1},
      {"2 x1 + 2 ~x1 leaves a 0 term",
       "# PBType : SE\n# PBGoal : 5\n# NumCoef : 2\nv1 c2\nv-1 c2\n",
       {{"SE", 3, 0, {{0, 1, true}}}},
       -1,
       -1},
      {"-3 x2 after the goal line: 3 ~x2, goal 1 + 3",
       "# PBType : GE\n# PBGoal : 1\n# NumCoef : 1\nv2 c-3\n",
       {{"GE", 4, 0, {{3, 2, false}}}},
       -1,
       -1},
      // The goal line gives the right-hand side as written wherever it stands
      // in its block: the terms before it keep what they moved to the goal.
      {"-3 x2 before the goal line: 3 ~x2, goal 1 + 3 all the same",
       "# PBType : GE\n# NumCoef : 1\nv2 c-3\n# PBGoal : 1\n",
       {{"GE", 4, 0, {{3, 2, false}}}},
       -1,
       -1},
      {"-x1 <= -1 with the goal line last: 1 ~x1 <= 0",
       "# PBType : SE\n# NumCoef : 1\nv1 c-1\n# PBGoal : -1\n",
       {{"SE", 0, 0, {{1, 1, false}}}},
       -1,
       -1},
      {"a goal line between two term groups, and merges on both sides of it",
       "# PBType : E\n# NumCoef : 2\nv1 c-2\nv2 c3\n# PBGoal : 5\n# NumCoef : 2\nv1 c5\nv-3 c-1\n",
       {{"E", 5 + 2 - 2 + 1, 0, {{3, 1, true}, {3, 2, true}, {1, 3, true}}}},
       -1,
       -1},
      {"a second goal line replaces the first, the terms' moves stay",
       "# PBType : GE\n# PBGoal : 9\n# NumCoef : 1\nv3 c-2\n# PBGoal : 1\n",
       {{"GE", 3, 0, {{2, 3, false}}}},
       -1,
       -1},
      {"a merged term keeps the place of its first occurrence",
       "# PBType : GE\n# PBGoal : 2\n# NumCoef : 3\nv1 c2\nv2 c1\nv1 c3\n",
       {{"GE", 2, 0, {{5, 1, true}, {1, 2, true}}}},
       -1,
       -1},
      {"a negative term merges with its own variable: 4 x1 - x1 is 3 x1",
       "# PBType : GE\n# PBGoal : 2\n# NumCoef : 2\nv1 c4\nv1 c-1\n",
       {{"GE", 2, 0, {{3, 1, true}}}},
       -1,
       -1},
      {"repeats across NumCoef blocks of one constraint merge",
       "# PBType : SE\n# PBGoal : 9\n# NumCoef : 1\nv-3 c2\n# NumCoef : 1\nv-3 c3\n",
       {{"SE", 9, 0, {{5, 3, false}}}},
       -1,
       -1},
      {"the same variable in two constraints stays apart",
       "# PBType : GE\n# PBGoal : 1\n# NumCoef : 1\nv1 c2\n# PBType : SE\n# PBGoal : 4\n# NumCoef : 2\nv1 c3\nv-1 c1\n",
       {{"GE", 1, 0, {{2, 1, true}}}, {"SE", 3, 0, {{2, 1, true}}}},
       -1,
       -1},
      {"lower-case tokens and headers are ignored",
       "# PBType : SE\n# PBObj : max\n# pbgoal : 7\n# PBGoal : 2\n# NumCoef : 1\nv1 c1\n",
       {{"SE", 2, 0, {{1, 1, true}}}},
       -1,
       -1},
      {"the later of two objective lines is the objective",
       "# PBType : SE\n# PBObj : MIN\n# PBGoal : 3\n# NumCoef : 1\nv1 c1\n"
       "# PBType : GE\n# PBObj : MAX\n# PBGoal : 1\n# NumCoef : 1\nv2 c1\n",
       {{"SE", 3, 2, {{1, 1, true}}}, {"GE", 1, 1, {{1, 2, true}}}},
       1,
       1},
      {"an objective line with another token changes nothing",
       "# PBType : SE\n# PBObj : MIN\n# PBObj : BEST\n# NumCoef : 0\n",
       {{"SE", 0, 2, {}}},
       0,
       2},
      {"no type line, no constraint", "c only comments\nvar 1\n# PBObj MAX\n", {}, -1, -1},
      {"a count of 0 or less reads no term line",
       "# PBType : GE\n# NumCoef : -1\n# PBGoal : 3\n# NumCoef : 0\n",
       {{"GE", 3, 0, {}}},
       -1,
       -1},
      {"blanks and a carriage return after a goal or count",
       "# PBType : GE\n# PBGoal : +7 \t\r\n# NumCoef : 1  \r\nv1 c2\r\n",
       {{"GE", 7, 0, {{2, 1, true}}}},
       -1,
       -1},
      {"a line that only begins with v is no term line",
       "# PBType : GE\n# PBGoal : 1\nvariables: 3\nv\n# NumCoef : 1\nv3 c1\n",
       {{"GE", 1, 0, {{1, 3, true}}}},
       -1,
       -1},
      {"blanks match any run of white space, also none",
       "#PBType:E\n#   PBGoal :   -2\n# NumCoef  :2\nv -1   c 3\nv2\tc+1  trailing\n",
       {{"E", -2, 0, {{3, 1, false}, {1, 2, true}}}},
       -1,
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Read(c.text);
    // Bound after Read, which replaces the object behind ThePBConst.
    const PBConst& pb = *ThePBConst;
    // ASSERT rather than EXPECT: the loop below indexes PBConstraints up to the expected size, and
    // a shorter vector would be read past its end.
    ASSERT_EQ(pb.PBConstraints.size(), c.constraints.size());
    EXPECT_EQ(pb.numPBConstraints, static_cast<int>(c.constraints.size()));
    EXPECT_EQ(pb.objIndex, c.objIndex);
    EXPECT_EQ(pb.objType, c.objType == -1 ? ObjectiveKind::None : static_cast<ObjectiveKind>(c.objType));
    for (std::size_t k = 0; k < c.constraints.size(); ++k) {
      const PB_CONSTRAINT& got = pb.PBConstraints[k];
      const Expected& want = c.constraints[k];
      const std::string type = want.type;
      EXPECT_EQ(got.index, static_cast<int>(k));
      // An "E" constraint carries both flags, since equality means at least and at most together.
      // "GE" sets just isGE and "SE" just isSE, hence the two tests by exclusion.
      EXPECT_EQ(got.isGE, type != "SE") << k;
      EXPECT_EQ(got.isSE, type != "GE") << k;
      EXPECT_EQ(got.goal, want.goal) << k;
      EXPECT_EQ(static_cast<int>(got.objKind), want.objKind) << k;
      // Read stops after parsing, so a constraint must still be open and unprepared; sorting would
      // also destroy the file order that the comparison of terms relies on.
      EXPECT_EQ(got.status, PB_OPEN);
      EXPECT_FALSE(got.prepared);
      std::vector<Term> lits;
      // Copied in stored order and not sorted, so a term in the wrong place fails the comparison
      // just as a wrong coefficient does.
      for (const PB_LITERAL& l : got.lits) lits.push_back({l.coef, l.var, l.positive});
      EXPECT_EQ(lits, want.lits) << k;
    }
  }
}

TEST_F(PBReader, TermVariablesOccurInTheFormula) {
  // The fixture's CNF has no clauses, so the marks on x2 and x4 can come only from these terms.
  // One is a negated literal and the other has a negative coefficient; both must mark the plain
  // variable.
  Read("# PBType : GE\n# PBGoal : 1\n# NumCoef : 2\nv-2 c1\nv4 c-2\n");
  EXPECT_FALSE(Vars.VarInFormula[1]);
  EXPECT_TRUE(Vars.VarInFormula[2]);
  EXPECT_FALSE(Vars.VarInFormula[3]);
  EXPECT_TRUE(Vars.VarInFormula[4]);
}

TEST_F(PBReader, PreparationSortsByCoefficientAndIndexesOccurrences) {
  BuildPB(
      "# PBType : GE\n# PBGoal : 3\n# NumCoef : 3\nv1 c1\nv-2 c4\nv3 c2\n"
      "# PBType : SE\n# PBGoal : 2\n# NumCoef : 2\nv3 c1\nv2 c5\n");
  const PBConst& pb = *ThePBConst;
  const PB_CONSTRAINT& c0 = pb.PBConstraints[0];
  // Guards the three indexed reads that follow.
  ASSERT_EQ(c0.lits.size(), 3u);
  // The file gives the coefficients as 1, 4, 2; preparation puts the largest first.
  EXPECT_EQ(c0.lits[0].coef, 4);
  EXPECT_EQ(c0.lits[1].coef, 2);
  EXPECT_EQ(c0.lits[2].coef, 1);
  // 4 + 2 + 1 = 7. With no variable assigned, the largest reachable sum is still this total, and
  // nothing counts as true yet.
  EXPECT_EQ(c0.totalSum, 7);
  EXPECT_EQ(c0.maxSum, 7);
  EXPECT_EQ(c0.trueSum, 0);
  EXPECT_TRUE(c0.prepared);
  // PBOccurs is indexed by literal: x at its own number, ~x at its number plus NumVars. An entry
  // pairs the constraint with the term's position after sorting, so x3, third in the file's first
  // constraint, is listed at position 1 there.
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
  // Coefficients are not negative once normalised, so the reachable sums run from 0 to the total.
  // With 1 x1 + 2 x2 the total is 3: goal 3 is met by setting both true, goal 4 cannot be met.
  // Without terms the sum is fixed at 0, which a goal of -1 rules out for SE and E.
  const Case cases[] = {
      {"GE above its total", "# PBType : GE\n# PBGoal : 4\n# NumCoef : 2\nv1 c1\nv2 c2\n", true},
      {"GE at its total", "# PBType : GE\n# PBGoal : 3\n# NumCoef : 2\nv1 c1\nv2 c2\n", false},
      {"E above its total", "# PBType : E\n# PBGoal : 4\n# NumCoef : 1\nv1 c3\n", true},
      {"SE with no term and a negative goal", "# PBType : SE\n# PBGoal : -1\n# NumCoef : 0\n", true},
      {"E with no term and a negative goal", "# PBType : E\n# PBGoal : -1\n", true},
      {"SE with no term and goal 0", "# PBType : SE\n# PBGoal : 0\n", false},
      {"GE with no term and goal 0", "# PBType : GE\n# PBGoal : 0\n", false},
      {"SE with terms and a negative goal: left to propagation", "# PBType : SE\n# PBGoal : -1\n# NumCoef : 1\nv1 c1\n",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.rejected) {
      // The statement runs in a child process, so its exit does not end the test program.
      // EXPECT_EXIT matches the child's standard error, while the message goes to standard output,
      // hence the dup2. Flushing first keeps text already buffered from landing in front of the
      // message and breaking the ^ anchor.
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
      // Cleared because a later delete of ThePBConst would otherwise free the same object twice;
      // deleting a null pointer does nothing.
      ThePBConst = nullptr;
    }
  }
}

// Bad PB files through the program: one line naming the file, the line and
// the problem, status 1 (2 when the file cannot be opened), and no report.
class PBFileErrors : public testing::Test {
 protected:
  void SetUp() override {
    dir = MakeTempDir();
    cnf = dir + "/e.cnf";
    // The program is given the CNF name alone and looks for the constraints under that name with
    // .pb appended.
    pb = cnf + ".pb";
    WriteFile(cnf, "p cnf 3 1\n1 2 3 0\n");
  }
  void TearDown() override {
    // The last case leaves no .pb file, so this call may fail; its result is ignored. rmdir comes
    // last, when the directory is empty.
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
    int status;
    std::string out;  // exact standard output after the banner; "%f" stands for the PB file's name
    std::string err;  // exact standard error; "%c" stands for the CNF file's name
  };
  const Case cases[] = {
      {"unknown type", "# PBType : LE\n# PBGoal : 1\n", 1, "Error: %f:1: Not Defined PBType.. LE .. exit!\n", ""},
      {"lower-case type", "* a comment\n\n# PBType : ge\n", 1, "Error: %f:3: Not Defined PBType.. ge .. exit!\n", ""},
      {"term variable above the CNF's variables", "# PBType : GE\n# PBGoal : 1\n# NumCoef : 2\nv1 c1\nv4 c1\n", 1,
       "Error: %f:5: term variable 4 outside the 3 variables of the CNF file\n", ""},
      {"term variable 0", "# PBType : GE\n# NumCoef : 1\nv0 c1\n", 1,
       "Error: %f:3: term variable 0 outside the 3 variables of the CNF file\n", ""},
      {"negative term variable out of range", "# PBType : GE\n# NumCoef : 1\nv-9 c1\n", 1,
       "Error: %f:3: term variable -9 outside the 3 variables of the CNF file\n", ""},
      {"term line that is no term", "# PBType : GE\n# NumCoef : 2\nv1 c1\n# PBGoal : 1\n", 1,
       "Error: %f:4: expected a term line \"v<literal> c<coefficient>\"\n", ""},
      {"term without a coefficient", "# PBType : GE\n# NumCoef : 1\nv1\n", 1,
       "Error: %f:3: expected a term line \"v<literal> c<coefficient>\"\n", ""},
      {"fewer term lines than announced", "# PBType : GE\n# NumCoef : 3\nv1 c1\nv2 c1\n", 1,
       "Error: %f:4: the file ends after 2 of 3 announced term lines\n", ""},
      {"NumCoef before any type line", "# NumCoef : 1\nv1 c1\n# PBType : GE\n", 1,
       "Error: %f:1: \"# NumCoef\" line before any \"# PBType\" line\n", ""},
      {"coefficient beyond 32 bits", "# PBType : GE\n# NumCoef : 1\nv1 c3000000000\n", 1,
       "Error: %f:3: number out of the 32-bit range\n", ""},
      {"coefficient -2^31 has no positive form", "# PBType : GE\n# NumCoef : 1\nv1 c-2147483648\n", 1,
       "Error: %f:3: coefficient out of the 32-bit range\n", ""},
      {"goal beyond 32 bits", "# PBType : GE\n# PBGoal : 3000000000\n", 1,
       "Error: %f:2: number out of the 32-bit range\n", ""},
      {"goal shifted past 32 bits by normalisation", "# PBType : SE\n# PBGoal : 2147483647\n# NumCoef : 1\nv1 c-1\n", 1,
       "Error: %f:4: goal out of the 32-bit range after normalisation\n", ""},
      {"merged coefficient past 32 bits",
       "# PBType : SE\n# PBGoal : 1\n# NumCoef : 2\nv1 c2000000000\nv1 c2000000000\n", 1,
       "Error: %f:5: merged coefficient out of the 32-bit range\n", ""},
      {"coefficients summing past 32 bits",
       "# PBType : SE\n# PBGoal : 1\n# NumCoef : 2\nv1 c2000000000\nv2 c2000000000\n", 1,
       "Error: %f:1: the coefficients of this constraint sum past 2147483647\n", ""},
      {"NumCoef beyond 32 bits", "# PBType : GE\n# NumCoef : 99999999999\n", 1,
       "Error: %f:2: number out of the 32-bit range\n", ""},
      // A goal or count is one whole integer: anything else would be read
      // as 0 or as a part of what was written.
      {"goal that is no number", "# PBType : GE\n# PBGoal : x\n# NumCoef : 1\nv1 c1\n", 1,
       "Error: %f:2: \"# PBGoal\" value \"x\" is not a whole integer\n", ""},
      {"goal with text after the number", "# PBType : GE\n# PBGoal : 5x\n", 1,
       "Error: %f:2: \"# PBGoal\" value \"5x\" is not a whole integer\n", ""},
      {"goal that is a real number", "#PBType:SE\n#PBGoal:2.5\n", 1,
       "Error: %f:2: \"# PBGoal\" value \"2.5\" is not a whole integer\n", ""},
      {"goal line without a value", "# PBType : GE\n# PBGoal : \r\n", 1,
       "Error: %f:2: \"# PBGoal\" line without a value\n", ""},
      {"count that is no number", "# PBType : GE\n# NumCoef : two\nv1 c1\nv2 c1\n", 1,
       "Error: %f:2: \"# NumCoef\" value \"two\" is not a whole integer\n", ""},
      {"count of two numbers", "# PBType : GE\n# NumCoef : 1 1\nv1 c1\n", 1,
       "Error: %f:2: \"# NumCoef\" value \"1 1\" is not a whole integer\n", ""},
      // Every term line belongs to the terms a NumCoef line announced.
      {"term line beyond the announced count", "# PBType : GE\n# PBGoal : 1\n# NumCoef : 1\nv1 c1\nv2 c1\n", 1,
       "Error: %f:5: term line beyond the 1 announced by \"# NumCoef\" on line 3\n", ""},
      {"term line after a count of 0", "# PBType : GE\n# NumCoef : 0\n\nv1 c1\n", 1,
       "Error: %f:4: term line beyond the 0 announced by \"# NumCoef\" on line 2\n", ""},
      {"term line before any NumCoef line", "# PBType : GE\n# PBGoal : 1\nv-2 c1\n", 1,
       "Error: %f:3: term line not announced by a \"# NumCoef\" line\n", ""},
      {"term line before any type line", "v1 c1\n# PBType : GE\n", 1,
       "Error: %f:1: term line not announced by a \"# NumCoef\" line\n", ""},
      {"a new constraint has no count yet", "# PBType : GE\n# NumCoef : 1\nv1 c1\n# PBType : SE\nv 2 c1\n", 1,
       "Error: %f:5: term line not announced by a \"# NumCoef\" line\n", ""},
      {"zero coefficient", "# PBType : GE\n# NumCoef : 1\nv1 c0\n", 1, "",
       "Error: %f:3: readPBFile: condition `vCoef != 0' failed: zero coefficient\n"},
      {"goal line before any type line", "# PBGoal : 1\n# PBType : GE\n", 1, "",
       "Error: %f:1: readPBFile: condition `pbconstraint' failed: goal line before any \"# PBType\" line\n"},
      {"objective line before any type line", "# PBObj : MIN\n# PBType : SE\n", 1, "",
       "Error: %f:1: readPBFile: condition `pbconstraint' failed: objective line before any \"# PBType\" line\n"},
      {"missing PB file", nullptr, 2, "", "Can't open File %f\nTo solve %c alone, without PB constraints, add -c.\n"},
  };
  // Printed before the PB file is opened, so it is expected even in the case where that file is
  // missing.
  const std::string banner = "\nDraxen v2.1 (5/5/04) - Pseudo Boolean/CNF Solver and Optimizer\n\n";
  // Fills in the temporary paths, which differ from run to run. The search starts again from the
  // front after a replacement, so a path must not itself contain the placeholder, or the loop
  // would not end.
  auto names = [&](std::string text) {
    for (std::size_t at = text.find("%f"); at != std::string::npos; at = text.find("%f")) text.replace(at, 2, pb);
    for (std::size_t at = text.find("%c"); at != std::string::npos; at = text.find("%c")) text.replace(at, 2, cnf);
    return text;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the previous case's file; without this the nullptr case would find that file and not
    // fail to open it.
    std::remove(pb.c_str());
    if (c.text != nullptr) WriteFile(pb, c.text);
    RunResult r = RunDraxen({"-E", "-e", "1", "-f", cnf});
    EXPECT_EQ(r.status, c.status);
    // Equality with the whole output, not a search within it, is what shows that nothing is
    // printed after the error line.
    EXPECT_EQ(r.out, banner + names(c.out));
    EXPECT_EQ(r.err, names(c.err));
  }
}

}  // namespace
