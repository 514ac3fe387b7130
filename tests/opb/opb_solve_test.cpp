// draxen-opb solve: answers agree with brute force and with draxen run on the
// converted pair; the solver's output is read right in every ending (checked
// against a stand-in solver with canned output); options, temporary files
// and interruptions are handled.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "opb/OpbTestSupport.h"

using namespace opb_test;

namespace {

// Sets TMPDIR for the programs started by the test, restores it afterwards.
class TmpDirSetting {
 public:
  // The old value is copied into a string before setenv runs, because the pointer from getenv may
  // no longer be valid once the environment changes. The third argument, 1, makes setenv replace a
  // value that is already there.
  explicit TmpDirSetting(const std::string& dir) {
    const char* old = std::getenv("TMPDIR");
    hadOld_ = old != nullptr;
    if (hadOld_) old_ = old;
    setenv("TMPDIR", dir.c_str(), 1);
  }
  // A variable that was not set before is removed again instead of being set to an empty string,
  // so programs started later see the environment as it was.
  ~TmpDirSetting() {
    if (hadOld_)
      setenv("TMPDIR", old_.c_str(), 1);
    else
      unsetenv("TMPDIR");
  }

 private:
  // Kept apart from old_ because an empty TMPDIR and a missing one would both leave old_ empty.
  bool hadOld_ = false;
  std::string old_;
};

// is_empty throws when the directory does not exist, so a test using this also fails if the tool
// removed the temporary directory itself and not just what it had put there.
bool IsEmptyDir(const std::string& dir) { return std::filesystem::is_empty(dir); }

}  // namespace

