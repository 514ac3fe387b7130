// The option walk: settings, echoes, usage text and exit statuses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "ground/Options.h"
#include "support/OptionWalk.h"
#include "support/TestSupport.h"

using namespace draxen_test;

namespace {

// Every setting at once, so that a case can say "these changed and nothing else".
struct Settings {
  // The fields are filled by position in Current() and Defaults(), so a new setting has to go in
  // at the same place in both lists, and needs its own line in ExpectSameSettings, or a change to
  // it would go unnoticed.
  int TimeLimit, RandomBacktracks;
  // The signed byte keeps the low 8 bits of what -D reads: 255 becomes -1, 128 becomes -128, and
  // -255, whose low byte is 0x01, becomes 1.
  int8_t DecisionHeuristic;
  // The unsigned byte keeps the low 8 bits of what -b reads: 258 is 0x102 and becomes 2, and -1
  // becomes 255.
  uint8_t BreakTies;
  int ConflClSizeLimit;
  double RandomRestart;
  int RandomSeed, LocalLearningTries, LocalLearningTimeLimit;
  bool SummarizedOutput, BinarySearch, IncrementalPB, UsePB, RandomFlipping, ConflictClauseWeights, PrintAssignments,
      UsePiFile, VsidsZeroInit, NoRestartOnGoal, GoalBoundCheck;
  std::string TextProof, BinaryProof;
  int ReduceLearned;
  bool PointerBlockers;
  int LubyRestarts;
  bool SavePhases;

  // Takes a snapshot of the program's global settings. Inside this struct the bare names mean the
  // fields, so the leading :: is needed to reach the globals.
  static Settings Current() {
    // The order must be that of the field declarations. Many neighbours are bool, so two swapped
    // entries would still compile and compare the wrong settings.
    return {::TimeLimit,
            ::RandomBacktracks,
            ::DecisionHeuristic,
            ::BreakTies,
            ::ConflClSizeLimit,
            ::RandomRestart,
            ::RandomSeed,
            ::LocalLearningTries,
            ::LocalLearningTimeLimit,
            ::SummarizedOutput,
            ::BinarySearch,
            ::IncrementalPB,
            ::UsePB,
            ::RandomFlipping,
            ::ConflictClauseWeights,
            ::PrintAssignments,
            ::UsePiFile,
            ::VsidsZeroInit,
            ::NoRestartOnGoal,
            ::GoalBoundCheck,
            ::TextProof,
            ::BinaryProof,
            ::ReduceLearned,
            ::PointerBlockers,
            ::LubyRestarts,
            ::SavePhases};
  }
  // Written out as literals and not taken from the program, so a default that changes there fails
  // the cases that leave that setting alone.
  static Settings Defaults() {
    // By position, the values that are not zero, false or empty are 1000 for TimeLimit, -1 for
    // ConflClSizeLimit and true for UsePB, which is why -c shows up in the cases as UsePB turning
    // false.
    return {1000,  0,     0,     0,     -1,    0.0,   0,     0,  0,  false, false, false, true,
            false, false, false, false, false, false, false, "", "", 0,     false, 0,     false};
  }
};

// Compares field by field instead of as a whole, so a failure names the setting. The checks are
// non-fatal, so one case reports every setting that differs.
void ExpectSameSettings(const Settings& want, const Settings& got) {
  EXPECT_EQ(want.TimeLimit, got.TimeLimit);
  EXPECT_EQ(want.ReduceLearned, got.ReduceLearned);
  EXPECT_EQ(want.PointerBlockers, got.PointerBlockers);
  EXPECT_EQ(want.LubyRestarts, got.LubyRestarts);
  EXPECT_EQ(want.SavePhases, got.SavePhases);
  EXPECT_EQ(want.RandomBacktracks, got.RandomBacktracks);
  EXPECT_EQ(want.DecisionHeuristic, got.DecisionHeuristic);
  EXPECT_EQ(want.BreakTies, got.BreakTies);
  EXPECT_EQ(want.ConflClSizeLimit, got.ConflClSizeLimit);
  // Exact comparison of doubles works because the values used in the cases, such as 2.5, 3.5 and
  // 1234567, have exact binary forms.
  EXPECT_EQ(want.RandomRestart, got.RandomRestart);
  EXPECT_EQ(want.RandomSeed, got.RandomSeed);
  EXPECT_EQ(want.LocalLearningTries, got.LocalLearningTries);
  EXPECT_EQ(want.LocalLearningTimeLimit, got.LocalLearningTimeLimit);
  EXPECT_EQ(want.SummarizedOutput, got.SummarizedOutput);
  EXPECT_EQ(want.BinarySearch, got.BinarySearch);
  EXPECT_EQ(want.IncrementalPB, got.IncrementalPB);
  EXPECT_EQ(want.UsePB, got.UsePB);
  EXPECT_EQ(want.RandomFlipping, got.RandomFlipping);
  EXPECT_EQ(want.ConflictClauseWeights, got.ConflictClauseWeights);
  EXPECT_EQ(want.PrintAssignments, got.PrintAssignments);
  EXPECT_EQ(want.UsePiFile, got.UsePiFile);
  EXPECT_EQ(want.VsidsZeroInit, got.VsidsZeroInit);
  EXPECT_EQ(want.NoRestartOnGoal, got.NoRestartOnGoal);
  EXPECT_EQ(want.GoalBoundCheck, got.GoalBoundCheck);
  EXPECT_EQ(want.TextProof, got.TextProof);
  EXPECT_EQ(want.BinaryProof, got.BinaryProof);
}

// One command line and all it should cause. The cases fill it by position, so the order of the
// fields is part of how the table below is written.
struct WalkCase {
  const char* name;
  std::vector<std::string> args;        // argv[1..]
  // Counted with the program name at 0: in {"-t", "10", "-E", "-f", "x"} the file name x is at 5.
  // With several -f options it is the position of the last one's name.
  int fileIndex;                        // expected result (position in argv)
  std::string echo;                     // expected standard output
  // Receives a copy of the defaults and applies only what the arguments should change. An empty
  // body therefore claims that the walk leaves each compared setting at its default.
  std::function<void(Settings&)> edit;  // changes from the defaults
  // Cases that leave this out expect silence on standard error, since the text is compared exactly
  // and an unexpected warning fails them.
  std::string warnings = "";            // expected standard error
};

// Runs ParseOptions in-process; returns its result, the captured echo and
// the warnings.
int Walk(const std::vector<std::string>& args, std::string& echo, std::string& warnings) {
  return draxen_test::WalkOptions(args, echo, warnings);
}

// A warning line as the walk writes it.
std::string Warning(const std::string& arg, const std::string& what) {
  // The argument is quoted as it was given, leading blanks included: " -99999999999" appears with
  // two blanks after "warning:". Cases with several warnings join them in the order in which the
  // walk meets the arguments.
  return "draxen: warning: " + arg + ": " + what + "\n";
}

// The built program prints this before any echo. The in-process walks do not, so it appears only
// in the expected output of the exit status cases.
const std::string kBanner = "\nDraxen v2.1 (5/5/04) - Pseudo Boolean/CNF Solver and Optimizer\n\n";

}  // namespace

