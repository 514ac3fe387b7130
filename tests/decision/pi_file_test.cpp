// The ".pi" side file of decision variables (-v).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "decision/Decision.h"
#include "ground/Objects.h"
#include "ground/Options.h"
#include "support/Oracle.h"
#include "support/TestSupport.h"

using namespace draxen_test;

namespace {

// Each test gets its own temporary directory, a CNF name inside it and a new Decision. The tests
// then work in one of two ways: they call ReadPiFile in this process and inspect the resulting
// list, or they write the input files and run the whole program on them.
class PiFile : public testing::Test {
 protected:
  void SetUp() override {
    ResetForTest();
    UsePiFile = true;
    dir = MakeTempDir();
    input = dir + "/f.cnf";
    decision = new Decision();
  }
  void TearDown() override {
    delete decision;
    // Files go before the directory, since rmdir removes only an empty one. A file some test never
    // wrote just makes std::remove fail, which is ignored. Anything else a test creates there,
    // such as a .pb file, it must delete itself.
    std::remove((input + ".pi").c_str());
    std::remove(input.c_str());
    rmdir(dir.c_str());
    ResetForTest();
  }
  void Read(const std::string& text) {
    WriteFile(input + ".pi", text);
    decision->ReadPiFile(input);
  }
  // Returns the listed variables in 0..upTo inclusive, so an entry above upTo would go unseen.
  // Index 0 is probed too because it lies inside the accepted range 0..N-1.
  static std::set<int> Listed(int upTo) {
    std::set<int> listed;
    for (int v = 0; v <= upTo; ++v)
      if (PiListed(v)) listed.insert(v);
    return listed;
  }