// Random small instances solved through draxen-opb and, after conversion,
// by draxen itself; both must agree with brute force. Some runs add draxen
// options (VSIDS, binary search, restarts) to vary the search.
TEST(OpbSolve, AgreesWithBruteForceAndWithTheConvertedPair) {
  // The seed is fixed, so each run sees the same 45 instances and a failing round can be repeated.
  // The minimum counts at the end of the test depend on this too.
  std::mt19937 rng(7);
  const std::vector<std::vector<std::string>> flagSets = {{}, {"--max"}, {"--all-pb"}};
  const std::vector<std::vector<std::string>> optionSets = {{}, {"-D", "1"}, {"-H"}, {"-S", "3", "-e", "5"}};
  int outcomes[3] = {0, 0, 0};  // unsatisfiable, satisfiable, optimum
  for (int round = 0; round < 45; ++round) {
    const OpbInstance inst = RandomOpbInstance(rng);
    const std::string text = OpbText(inst, rng);
    const int n = inst.constraints.numVars;
    const Exhaustive truth = EvaluateAll(inst.constraints, inst.objective);
    const long long optimum = truth.Best(inst.maximise);
    // The flag set changes every round and the option set every third round, so the 12 pairings
    // come up once in each 12 rounds. Round 4, for example, takes flag set 4 % 3 = 1 (--max) and
    // option set 4 / 3 = 1 (-D 1).
    const auto& flags = flagSets[static_cast<std::size_t>(round) % flagSets.size()];
    const auto& options = optionSets[static_cast<std::size_t>(round / 3) % optionSets.size()];
    SCOPED_TRACE("round " + std::to_string(round) + "\n" + text);
    Scratch dir;
    const std::string opb = dir.Path("in.opb");
    draxen_test::WriteFile(opb, text);

    // Conversion flags go before the file name and solver options after it. The tool tells the two
    // groups apart by position.
    std::vector<std::string> args = {"solve"};
    args.insert(args.end(), flags.begin(), flags.end());
    args.push_back(opb);
    args.insert(args.end(), options.begin(), options.end());
    const RunResult r = RunOpb(args);
    const OpbAnswer a = ParseOpbAnswer(r.out);
    EXPECT_TRUE(a.otherLines.empty()) << r.out;
    // The expected exit status follows the brute-force result: 20 for unsatisfiable, 10 for
    // satisfiable without an objective, 30 for a proven optimum. Without an objective no objective
    // value may be printed at all.
    if (!truth.Satisfiable()) {
      ++outcomes[0];
      EXPECT_EQ(r.status, 20) << r.out << r.err;
      EXPECT_EQ(a.status, "UNSATISFIABLE");
      EXPECT_FALSE(a.haveValues);
      EXPECT_TRUE(a.objectives.empty());
    } else if (!inst.hasObjective) {
      ++outcomes[1];
      EXPECT_EQ(r.status, 10) << r.out << r.err;
      EXPECT_EQ(a.status, "SATISFIABLE");
      EXPECT_TRUE(Satisfies(inst.constraints, MaskOf(a, n)));
      EXPECT_TRUE(a.objectives.empty());
    } else {
      ++outcomes[2];
      EXPECT_EQ(r.status, 30) << r.out << r.err;
      EXPECT_EQ(a.status, "OPTIMUM FOUND");
      // This has to be an ASSERT, since back() on an empty vector in the next check would be
      // undefined.
      ASSERT_FALSE(a.objectives.empty()) << r.out;
      EXPECT_EQ(a.objectives.back(), optimum);
      // Objective values are reported as they improve, so each must be strictly better than the
      // one before it: larger when maximising, smaller when minimising. An equal value fails as
      // well.
      for (std::size_t k = 1; k < a.objectives.size(); ++k)
        EXPECT_TRUE(inst.maximise ? a.objectives[k] > a.objectives[k - 1] : a.objectives[k] < a.objectives[k - 1]);
      // The printed assignment is evaluated again from scratch. A run that reports the right
      // optimum but prints the values of some other solution fails here.
      const Assignment mask = MaskOf(a, n);
      EXPECT_TRUE(Satisfies(inst.constraints, mask));
      EXPECT_EQ(TermSum(inst.objective, mask), optimum);
    }
    // draxen-check reads the OPB file and the answer with readers of its
    // own: the assignment holds and its objective value is the claimed one.
    draxen_test::WriteFile(dir.Path("answer.txt"), r.out);
    const RunResult check = RunProgram(DRAXEN_CHECK_BINARY, {opb, dir.Path("answer.txt")});
    // The checker is expected to end with 0 when it has an assignment to confirm and with 3 when
    // the answer is UNSATISFIABLE, which gives it no assignment to check.
    EXPECT_EQ(check.status, truth.Satisfiable() ? 0 : 3) << check.out << check.err;
    if (truth.Satisfiable() && inst.hasObjective) {
      EXPECT_TRUE(Contains(check.out, "\nObjective value: " + std::to_string(optimum) + "\n")) << check.out;
      EXPECT_TRUE(Contains(check.out, "\nClaim o " + std::to_string(optimum) + " matches")) << check.out;
    }

    // The other side: draxen on the converted pair, its normalised optimum
    // mapped back through the recorded scale and offset.
    std::vector<std::string> convertArgs = {"convert"};
    // The pair is converted with the same flags as the solve run, while the search options are
    // held back for draxen itself. Both routes thus differ in the path taken and not in the
    // settings.
    convertArgs.insert(convertArgs.end(), flags.begin(), flags.end());
    convertArgs.push_back(opb);
    convertArgs.push_back(dir.Path("pair.cnf"));
    ASSERT_EQ(RunOpb(convertArgs).status, 0);
    const Pair pair = ReadPair(dir.Path("pair.cnf"));
    std::vector<std::string> draxenArgs = {"-f", dir.Path("pair.cnf")};
    if (inst.hasObjective) draxenArgs.push_back("-I");
    draxenArgs.insert(draxenArgs.end(), options.begin(), options.end());
    const RunResult d = draxen_test::RunDraxen(draxenArgs);
    const Answer da = ParseAnswer(d, n);
    EXPECT_EQ(da.problem, "") << d.out << d.err;  // also: exit status 1
    if (!truth.Satisfiable()) {
      EXPECT_EQ(da.verdict, Verdict::Uns) << d.out;  // by the report or a refutation before it
      EXPECT_FALSE(da.optimumLine) << d.out;
    } else if (!inst.hasObjective) {
      EXPECT_EQ(da.verdict, Verdict::Sat) << d.out;
    } else {
      ASSERT_TRUE(da.optimumLine) << d.out;
      // The solver's optimum is in normalised terms, so it is scaled and shifted before the
      // comparison. With scale 1 and offset -3, a normalised 2 stands for -1 in the OPB file.
      EXPECT_EQ(pair.scale * da.optimum + pair.offset, optimum) << d.out;
    }
  }
  // Guards the test itself: if the generator drifted towards one kind of instance, the checks for
  // the other outcomes would pass without having been exercised.
  for (int count : outcomes) EXPECT_GE(count, 5);
}