// Each case starts from reset settings, runs the walk in this process and checks four results: the
// file position, the echo, the warnings and the complete set of settings.
TEST(OptionWalk, SettingsEchoesAndFilePosition) {
  const WalkCase cases[] = {
      {"time limit echoed before -E",
       {"-t", "10", "-E", "-f", "x"},
       5,
       "Option - Time Limit = 10\n",
       [](Settings& s) {
         // Each echo is written when its option is reached, so -t before -E is still echoed. The
         // next case swaps the two and expects no output, though the same settings are stored.
         s.TimeLimit = 10;
         s.SummarizedOutput = true;
       }},
      {"time limit silent after -E",
       {"-E", "-t", "10", "-f", "x"},
       5,
       "",
       [](Settings& s) {
         s.TimeLimit = 10;
         s.SummarizedOutput = true;
       }},
      {"-E silences flag echoes too",
       {"-E", "-c", "-H", "-f", "x"},
       5,
       "",
       [](Settings& s) {
         // Here -c and -H come after -E: their settings change as usual and only their echoes are
         // dropped.
         s.SummarizedOutput = true;
         s.UsePB = false;
         s.BinarySearch = true;
       }},
      {"-b keeps the low 8 bits",
       {"-b", "258", "-f", "x"},
       4,
       "Option - BreakTies using Heur = 2\n",
       [](Settings& s) { s.BreakTies = 2; }},
      {"-D keeps the low 8 bits as signed",
       {"-D", "255", "-f", "x"},
       4,
       "Decision heuristic -1\n",
       [](Settings& s) { s.DecisionHeuristic = -1; }},
      {"-D 128 wraps to -128",
       {"-D", "128", "-f", "x"},
       4,
       "Decision heuristic -128\n",
       [](Settings& s) { s.DecisionHeuristic = -128; }},
      {"-S is a double",
       {"-S", "2.5", "-f", "x"},
       4,
       "Random Restart after # backtracks = 2.5\n",
       [](Settings& s) { s.RandomRestart = 2.5; }},
      {"-S echo has six significant digits",
       {"-S", "1234567", "-f", "x"},
       4,
       "Random Restart after # backtracks = 1.23457e+06\n",
       [](Settings& s) { s.RandomRestart = 1234567; }},
      {"-l and -L are echoed",
       {"-l", "3", "-L", "4", "-f", "x"},
       6,
       "Option - LocalLearningTries = 3\nOption - LocalLearningTimeLimit = 4\n",
       [](Settings& s) {
         s.LocalLearningTries = 3;
         s.LocalLearningTimeLimit = 4;
       }},
      {"-R is silent", {"-R", "2000", "-f", "x"}, 4, "", [](Settings& s) { s.ReduceLearned = 2000; }},
      {"-K, -u and -p are silent",
       {"-K", "-u", "100", "-p", "-f", "x"},
       6,
       "",
       [](Settings& s) {
         // Only -u takes a value here. If -K or -p took one as well, the walk would swallow its
         // neighbour and these settings would not all change.
         s.PointerBlockers = true;
         s.LubyRestarts = 100;
         s.SavePhases = true;
       }},
      {"-V and -A change nothing", {"-V", "-A", "-f", "x"}, 4, "", [](Settings&) {}},
      {"the other value options",
       {"-B", "7", "-G", "9", "-e", "11", "-f", "x"},
       8,
       "Option - Random Backtracks = 7\nConflCl size limit = 9\nRandomSeed = 11\n",
       [](Settings& s) {
         s.RandomBacktracks = 7;
         s.ConflClSizeLimit = 9;
         s.RandomSeed = 11;
       }},
      {"flags with an echo",
       {"-H", "-I", "-c", "-s", "-w", "-f", "x"},
       7,
       "BinarySearch Enabled\nIncremental PB enabled\nOption - CNF Only (no PB/Optimization)\n"
       "Applying Random Flipping\nApplying Weights to Conflict Clauses\n",
       [](Settings& s) {
         // The echoes come in the order of the arguments, not in the order of these fields. -c is
         // the one flag here that turns a setting off.
         s.BinarySearch = s.IncrementalPB = s.RandomFlipping = s.ConflictClauseWeights = true;
         s.UsePB = false;
       }},
      {"silent flags",
       {"-a", "-v", "-z", "-C", "-N", "-f", "x"},
       7,
       "",
       [](Settings& s) {
         s.PrintAssignments = s.UsePiFile = s.VsidsZeroInit = s.NoRestartOnGoal = s.GoalBoundCheck = true;
       }},
      {"the second -f wins", {"-f", "a", "-f", "b"}, 4, "", [](Settings&) {}},
      {"stray arguments are skipped",
       {"foo", "-t", "7", "bar", "-f", "x", "baz"},
       6,
       "Option - Time Limit = 7\n",
       [](Settings& s) { s.TimeLimit = 7; }},
      {"letters after the option letter are ignored, with a warning",
       {"-t5", "7", "-cx", "-f", "x"},
       5,
       "Option - Time Limit = 7\nOption - CNF Only (no PB/Optimization)\n",
       [](Settings& s) {
         // The value is the next argument, 7, and not the 5 attached to the letter. The attached
         // text only shapes the warning's advice.
         s.TimeLimit = 7;
         s.UsePB = false;
       },
       Warning("-t5", "only the letter after the dash counts, \"5\" is ignored; write -t 5") +
           Warning("-cx", "only the letter after the dash counts, \"x\" is ignored; write -c")},
      {"the value argument is not consumed",
       {"-t", "-c", "-f", "x"},
       4,
       "Option - Time Limit = 0\nOption - CNF Only (no PB/Optimization)\n",
       [](Settings& s) {
         // -t looks at the next argument for its value and finds no number in "-c", so it stores
         // 0. The walk does not step past that argument, so -c then also acts as an option.
         s.TimeLimit = 0;
         s.UsePB = false;
       },
       Warning("-c", "taken as an option, not as the value of -t, which reads 0; write -t N -c")},
      {"a file name beginning with '-' is also an option",
       {"-f", "-c"},
       2,
       "Option - CNF Only (no PB/Optimization)\n",
       [](Settings& s) { s.UsePB = false; }},
      {"trailing text after the number",
       {"-t", "12abc", "-S", "3.5x", "-f", "x"},
       6,
       "Option - Time Limit = 12\nRandom Restart after # backtracks = 3.5\n",
       [](Settings& s) {
         // The longest leading number counts: 12 from "12abc" and 3.5 from "3.5x". The rest is
         // dropped with a warning instead of stopping the run.
         s.TimeLimit = 12;
         s.RandomRestart = 3.5;
       },
       Warning("12abc", "\"abc\" is ignored, -t reads 12; write -t 12") +
           Warning("3.5x", "\"x\" is ignored, -S reads 3.5; write -S 3.5")},
      {"no digits gives 0",
       {"-t", "abc", "-S", "abc", "-f", "x"},
       6,
       "Option - Time Limit = 0\nRandom Restart after # backtracks = 0\n",
       [](Settings& s) { s.TimeLimit = 0; },
       Warning("abc", "not a number, -t reads 0; write -t N with N a whole number") +
           Warning("abc", "not a number, -S reads 0; write -S N with N a number")},
      {"leading blanks and a sign",
       {"-t", "  +42", "-e", " -17", "-f", "x"},
       6,
       "Option - Time Limit = 42\nRandomSeed = -17\n",
       [](Settings& s) {
         // Leading blanks and an explicit sign belong to the number, so neither value leads to a
         // warning.
         s.TimeLimit = 42;
         s.RandomSeed = -17;
       }},
      {"huge values clamp to the 32-bit range",
       {"-t", "99999999999", "-e", " -99999999999", "-f", "x"},
       6,
       "Option - Time Limit = 2147483647\nRandomSeed = -2147483648\n",
       [](Settings& s) {
         // Values outside the 32-bit range stop at its nearest end instead of wrapping:
         // 99999999999 gives 2147483647 and -99999999999 gives -2147483648.
         s.TimeLimit = INT_MAX;
         s.RandomSeed = INT_MIN;
       },
       Warning("99999999999",
               "beyond the 32-bit range, -t reads 2147483647; write -t N with N from -2147483648 to "
               "2147483647") +
           Warning(" -99999999999",
                   "beyond the 32-bit range, -e reads -2147483648; write -e N with N from "
                   "-2147483648 to 2147483647")},
      {"huge values clamp before the low 8 bits are kept",
       {"-b", "99999999999", "-D", "99999999999", "-f", "x"},
       6,
       "Option - BreakTies using Heur = 255\nDecision heuristic -1\n",
       [](Settings& s) {
         // The clamped value 2147483647 is 0x7FFFFFFF, whose low byte is 255, or -1 when signed.
         // The low byte of 99999999999 is 0xFF as well, so the settings alone do not show that
         // clamping comes first. The next case does: -99999999999 has the low byte 0x01, but
         // clamped to -2147483648 it gives 0.
         s.BreakTies = 255;
         s.DecisionHeuristic = -1;
       },
       Warning("99999999999",
               "beyond the 32-bit range, -b reads 2147483647; write -b N with N from -2147483648 to "
               "2147483647") +
           Warning("99999999999",
                   "beyond the 32-bit range, -D reads 2147483647; write -D N with N from "
                   "-2147483648 to 2147483647")},
      {"huge negative clamps before the low 8 bits are kept",
       {"-b", " -99999999999", "-f", "x"},
       4,
       "Option - BreakTies using Heur = 0\n",
       [](Settings& s) { s.BreakTies = 0; },
       Warning(" -99999999999",
               "beyond the 32-bit range, -b reads -2147483648; write -b N with N from "
               "-2147483648 to 2147483647")},
      // A negative number right after a value option is its value, and the
      // walk moves past it: a printed clock seed can be given back.
      {"negative values are consumed",
       {"-e", "-1668196107", "-G", "-1", "-D", "-1", "-B", "-3", "-S", "-2.5", "-f", "x"},
       12,
       "RandomSeed = -1668196107\nConflCl size limit = -1\nDecision heuristic -1\n"
       "Option - Random Backtracks = -3\nRandom Restart after # backtracks = -2.5\n",
       [](Settings& s) {
         // Unlike "-c" after -t, a dash followed by a number is used up as the value. Were the
         // walk to look at it again, it would take the 1 after the dash for an option letter. The
         // same holds for the fraction given to -S.
         s.RandomSeed = -1668196107;
         s.ConflClSizeLimit = -1;
         s.DecisionHeuristic = -1;
         s.RandomBacktracks = -3;
         s.RandomRestart = -2.5;
       }},
      {"a consumed negative value still warns about ignored text",
       {"-t", "-5x", "-c", "-f", "x"},
       5,
       "Option - Time Limit = -5\nOption - CNF Only (no PB/Optimization)\n",
       [](Settings& s) {
         // The leading number decides that "-5x" is a value, so it is used up in spite of its
         // trailing text, and the walk goes on at -c.
         s.TimeLimit = -5;
         s.UsePB = false;
       },
       Warning("-5x", "\"x\" is ignored, -t reads -5; write -t -5")},
      {"-D and -b keeping their low 8 bits is no warning",
       {"-D", "-255", "-b", "-1", "-f", "x"},
       6,
       "Decision heuristic 1\nOption - BreakTies using Heur = 255\n",
       [](Settings& s) {
         // Losing the high bits is part of how these two options read their value, so only values
         // beyond 32 bits lead to a warning, not those beyond 8.
         s.DecisionHeuristic = 1;
         s.BreakTies = 255;
       }},
      {"trailing blanks after a value are no warning",
       {"-t", "42 ", "-S", "2.5\t\r", "-f", "x"},
       6,
       "Option - Time Limit = 42\nRandom Restart after # backtracks = 2.5\n",
       [](Settings& s) {
         // Blanks, tabs and carriage returns after the number are tolerated, unlike the letters in
         // "12abc". The long options are stricter: "--fast-reduce" with "5 " is a usage error.
         s.TimeLimit = 42;
         s.RandomRestart = 2.5;
       }},
      // Longer option arguments: only the letter counts, as before, and the
      // warning says how the rest would have been written.
      {"-t60 takes its value from the next argument",
       {"-t60", "-E", "-f", "x"},
       4,
       "Option - Time Limit = 0\n",
       [](Settings& s) {
         // Two rules meet here. The attached 60 is ignored, and "-E" is then read as the value,
         // giving 0, without being used up. The echo is still written because -t is handled before
         // -E takes effect.
         s.TimeLimit = 0;
         s.SummarizedOutput = true;
       },
       Warning("-t60", "only the letter after the dash counts, \"60\" is ignored; write -t 60") +
           Warning("-E", "taken as an option, not as the value of -t, which reads 0; write -t N -E")},
      {"-D1 is -D with the next argument as its value",
       {"-D1", "-f", "x"},
       3,
       "Decision heuristic 0\n",
       [](Settings&) {},
       Warning("-D1", "only the letter after the dash counts, \"1\" is ignored; write -D 1") +
           Warning("-f", "taken as an option, not as the value of -D, which reads 0; write -D N -f")},
      {"-t=60 suggests the value without the equals sign",
       {"-t=60", "60", "-f", "x"},
       4,
       "Option - Time Limit = 60\n",
       [](Settings& s) { s.TimeLimit = 60; },
       Warning("-t=60", "only the letter after the dash counts, \"=60\" is ignored; write -t 60")},
      {"-ca is -c alone",
       {"-ca", "-f", "x"},
       3,
       "Option - CNF Only (no PB/Optimization)\n",
       [](Settings& s) { s.UsePB = false; },
       Warning("-ca", "only the letter after the dash counts, \"a\" is ignored; write -c -a")},
      {"silent flags and -V with more letters",
       {"-aEz", "-Vx", "-f", "x"},
       4,
       "",
       [](Settings& s) { s.PrintAssignments = true; },
       Warning("-aEz", "only the letter after the dash counts, \"Ez\" is ignored; write -a -E -z") +
           Warning("-Vx", "only the letter after the dash counts, \"x\" is ignored; write -V")},
      {"proof files: no echo, the last -P wins",
       {"-P", "a.drat", "-c", "-P", "b.drat", "-Q", "c.drat", "-f", "x"},
       9,
       "Option - CNF Only (no PB/Optimization)\n",
       [](Settings& s) {
         s.UsePB = false;
         // The second -P replaces a.drat. The walk itself accepts -P and -Q together and stores
         // both names; the refusal of that pair is seen only when the built program runs, in the
         // exit status cases below.
         s.TextProof = "b.drat";
         s.BinaryProof = "c.drat";
       }},
      {"-Pname takes the next argument as the proof file",
       {"-Pname", "other", "-f", "x"},
       4,
       "",
       [](Settings& s) { s.TextProof = "other"; },
       Warning("-Pname", "only the letter after the dash counts, \"name\" is ignored; write -P name")},
      {"-fNAME takes the next argument as the file",
       {"-fname", "other"},
       2,
       "",
       [](Settings&) {},
       Warning("-fname", "only the letter after the dash counts, \"name\" is ignored; write -f name")},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The settings are globals that outlive a walk. Without the reset, a -E from one case would
    // silence the echoes that the following cases expect.
    ResetForTest();
    std::string echo, warnings;
    EXPECT_EQ(c.fileIndex, Walk(c.args, echo, warnings));
    EXPECT_EQ(c.echo, echo);
    EXPECT_EQ(c.warnings, warnings);
    // Starting from the defaults and applying only the case's edit makes the comparison strict in
    // both directions: a missing change fails, and so does a setting the walk should not have
    // touched.
    Settings want = Settings::Defaults();
    c.edit(want);
    ExpectSameSettings(want, Settings::Current());
  }
  // Leaves the defaults behind for whatever test runs next in this process.
  ResetForTest();
}

