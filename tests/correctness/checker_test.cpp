// draxen-check, the solution checker: verdicts, messages, the objective value
// in the solver's normalised form, and the rejection of malformed input.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/Oracle.h"

namespace draxen_correctness {
namespace {

using namespace draxen_oracle;

using draxen_test::RunProgram;
using draxen_test::WriteFile;

std::string Assignment(const std::string& literals) {
  return "Variable Assignments Satisfying CNF Formula: \n" + literals + " \n\n";
}

// The test framework builds a new fixture for each test, but all calls of Check within one test
// share its folder. Each call overwrites t.cnf and t.out.
class Checker : public ::testing::Test {
 protected:
  // Writes the files (PB text only when given) and runs the checker.
  RunResult Check(const std::string& cnfText, const std::string& output, const std::string& pbText = "",
                  const std::vector<std::string>& options = {}) {
    const std::string cnf = scratch.Path("t.cnf");
    WriteFile(cnf, cnfText);
    // An empty text writes nothing and also removes nothing, so a t.cnf.pb from an earlier call in
    // the same test stays and is read again. A test that wants it gone must delete it.
    if (!pbText.empty()) WriteFile(cnf + ".pb", pbText);
    WriteFile(scratch.Path("t.out"), output);
    std::vector<std::string> args = options;
    args.insert(args.end(), {cnf, scratch.Path("t.out")});
    return RunProgram(DRAXEN_CHECK_BINARY, args);
  }