// The solver's records, read in every ending: a stand-in "draxen" script
// beside a copy of draxen-opb writes canned records on the descriptor named
// by --report-fd (it comes first), canned text on standard output, and keeps
// its arguments.
class FakeSolver : public ::testing::Test {
 protected:
  // Both files are made executable with chmod because the tool has to start the script as a
  // program. The copied tool is the one under test; the script beside it takes the place of the
  // real solver.
  void SetUp() override {
    tool_ = dir_.Path("draxen-opb");
    std::filesystem::copy_file(OpbTool(), tool_);
    chmod(tool_.c_str(), 0755);
    const std::string script = dir_.Path("draxen");
    // After shift 2 the positional arguments start with -f and the CNF path, so $2 is the path
    // that replaces @CNF@ in the canned texts; sed uses | as its delimiter because the path
    // contains slashes. A wrong start of the argument list ends with 99 before anything is
    // recorded. The file "after" is sourced, not run, so an exit or exec inside it acts on the
    // script itself and can replace the usual final status 1.
    draxen_test::WriteFile(script,
                           "#!/bin/sh\n"
                           "d=$(dirname \"$0\")\n"
                           "[ \"$1\" = --report-fd ] && [ \"$2\" = 3 ] || exit 99\n"
                           "shift 2\n"
                           "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$d/args\"\n"
                           "if [ -f \"$d/stdout\" ]; then sed \"s|@CNF@|$2|g\" \"$d/stdout\"; fi\n"
                           "sed \"s|@CNF@|$2|g\" \"$d/canned\" >&3\n"
                           "if [ -f \"$d/stderr\" ]; then cat \"$d/stderr\" >&2; fi\n"
                           "if [ -f \"$d/after\" ]; then . \"$d/after\"; fi\n"
                           "exit 1\n");
    chmod(script.c_str(), 0755);
    // min: 2 x1 - 3 x2 + ~x3 (normalised: 2 x1 + 3 ~x2 + ~x3, offset -3),
    // subject to the clause x1 + x2 >= 1 of line 3.
    withObjective_ = dir_.Path("opt.opb");
    draxen_test::WriteFile(withObjective_,
                           "* #variable= 3 #constraint= 1\nmin: +2 x1 -3 x2 +1 ~x3 ;\n+1 x1 +1 x2 >= 1 ;\n");
    decision_ = dir_.Path("dec.opb");
    draxen_test::WriteFile(decision_, "* #variable= 3 #constraint= 1\n* no objective\n+1 x1 +1 x2 >= 1 ;\n");
  }

  // The canned records are rewritten and the old stdout file is removed on each call, but a stderr
  // file from an earlier call stays in place when err is empty. A test that calls this repeatedly
  // must delete that file itself. The "after" file is left alone too, so it applies to all later
  // runs of the same test.
  RunResult Run(const std::string& opb, const std::string& canned, const std::string& err = "",
                const std::vector<std::string>& options = {}, const std::string& out = "") {
    draxen_test::WriteFile(dir_.Path("canned"), canned);
    std::filesystem::remove(dir_.Path("stdout"));
    if (!out.empty()) draxen_test::WriteFile(dir_.Path("stdout"), out);
    if (!err.empty()) draxen_test::WriteFile(dir_.Path("stderr"), err);
    std::vector<std::string> args = {"solve", opb};
    args.insert(args.end(), options.begin(), options.end());
    return RunProgram(tool_, args, 30);
  }

  // The script writes one argument per line after dropping --report-fd and its number, so the
  // first entry is -f. An argument containing a newline would come back as two.
  std::vector<std::string> RecordedArgs() {
    std::vector<std::string> lines;
    std::istringstream in(ReadFileText(dir_.Path("args")));
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
  }

  // GoogleTest builds a new fixture object for each test, so canned files, "after" and recorded
  // arguments do not carry over from one test to the next.
  Scratch dir_;
  std::string tool_, withObjective_, decision_;
};