TEST(OptionWalk, UsageTextIsExact) {
  // The text is not a full list of what the walk accepts: options such as -H, -R and -P work but
  // do not appear in it.
  const std::string expected =
      "flags: \n"
      "    --------- Decision options -------- \n"
      "    -b# (0:Fix-first, 1:Fix-last, 2:Random, \n"
      "         3:MinPointers, 4:MaxPointers, 5: index) [def 0]\n"
      "    -D# Decision heuristic (0:Fixed, 1:VSIDS) [def 0]\n"
      "    -z  Initialize VSIDS decisions to 0 first [def off]\n"
      "    -s  Flip Decision signs randomly [def off]\n"
      "\n"
      "    --------- PB options -------- \n"
      "    -I  Optimization PB (default 0) [def off]\n"
      "\n"
      "    --------- Diagnose options -------- \n"
      "    -G# Throw away Confl Cl after x sizes [def off]\n"
      "    -B# Random Backtracks after # backtracks [def off]\n"
      "\n"
      "    --------- Random Restarts options -------- \n"
      "    -S# Random Restart after n backtracks [def off]\n"
      "\n"
      "    --------- MISC options -------- \n"
      "    -t# Time limit [def 1000]\n"
      "    -c  CNF only, no PB/Optimization constraints [def off]\n"
      "    -E  Summarized Output [def off]\n"
      "    -e# Random Seed [def off]\n"
      "    -a  Print Assignments [def off]\n"
      "    -f  filename <required> specify file to read\n\n";
  // Other tests use UsageText() itself as the expected standard error, so they show where and when
  // the text is printed. This comparison is the one that fixes its bytes.
  EXPECT_EQ(expected, UsageText());
}