  // Open to the tests as well, because the checker's messages contain full paths and the expected
  // texts are built from the same folder.
  Scratch scratch;
};

const char kCnf[] = "c three clauses\np cnf 4 3\n1 -2 0\n2 3 0\n-1 -3 4 0\n";

// The "SAT" line before the block is passed over. Clause 1 holds through x1, clause 2 through x2
// and clause 3 through x3 being false.
TEST_F(Checker, AcceptsASatisfyingAssignment) {
  const RunResult r = Check(kCnf, "SAT\n" + Assignment("1 2 -3 -4"));
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "OK: all 3 clauses satisfied\n");
}

// With x1 false and x2 true, both literals of clause 1 are false. In the second run clauses 1 and
// 2 hold, but x1 and x3 true with x4 false make every literal of clause 3 false. Its line is 5
// because the comment and the "p" line come first.
TEST_F(Checker, NamesTheFirstFalsifiedClause) {
  const RunResult r = Check(kCnf, Assignment("-1 2 3 -4"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "FALSIFIED: clause 1 (" + scratch.Path("t.cnf") + " line 3): 1 -2 0\n");
  const RunResult r3 = Check(kCnf, Assignment("1 2 3 -4"));
  EXPECT_EQ(r3.status, 1);
  EXPECT_TRUE(Contains(r3.out, "clause 3 (" + scratch.Path("t.cnf") + " line 5): -1 -3 4 0")) << r3.out;
}

// "1 2 -3 -4" satisfies kCnf and "1 -2 3 -4" falsifies clause 3, so the status shows which of the
// two blocks was used. Each pair is run in both orders, so a reader that took the first block
// would fail.
TEST_F(Checker, ReadsTheLastAssignmentOfTheOutput) {
  EXPECT_EQ(Check(kCnf, Assignment("1 -2 3 -4") + "more\n" + Assignment("1 2 -3 -4")).status, 0);
  EXPECT_EQ(Check(kCnf, Assignment("1 2 -3 -4") + Assignment("1 -2 3 -4")).status, 1);
  // Progress marks, written without a line end, may come before the header.
  EXPECT_EQ(Check(kCnf, Assignment("1 2 -3 -4") + "*!|B" + Assignment("1 -2 3 -4")).status, 1);
  // Together with the run before it, this shows that the header is found in the middle of a line
  // and not only at its start.
  EXPECT_EQ(Check(kCnf, Assignment("1 -2 3 -4") + "**!" + Assignment("1 2 -3 -4")).status, 0);
}

TEST_F(Checker, ReadsDimacsLayouts) {
  // Two clauses on a line, a clause over two lines, a comment, a "%" end line.
  const std::string cnf = "  c indented\n p cnf 3 4\n1 2 0 -1 3 0\nc inside\n-2\n -3 0\n \tc too\n%\n0\n1 0\n";
  // The clauses read are (1 2), (-1 3) and (-2 -3). The "1 0" after the "%" line would be false
  // here, so status 0 also shows that reading stops at "%". The "p" line announces four clauses,
  // and finding three is accepted.
  EXPECT_EQ(Check(cnf, Assignment("-1 2 -3")).status, 0);
  // x1 true and x3 false falsify (-1 3), the second clause on the shared line, so the clauses of
  // one line are numbered separately.
  const RunResult r = Check(cnf, Assignment("1 2 -3"));
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Contains(r.out, "clause 2 (")) << r.out;
  const RunResult s = Check(cnf, Assignment("-1 -2 -3"));
  EXPECT_TRUE(Contains(s.out, "clause 1 (")) << s.out;
}

// A 0 with no open clause is the empty clause, which no assignment satisfies;
// a 0 closing a clause of earlier lines, or one after a "%" line, is not.
TEST_F(Checker, TheEmptyClauseFalsifiesEveryAssignment) {
  // A clause number of 0 in a case means that the file has no empty clause and the run must
  // succeed.
  struct Case {
    const char* name;
    std::string cnf;
    int clause, line;  // the empty clause, 0 when there is none
  };
  const Case cases[] = {
      {"alone on a line", "p cnf 2 2\n1 2 0\n0\n", 2, 3},
      {"after a closing 0", "p cnf 2 2\n1 2 0 0\n", 2, 2},
      {"first on a line", "p cnf 2 2\n0 1 2 0\n", 1, 2},
      {"last line without a newline", "p cnf 2 2\n1 2 0\n0", 2, 3},
      {"a run of zeros", "p cnf 2 2\n1 2 0 000\n", 2, 2},
      {"closing 0 of a clause of earlier lines", "p cnf 2 1\n1\n2\n0\n", 0, 0},
      {"0 after a % line", "p cnf 2 1\n1 2 0\n%\n0\n", 0, 0},
  };
  for (const Case& c : cases) {
    // "1 -2" satisfies the clause (1 2) that every case contains, so a failure can come only from
    // an empty clause.
    const RunResult r = Check(c.cnf, Assignment("1 -2"));
    if (c.clause == 0) {
      EXPECT_EQ(r.status, 0) << c.name << ": " << r.out << r.err;
      continue;
    }
    EXPECT_EQ(r.status, 1) << c.name << ": " << r.out << r.err;
    EXPECT_EQ(r.out, "FALSIFIED: clause " + std::to_string(c.clause) + " (" + scratch.Path("t.cnf") + " line " +
                         std::to_string(c.line) + "): (empty) 0\n")
        << c.name;
  }
}

// Every assignment used with this formula makes at least one variable true, so the clause holds
// and the verdict depends on the PB blocks.
const char kPBCnf[] = "p cnf 3 1\n1 2 3 0\n";
// Block 1: 5·x1 + 3·(not x2) - 4·x3 <= 100, the objective (MIN).
// Block 2: 3·x1 + 2·(not x1) + x2 >= 4, a variable met twice.
// Block 3: 2·x2 - 2·x3 = 0.
const char kPB[] =
    "# PBType : SE\n# PBObj : MIN\n# PBGoal : 100\n# NumCoef : 3\nv1 c5\nv-2 c3\nv3 c-4\n"
    "# PBType : GE\n# PBGoal : 4\n# NumCoef : 3\nv1 c3\nv-1 c2\nv2 c1\n"
    "# PBType : E\n# PBGoal : 0\n# NumCoef : 2\nv2 c2\nv3 c-2\n";

TEST_F(Checker, ChecksPBBlocksAsWrittenAndPrintsTheNormalisedObjective) {
  // x1, x2, x3 true: raw objective 5 - 4 = 1; normalised 5·x1 + 3·(not x2) + 4·(not x3) = 5.
  const RunResult r = Check(kPBCnf, Assignment("1 2 3"), kPB);
  // The objective block is also checked as a constraint, with its coefficients as written: 5 - 4 =
  // 1 is within 100. That is why the count is 3 while only two blocks lack an objective.
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "OK: all 1 clauses and 3 PB constraints satisfied\nObjective value: 5\n");
  // x2 false, x3 false: block 2 sums 3 < 4.
  const RunResult v = Check(kPBCnf, Assignment("1 -2 -3"), kPB);
  EXPECT_EQ(v.status, 1);
  EXPECT_EQ(v.out,
            "FALSIFIED: PB constraint 2 (" + scratch.Path("t.cnf.pb") + " line 8, type GE): sum 3 is not >= goal 4\n");
  // x3 false, x2 true: block 3 sums 2 != 0.
  const RunResult e = Check(kPBCnf, Assignment("1 2 -3"), kPB);
  // Block 2 holds here, as 3 + 1 = 4 reaches its goal, so the checker goes on to block 3.
  EXPECT_EQ(e.status, 1);
  EXPECT_TRUE(Contains(e.out, "PB constraint 3 (")) << e.out;
  EXPECT_TRUE(Contains(e.out, "type E): sum 2 is not = goal 0")) << e.out;
}

