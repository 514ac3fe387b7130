// draxen-check on every input format (CNF, the CNF + PB pair, OPB, both WCNF
// forms) and every answer form (draxen's -a block, competition answers with
// "v" lines of numbers, of names or of one 0/1 string): verdicts, the
// objective or cost in the input's own terms, the judgement of a claimed "o"
// value, and the rejection of malformed inputs and answers.
#include <gtest/gtest.h>

#include <random>

#include "support/Oracle.h"

namespace draxen_correctness {
namespace {

using namespace draxen_oracle;

using draxen_test::RunProgram;
using draxen_test::WriteFile;

std::string Block(const std::string& literals) {
  return "Variable Assignments Satisfying CNF Formula: \n" + literals + " \n\n";
}

// Starts with a space because the rows put it straight after "Unassigned: 1 of 3". It is a plain
// char array: next to a string literal, one side of the + must first become a std::string, as some
// rows below do.
const char kUnassignedNote[] =
    " variables have no value (a clause needs a true literal; a constraint must hold, and the objective is taken at "
    "its worst, over every completion)\n";

// Lines: 2 "p", 3 and 4 the clauses.
const char kCnf[] = "c two clauses\np cnf 3 2\n1 -2 0\n2 3 0\n";
// The pair: block 1 the objective 5·x1 + 3·(not x2) - 4·x3 (MIN; normalised
// 5·x1 + 3·(not x2) + 4·(not x3)), block 2 (line 8) 3·x1 + 2·(not x1) + x2 >= 4,
// block 3 2·x2 - 2·x3 = 0.
const char kPairCnf[] = "p cnf 3 1\n1 2 3 0\n";
const char kPairPB[] =
    "# PBType : SE\n# PBObj : MIN\n# PBGoal : 100\n# NumCoef : 3\nv1 c5\nv-2 c3\nv3 c-4\n"
    "# PBType : GE\n# PBGoal : 4\n# NumCoef : 3\nv1 c3\nv-1 c2\nv2 c1\n"
    "# PBType : E\n# PBGoal : 0\n# NumCoef : 2\nv2 c2\nv3 c-2\n";
// Objective (line 3) 2·x1 - 3·(not x2) + x3; constraint 1 (line 4)
// x1 + x2 >= 1; constraint 2 over lines 5 and 6: x2 + (not x3) <= 1.
const char kOpb[] =
    "* #variable= 3 #constraint= 2\n* a comment\nmin: +2 x1 -3 ~x2 +1 x3 ;\n+1 x1 +1 x2 >= 1 ;\n+1 x2\n +1 ~x3 <= 1 "
    ";\n";
// The best assignment is x1 true and x2 false, worth 3. With both true the value is 3 - 2 = 1.
// When x2 is left out the value lies between 1 and 3, and the worst case of a maximisation is the
// smaller end, 1.
const char kOpbMax[] = "* #variable= 2 #constraint= 1\nmax: +3 x1 -2 x2 ;\n+1 x1 +1 x2 >= 1 ;\n";
// Hard: lines 3 (weight = TOP) and 6 (weight > TOP). Soft: -1 (3), -2 (4), 3 (9, just below TOP).
const char kWcnfTop[] = "c classic\np wcnf 3 5 10\n10 1 2 0\n3 -1 0\n4 -2 0\n11 -1 -2 0\n9 3 0\n";
// The same weights without TOP: every clause soft.
const char kWcnfNoTop[] = "c classic\np wcnf 3 5\n10 1 2 0\n3 -1 0\n4 -2 0\n11 -1 -2 0\n9 3 0\n";
// The current form of kWcnfTop: hard clauses on lines 2 and 5.
const char kWcnfNew[] = "c current\nh 1 2 0\n3 -1 0\n4 -2 0\nh -1 -2 0\n9 3 0\n";

// One run of the checker. Rows are written as brace lists in field order, so a new field belongs
// at the end with a default value, or the existing rows would shift. The last three fields have
// defaults and most rows leave them out.
struct Row {
  const char* name;
  std::string inputName;  // the input file's name in the scratch folder
  std::string input;
  std::string answer;
  // The exit status: 0 when the assignment holds and a claimed value agrees, 1 when something is
  // falsified or a claim is wrong, 2 when a file is malformed, 3 when the answer has a status but
  // no assignment to check.
  int status;
  // Status 0, 1 or 3: the whole standard output, "$IN" and "$OUT" standing
  // for the two paths. Status 2: the error line's text after "Error: <folder>/".
  std::string expected;
  // Arguments placed before the two paths on the command line.
  std::vector<std::string> options = {};
  std::string pb = "";      // the PB file INPUT.pb, when not empty
  // Looked at only when pb is not empty. It is a name inside the scratch folder, not a full path,
  // and serves the case where the PB file's name does not extend the input file's whole name.
  std::string pbName = "";  // its name, when not INPUT.pb
};

// Works on its own copy of the text. The search goes on after the inserted text, so a replacement
// that itself contains the searched text is not expanded again. The searched text must not be
// empty: an empty one is found at every position and the loop would not end.
std::string Replace(std::string text, const std::string& what, const std::string& with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

// Writes the files of each row, runs the checker once and compares the exit status and the output.
// The expectations are of the EXPECT kind, so a failing row is reported under its name and the
// rows after it still run.
void RunRows(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    // Made anew for each row. Most CNF rows use the name t.cnf, and in one shared folder the
    // t.cnf.pb of a pair row would still lie beside the t.cnf of a later row that has no PB part.
    Scratch scratch;
    const std::string input = scratch.Path(row.inputName), answer = scratch.Path("answer.txt");
    WriteFile(input, row.input);
    // An empty pb means no file at all, so a row cannot ask for an empty PB file. Without a pbName
    // the PB file gets the input's full name plus ".pb", which is also what "$IN.pb" in the
    // expected texts turns into.
    if (!row.pb.empty()) WriteFile(row.pbName.empty() ? input + ".pb" : scratch.Path(row.pbName), row.pb);
    WriteFile(answer, row.answer);
    std::vector<std::string> args = row.options;
    // The order is fixed: options, then the input file, then the answer file.
    args.insert(args.end(), {input, answer});
    const RunResult r = RunProgram(DRAXEN_CHECK_BINARY, args);
    EXPECT_EQ(r.status, row.status) << row.name << ":\n" << r.out << r.err;
    // For malformed files only a part of the error output is compared, since many rows give just
    // the beginning of the message. The folder is put in front here because its path is not known
    // when the table is written.
    if (row.status == 2) {
      EXPECT_TRUE(Contains(r.err, "Error: " + scratch.Dir() + "/" + row.expected)) << row.name << ": " << r.err;
    } else {
      // Here the standard output must match to the last character, so an extra or missing line
      // fails the row. Both placeholders are filled in from the same paths that were passed to the
      // program, and nothing may appear on standard error.
      EXPECT_EQ(r.out, Replace(Replace(row.expected, "$IN", input), "$OUT", answer)) << row.name;
      EXPECT_EQ(r.err, "") << row.name;
    }
  }
}

// In the CNF rows, "1 2 -3" satisfies both clauses, while "-1 2 -3" makes both literals of clause
// 1 (1 -2) false. A variable may be left out of "v" lines as long as each clause still has a true
// literal: "1 3" passes, but "2" alone leaves clause 1 with a false literal and an open one, which
// counts as falsified.
TEST(CheckerFormats, CnfAndThePairWithEveryAnswerForm) {
  // Rows that add to this verdict, such as a note or a wrong claim, append to it. A falsified
  // clause replaces it altogether.
  const std::string ok = "OK: all 2 clauses satisfied\n";
  // When all three variables of the pair are true, the normalised objective is 5 + 0 + 0 = 5,
  // whereas the block as written gives 5 - 4 = 1; hence "o 5" matches and "o 1" is a wrong claim.
  // Of several "o" lines the last one counts, so the earlier "o 9" does no harm. With x1 left out
  // and x2 true, block 2 is 3 + 1 = 4 or 2 + 1 = 3. As one of the two misses the goal, the
  // constraint counts as falsified.
  RunRows({
      {"draxen's block", "t.cnf", kCnf, Block("1 2 -3"), 0, ok},
      {"v lines", "t.cnf", kCnf, "c a comment\ns SATISFIABLE\nv 1 2\nv -3 0\n", 0, ok},
      {"v lines, a clause falsified", "t.cnf", kCnf, "s SATISFIABLE\nv -1 2 -3 0\n", 1,
       "FALSIFIED: clause 1 ($IN line 3): 1 -2 0\n"},
      {"v lines leaving a variable out", "t.cnf", kCnf, "s SATISFIABLE\nv 1 3 0\n", 0,
       ok + "Unassigned: 1 of 3" + kUnassignedNote},
      {"a clause whose only other literal has no value", "t.cnf", kCnf, "s SATISFIABLE\nv 2 0\n", 1,
       "FALSIFIED: clause 1 ($IN line 3): 1 -2 0 (no literal is true; 1 of its literals have no value)\n"},
      {"s UNKNOWN with v lines is checked", "t.cnf", kCnf, "s UNKNOWN\nv 1 2 -3 0\n", 0, ok},
      {"o claimed without an objective", "t.cnf", kCnf, "o 3\ns SATISFIABLE\nv 1 2 -3 0\n", 1,
       ok + "WRONG CLAIM: the answer claims o 3 ($OUT line 1), but the input has no objective\n"},
      {"s UNSATISFIABLE", "t.cnf", kCnf, "c no model\ns UNSATISFIABLE\n", 3,
       "NO ASSIGNMENT: the answer is \"s UNSATISFIABLE\" ($OUT line 2); there is nothing to check\n"},
      {"s UNKNOWN", "t.cnf", kCnf, "s UNKNOWN\n", 3,
       "NO ASSIGNMENT: the answer is \"s UNKNOWN\" ($OUT line 1); there is nothing to check\n"},
      // The last complete answer counts.
      {"a wrong answer, then a right one", "t.cnf", kCnf, "s SATISFIABLE\nv -1 2 -3 0\ns SATISFIABLE\nv 1 2 -3 0\n", 0,
       ok},
      {"a right answer, then a wrong one", "t.cnf", kCnf, "s SATISFIABLE\nv 1 2 -3 0\ns SATISFIABLE\nv -1 2 -3 0\n", 1,
       "FALSIFIED: clause 1 ($IN line 3): 1 -2 0\n"},
      {"an answer cut short after its o line", "t.cnf", kCnf, "s SATISFIABLE\nv 1 2 -3 0\no 5\n", 0, ok},
      {"draxen's block, then v lines", "t.cnf", kCnf, Block("-1 2 -3") + "s SATISFIABLE\nv 1 2 -3 0\n", 0, ok},
      {"v lines, then draxen's block", "t.cnf", kCnf, "s SATISFIABLE\nv 1 2 -3 0\n" + Block("-1 2 -3"), 1,
       "FALSIFIED: clause 1 ($IN line 3): 1 -2 0\n"},
      // The pair: the objective in draxen's normalised form.
      {"the pair, o matching",
       "t.cnf",
       kPairCnf,
       "o 9\no 5\ns OPTIMUM FOUND\nv 1 2 3 0\n",
       0,
       "OK: all 1 clauses and 3 PB constraints satisfied\nObjective value: 5\nClaim o 5 matches the objective "
       "value\n",
       {},
       kPairPB},
      {"the pair, o wrong",
       "t.cnf",
       kPairCnf,
       "o 1\ns OPTIMUM FOUND\nv 1 2 3 0\n",
       1,
       "OK: all 1 clauses and 3 PB constraints satisfied\nObjective value: 5\nWRONG OBJECTIVE: the answer claims o 1 "
       "($OUT line 1), the assignment's objective value is 5\n",
       {},
       kPairPB},
      {"the pair, a PB constraint falsified",
       "t.cnf",
       kPairCnf,
       "s SATISFIABLE\nv 1 -2 -3 0\n",
       1,
       "FALSIFIED: PB constraint 2 ($IN.pb line 8, type GE): sum 3 is not >= goal 4\n",
       {},
       kPairPB},
      {"the pair, a PB constraint open",
       "t.cnf",
       kPairCnf,
       "s SATISFIABLE\nv 2 3 0\n",
       1,
       "FALSIFIED: PB constraint 2 ($IN.pb line 8, type GE): sum between 3 and 4 (1 of its variables have no value) "
       "is not >= goal 4\n",
       {},
       kPairPB},
      {"the pair, a variable with both signs",
       "t.cnf",
       kPairCnf,
       "s SATISFIABLE\nv -1 1 2 3 0\n",
       2,
       "answer.txt:2: variable 1 given twice with opposite signs",
       {},
       kPairPB},
      {"--format cnf leaves the PB file aside",
       "t.cnf",
       kPairCnf,
       "s SATISFIABLE\nv 1 -2 -3 0\n",
       0,
       "OK: all 1 clauses satisfied\n",
       {"--format", "cnf"},
       kPairPB},
      // A compressed CNF whose PB file kept the plain name.
      {"the pair, the CNF file compressed and its PB file not",
       "t.cnf.gz",
       kPairCnf,
       "o 5\ns OPTIMUM FOUND\nv 1 2 3 0\n",
       0,
       "OK: all 1 clauses and 3 PB constraints satisfied\nObjective value: 5\nClaim o 5 matches the objective "
       "value\n",
       {},
       kPairPB,
       "t.cnf.pb"},
      {"--format pair requires the PB file",
       "t.cnf",
       kPairCnf,
       "s SATISFIABLE\nv 1 -2 -3 0\n",
       2,
       "t.cnf.pb:0: cannot open the file",
       {"--format=pair"}},
  });
}

// Unlike the pair, an OPB objective is reported as the file states it, with no normalising. For x1
// true, x2 false and x3 true, kOpb gives 2 - 3 + 1 = 0, and the -3 stays negative. A claim is
// compared with this value, for "max:" as well as for "min:".
TEST(CheckerFormats, OpbInItsOwnTerms) {
  // Fits kOpb only; the rows with other inputs spell out their own verdict and count.
  const std::string ok = "OK: all 2 constraints satisfied\n";
  // With x1 left out and x2 and x3 true, kOpb's objective is 2·x1 + 1, so it ranges from 1 to 3
  // and only a claim of 3 is accepted. Ranges are taken per variable and not per term: x1 + (not
  // x1) is 1 for both values of x1, so ">= 1" holds with x1 open. The equality 2·x1 - 2·x2 = 0
  // with x2 true gives -2 or 0, and one value that misses is enough to falsify it.
  RunRows({
      {"v names, o matching", "t.opb", kOpb, "o 2\no 0\ns OPTIMUM FOUND\nv x1 -x2\nv x3\n", 0,
       ok + "Objective value: 0\nClaim o 0 matches the objective value\n"},
      {"~x in v lines", "t.opb", kOpb, "s SATISFIABLE\nv -x1 x2 x3\n", 0, ok + "Objective value: 1\n"},
      {"draxen's block", "t.opb", kOpb, Block("1 -2 3"), 0, ok + "Objective value: 0\n"},
      {"o wrong", "t.opb", kOpb, "o -3\ns OPTIMUM FOUND\nv x1 -x2 x3\n", 1,
       ok + "Objective value: 0\nWRONG OBJECTIVE: the answer claims o -3 ($OUT line 1), the assignment's objective "
            "value is 0\n"},
      {"a constraint over two lines falsified", "t.opb", kOpb, "s SATISFIABLE\nv x1 x2 -x3\n", 1,
       "FALSIFIED: constraint 2 ($IN line 5): sum 2 is not <= 1\n"},
      {"maximisation", "t.opb", kOpbMax, "o 1\no 3\ns OPTIMUM FOUND\nv x1 -x2\n", 0,
       "OK: all 1 constraints satisfied\nObjective value: 3\nClaim o 3 matches the objective value\n"},
      {"maximisation, o of another assignment", "t.opb", kOpbMax, "o 3\ns OPTIMUM FOUND\nv x1 x2\n", 1,
       "OK: all 1 constraints satisfied\nObjective value: 1\nWRONG OBJECTIVE: the answer claims o 3 ($OUT line 1), "
       "the assignment's objective value is 1\n"},
      // A variable left out: constraints must hold whatever its value, the
      // objective is taken at its worst (the largest, minimising).
      {"a variable left out, the objective at its worst", "t.opb", kOpb, "o 3\ns SATISFIABLE\nv x2 x3\n", 0,
       ok + "Unassigned: 1 of 3" + kUnassignedNote +
           "Objective value: 3 (the worst case: it ranges from 1 to 3 over the variables with no value)\n"
           "Claim o 3 matches the objective value\n"},
      {"a variable left out, the objective's best claimed", "t.opb", kOpb, "o 1\ns SATISFIABLE\nv x2 x3\n", 1,
       ok + "Unassigned: 1 of 3" + kUnassignedNote +
           "Objective value: 3 (the worst case: it ranges from 1 to 3 over the variables with no value)\n"
           "WRONG OBJECTIVE: the answer claims o 1 ($OUT line 1), the assignment's objective value is 3\n"},
      {"a variable left out, maximising", "t.opb", kOpbMax, "s SATISFIABLE\nv x1\n", 0,
       "OK: all 1 constraints satisfied\nUnassigned: 1 of 2" + std::string(kUnassignedNote) +
           "Objective value: 1 (the worst case: it ranges from 1 to 3 over the variables with no value)\n"},
      {"a constraint that holds for both values", "t.opb", "* #variable= 2\n+1 x1 +1 ~x1 >= 1 ;\n+1 x1 +1 x2 >= 1 ;\n",
       "s SATISFIABLE\nv x2\n", 0,
       "OK: all 2 constraints satisfied\nUnassigned: 1 of 2" + std::string(kUnassignedNote)},
      {"a constraint that holds for one value", "t.opb", "* #variable= 2\n+1 x1 +1 ~x1 >= 1 ;\n+1 x1 +1 x2 >= 1 ;\n",
       "s SATISFIABLE\nv -x2\n", 1,
       "FALSIFIED: constraint 2 ($IN line 3): sum between 0 and 1 (1 of its variables have no value) is not >= 1\n"},
      {"an equality with a variable left out", "t.opb", "* #variable= 2\n+2 x1 -2 x2 = 0 ;\n", "s SATISFIABLE\nv x2\n",
       1, "FALSIFIED: constraint 1 ($IN line 2): sum between -2 and 0 (1 of its variables have no value) is not = 0\n"},
      {"s UNSATISFIABLE", "t.opb", kOpb, "s UNSATISFIABLE\n", 3,
       "NO ASSIGNMENT: the answer is \"s UNSATISFIABLE\" ($OUT line 1); there is nothing to check\n"},
  });
}

TEST(CheckerFormats, WcnfBothFormsAndTheirTopWeight) {
  // The checker prints this note on standard output ahead of the verdict when the file name alone
  // decided the format. With an explicit --format wcnf, or with an "h" line in the file, the rows
  // expect no such note.
  const std::string byName =
      "c no \"p\" line and no \"h\" hard clause, and the name ends in .wcnf: read as WCNF of soft clauses only\n";
  // Both kWcnfTop and kWcnfNew have two hard clauses, which is why their rows can share this text.
  const std::string hardOk = "OK: all 2 hard clauses satisfied\n";
  // The result for x1 true, x2 and x3 false: the soft clause -1 costs 3, the soft clause 3 costs
  // 9, and -2 is satisfied, which gives 12. Leaving x3 out gives the same cost, since a soft
  // clause without a true literal is counted as falsified.
  const std::string cost12 = hardOk + "Cost: 12 (2 of 3 soft clauses falsified)\n";
  // Without TOP no weight makes a clause hard: for "110" the clauses of weight 3, 4, 11 and 9 are
  // falsified, 27 in all, and the run can still be OK. An empty soft clause always costs its
  // weight, and an empty hard clause fails for every assignment. In the last edge row the weights
  // 2^63-2 and 1 add up to 2^63-1, the largest sum that still fits in 64 signed bits.
  RunRows({
      {"classic, 0/1 string, o matching", "t.wcnf", kWcnfTop, "o 20\no 12\ns OPTIMUM FOUND\nv 100\n", 0,
       cost12 + "Claim o 12 matches the cost\n"},
      {"classic, 0/1 string over two lines", "t.wcnf", kWcnfTop, "s OPTIMUM FOUND\nv 10\nv 0\n", 0, cost12},
      {"classic, numbers with their 0", "t.wcnf", kWcnfTop, "s OPTIMUM FOUND\nv 1 -2 -3 0\n", 0, cost12},
      {"classic, numbers without a 0", "t.wcnf", kWcnfTop, "s OPTIMUM FOUND\nv 1 -2\nv -3\n", 0, cost12},
      {"classic, draxen's block", "t.wcnf", kWcnfTop, Block("1 -2 -3"), 0, cost12},
      {"classic, o wrong", "t.wcnf", kWcnfTop, "o 3\ns OPTIMUM FOUND\nv 100\n", 1,
       cost12 + "WRONG OBJECTIVE: the answer claims o 3 ($OUT line 1), the assignment's cost is 12\n"},
      {"classic, weight above TOP is hard", "t.wcnf", kWcnfTop, "s SATISFIABLE\nv 111\n", 1,
       "FALSIFIED: hard clause 2 ($IN line 6): -1 -2 0\n"},
      {"classic, weight at TOP is hard", "t.wcnf", kWcnfTop, "s SATISFIABLE\nv 001\n", 1,
       "FALSIFIED: hard clause 1 ($IN line 3): 1 2 0\n"},
      {"classic without TOP: every clause soft", "t.wcnf", kWcnfNoTop, "o 27\ns OPTIMUM FOUND\nv 110\n", 0,
       "OK: all 0 hard clauses satisfied\nCost: 27 (4 of 5 soft clauses falsified)\nClaim o 27 matches the cost\n"},
      {"current form", "t.wcnf", kWcnfNew, "o 12\ns OPTIMUM FOUND\nv 100\n", 0,
       cost12 + "Claim o 12 matches the cost\n"},
      {"current form, a hard clause falsified", "t.wcnf", kWcnfNew, "s SATISFIABLE\nv 1 2 3 0\n", 1,
       "FALSIFIED: hard clause 2 ($IN line 5): -1 -2 0\n"},
      {"current form, a variable left out", "t.wcnf", kWcnfNew, "s SATISFIABLE\nv 1 -2 0\n", 0,
       hardOk + "Unassigned: 1 of 3" + kUnassignedNote + "Cost: 12 (2 of 3 soft clauses falsified)\n"},
      {"empty soft clause: a constant cost", "t.wcnf", "p wcnf 1 2 10\n5 0\n10 1 0\n", "o 5\ns OPTIMUM FOUND\nv 1\n", 0,
       "OK: all 1 hard clauses satisfied\nCost: 5 (1 of 1 soft clauses falsified)\nClaim o 5 matches the cost\n"},
      {"empty hard clause: no assignment is feasible", "t.wcnf", "h 1 0\nh 0\n2 -1 0\n", "s SATISFIABLE\nv 1\n", 1,
       "FALSIFIED: hard clause 2 ($IN line 2): (empty) 0\n"},
      // Soft clauses only and no "p" line: a CNF file that lost its "p"
      // line looks the same, and the name tells: WCNF when it ends in
      // ".wcnf", before any compression suffix, else refused.
      {"current form, soft clauses only, named .wcnf", "t.wcnf", "c\n3 1 0\n4 -1 0\n", "s SATISFIABLE\nv 1\n", 0,
       byName + "OK: all 0 hard clauses satisfied\nCost: 4 (1 of 2 soft clauses falsified)\n"},
      {"the same named .wcnf.gz", "t.wcnf.gz", "c\n3 1 0\n4 -1 0\n", "o 4\ns SATISFIABLE\nv 1\n", 0,
       byName +
           "OK: all 0 hard clauses satisfied\nCost: 4 (1 of 2 soft clauses falsified)\nClaim o 4 matches the cost\n"},
      {"the same named .wcnf.zstd", "t.wcnf.zstd", "c\n3 1 0\n4 -1 0\n", "s SATISFIABLE\nv -1\n", 0,
       byName + "OK: all 0 hard clauses satisfied\nCost: 3 (1 of 2 soft clauses falsified)\n"},
      {"the same named .cnf", "t.cnf", "c\n3 1 0\n4 -1 0\n", "s SATISFIABLE\nv 1\n", 2,
       "t.cnf:2: clauses without a \"p\" line and no \"h\" hard clause"},
      {"the same named .wcnf.txt", "t.wcnf.txt", "c\n3 1 0\n4 -1 0\n", "s SATISFIABLE\nv 1\n", 2,
       "t.wcnf.txt:2: clauses without a \"p\" line and no \"h\" hard clause"},
      {"an h line further on tells it", "t.cnf", "c\n3 1 0\n4 -1 0\nh 1 -1 0\n", "s SATISFIABLE\nv 1\n", 0,
       "OK: all 1 hard clauses satisfied\nCost: 4 (1 of 2 soft clauses falsified)\n"},
      {"the same named .cnf under --format wcnf",
       "t.cnf",
       "c\n3 1 0\n4 -1 0\n",
       "s SATISFIABLE\nv 1\n",
       0,
       "OK: all 0 hard clauses satisfied\nCost: 4 (1 of 2 soft clauses falsified)\n",
       {"--format", "wcnf"}},
      // Every value up to 2^63-1 is read: the top weight and weights at the edge.
      {"classic, TOP 2^63-1", "t.wcnf", "p wcnf 2 3 9223372036854775807\n9223372036854775807 1 0\n3 -1 0\n4 2 0\n",
       "o 3\ns OPTIMUM FOUND\nv 11\n", 0,
       "OK: all 1 hard clauses satisfied\nCost: 3 (1 of 2 soft clauses falsified)\nClaim o 3 matches the cost\n"},
      {"classic, a soft weight of 2^63-1 below TOP", "t.wcnf",
       "p wcnf 1 2 9223372036854775807\n9223372036854775806 1 0\n1 -1 0\n", "o 1\ns OPTIMUM FOUND\nv 1\n", 0,
       "OK: all 0 hard clauses satisfied\nCost: 1 (1 of 2 soft clauses falsified)\nClaim o 1 matches the cost\n"},
      {"s UNSATISFIABLE", "t.wcnf", kWcnfNew, "s UNSATISFIABLE\n", 3,
       "NO ASSIGNMENT: the answer is \"s UNSATISFIABLE\" ($OUT line 1); there is nothing to check\n"},
  });
}

// Malformed answers: status 2 and the answer file's line.
TEST(CheckerFormats, RejectsMalformedAnswers) {
  RunRows({
      {"v numbers without their 0", "t.cnf", kCnf, "s SATISFIABLE\nv 1 2\nv -3\n", 2,
       "answer.txt:3: the v lines end without their closing 0"},
      {"v literal out of range", "t.cnf", kCnf, "s SATISFIABLE\nv 1 2 -4 0\n", 2,
       "answer.txt:2: v literal -4 outside the 3 variables of"},
      {"v literal beyond 64 bits", "t.cnf", kCnf, "s SATISFIABLE\nv 1 99999999999999999999 0\n", 2,
       "answer.txt:2: v literal 99999999999999999999 outside the 3 variables of"},
      {"a variable with both signs", "t.cnf", kCnf, "s SATISFIABLE\nv 1 2\nv -1 0\n", 2,
       "answer.txt:3: variable 1 given twice with opposite signs"},
      {"a name in a CNF answer", "t.cnf", kCnf, "s SATISFIABLE\nv x1 0\n", 2,
       "answer.txt:2: expected a literal or 0 in the v line, found \"x1\""},
      {"a signed zero", "t.cnf", kCnf, "s SATISFIABLE\nv 1 -0\n", 2,
       "answer.txt:2: expected a literal or 0 in the v line, found \"-0\""},
      {"a literal after the closing 0", "t.cnf", kCnf, "s SATISFIABLE\nv 1 2 0\nv 3\n", 2,
       "answer.txt:3: \"3\" after the closing 0 of the v lines"},
      {"s SATISFIABLE without v lines", "t.cnf", kCnf, "o 1\ns SATISFIABLE\n", 2,
       "answer.txt:2: no assignment found: the answer \"s SATISFIABLE\" has no \"v\" lines"},
      {"s UNSATISFIABLE with v lines", "t.cnf", kCnf, "s UNSATISFIABLE\nv 1 2 3 0\n", 2,
       "answer.txt:1: the answer \"s UNSATISFIABLE\" comes with \"v\" lines"},
      {"an unknown status", "t.cnf", kCnf, "s SAT\nv 1 2 3 0\n", 2,
       "answer.txt:1: unknown status \"s SAT\" (SATISFIABLE, OPTIMUM FOUND, UNSATISFIABLE or UNKNOWN)"},
      {"an o line without a number", "t.cnf", kCnf, "o five\ns SATISFIABLE\nv 1 2 3 0\n", 2,
       "answer.txt:1: expected one integer within 64 bits after \"o\", found \"five\""},
      {"v lines without an s line", "t.cnf", kCnf, "c\nv 1 2 3 0\n", 2,
       "answer.txt:2: no complete answer found: the \"o\" and \"v\" lines have no \"s\" line"},
      {"OPB: a number", "t.opb", kOpb, "s SATISFIABLE\nv x1 2\n", 2,
       "answer.txt:2: expected a literal x<N> or -x<N> in the v line, found \"2\""},
      {"OPB: x0", "t.opb", kOpb, "s SATISFIABLE\nv x0\n", 2,
       "answer.txt:2: expected a literal x<N> or -x<N> in the v line, found \"x0\""},
      {"OPB: out of range", "t.opb", kOpb, "s SATISFIABLE\nv x1 -x4\n", 2,
       "answer.txt:2: v literal -x4 outside the 3 variables of"},
      {"OPB: both signs", "t.opb", kOpb, "s SATISFIABLE\nv x2 x1 ~x2\n", 2,
       "answer.txt:2: variable 2 given twice with opposite signs"},
      {"WCNF: a bad character", "t.wcnf", kWcnfTop, "s SATISFIABLE\nv 10\nv 2\n", 2,
       "answer.txt:3: bad character '2' in the 0/1 string (at its position 3)"},
      {"WCNF: a short string", "t.wcnf", kWcnfTop, "s SATISFIABLE\nv 10\n", 2,
       "answer.txt:2: the 0/1 string gives 2 values for the 3 variables of"},
      {"WCNF: a long string", "t.wcnf", kWcnfNew, "s SATISFIABLE\nv 1000\n", 2,
       "answer.txt:2: the 0/1 string gives 4 values for the 3 variables of"},
      {"draxen's block must give every variable", "t.opb", kOpb, Block("1 2"), 2,
       "answer.txt:2: variable 3 has no value"},
      {"draxen's block beyond the OPB variables", "t.opb", kOpb, Block("1 2 3 4"), 2,
       "answer.txt:2: assignment literal 4 outside the 3 variables of the OPB file"},
  });
}

// Malformed OPB and WCNF files: status 2 and the input file's line.
TEST(CheckerFormats, RejectsMalformedOpbAndWcnfFiles) {
  // The rows that use this expect the error to name the input file and not answer.txt, so the
  // input must be refused whatever the answer holds.
  const std::string any = "s SATISFIABLE\nv 1 0\n";
  // The same for the OPB rows, whose "v" lines take names in place of numbers.
  const std::string anyX = "s SATISFIABLE\nv x1\n";
  // The range rows cover single numbers and sums. 2^63 is refused as a weight and as TOP, one
  // above the largest value accepted elsewhere in these tests. 9000000000000000000 and
  // 900000000000000000 each fit in 64 bits, but their sum, 9.9·10^18, is beyond 2^63-1 (about
  // 9.22·10^18). For the soft weights the error is reported on the line of the clause that takes
  // the sum over the limit.
  RunRows({
      {"OPB: a product", "t.opb", "* #variable= 2 #constraint= 1\n+1 x1 x2 >= 1 ;\n", anyX, 2,
       "t.opb:2: product term +1 x1 x2: only linear constraints are read"},
      {"OPB: a literal without a coefficient", "t.opb", "* #variable= 2\nx1 +1 x2 >= 1 ;\n", anyX, 2,
       "t.opb:2: the literal x1 has no coefficient"},
      {"OPB: an unknown relation", "t.opb", "* #variable= 2\n+1 x1 > 0 ;\n", anyX, 2,
       "t.opb:2: unknown relation '>' (expected >=, <= or =)"},
      {"OPB: no ';' at the end", "t.opb", "* #variable= 2\n+1 x1 >= 1\n", anyX, 2,
       "t.opb:2: missing ';' after the right-hand side 1"},
      {"OPB: a variable beyond the header", "t.opb", "* #variable= 2\n+1 x3 >= 1 ;\n", anyX, 2,
       "t.opb:2: variable x3 beyond the 2 variables of the header"},
      {"OPB: a second objective", "t.opb", "* #variable= 2\nmin: +1 x1 ;\n\nmax: +1 x2 ;\n", anyX, 2,
       "t.opb:4: a second objective (the first is on line 2)"},
      {"OPB: numbers beyond 64 bits together", "t.opb",
       "* #variable= 2\n+9000000000000000000 x1 +900000000000000000 x2 >= 1 ;\n", anyX, 2,
       "t.opb:2: the statement's numbers sum beyond the 64-bit range"},
      {"OPB under --format opb without a header",
       "t.cnf",
       kCnf,
       anyX,
       2,
       "t.cnf:1: missing header \"* #variable= N #constraint= M\" before the first statement",
       {"--format", "opb"}},
      {"WCNF: weight 0", "t.wcnf", "p wcnf 2 2\n1 1 0\n0 2 0\n", any, 2,
       "t.wcnf:3: weight 0 is not positive (weights are integers from 1)"},
      {"WCNF: negative weight", "t.wcnf", "h 1 0\n-3 2 0\n", any, 2,
       "t.wcnf:2: weight -3 is not positive (weights are integers from 1)"},
      {"WCNF: weight beyond 64 bits", "t.wcnf", "h 1 0\n9223372036854775808 2 0\n", any, 2,
       "t.wcnf:2: weight 9223372036854775808 beyond the 64-bit range"},
      {"WCNF: soft weights summing beyond 64 bits", "t.wcnf",
       "p wcnf 1 2\n9000000000000000000 1 0\n900000000000000000 -1 0\n", any, 2,
       "t.wcnf:3: the soft clauses' weights sum beyond the 64-bit range"},
      {"WCNF: TOP 2^63", "t.wcnf", "p wcnf 1 1 9223372036854775808\n1 1 0\n", any, 2,
       "t.wcnf:1: the top weight \"9223372036854775808\" is not an integer from 1 to 2^63-1"},
      {"WCNF: TOP 0", "t.wcnf", "p wcnf 1 1 0\n1 1 0\n", any, 2,
       "t.wcnf:1: the top weight \"0\" is not an integer from 1 to 2^63-1"},
      {"WCNF: h in the classic form", "t.wcnf", "p wcnf 1 1 5\nh 1 0\n", any, 2,
       "t.wcnf:2: \"h\" in a \"p wcnf\" file"},
      {"WCNF: a literal beyond the p line", "t.wcnf", "p wcnf 1 1\n1 2 0\n", any, 2,
       "t.wcnf:2: literal 2 outside the 1 variables of the \"p\" line"},
      {"WCNF: no closing 0", "t.wcnf", "h 1 0\n2 -1\n", any, 2, "t.wcnf:2: the file ends inside a clause"},
      {"WCNF: a weight that is no number", "t.wcnf", "h 1 0\nw 1 0\n", any, 2,
       "t.wcnf:2: expected a weight or \"h\", found \"w\""},
  });
}

// Random weighted instances in both forms and layouts (clauses split over
// lines, several on one line), random assignments in every answer form, some
// leaving variables out: the verdict, the line of the first falsified hard
// clause and the cost agree with a direct evaluation.
TEST(CheckerFormats, WcnfVerdictAndCostAgreeWithADirectEvaluation) {
  // The seed is fixed, so every run tests the same 40 instances and a failing round can be
  // repeated. A draw added, removed or moved changes all the instances after it.
  std::mt19937 rng(11);
  // Gives a value from 0 to n - 1; n must be positive. The remainder is used directly because the
  // standard fixes the numbers of mt19937 but not those of uniform_int_distribution, which may
  // differ between libraries.
  auto draw = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  for (int round = 0; round < 40; ++round) {
    // A multiple of 4 is also even, so withTop implies the classic form. The 40 rounds split into
    // 10 classic with TOP, 10 classic without it and 20 in the current form.
    const bool classic = round % 2 == 0, withTop = round % 4 == 0;
    const int n = 1 + draw(6), m = 1 + draw(8);
    // TOP lies between 8 and 15 and the weights below between 1 and 16, so a classic clause can
    // fall under, on or above the limit.
    const long long top = 8 + draw(8);
    // Indexed by variable number, with slot 0 unused: 1 is true, -1 is false and 0 is left out of
    // the answer.
    std::vector<int> values(static_cast<std::size_t>(n) + 1);
    const int form = draw(3);  // 0/1 string, numbers with their 0, numbers without it (some left out)
    // The claim is always 0, so the exit status later also tells whether the checker found a cost.
    // The open "v " at the end is filled in by the loop.
    std::string answer = "o 0\ns OPTIMUM FOUND\nv ";
    for (int v = 1; v <= n; ++v) {
      // Only form 2 leaves variables out, each with a chance of one in four. A 0/1 string has no
      // way to show a missing value, so form 0 needs a value for every variable.
      values[v] = form == 2 && draw(4) == 0 ? 0 : draw(2) == 0 ? -1 : 1;
      // A line "v 1" of a WCNF answer is its 0/1 string: numbers begin otherwise.
      if (form == 2 && v == 1 && values[v] == 1) values[v] = -1;
      if (form == 0) answer += values[v] > 0 ? "1" : "0";
      // Breaks the string after four digits. The test v < n prevents an empty "v" line at the end:
      // with n = 4 nothing is added, with n = 6 the last two digits go on a second line.
      if (form == 0 && v % 4 == 0 && v < n) answer += "\nv ";
      // The product is the literal itself: variable 3 with value -1 becomes -3. A new "v" line
      // begins after each multiple of 3 that was written.
      if (form != 0 && values[v] != 0) answer += std::to_string(v * values[v]) + (v % 3 == 0 ? "\nv " : " ");
    }
    answer += form == 1 ? "0\n" : "\n";
    std::string text = classic ? "p wcnf " + std::to_string(n) + " " + std::to_string(m) +
                                     (withTop ? " " + std::to_string(top) : "") + "\n"
                               : "c current form\n";
    // line follows the text as it is built and must grow with every line end added. A firstHard of
    // 0 means that no hard clause has failed so far, which works because real lines start at 1.
    long line = 2, firstHard = 0, hardIndex = 0, failedIndex = 0;
    long long cost = 0;
    int soft = 0, falsified = 0;
    for (int c = 0; c < m; ++c) {
      const long long weight = 1 + draw(16);
      // The classic form decides by weight, and without TOP no clause is hard. The current form
      // draws hardness on its own, about one clause in three.
      const bool hard = classic ? withTop && weight >= top : draw(3) == 0;
      // A clause is reported on the line where its weight or "h" stands, even when its literals
      // run on to later lines, so the line is saved before any literal is added.
      const long start = line;
      // A hard clause of the classic form keeps its number, and only the current form writes "h".
      // The weight drawn for such a clause is then not used.
      text += hard && !classic ? "h" : std::to_string(weight);
      bool satisfied = false;
      // The current form has the variables that occur: the first clause names the last one.
      const bool namesLast = !classic && c == 0;
      // A count of 0 gives an empty clause, which stays unsatisfied and so either fails as hard or
      // adds its weight to the cost. The clause that has to name variable n gets at least one
      // literal.
      for (int k = namesLast ? 1 + draw(3) : draw(4); k > 0; --k) {
        // In the first clause of the current form, the last literal is on variable n. Without it
        // the checker could count fewer than n variables, and an answer such as a 0/1 string of n
        // digits would be refused.
        const int var = namesLast && k == 1 ? n : 1 + draw(n), lit = draw(2) == 0 ? -var : var;
        // The product is 1 for a true literal, -1 for a false one and 0 for a variable left out.
        // An open variable therefore satisfies nothing, not even a clause that holds both of its
        // signs, in line with the rule that a clause needs a true literal.
        satisfied = satisfied || values[var] * (lit > 0 ? 1 : -1) == 1;
        text += " " + std::to_string(lit);
        if (draw(5) == 0) {
          text += "\n";
          ++line;
        }
      }
      text += " 0";
      // One clause in three is followed by a space only, so the next one starts on the same line
      // and has the same line number as its start.
      if (draw(3) != 0) {
        text += "\n";
        ++line;
      } else {
        text += " ";
      }
      if (hard) {
        ++hardIndex;
        // Only the first failure is kept, since that is the clause the checker names. The comma
        // puts both assignments under the one condition.
        if (!satisfied && firstHard == 0) firstHard = start, failedIndex = hardIndex;
      } else {
        ++soft;
        // Here too the comma makes both updates depend on the condition, so the count and the cost
        // stay in step.
        if (!satisfied) ++falsified, cost += weight;
      }
    }
    text += "\n";
    Scratch scratch;
    const std::string input = scratch.Path("r.wcnf"), out = scratch.Path("answer");
    WriteFile(input, text);
    WriteFile(out, answer);
    // Soft clauses only without a "p" line are refused unless the format is given.
    const bool headerless = !classic && text.find("\nh") == std::string::npos;
    // The search for "h" sees it only at the start of a line. When the only "h" follows another
    // clause on its line, the format is given as well, and the expected results are the same.
    const RunResult r = headerless ? RunProgram(DRAXEN_CHECK_BINARY, {"--format", "wcnf", input, out})
                                   : RunProgram(DRAXEN_CHECK_BINARY, {input, out});
    // Attaches the instance, the answer and the checker's output to each failure in this round. It
    // has to come before the expectations and lasts until the end of the loop body.
    SCOPED_TRACE("round " + std::to_string(round) + "\n" + text + "answer:\n" + answer + "checker:\n" + r.out + r.err);
    // A falsified hard clause decides the verdict, so the cost counted above is not compared in
    // such a round.
    if (firstHard != 0) {
      EXPECT_EQ(r.status, 1);
      EXPECT_TRUE(Contains(r.out, "FALSIFIED: hard clause " + std::to_string(failedIndex) + " (" + input + " line " +
                                      std::to_string(firstHard) + "): "));
      continue;
    }
    // With all hard clauses satisfied, the status depends only on the claim: any cost above 0
    // contradicts "o 0" and gives 1.
    EXPECT_EQ(r.status, cost == 0 ? 0 : 1);  // the answer claims o 0
    // Checked in both cases, because the cost line is printed even when the claim turns out wrong.
    EXPECT_TRUE(Contains(r.out, "Cost: " + std::to_string(cost) + " (" + std::to_string(falsified) + " of " +
                                    std::to_string(soft) + " soft clauses falsified)\n"));
  }
}

// Both input files are the well-formed ones from above, so what is refused is the combination of
// options. A --pb or --no-pb makes no sense beside a format that already settles the matter, or
// for an OPB input.
TEST(CheckerFormats, FormatOptionsThatContradictAreUsageErrors) {
  Scratch scratch;
  const std::string cnf = scratch.Path("t.cnf"), opb = scratch.Path("t.opb"), answer = scratch.Path("a");
  WriteFile(cnf, kCnf);
  WriteFile(opb, kOpb);
  WriteFile(answer, "s SATISFIABLE\nv 1 2 -3 0\n");
  // "dimacs" stands for an unknown format name, and the last case ends with --format and no value
  // after it. Each case needs at least two arguments, since the failure message below prints the
  // first two.
  const std::vector<std::vector<std::string>> cases = {
      {"--format", "cnf", "--pb", cnf, answer},    {"--format", "pair", "--no-pb", cnf, answer},
      {"--format", "dimacs", cnf, answer},         {"--pb", opb, answer},
      {"--format", "opb", "--no-pb", opb, answer}, {cnf, answer, "--format"},
  };
  for (const auto& args : cases) {
    const RunResult r = RunProgram(DRAXEN_CHECK_BINARY, args);
    EXPECT_EQ(r.status, 2) << args[0] << " " << args[1] << ": " << r.out;
    // Malformed files also end with status 2, so the usage text is what shows that the arguments
    // were refused.
    EXPECT_TRUE(Contains(r.err, "usage: draxen-check")) << r.err;
  }
}

}  // namespace
}  // namespace draxen_correctness
