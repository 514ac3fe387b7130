// draxen-run passes the draxen options after FILE on to draxen; the argument
// after a value option is that option's value and not a second input file.
// Which options read one, draxen-run learns from the engine's list
// (ground/OptionNames.h, through common/EngineOptions.h), which the engine's
// tables are checked against when they are compiled.  Here each name of that
// list is given to the engine's own walk (ParseOptions) with a sample value,
// which must land in the option's setting, and to the front end, which must
// let the value through.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "common/EngineOptions.h"
#include "ground/Control.h"
#include "ground/OptionNames.h"
#include "ground/Options.h"
#include "support/OptionWalk.h"
#include "support/Oracle.h"
#include "support/TestSupport.h"

using draxen_oracle::Scratch;
using draxen_test::RunProgram;
using draxen_test::RunResult;
using draxen_test::WriteFile;

namespace {

int Walk(const std::vector<std::string>& args) { return draxen_test::WalkOptions(args); }

// An option of the list, a sample value, and whether the engine stored it.
// Numbers are negative where the option takes them: a value that begins with
// '-' would be read as an option of its own (here an unknown one, ending the
// test program) unless the walk reads it as the value.
struct Sample {
  std::string option;
  std::string value;
  bool (*stored)();
};

const Sample kSamples[] = {
    {"-t", "-7", [] { return TimeLimit == -7; }},
    {"-B", "-3", [] { return RandomBacktracks == -3; }},
    {"-D", "-2", [] { return DecisionHeuristic == -2; }},
    {"-b", "-1", [] { return BreakTies == 255; }},
    {"-G", "-5", [] { return ConflClSizeLimit == -5; }},
    {"-S", "-2.5", [] { return RandomRestart == -2.5; }},
    {"-e", "-9", [] { return RandomSeed == -9; }},
    {"-l", "-4", [] { return LocalLearningTries == -4; }},
    {"-L", "-6", [] { return LocalLearningTimeLimit == -6; }},
    {"-R", "-8", [] { return ReduceLearned == -8; }},
    {"-u", "-11", [] { return LubyRestarts == -11; }},
    {"-P", "text.drat", [] { return TextProof == "text.drat"; }},
    {"-Q", "binary.drat", [] { return BinaryProof == "binary.drat"; }},
    {"--fast-reduce", "17", [] { return FastCore && FastReduceInterval == 17; }},
    {"--fast-opt", "cores", [] { return FastCore && FastOpt == FastOptMode::Cores; }},
    {"--report-fd", "9", [] { return ReportFd == 9; }},
};

TEST(EngineOptions, EveryValueOptionOfTheEngineIsOneTheFrontEndPassesAValueWith) {
  std::set<std::string> listed;
  for (const draxen_options::ValuedLetter& entry : draxen_options::kValuedLetters)
    listed.insert(std::string("-") + entry.letter);
  for (const draxen_options::ValuedLong& entry : draxen_options::kValuedLongs) listed.insert(std::string(entry.name));

  std::set<std::string> sampled = {"-f"};  // the input file: below
  for (const Sample& s : kSamples) {
    SCOPED_TRACE(s.option + " " + s.value);
    EXPECT_TRUE(sampled.insert(s.option).second) << "sampled twice";
    EXPECT_EQ(listed.count(s.option), 1u) << "not in ground/OptionNames.h";
    ResetOptions();
    EXPECT_EQ(Walk({s.option, s.value, "-f", "in.cnf"}), 4);
    EXPECT_TRUE(s.stored());
    EXPECT_TRUE(draxen_run::EngineValueFollows(s.option));
  }
  ResetOptions();
  EXPECT_EQ(Walk({"-c", "-f", "in.cnf"}), 3);  // -f: the next argument is the input file
  EXPECT_TRUE(draxen_run::EngineValueFollows("-f"));
  EXPECT_EQ(sampled, listed) << "an option of ground/OptionNames.h without a sample here";

  // Of a one-letter option only the letter after the dash counts, in the
  // engine ("-t60 5" is -t 5, with a warning) and in the front end; no other
  // letter and no other long option reads a value.
  for (int c = 33; c < 127; ++c) {
    const std::string option = std::string("-") + static_cast<char>(c);
    if (c == '-') continue;
    SCOPED_TRACE(option);
    EXPECT_EQ(draxen_run::EngineValueFollows(option), listed.count(option) == 1);
    EXPECT_EQ(draxen_run::EngineValueFollows(option + "60"), listed.count(option) == 1);
  }
  ResetOptions();
  EXPECT_EQ(Walk({"-t60", "-5", "-f", "in.cnf"}), 4);
  EXPECT_EQ(TimeLimit, -5);
  ResetOptions();
  for (const char* other : {"--fast", "--fast-luby", "--fast-target", "--fast-reduce=5", "--", "-", "", "5", "-5"})
    EXPECT_FALSE(draxen_run::EngineValueFollows(other)) << other;
}

// draxen-run's command line, after FILE: a value of a draxen option passes
// (through to draxen, which says once what it reads otherwise than it looks),
// any other plain argument is a second input file; the value options that
// draxen-run sets itself or replaces are refused as before.
TEST(EngineOptions, DraxenRunLetsTheValuesOfDraxenOptionsThrough) {
  Scratch dir;
  const std::string cnf = dir.Path("a.cnf");
  WriteFile(cnf, "p cnf 2 2\n1 2 0\n-1 0\n");
  struct Row {
    std::vector<std::string> after;  // after FILE
    int status;
    std::string err;  // the one line on standard error, after its prefix ("" for none)
  };
  const std::string help = " (draxen-run --help shows the usage)\n";
  const std::string second = ": draxen-run solves one FILE, and draxen options follow it" + help;
  const Row rows[] = {
      {{"-e", "3"}, 10, ""},
      {{"-G", "-1", "-S", "2.5"}, 10, ""},
      {{"-e4", "3"}, 10, "draxen: warning: -e4: only the letter after the dash counts, \"4\" is ignored; write -e 4\n"},
      {{"-e", "3", "extra"}, 1, "draxen-run: a second input file extra" + second},
      {{"-a", "extra"}, 1, "draxen-run: a second input file extra" + second},
      {{"-P", "p.drat"}, 1, "draxen-run: write --proof FILE or --binary-proof FILE before the input file" + help},
      {{"-Q", "q.drat"}, 1, "draxen-run: write --proof FILE or --binary-proof FILE before the input file" + help},
      {{"-f", "b.cnf"}, 1, "draxen-run: the draxen option -f is not available through draxen-run" + help},
      {{"--fast-reduce", "5"}, 1, "draxen-run: the option --fast-reduce must come before the input file" + help},
  };
  for (const Row& row : rows) {
    std::vector<std::string> args = {"--quiet", "--jobs", "1", "--config", "fixed", cnf};
    args.insert(args.end(), row.after.begin(), row.after.end());
    SCOPED_TRACE(row.after[0] + " " + row.after[1]);
    const RunResult r = RunProgram(DRAXEN_RUN_BINARY, args, 60);
    EXPECT_EQ(r.status, row.status) << r.out;
    if (row.err.empty()) {
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      ASSERT_GE(r.err.size(), row.err.size()) << r.err;
      EXPECT_EQ(r.err.substr(r.err.size() - row.err.size()), row.err);
    }
    if (row.status == 10) {
      EXPECT_NE(r.out.find("\ns SATISFIABLE\nv -1 2 0\n"), std::string::npos) << r.out;
    }
  }
}

}  // namespace