// Exit statuses and streams of the built program.
TEST(OptionWalk, ExitStatusesOfTheProgram) {
  // The fixtures get no ".pb" or ".pi" companion, which is what the missing PB and .pi cases rely
  // on. Other runs that have to get past opening the input therefore pass -c.
  const std::string dir = MakeTempDir();
  const std::string good = dir + "/good.cnf";
  WriteFile(good, "p cnf 2 1\n1 2 0\n");
  const std::string clash = dir + "/clash.cnf";
  // Two unit clauses contradict each other, so the run ends with a short conflict line that holds
  // no times and can be compared exactly.
  WriteFile(clash, "p cnf 1 2\n1 0\n-1 0\n");
  const std::string kCnfOnly = "Option - CNF Only (no PB/Optimization)\n";
  const std::string usage = UsageText();
  struct ExitCase {
    const char* name;
    std::vector<std::string> args;
    // Usage errors and refused proofs give 1, but so does a run that solves its problem; 2 means
    // an input file could not be opened. The status alone does not tell a bad command line from a
    // finished run, so both streams are checked too.
    int status;
    std::string out;  // exact standard output
    std::string err;  // exact standard error
  };
  // The expected streams also fix the order of the steps. Options are echoed up to the point where
  // an error is found, so "-c -x" prints the echo of -c before the usage text. Proof options are
  // checked, and the proof file opened, before the input: with both the proof folder and the input
  // missing, the proof error with status 1 wins over status 2.
  const ExitCase cases[] = {
      {"-h", {"-h"}, 1, kBanner, usage},
      {"-h after a valid command line",
       {"-c", "-f", good, "-h"},
       1,
       kBanner + "Option - CNF Only (no PB/Optimization)\n",
       usage},
      {"unknown letter", {"-c", "-x", "-f", good}, 1, kBanner + "Option - CNF Only (no PB/Optimization)\n", usage},
      {"lone dash", {"-", "-f", good}, 1, kBanner, usage},
      {"-h with more letters: the usage text alone", {"-help", "-f", good}, 1, kBanner, usage},
      {"no -f", {"-c"}, 1, kBanner + "Option - CNF Only (no PB/Optimization)\n", usage},
      {"-f as the last argument", {"-f"}, 1, kBanner, usage},
      {"value option as the last argument", {"-f", good, "-t"}, 1, kBanner, usage},
      {"proof option as the last argument", {"-c", "-f", good, "-Q"}, 1, kBanner + kCnfOnly, usage},
      // Proof files: one line on standard error, status 1, before anything is read.
      {"proof file name beginning with '-'",
       {"-P", "-c", "-f", good},
       1,
       kBanner,
       "Error: -P needs a file name, not \"-c\"\n"},
      {"empty proof file name",
       {"-c", "-Q", "", "-f", good},
       1,
       kBanner + kCnfOnly,
       "Error: -Q needs a file name, not \"\"\n"},
      {"-P without -c",
       {"-P", dir + "/p.drat", "-f", good},
       1,
       kBanner,
       "Error: -P needs -c: proofs cover CNF-only runs\n"},
      {"-Q without -c, the PB file missing too",
       {"-E", "-Q", dir + "/q.drat", "-f", dir + "/missing.cnf"},
       1,
       kBanner,
       "Error: -Q needs -c: proofs cover CNF-only runs\n"},
      {"-P and -Q",
       {"-c", "-P", dir + "/p.drat", "-Q", dir + "/q.drat", "-f", good},
       1,
       kBanner + kCnfOnly,
       "Error: -P and -Q both given: a run writes one proof\n"},
      {"proof file is the input file",
       {"-c", "-Q", dir + "/./good.cnf", "-f", good},
       1,
       kBanner + kCnfOnly,
       "Error: the proof file " + dir + "/./good.cnf is the input file; it is left as it is\n"},
      {"proof file is a directory",
       {"-c", "-P", dir, "-f", good},
       1,
       kBanner + kCnfOnly,
       "Error: cannot open the proof file " + dir + ": Is a directory\n"},
      {"proof file in a missing folder",
       {"-c", "-Q", dir + "/none/q.drat", "-f", dir + "/missing.cnf"},
       1,
       kBanner + kCnfOnly,
       "Error: cannot open the proof file " + dir + "/none/q.drat: No such file or directory\n"},
      // A proof that cannot be written is reported; standard output is the run's.
      {"proof written to a full device",
       {"-E", "-c", "-e", "1", "-P", "/dev/full", "-f", clash},
       1,
       kBanner + "Conflict on var.. 1 N[3].. UNS... exiting!\n",
       "Error: writing the proof file /dev/full: No space left on device; the proof is incomplete\n"},
      // A file that cannot be opened: status 2, apart from the 1 of every run.
      {"missing input file",
       {"-c", "-f", dir + "/missing.cnf"},
       2,
       kBanner + "Option - CNF Only (no PB/Optimization)\nError opening file " + dir + "/missing.cnf\n",
       ""},
      {"missing PB file",
       {"-E", "-f", good},
       2,
       kBanner,
       "Can't open File " + good + ".pb\nTo solve " + good + " alone, without PB constraints, add -c.\n"},
      {"missing .pi file",
       {"-c", "-v", "-f", good},
       2,
       kBanner + "Option - CNF Only (no PB/Optimization)\n",
       "Can't open file " + good + ".pi\n"},
      {"a negative value is a value",
       {"-D", "-1", "-G", "-1", "-E", "-f", dir + "/missing.cnf"},
       2,
       kBanner + "Decision heuristic -1\nConflCl size limit = -1\nError opening file " + dir + "/missing.cnf\n",
       ""},
      // Warnings go to standard error; standard output stays as it was.
      {"-t60 -E warns",
       {"-t60", "-E", "-c", "-f", dir + "/missing.cnf"},
       2,
       kBanner + "Option - Time Limit = 0\nError opening file " + dir + "/missing.cnf\n",
       "draxen: warning: -t60: only the letter after the dash counts, \"60\" is ignored; write -t 60\n"
       "draxen: warning: -E: taken as an option, not as the value of -t, which reads 0; write -t N -E\n"},
  };
  for (const ExitCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case is a process of its own, so no settings carry over and no reset is needed.
    RunResult r = RunDraxen(c.args);
    EXPECT_EQ(c.status, r.status);
    EXPECT_EQ(c.out, r.out);
    EXPECT_EQ(c.err, r.err);
  }

  // A run that succeeds prints times, so only its result line is looked for instead of comparing
  // the whole output. Its status is 1 as well.
  RunResult done = RunDraxen({"-c", "-e", "1", "-f", good});
  EXPECT_EQ(1, done.status);
  EXPECT_NE(std::string::npos, done.out.find("Result is     : SAT\n")) << done.out;
  EXPECT_EQ("", done.err);
  // Checked after all the cases and before the clean-up: the refused combinations that name these
  // two files must be turned down before anything is opened for writing.
  EXPECT_FALSE(std::ifstream(dir + "/p.drat").good()) << "a refused proof option created its file";
  EXPECT_FALSE(std::ifstream(dir + "/q.drat").good()) << "a refused proof option created its file";
  // The fixtures go first because rmdir removes only an empty directory.
  std::remove(good.c_str());
  std::remove(clash.c_str());
  rmdir(dir.c_str());
}