// Files with Windows line ends leave a carriage return after each number, and it must not make the
// value malformed. The second run, with a sum of 1, shows that the goal was really read as 2.
TEST_F(Checker, AcceptsBlanksAndCarriageReturnsAfterGoalsAndCounts) {
  const std::string pb = "# PBType : GE\r\n# PBGoal : 2 \r\n# NumCoef : 2\t\r\nv1 c1\r\nv2 c1\r\nc comment\r\n";
  EXPECT_EQ(Check(kPBCnf, Assignment("1 2 -3"), pb).out, "OK: all 1 clauses and 1 PB constraints satisfied\n");
  const RunResult r = Check(kPBCnf, Assignment("1 -2 -3"), pb);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Contains(r.out, "sum 1 is not >= goal 2")) << r.out;
}

TEST_F(Checker, PBFileCanBeSkippedOrRequired) {
  // This assignment falsifies block 2 (sum 3, goal 4), so success shows that the PB file was not
  // used although it is there.
  EXPECT_EQ(Check(kPBCnf, Assignment("1 -2 -3"), kPB, {"--no-pb"}).out, "OK: all 1 clauses satisfied\n");
  // The earlier call left the file in the shared folder; without this step the next two runs would
  // still find it.
  std::filesystem::remove(scratch.Path("t.cnf.pb"));
  EXPECT_EQ(Check(kPBCnf, Assignment("1 -2 -3")).out, "OK: all 1 clauses satisfied\n");
  // A missing PB file is normally no error, but --pb makes it one. The line number is 0 because no
  // line was read.
  const RunResult missing = Check(kPBCnf, Assignment("1 2 3"), "", {"--pb"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_TRUE(Contains(missing.err, "Error: " + scratch.Path("t.cnf.pb") + ":0: cannot open the file")) << missing.err;
}

// The objective value equals the one the solver reports for the same
// assignment: every variable is fixed by a unit clause, so the loop ends at
// level 0 with that assignment as the optimum.
TEST_F(Checker, ObjectiveValueMatchesTheSolversReport) {
  struct Case {
    const char* objective;  // the objective block
    const char* units;      // clauses fixing x1..x3
  };
  // The first case gives 5 + 3 + 4 = 12 in normalised form, since x1 is true and x2 and x3 are
  // false. The others give one variable two terms, with the same or with opposite signs, and the
  // last two maximise with negative coefficients among them. In those cases normalising has to
  // merge terms, where the solver and the checker could most easily disagree.
  const Case cases[] = {
      {"# PBType : SE\n# PBObj : MIN\n# PBGoal : 20\n# NumCoef : 3\nv1 c5\nv-2 c3\nv3 c-4\n", "1 0\n-2 0\n-3 0\n"},
      {"# PBType : SE\n# PBObj : MIN\n# PBGoal : 20\n# NumCoef : 2\nv1 c3\nv-1 c2\n", "1 0\n2 0\n3 0\n"},
      {"# PBType : SE\n# PBObj : MIN\n# PBGoal : 20\n# NumCoef : 2\nv1 c2\nv-1 c5\n", "-1 0\n2 0\n3 0\n"},
      {"# PBType : SE\n# PBObj : MIN\n# PBGoal : 20\n# NumCoef : 3\nv1 c2\nv-1 c2\nv2 c1\n", "1 0\n2 0\n-3 0\n"},
      {"# PBType : GE\n# PBObj : MAX\n# PBGoal : -9\n# NumCoef : 4\nv-1 c-3\nv2 c4\nv2 c-6\nv3 c1\n",
       "1 0\n-2 0\n3 0\n"},
      {"# PBType : GE\n# PBObj : MAX\n# PBGoal : -20\n# NumCoef : 4\nv3 c-1\nv-3 c-2\nv3 c7\nv1 c2\n",
       "-1 0\n2 0\n3 0\n"},
  };
  for (const Case& c : cases) {
    const std::string cnf = scratch.Path("u.cnf");
    // The header announces three clauses, so units must hold exactly one unit clause for each
    // variable.
    WriteFile(cnf, std::string("p cnf 3 3\n") + c.units);
    WriteFile(cnf + ".pb", c.objective);
    const RunResult solver = draxen_test::RunDraxen({"-E", "-a", "-I", "-e", "1", "-f", cnf});
    const Answer a = ParseAnswer(solver, 3);
    // Stops the test here, because without an optimum line there would be no reported value to
    // compare with.
    ASSERT_TRUE(a.optimumLine) << c.objective << solver.out;
    // The solver's whole output is handed over as the answer, so the checker has to find the
    // assignment among the report lines.
    const RunResult check = RunChecker(cnf, solver.out);
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    // The line end is part of the searched text; otherwise a value of 1 would also match a printed
    // 12.
    EXPECT_TRUE(Contains(check.out, "Objective value: " + std::to_string(a.optimum) + "\n"))
        << c.objective << "solver:\n"
        << solver.out << "checker:\n"
        << check.out;
  }
}

TEST_F(Checker, RejectsMalformedInputWithStatus2) {
  struct Case {
    const char* name;
    std::string cnf, pb, output;
    std::string message;  // expected on standard error after "Error: <file>:"
  };
  // Gives each of the three variables a value, so in the cases that use it the fault lies in the
  // CNF or the PB text.
  const std::string good = Assignment("1 2 3");
  // Each message starts with the file at fault and its line. A solver output that reports no
  // solution gives status 2, as there is no assignment to read. The 32-bit cases are one step
  // outside the range: 2147483648 is 2^31, and -2147483649 is one below -2^31.
  const Case cases[] = {
      {"no p line", "1 2 0\n", "", good, "t.cnf:1: clauses without a \"p\" line and no \"h\" hard clause"},
      {"bad p line", "p cnf x 2\n", "", good, "t.cnf:1: malformed \"p\" line"},
      {"literal out of range", "p cnf 3 1\n1 4 0\n", "", good, "t.cnf:2: literal 4 outside the 3 variables"},
      {"not a literal", "p cnf 3 1\n1 a 0\n", "", good, "t.cnf:2: expected a literal, found \"a\""},
      {"open clause at the end", "p cnf 3 1\n1 2\n", "", good, "t.cnf:2: the file ends inside a clause"},
      {"no assignment", "p cnf 3 1\n1 2 0\n", "", "Result is     : UNS\n", "t.out:1: no assignment found"},
      {"no assignment, RES report", "p cnf 3 1\n1 2 0\n", "", "Result is     : RES - Time out\n",
       "t.out:1: no assignment found (no line"},
      {"no assignment, UNS report", "p cnf 3 1\n1 2 0\n", "", "\nResult is     : UNS\n",
       "t.out:2: no assignment found: the output answers UNS"},
      {"no assignment, UNS summary", "p cnf 3 1\n1 2 0\n", "", "E t.cnf UNS 0 0 1 2 3 4 5 6 7\n",
       "t.out:1: no assignment found: the output answers UNS"},
      {"no assignment, empty clause", "p cnf 3 1\n0\n", "", "Empty clause in the input.. UNS instance .. exit\n",
       "t.out:1: no assignment found: the output answers UNS"},
      {"no assignment, unit clash", "p cnf 3 1\n0\n", "", "**Conflict on var.. 2 N[3].. UNS... exiting!\n",
       "t.out:1: no assignment found: the output answers UNS"},
      {"token beginning with 0", "p cnf 3 1\n1 02 0\n", "", good, "t.cnf:2: expected a literal or 0, found \"02\""},
      {"hexadecimal zero", "p cnf 3 1\n1 2 0x0\n", "", good, "t.cnf:2: expected a literal or 0, found \"0x0\""},
      {"signed zero", "p cnf 3 1\n1 2 -0\n", "", good, "t.cnf:2: expected a literal or 0, found \"-0\""},
      {"empty clause before the p line", "0\np cnf 3 1\n1 0\n", "", good, "t.cnf:1: clause before the \"p cnf\" line"},
      // Read silently, these would drop clauses or read another format.
      {"clauses after the counts of the p line", "p cnf 1 2 1 0 -1 0\n", "", good,
       "t.cnf:1: text after the counts of the \"p\" line, from \"1\"; the line is"},
      {"carriage returns alone as line ends", "p cnf 1 2\r1 0\r-1 0\r", "", good,
       "t.cnf:1: text after the counts of the \"p\" line, from \"1\" (a carriage return alone ends no line)"},
      {"carriage returns alone after a comment", "c x\rp cnf 1 2\r1 0\r-1 0\r", "", good, "t.cnf:1: no \"p cnf\" line"},
      {"another format on the p line", "p foo 3 1\n1 0\n", "", good,
       "t.cnf:1: the \"p\" line names the format \"foo\", expected \"p cnf\""},
      {"a comment line inside a clause", "p cnf 3 1\n1 2\n c 3\n3 0\n", "", good,
       "t.cnf:3: comment line inside a clause (no closing 0 before it)"},
      {"variable missing", "p cnf 3 1\n1 2 0\n", "", Assignment("1 2"), "t.out:2: variable 3 has no value"},
      {"variable twice", "p cnf 3 1\n1 2 0\n", "", Assignment("1 2 -1 3"), "t.out:2: variable 1 assigned twice"},
      {"assignment out of range", "p cnf 3 1\n1 2 0\n", "", Assignment("1 2 3 4"), "t.out:2: assignment literal 4"},
      {"unknown PB type", "p cnf 3 1\n1 2 0\n", "# PBType : LE\n", good, "t.cnf.pb:1: unknown constraint type \"LE\""},
      {"goal before type", "p cnf 3 1\n1 2 0\n", "# PBGoal : 1\n", good, "t.cnf.pb:1: goal line before"},
      {"term variable out of range", "p cnf 3 1\n1 2 0\n", "# PBType : GE\n# NumCoef : 1\nv-4 c1\n", good,
       "t.cnf.pb:3: term literal -4 outside the 3 variables"},
      {"zero coefficient", "p cnf 3 1\n1 2 0\n", "# PBType : GE\n# NumCoef : 1\nv1 c0\n", good,
       "t.cnf.pb:3: zero coefficient"},
      {"malformed term", "p cnf 3 1\n1 2 0\n", "# PBType : GE\n# NumCoef : 2\nv1 c1\nx2 c1\n", good,
       "t.cnf.pb:4: expected a term line"},
      {"missing terms", "p cnf 3 1\n1 2 0\n", "# PBType : GE\n# NumCoef : 3\nv1 c1\n", good,
       "t.cnf.pb:3: the file ends after 1 of 3 term lines"},
      {"coefficient beyond 32 bits", "p cnf 3 1\n1 2 0\n", "# PBType : GE\n# NumCoef : 1\nv1 c2147483648\n", good,
       "t.cnf.pb:3: number out of the 32-bit range"},
      // The solver's reader stops at these too; read silently they would
      // check a goal of 0, or leave a term out of the sum.
      {"goal that is no number", "p cnf 3 1\n1 2 0\n", "# PBType : GE\n# PBGoal : x\n", good,
       "t.cnf.pb:2: \"# PBGoal\" value \"x\" is not a whole integer"},
      {"goal that is a real number", "p cnf 3 1\n1 2 0\n", "# PBType : GE\n#PBGoal:1.5\n", good,
       "t.cnf.pb:2: \"# PBGoal\" value \"1.5\" is not a whole integer"},
      {"goal beyond 32 bits", "p cnf 3 1\n1 2 0\n", "# PBType : GE\n# PBGoal : -2147483649\n", good,
       "t.cnf.pb:2: number out of the 32-bit range"},
      {"count without a value", "p cnf 3 1\n1 2 0\n", "# PBType : GE\n# NumCoef :\t\n", good,
       "t.cnf.pb:2: \"# NumCoef\" line without a value"},
      {"count with text after it", "p cnf 3 1\n1 2 0\n", "# PBType : GE\n# NumCoef : 1 term\nv1 c1\n", good,
       "t.cnf.pb:2: \"# NumCoef\" value \"1 term\" is not a whole integer"},
      {"term line beyond the count", "p cnf 3 1\n1 2 0\n", "# PBType : GE\n# NumCoef : 1\nv1 c1\nv2 c1\n", good,
       "t.cnf.pb:4: term line beyond the 1 announced by \"# NumCoef\" on line 2"},
      {"term line without a count", "p cnf 3 1\n1 2 0\n", "# PBType : GE\nv1 c1\n", good,
       "t.cnf.pb:2: term line not announced by a \"# NumCoef\" line"},
  };
  for (const Case& c : cases) {
    // Each case gets a folder of its own in place of the fixture's, so that a PB file from one
    // case is not read in the next.
    Scratch own;
    const std::string cnf = own.Path("t.cnf");
    WriteFile(cnf, c.cnf);
    if (!c.pb.empty()) WriteFile(cnf + ".pb", c.pb);
    WriteFile(own.Path("t.out"), c.output);
    const RunResult r = RunProgram(DRAXEN_CHECK_BINARY, {cnf, own.Path("t.out")});
    EXPECT_EQ(r.status, 2) << c.name << ": " << r.out << r.err;
    EXPECT_TRUE(Contains(r.err, "Error: " + own.Dir() + "/" + c.message)) << c.name << ": " << r.err;
  }
}

// Covers no arguments, an unknown option and one path too many. A request for help is no error: it
// ends with 0 and its text goes to standard output, while the usage message goes to standard
// error.
TEST_F(Checker, UsageErrorsExitWith2) {
  const RunResult none = RunProgram(DRAXEN_CHECK_BINARY, {});
  EXPECT_EQ(none.status, 2);
  EXPECT_TRUE(Contains(none.err, "usage: draxen-check")) << none.err;
  EXPECT_EQ(RunProgram(DRAXEN_CHECK_BINARY, {"--bogus", "a", "b"}).status, 2);
  EXPECT_EQ(RunProgram(DRAXEN_CHECK_BINARY, {"a", "b", "c"}).status, 2);
  const RunResult help = RunProgram(DRAXEN_CHECK_BINARY, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(Contains(help.out, "Exit status:")) << help.out;
}

}  // namespace
}  // namespace draxen_correctness