namespace {

// Solutions of the stand-in's problem; the value in OPB terms after "=".
const std::string kA1 = "solution 1 2 3\n";     // = -1 (normalised 2)
// With x1 false and x2, x3 true, the objective is 0 - 3 + 0 = -3, and all three normalised terms
// are 0.
const std::string kA2 = "solution -1 2 3\n";    // = -3 (normalised 0), the optimum
// With x1 true and x2, x3 false, the objective is 2 - 0 + 1 = 3; the normalised sum is 2 + 3 + 1 =
// 6, and 6 - 3 = 3 again.
const std::string kA3 = "solution 1 -2 -3\n";   // = 3 (normalised 6)
const std::string kBad = "solution -1 -2 3\n";  // violates line 3
// Differs from a plain UNS in what it proves after a solution. "UNS best=2" says that no better
// value exists and makes the last solution the optimum, while this record after a solution leaves
// the answer at SATISFIABLE with status 10.
const std::string kRefuted = "result status=UNS refuted=1\n";

}  // namespace

TEST_F(FakeSolver, EveryEndingOfTheRun) {
  struct Case {
    const char* name;
    bool objective;
    std::string out;
    std::string err;
    int status;
    // Decides which half of the checks applies: with nullptr there must be no status line and
    // errText must appear on standard error, otherwise standard error must stay empty.
    const char* s;  // expected "s" text, or nullptr for an error
    // Objective values are expected even in an error case if they were reported before the error
    // showed. The case with best=5 expects -3 here, since the solution was read first and the
    // contradiction came with the result record.
    std::vector<std::int64_t> o;
    const char* v;  // expected "v" line, or nullptr
    const char* errText;
    std::string stdoutText = "";  // the stand-in's standard output
  };
  // Values of "best" are normalised, so best=2 belongs to kA1 (2 - 3 = -1) and best=0 to kA2 (0 -
  // 3 = -3). The same solutions give OPTIMUM FOUND or SATISFIABLE depending on the closing record,
  // and a worse solution that arrives later changes neither the values reported nor the final
  // assignment.
  const std::vector<Case> cases = {
      {"optimum, goal cannot move",
       true,
       kA3 + kA1 + kA2 + "result status=SAT best=0\n" + kA2,
       "",
       30,
       "OPTIMUM FOUND",
       {3, -1, -3},
       "v -x1 x2 x3",
       nullptr},
      {"optimum, tighter goal unsatisfiable",
       true,
       kA3 + kA1 + "result status=UNS best=2\n",
       "",
       30,
       "OPTIMUM FOUND",
       {3, -1},
       "v x1 x2 x3",
       nullptr},
      {"optimum, tighter goal impossible at level 0",
       true,
       kA1 + "result status=UNS best=2\n",
       "",
       30,
       "OPTIMUM FOUND",
       {-1},
       "v x1 x2 x3",
       nullptr},
      {"a worse solution later is no improvement",
       true,
       kA1 + kA3 + "result status=UNS best=2\n",
       "",
       30,
       "OPTIMUM FOUND",
       {-1},
       "v x1 x2 x3",
       nullptr},
      {"time-out after a solution",
       true,
       kA3 + kA1 + "result status=UNKNOWN best=2\n",
       "",
       10,
       "SATISFIABLE",
       {3, -1},
       "v x1 x2 x3",
       nullptr},
      {"time-out without a solution", true, "result status=UNKNOWN\n", "", 0, "UNKNOWN", {}, nullptr, nullptr},
      {"no solution", true, "result status=UNS\n", "", 20, "UNSATISFIABLE", {}, nullptr, nullptr},
      {"clash of unit clauses", true, kRefuted, "", 20, "UNSATISFIABLE", {}, nullptr, nullptr},
      {"conflict at level 0", true, kRefuted, "", 20, "UNSATISFIABLE", {}, nullptr, nullptr},
      {"infeasible PB constraint", false, kRefuted, "", 20, "UNSATISFIABLE", {}, nullptr, nullptr},
      {"empty clause in the input", true, kRefuted, "", 20, "UNSATISFIABLE", {}, nullptr, nullptr},
      {"decision: empty clause in the input", false, kRefuted, "", 20, "UNSATISFIABLE", {}, nullptr, nullptr},
      {"level-0 end after a solution", true, kA1 + kRefuted, "", 10, "SATISFIABLE", {-1}, "v x1 x2 x3", nullptr},
      {"summary line (-E)",
       true,
       kA1 + kA2 + "result status=UNS best=0\n",
       "",
       30,
       "OPTIMUM FOUND",
       {-1, -3},
       "v -x1 x2 x3",
       nullptr},
      {"progress marks before the lines",
       true,
       kA1 + "progress decisions=3 conflicts=1\n" + kA2 + "result status=SAT best=0\nstats decisions=4\n",
       "",
       30,
       "OPTIMUM FOUND",
       {-1, -3},
       "v -x1 x2 x3",
       nullptr},
      {"decision: satisfiable",
       false,
       "result status=SAT\nsolution 1 -2 3\n",
       "",
       10,
       "SATISFIABLE",
       {},
       "v x1 -x2 x3",
       nullptr},
      {"decision: unsatisfiable", false, "result status=UNS\n", "", 20, "UNSATISFIABLE", {}, nullptr, nullptr},
      {"decision: time-out", false, "result status=UNKNOWN\n", "", 0, "UNKNOWN", {}, nullptr, nullptr},
      {"assignment violating a constraint",
       true,
       kBad + "result status=SAT best=1\n",
       "",
       1,
       nullptr,
       {},
       nullptr,
       "violates the constraint of line 3"},
      {"assignment out of order",
       true,
       "solution 1 3 2\nresult status=SAT\n",
       "",
       1,
       nullptr,
       {},
       nullptr,
       "does not list the variables"},
      {"short assignment",
       true,
       "solution 1 2\nresult status=SAT\n",
       "",
       1,
       nullptr,
       {},
       nullptr,
       "does not list the variables"},
      {"optimum that does not map to the best solution",
       true,
       kA2 + "result status=SAT best=5\n",
       "",
       1,
       nullptr,
       {-3},
       nullptr,
       "normalised optimum 5"},
      {"SAT without an assignment",
       false,
       "result status=SAT\n",
       "",
       1,
       nullptr,
       {},
       nullptr,
       "without printing an assignment"},
      {"solver error",
       true,
       "",
       "Error: instance.cnf.pb:4: something odd\n",
       1,
       nullptr,
       {},
       nullptr,
       "something odd",
       "Draxen\n"},
      {"no answer at all",
       true,
       "",
       "",
       1,
       nullptr,
       {},
       nullptr,
       "ended without an answer (exit status 1); its last line: Error opening file",
       "Error opening file @CNF@\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Run writes the stderr file for a non-empty text but does not clear it, so the text of one
    // case would otherwise reach the next.
    std::filesystem::remove(dir_.Path("stderr"));
    const RunResult r = Run(c.objective ? withObjective_ : decision_, c.out, c.err, {}, c.stdoutText);
    const OpbAnswer a = ParseOpbAnswer(r.out);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_EQ(a.objectives, c.o) << r.out;
    if (c.s == nullptr) {
      EXPECT_TRUE(a.status.empty()) << r.out;
      EXPECT_NE(r.err.find(c.errText), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("Error: "), std::string::npos) << r.err;
    } else {
      EXPECT_EQ(a.status, c.s) << r.out << r.err;
      EXPECT_TRUE(r.err.empty()) << r.err;
    }
    if (c.v == nullptr) {
      EXPECT_FALSE(a.haveValues) << r.out;
    } else {
      // The newline is part of the search text, so a line that goes on with further variables does
      // not match.
      EXPECT_NE(r.out.find(std::string(c.v) + "\n"), std::string::npos) << r.out;
    }
  }
}

// -f, -a, -I come first; the user's options follow unchanged, except -I and
// -a (given already) ; -f, -c and -v are refused.
TEST_F(FakeSolver, SolverArguments) {
  const std::string canned = kA2 + "result status=SAT best=0\n";
  const std::string tmp = dir_.Path("tmp");
  // The directory is new and used for nothing else, so whatever is found in it afterwards was left
  // by the tool.
  std::filesystem::create_directory(tmp);
  TmpDirSetting setting(tmp);

  RunResult r = Run(withObjective_, canned, "", {"-t", "20", "-I", "-a", "-e", "7", "-E", "-Hx"});
  EXPECT_EQ(r.status, 30) << r.err;
  std::vector<std::string> args = RecordedArgs();
  // Ten arguments: -f, the path, -a, -I and the six that remain of the user's eight once the
  // second -I and -a are dropped. It is an ASSERT because the checks below index into the list.
  ASSERT_EQ(args.size(), 10u);
  EXPECT_EQ(args[0], "-f");
  // rfind with position 0 tests for a prefix. Together with the 13-character ending
  // "/instance.cnf" it fixes both ends of the path and leaves the part of the directory name after
  // "draxen-opb-" open.
  EXPECT_EQ(args[1].rfind(tmp + "/draxen-opb-", 0), 0u) << args[1];
  EXPECT_EQ(args[1].substr(args[1].size() - 13), "/instance.cnf");
  const std::vector<std::string> rest(args.begin() + 2, args.end());
  EXPECT_EQ(rest, (std::vector<std::string>{"-a", "-I", "-t", "20", "-e", "7", "-E", "-Hx"}));
  EXPECT_TRUE(IsEmptyDir(tmp));  // the private directory is gone

  r = Run(decision_, "result status=UNS\n", "", {"-I"});
  EXPECT_EQ(r.status, 20) << r.err;
  EXPECT_EQ(RecordedArgs().size(), 3u);  // no -I without an objective
  EXPECT_TRUE(IsEmptyDir(tmp));

  // --max is valid as a conversion flag before the file name, but Run puts options after it, where
  // it has to be refused like the others.
  for (const char* refused : {"-f", "-c", "-v", "--max"}) {
    SCOPED_TRACE(refused);
    // The file from the previous run must go first, or its presence would say nothing about
    // whether the solver was started this time.
    std::filesystem::remove(dir_.Path("args"));
    r = Run(withObjective_, canned, "", {refused});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(refused), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir_.Path("args")));  // the solver never ran
  }
  // Bad input stops before the solver runs.
  const std::string bad = dir_.Path("bad.opb");
  draxen_test::WriteFile(bad, "* #variable= 2 #constraint= 1\n+1 x1 x2 >= 1 ;\n");
  r = Run(bad, canned);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("Error: " + bad + ":2: product term", 0), 0u) << r.err;
  EXPECT_TRUE(r.out.empty());
  EXPECT_FALSE(std::filesystem::exists(dir_.Path("args")));
}