// A run whose seed came from the clock prints it; given back with -e, that
// seed (negative about half the time: the clock's microseconds wrap at 32
// bits) replays the run: the same decisions, the same report.
TEST(OptionWalk, ClockSeededRunReplaysFromItsPrintedSeed) {
  // An unsatisfiable problem, as the check for UNS at the end confirms.
  const std::string instance = std::string(DRAXEN_SOURCE_DIR) + "/tests/regression/inputs/cnf/uuf50/uuf50-010.cnf";
  // These options bring random choices into the run: random ties (-b 2), flipped signs (-s),
  // random backtracks (-B 7) and random restarts (-S 20). No -e is among them, so a run with just
  // these takes its seed from the clock.
  const std::vector<std::string> random = {"-c", "-D", "1", "-b", "2", "-s", "-B", "7", "-S", "20"};
  // Times vary; the seed line of the clocked run and the echo of -e are the
  // only lines that may differ.
  auto comparable = [](const std::string& out) {
    // The label is captured and put back as $1, and only the number is replaced: "Total time =
    // 0.12" becomes "Total time = <t>". The character class also covers forms with an exponent,
    // such as 1e-05.
    static const std::regex kTimes(
        R"((Build     Time: |Search    Time: |Total time = |Finished Building\.\. )[-0-9.e+]+)");
    // Removes the whole line, newline included, because the two runs print it in different forms.
    // The multiline flag lets ^ match at each line start; without it the pattern could match only
    // at the very beginning of the output, where the banner stands.
    static const std::regex kSeed(R"(^(Random Seed|RandomSeed) = -?[0-9]+\n)", std::regex::multiline);
    return std::regex_replace(std::regex_replace(out, kTimes, "$1<t>"), kSeed, "");
  };
  // An empty list leaves the seed to the clock, and {"-e", N} fixes it. The checks inside are
  // EXPECT and not ASSERT because an ASSERT returns without a value, which a function returning a
  // string cannot do.
  auto run = [&](const std::vector<std::string>& seed) {
    std::vector<std::string> args = random;
    args.insert(args.end(), seed.begin(), seed.end());
    args.insert(args.end(), {"-f", instance});
    RunResult r = RunDraxen(args);
    EXPECT_EQ(1, r.status) << r.out << r.err;
    EXPECT_EQ("", r.err);
    return r.out;
  };
  const std::string clocked = run({});
  std::smatch seen;
  // The spelling with a blank, "Random Seed", is the line of a clocked run, while the echo of -e
  // has none. This has to be an ASSERT, since the rest of the test needs the captured number.
  ASSERT_TRUE(std::regex_search(clocked, seen, std::regex(R"(\nRandom Seed = (-?[0-9]+)\n)"))) << clocked;
  const std::string seed = seen[1];
  // Zero is what RandomSeed holds when no -e is given, so a printed 0 handed back would leave the
  // same setting as the clocked run and fix nothing.
  ASSERT_NE("0", seed);
  // The captured text is passed on unchanged, minus sign included. This relies on the walk taking
  // a negative number after -e as its value.
  const std::string replayed = run({"-e", seed});
  EXPECT_NE(std::string::npos, replayed.find("\nRandomSeed = " + seed + "\n")) << replayed;
  // With a seed given, the line of a clocked run must be gone, which shows that the clock was not
  // used again.
  EXPECT_EQ(std::string::npos, replayed.find("Random Seed = ")) << replayed;
  EXPECT_EQ(comparable(clocked), comparable(replayed));
  EXPECT_NE(std::string::npos, replayed.find("Result is     : UNS\n")) << replayed;

  // A negative seed is taken whatever the clock says, and the random choices
  // do depend on the seed: the comparison above is not vacuous.
  const std::string negative = run({"-e", "-1668196107"});
  EXPECT_NE(std::string::npos, negative.find("\nRandomSeed = -1668196107\n")) << negative;
  // The two seeds differ only in their sign. Since comparable() removes the seed lines and masks
  // the times, the difference must come from the rest of the report, so the sign reaches the
  // random choices.
  EXPECT_NE(comparable(negative), comparable(run({"-e", "1668196107"})));
}