  std::string dir, input;
  Decision* decision = nullptr;
};

TEST_F(PiFile, HeaderCountsEveryFollowingLine) {
  struct Case {
    const char* name;
    const char* text;
    std::set<int> listed;
  };
  // A header with N opens a window of N lines, whatever they contain. In the second case N is 4,
  // so "pi 3", "% junk", "pi 1" and "c junk" use it up and "pi 2" comes too late, giving {1, 3}.
  // In the fifth, two entries and eight "c" lines fill the window of 10. The next header is then
  // read as one: 8 is dropped, 2 survives and 4 is added.
  const Case cases[] = {
      {"three lines, one of them no entry", "# PI Num = 3\npi 2\nsomething else\npi 1\n", {1, 2}},
      {"a line that matches nothing still counts", "# PI Num = 4\npi 3\n% junk\npi 1\nc junk\npi 2\n", {1, 3}},
      {"entries outside 0..N-1 are not listed", "# PI Num = 3\npi 3\npi -1\npi 2\n", {2}},
      {"lines before any header are skipped", "pi 1\n# PI Num = 2\npi 1\n", {1}},
      {"a later header drops the bits at and above its N",
       "# PI Num = 10\npi 8\npi 2\nc\nc\nc\nc\nc\nc\nc\nc\n# PI Num = 5\npi 4\n",
       {2, 4}},
      {"a header inside a window is one of its lines", "# PI Num = 3\npi 1\n# PI Num = 5\npi 2\npi 4\n", {1, 2}},
      {"a negative header lists nothing", "# PI Num = 3\npi 1\nc\nc\n# PI Num = -2\npi 2\n", {}},
      {"blanks are free", "#PI  Num=   2\npi1\n", {1}},
      {"the file may end inside the window", "# PI Num = 50\npi 7\n", {7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Bits below a new header's N survive that header, so without clearing, one case's entries
    // could show up in the next.
    PiVars.clear();
    Read(c.text);
    EXPECT_EQ(Listed(20), c.listed);
  }
}

// A "pi" line outside 0..N-1 lists nothing and says so on standard error,
// one line each, naming the file and the line.
TEST_F(PiFile, DroppedEntriesAreWarnedAbout) {
  struct Case {
    const char* text;
    std::vector<std::string> warnings;  // after "draxen: warning: FILE:"
  };
  const Case cases[] = {
      {"# PI Num = 3\npi 1\npi 2\n", {}},
      {"# PI Num = 5\npi 5\n", {"2: variable 5 is not below 5; line ignored"}},
      {"# PI Num = 3\npi 3\npi -1\npi 2\n",
       {"2: variable 3 is not below 3; line ignored", "3: variable -1 is negative; line ignored"}},
      {"c\n# PI Num = 2\njunk\npi 9\n# PI Num = 10\npi 9\n", {"4: variable 9 is not below 2; line ignored"}},
      {"pi 9\n# PI Num = 1\npi 0\n", {}},  // before a header: skipped, not dropped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PiVars.clear();
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    Read(c.text);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    std::string expected;
    // The warnings are joined in file order and compared whole, so a missing, extra or reordered
    // one fails the case.
    for (const std::string& w : c.warnings) expected += "draxen: warning: " + input + ".pi:" + w + "\n";
    EXPECT_EQ(err, expected);
    EXPECT_EQ(out, "");
  }
}

// Storage has to follow the largest entry, here 7, and not the two billion of the header. The last
// check asks for an index far past the stored bits, which must read as not listed.
TEST_F(PiFile, HugeHeaderWithOneEntryStaysSmall) {
  Read("# PI Num = 2000000000\npi 7\n");
  EXPECT_EQ(Listed(20), std::set<int>{7});
  EXPECT_LE(PiVars.size(), 64u);
  EXPECT_FALSE(PiListed(1999999999));
}

TEST_F(PiFile, MissingFileEndsTheRun) {
  const std::string name = input + ".pi";
  // EXPECT_EXIT runs the call in a child process, so the exit does not end the test program. The
  // anchors demand that this message is all that standard error holds.
  EXPECT_EXIT(decision->ReadPiFile(input), testing::ExitedWithCode(2), "^Can't open file " + name + "\n$");
}

TEST_F(PiFile, NumbersBeyond32BitsAreInputErrors) {
  struct Case {
    const char* text;
    const char* where;
  };
  // 4294967298 is 2^32 + 2. Cut to 32 bits it would become 2, a valid entry below 3, so a silent
  // wrap would pass unnoticed without this case.
  const Case cases[] = {
      {"# PI Num = 99999999999\n", ":1: "},
      {"# PI Num = 3\npi 1\npi 4294967298\n", ":3: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WriteFile(input + ".pi", c.text);
    const std::string expected = "Error: " + input + ".pi" + c.where;
    // EXPECT_EXIT matches standard error only, so the child points standard output there before
    // the call. Flushing first sends text already buffered to the old destination, keeping it out
    // of the match.
    EXPECT_EXIT(
        {
          std::fflush(stdout);
          dup2(STDERR_FILENO, STDOUT_FILENO);
          decision->ReadPiFile(input);
        },
        testing::ExitedWithCode(1), expected);
  }
}

// Through the program: the file is looked for before the CNF file is read.
TEST_F(PiFile, ProgramReportsAMissingPiFile) {
  WriteFile(input, "p cnf 2 1\n1 2 0\n");
  RunResult r = RunDraxen({"-c", "-v", "-f", input});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "Can't open file " + input + ".pi\n");
  EXPECT_EQ(r.out.find("Result"), std::string::npos);
}

TEST_F(PiFile, ProgramDecidesOnlyListedVariables) {
  // 1 is listed; 2 and 3 are left to propagation: (-1 2) (-2 3).
  WriteFile(input, "p cnf 3 2\n-1 2 0\n-2 3 0\n");
  // N must be at least 2 here, because an entry has to be below N for variable 1 to be listed.
  WriteFile(input + ".pi", "# PI Num = 2\npi 1\n");
  RunResult r = RunDraxen({"-c", "-v", "-e", "1", "-a", "-f", input});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Result is     : SAT"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Decisions     : 2"), std::string::npos) << r.out;
}

// A dropped line speaks on standard error only: standard output is what the
// same list without that line gives.
TEST_F(PiFile, ProgramWarnsAboutADroppedLineOnStandardErrorOnly) {
  const auto masked = [](const std::string& out) {
    // Run times differ between two runs of the same input. The label is captured and put back by
    // $1, and only the number after it is replaced.
    static const std::regex kTimes(
        R"((Build     Time: |Search    Time: |Total time = |Finished Building\.\. )[-0-9.e+]+)");
    return std::regex_replace(out, kTimes, "$1<t>");
  };
  WriteFile(input, "p cnf 3 2\n-1 2 0\n-2 3 0\n");
  const std::vector<std::string> args = {"-c", "-v", "-e", "1", "-a", "-f", input};
  WriteFile(input + ".pi", "# PI Num = 3\npi 1\n");
  const RunResult clean = RunDraxen(args);
  // Both lists keep N = 3, and "pi 3" still falls inside the window, so the dropped line is the
  // only difference between the runs.
  WriteFile(input + ".pi", "# PI Num = 3\npi 1\npi 3\n");
  const RunResult warned = RunDraxen(args);
  EXPECT_EQ(clean.err, "");
  EXPECT_EQ(warned.err, "draxen: warning: " + input + ".pi:3: variable 3 is not below 3; line ignored\n");
  EXPECT_EQ(warned.status, clean.status);
  EXPECT_EQ(masked(warned.out), masked(clean.out));
  EXPECT_NE(clean.out.find("Result is     : SAT"), std::string::npos) << clean.out;
}

// A list that leaves clauses or PB constraints to unlisted variables: the
// search must go on past the listed ones until the formula is settled. Every
// answer is judged by exhaustive search; SAT assignments and optima also by
// draxen-check.
TEST_F(PiFile, ProgramCompletesAnIncompleteList) {
  namespace dc = draxen_oracle;
  // (1 2) (1 -2) (-1 2) (-1 -2) (-3 1 2): unsatisfiable, but once 3 is decided
  // no clause is falsified yet.
  dc::Problem unsat;
  // With 3 true the last clause shrinks to (1 2), and with 3 false it is satisfied. Either way the
  // open clauses keep two unassigned literals each, so propagation alone cannot find the conflict.
  unsat.numVars = 3;
  unsat.clauses = {{1, 2}, {1, -2}, {-1, 2}, {-1, -2}, {-3, 1, 2}};
  // Without (1 2): the only model is all false; printing the unassigned 1 and 2
  // as true would falsify (-1 -2).
  dc::Problem sat = unsat;
  // (1 -2) and (-1 2) make 1 and 2 equal, (-1 -2) makes both false, and (-3 1 2) then forces 3
  // false.
  sat.clauses.erase(sat.clauses.begin());
  // x1 + x2 <= 1 open after 3: printing 1 and 2 as true would violate it.
  dc::Problem pbRow;
  pbRow.numVars = 3;
  pbRow.clauses = {{-3, 1, 2}};
  pbRow.blocks = {{dc::PBType::SE, 1, {{1, 1}, {2, 1}}, dc::ObjectiveKind::None}};
  // MIN 3 x1 + 2 x2 + 2 x3 + x4 under (1 2) (3 4): optimum 3, with 1 listed.
  dc::Problem minimum;
  minimum.numVars = 4;
  minimum.clauses = {{1, 2}, {3, 4}};
  // The bound 8 is the sum of the coefficients, so it excludes no assignment. The optimum sets
  // only 2 and 4, costing 2 + 1 = 3.
  minimum.blocks = {{dc::PBType::SE, 8, {{1, 3}, {2, 2}, {3, 2}, {4, 1}}, dc::ObjectiveKind::Min}};
  // MAX x1 + 2 x2 - x3 under (-1 -2) (3 4) (-4 -2): optimum 1 (2 in the
  // normalised form that is reported), with 3 listed.
  dc::Problem maximum;
  maximum.numVars = 4;
  maximum.clauses = {{-1, -2}, {3, 4}, {-4, -2}};
  // The bound -1 is the smallest possible value, reached with x3 alone, so it excludes nothing.
  // Normalising turns -x3 into (not x3) - 1, which shifts values up by 1 and makes the optimum 1
  // appear as 2.
  maximum.blocks = {{dc::PBType::GE, -1, {{1, 1}, {2, 2}, {3, -1}}, dc::ObjectiveKind::Max}};

  const std::string listThree = "# PI Num = 4\npi 3\n";
  struct Case {
    const char* name;
    const dc::Problem* problem;
    std::string pi;
    std::vector<std::string> options;
  };
  // Formulas without PB blocks run with -c, those with blocks without it. The empty list leaves
  // all the variables unlisted, so the search has to get by without a single listed decision.
  const Case cases[] = {
      {"unsatisfiable, fixed order", &unsat, listThree, {"-c"}},
      {"unsatisfiable, scores", &unsat, listThree, {"-c", "-D", "1"}},
      {"unsatisfiable, scores, -z -s", &unsat, listThree, {"-c", "-D", "1", "-z", "-s"}},
      {"unsatisfiable, restarts", &unsat, listThree, {"-c", "-S", "1"}},
      {"unsatisfiable, empty list", &unsat, "# PI Num = 0\n", {"-c"}},
      {"satisfiable, fixed order", &sat, listThree, {"-c"}},
      {"satisfiable, scores", &sat, listThree, {"-c", "-D", "1", "-b", "5"}},
      {"satisfiable, -z", &sat, listThree, {"-c", "-z"}},
      {"PB row left open", &pbRow, listThree, {}},
      {"PB row left open, scores", &pbRow, listThree, {"-D", "1"}},
      {"minimum, step search", &minimum, "# PI Num = 2\npi 1\n", {"-I"}},
      {"minimum, binary search", &minimum, "# PI Num = 2\npi 1\n", {"-I", "-H"}},
      {"minimum, backtracking, scores", &minimum, "# PI Num = 2\npi 1\n", {"-I", "-C", "-D", "1"}},
      {"maximum, step search", &maximum, listThree, {"-I"}},
      {"maximum, bound check, scores", &maximum, listThree, {"-I", "-N", "-D", "1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const dc::Problem& p = *c.problem;
    WriteFile(input, dc::CnfText(p));
    if (!p.blocks.empty()) WriteFile(input + ".pb", dc::PBText(p));
    WriteFile(input + ".pi", c.pi);
    std::vector<std::string> args = {"-E", "-a", "-v", "-e", "1"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {"-f", input});
    const RunResult r = RunDraxen(args);
    // Removed before the first ASSERT can leave the test, and so that a later case without blocks
    // does not find an old .pb file.
    std::remove((input + ".pb").c_str());
    const dc::Answer a = dc::ParseAnswer(r, p.numVars);
    ASSERT_EQ(a.problem, "") << r.out;
    const dc::Exhaustive truth = dc::EvaluateAll(p);
    const int objective = p.ObjectiveBlock();
    if (!truth.Satisfiable()) {
      EXPECT_EQ(a.verdict, dc::Verdict::Uns) << r.out;
      EXPECT_FALSE(a.optimumLine) << r.out;
      continue;
    }
    ASSERT_FALSE(a.assignments.empty()) << r.out;
    // This covers each printed assignment, not just the last, so intermediate solutions of an
    // optimisation run must satisfy the problem too.
    for (dc::Assignment printed : a.assignments) EXPECT_EQ(dc::FirstViolation(p, printed), "") << r.out;
    // The checker gets a .pb file even when the problem has no blocks, unlike the solver run
    // above.
    WriteFile(input + ".pb", dc::PBText(p));
    const RunResult check = dc::RunChecker(input, r.out, dir + "/out.txt");
    std::remove((dir + "/out.txt").c_str());
    std::remove((input + ".pb").c_str());
    EXPECT_EQ(check.status, 0) << check.out << r.out;
    if (objective < 0) {
      EXPECT_EQ(a.verdict, dc::Verdict::Sat) << r.out;
      continue;
    }
    // For an objective, the reported optimum, the value recomputed from the last printed
    // assignment and the checker's value must all equal the exhaustive best, in normalised form.
    const bool maximise = p.blocks[objective].objective == dc::ObjectiveKind::Max;
    const long long best = maximise ? truth.maxValue : truth.minValue;
    ASSERT_TRUE(a.optimumLine) << r.out;
    EXPECT_EQ(a.optimum, best) << r.out;
    EXPECT_EQ(dc::NormalisedValue(p.blocks[objective], a.assignments.back(), p.numVars), best) << r.out;
    EXPECT_NE(check.out.find("Objective value: " + std::to_string(best) + "\n"), std::string::npos) << check.out;
  }
}

}  // namespace