// The solver's own status for a file it cannot open (2) is no answer either.
TEST_F(FakeSolver, SolverThatCannotOpenItsInputIsAnError) {
  // Sourced by the script, this exit takes effect before its closing "exit 1", so the tool sees
  // status 2.
  draxen_test::WriteFile(dir_.Path("after"), "exit 2\n");
  const RunResult r = Run(decision_, "", "", {}, "Error opening file @CNF@\n");
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_TRUE(ParseOpbAnswer(r.out).status.empty()) << r.out;
  EXPECT_NE(r.err.find("Error: the solver ended without an answer (exit status 2); its last line: Error opening file "),
            std::string::npos)
      << r.err;
}

// SIGTERM to draxen-opb while the solver runs: the solver is stopped and the
// best solution so far is the answer, as on a time-out.
TEST_F(FakeSolver, InterruptionGivesTheBestSolutionSoFar) {
  // $PPID is the process that started the script, the tool itself. The signal is sent after the
  // records are written, so there are solutions to report. exec turns the shell into the sleep
  // under the same process id, so stopping the solver also ends the sleep and leaves no child
  // behind.
  draxen_test::WriteFile(dir_.Path("after"), "kill -TERM $PPID\nexec sleep 20\n");
  const auto start = std::chrono::steady_clock::now();
  RunResult r = Run(withObjective_, kA3 + kA1);
  // The sleep lasts 20 seconds, so finishing within 10 shows that the solver was stopped and not
  // waited for.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(r.status, 10) << r.out << r.err;
  const OpbAnswer a = ParseOpbAnswer(r.out);
  EXPECT_EQ(a.status, "SATISFIABLE");
  EXPECT_EQ(a.objectives, (std::vector<std::int64_t>{3, -1}));
  EXPECT_NE(r.out.find("v x1 x2 x3\n"), std::string::npos);

  // "after" is still in place, so this run is interrupted as well, this time with no solution
  // recorded. The answer is UNKNOWN with status 0.
  r = Run(withObjective_, "");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(ParseOpbAnswer(r.out).status, "UNKNOWN");
}

