// The judge of the whole-run fuzz target must catch wrong answers, not only
// pass right ones: one row per claim it checks, each with a right and a wrong
// output.
#include <gtest/gtest.h>

#include "fuzz/RunJudge.h"
#include "support/TestSupport.h"

namespace {

struct JudgeCase {
  const char* name;
  const char* cnf;
  const char* pb;  // nullptr: run with -c
  bool optimizing;
  const char* output;
  bool completed;     // the run reached its report
  const char* wrong;  // part of the judge's complaint; "" when the answer is right
};

// x1 or x2, not both; PB: 2 x1 + x2 >= 1.  Models: x1 (value 2) and x2 (value 1).
const char kCnf[] = "p cnf 2 2\n1 2 0\n-1 -2 0\n";
const char kPB[] = "# PBType : GE\n# PBGoal : 1\n# NumCoef : 2\nv1 c2\nv2 c1\n";
// The same terms as a minimisation objective, and a maximisation objective
// with a negative term, which draxen reports normalised: 2 x1 + 1 (not x2).
const char kMin[] = "# PBType : SE\n# PBObj : MIN\n# PBGoal : 3\n# NumCoef : 2\nv1 c2\nv2 c1\n";
const char kMax[] = "# PBType : GE\n# PBObj : MAX\n# PBGoal : -1\n# NumCoef : 2\nv1 c2\nv2 c-1\n";
const char kUnsCnf[] = "p cnf 2 3\n1 2 0\n-1 0\n-2 0\n";

const JudgeCase kCases[] = {
    {"SatModel", kCnf, kPB, false, "Result is     : SAT\nVariable Assignments Satisfying CNF Formula: \n-1 2 \n\n",
     true, ""},
    {"SatNotAModel", kCnf, kPB, false, "Result is     : SAT\nVariable Assignments Satisfying CNF Formula: \n1 2 \n\n",
     true, "not a model"},
    {"SatWithoutAssignment", kCnf, kPB, false, "Result is     : SAT\n", true, "without an assignment"},
    {"SatModelOfClausesOnlyUnderC", kCnf, nullptr, false,
     "Variable Assignments Satisfying CNF Formula: \n1 -2 \nE f SAT 0 0 1 1 0 0 0 0 0\n", true, ""},
    {"PBViolated", "p cnf 2 0\n", kPB, false,
     "Result is     : SAT\n*!Variable Assignments Satisfying CNF Formula: \n-1 -2 \n\n", true, "not a model"},
    {"UnsRight", kUnsCnf, nullptr, false, "Result is     : UNS\n", true, ""},
    {"UnsWrong", kCnf, kPB, false, "Result is     : UNS\n", true, "has a model"},
    {"EarlyUnsWrong", kCnf, kPB, false, "CONFLICT... by Initial Unit Lits.. UNS instance .. exit\n", false,
     "has a model"},
    {"EarlyUnsRight", kUnsCnf, nullptr, false, "Conflict on var.. 2\n", false, ""},
    {"EmptyClauseRefutation", "p cnf 1 1\n1 0\n0\n", nullptr, false,
     "Empty clause in the input.. UNS instance .. exit\n", false, ""},
    {"MinRight", kCnf, kMin, true,
     "Variable Assignments Satisfying CNF Formula: \n1 -2 \n\nVariable Assignments Satisfying CNF Formula: \n-1 2 \n"
     "\nOptimal Soln  : 1\nResult is     : UNS\n",
     true, ""},
    {"MinNotOptimal", kCnf, kMin, true,
     "Variable Assignments Satisfying CNF Formula: \n1 -2 \n\nOptimal Soln  : 2\nResult is     : UNS\n", true,
     "expected 1"},
    {"MinNotWitnessed", kCnf, kMin, true,
     "Variable Assignments Satisfying CNF Formula: \n1 -2 \n\nOptimal Soln  : 1\nResult is     : UNS\n", true,
     "no printed assignment"},
    {"MinMissing", kCnf, kMin, true, "\nNo optimal solution\nResult is     : UNS\n", true, "no optimum reported"},
    {"MinCutShortNeedNotBeOptimal", kCnf, kMin, true,
     "Variable Assignments Satisfying CNF Formula: \n1 -2 \n\nOptimal Soln  : 2  *Search Not Complete - time out*\n"
     "Result is     : RES - Time out\n",
     true, ""},
    {"MaxNormalisedRight", kCnf, kMax, true,
     "Variable Assignments Satisfying CNF Formula: \n1 -2 \n\nOptimal Soln  : 3\nE f SAT 0 0 1 1 0 0 0 0 0\n", true,
     ""},
    {"MaxNormalisedWrong", kCnf, kMax, true,
     "Variable Assignments Satisfying CNF Formula: \n-1 2 \n\nOptimal Soln  : 0\nE f SAT 0 0 1 1 0 0 0 0 0\n", true,
     "expected 3"},
    {"OptimumWithoutModels", kUnsCnf, kMin, true, "Optimal Soln  : 0\nResult is     : UNS\n", true,
     "no printed assignment"},
};

class RunJudge : public ::testing::TestWithParam<JudgeCase> {};

TEST_P(RunJudge, CatchesTheWrongAnswer) {
  const JudgeCase& c = GetParam();
  const std::string dir = draxen_test::MakeTempDir();
  draxen_test::WriteFile(dir + "/p.cnf", c.cnf);
  fuzz::Problem p;
  p.cnf = draxen_check::ReadCnf(dir + "/p.cnf");
  p.usePB = c.pb != nullptr;
  if (p.usePB) {
    draxen_test::WriteFile(dir + "/p.cnf.pb", c.pb);
    p.pb = draxen_check::ReadPB(dir + "/p.cnf.pb", p.cnf.numVars);
  }
  p.optimizing = c.optimizing;
  const std::string wrong = fuzz::Judge(p, fuzz::ReadRunOutput(c.output, p.cnf.numVars, c.completed));
  if (*c.wrong == '\0')
    EXPECT_EQ("", wrong);
  else
    EXPECT_NE(std::string::npos, wrong.find(c.wrong)) << "judge said: \"" << wrong << "\"";
}

INSTANTIATE_TEST_SUITE_P(Claims, RunJudge, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<JudgeCase>& info) { return info.param.name; });

}  // namespace