// A temporary directory whose name a shell would mangle: the real solver
// still runs on the right file, nothing is executed, nothing is left.
TEST(OpbSolve, TemporaryFilesNeedNoShell) {
  Scratch dir;
  // The name mixes quotes, command substitutions and control characters, so quoting of just one
  // kind would not be enough to carry it through a shell. Each substitution would leave a file
  // behind that the loop at the end looks for.
  const std::string tmp = dir.Path("it's a \"dir\" $(touch pwned); `touch pwned2` & | *");
  std::filesystem::create_directory(tmp);
  const std::string opb = dir.Path("my problem;$(touch pwned3).opb");
  draxen_test::WriteFile(opb, "* #variable= 2 #constraint= 1\nmax: +1 x1 +1 x2 ;\n+1 x1 +1 x2 <= 1 ;\n");
  {
    TmpDirSetting setting(tmp);
    const RunResult r = RunOpb({"solve", opb});
    EXPECT_EQ(r.status, 30) << r.out << r.err;
    EXPECT_EQ(ParseOpbAnswer(r.out).objectives.back(), 1);
  }
  EXPECT_TRUE(IsEmptyDir(tmp));
  // touch with a relative name writes to the current directory of whichever process ran it, so
  // both the scratch directory and the test's own directory are searched.
  for (const char* name : {"pwned", "pwned2", "pwned3"}) {
    EXPECT_FALSE(std::filesystem::exists(dir.Path(name)));
    EXPECT_FALSE(std::filesystem::exists(name));
  }
}

// A few small instances of the benchmark set give the manifest's answers.
TEST(OpbSolve, BenchInstancesGiveTheManifestAnswers) {
  const std::string bench = draxen_test::BenchDir();
  std::ifstream manifest(bench + "/manifest.tsv");
  if (!manifest) GTEST_SKIP() << "no benchmark set at " << bench;
  const std::vector<std::string> chosen = {
      "pb/knapsack-gen/knap-n17-k2-s1.cnf", "pb/knapsack-gen/knap-n19-k3-s2.cnf",
      "pb/randpb-gen/rpb-n16-m8-s2.cnf",    "pb/randpb-gen/rpb-n14-m7-s1.cnf",
      "pb/crafted-opt/diamond.cnf",         "pb/synccodes/sync-4_7_7.cnf",
      "pb/synccodes/sync-2_3_0.cnf",        "pb/miplib/stein9.cnf",
      "pb/setcover-gen/scp-e23-s17-s1.cnf",
  };
  std::map<std::string, std::vector<std::string>> rows;
  std::string line;
  while (std::getline(manifest, line)) {
    std::vector<std::string> cols;
    std::size_t start = 0;
    // Empty columns are kept, so the positions used below stay right: "a", tab, tab, "b" gives
    // "a", "" and "b". The text after the last tab is added after the loop.
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
      cols.push_back(line.substr(start, tab - start));
    cols.push_back(line.substr(start));
    rows[cols[0]] = cols;
  }
  for (const std::string& path : chosen) {
    SCOPED_TRACE(path);
    // Must stop the test here: rows[path] would insert an empty row for an unknown path, and
    // reading row[3] from it would be out of range.
    ASSERT_TRUE(rows.count(path));
    const std::vector<std::string>& row = rows[path];  // path family kind expected optimum ...
    // Dropping the last four characters removes ".cnf", so the OPB version is expected beside the
    // CNF file under the same name.
    const RunResult r = RunOpb({"solve", bench + "/" + path.substr(0, path.size() - 4) + ".opb", "-t", "20"});
    const OpbAnswer a = ParseOpbAnswer(r.out);
    if (row[3] == "OPT") {
      EXPECT_EQ(r.status, 30) << r.err;
      ASSERT_FALSE(a.objectives.empty());
      EXPECT_EQ(a.objectives.back(), std::stoll(row[4]));
    } else {
      EXPECT_EQ(r.status, row[3] == "SAT" ? 10 : 20) << r.err;
      EXPECT_EQ(a.status, row[3] == "SAT" ? "SATISFIABLE" : "UNSATISFIABLE");
    }
  }
}
