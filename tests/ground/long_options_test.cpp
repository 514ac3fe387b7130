// The long options (--fast, --fast-luby, --fast-target, --fast-cp, --fast-reduce N,
// --fast-opt MODE, --report-fd N): their defaults, the settings they store,
// the fast core each --fast* option selects, and the usage error, exact to
// the byte, for anything else.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "ground/Control.h"
#include "ground/Options.h"
#include "support/OptionWalk.h"
#include "support/TestSupport.h"

using namespace draxen_test;

namespace {

// The settings of the long options.
struct LongSettings {
  bool fastCore, fastLuby, fastTarget, fastCp, fastSimplify;
  int fastReduceInterval;
  FastOptMode fastOpt;
  int reportFd;

  static LongSettings Current() {
    return {FastCore, FastLuby, FastTarget, FastCp, FastSimplify, FastReduceInterval, FastOpt, ReportFd};
  }
  static LongSettings Defaults() { return {false, false, false, false, false, 2000, FastOptMode::Linear, -1}; }
};

void ExpectSame(const LongSettings& want, const LongSettings& got) {
  EXPECT_EQ(want.fastCore, got.fastCore);
  EXPECT_EQ(want.fastLuby, got.fastLuby);
  EXPECT_EQ(want.fastTarget, got.fastTarget);
  EXPECT_EQ(want.fastCp, got.fastCp);
  EXPECT_EQ(want.fastSimplify, got.fastSimplify);
  EXPECT_EQ(want.fastReduceInterval, got.fastReduceInterval);
  EXPECT_EQ(want.fastOpt, got.fastOpt);
  EXPECT_EQ(want.reportFd, got.reportFd);
}

// ParseOptions on "draxen ARGS"; returns the position of the file name.
int Walk(const std::vector<std::string>& args, std::string& out, std::string& err) {
  return draxen_test::WalkOptions(args, out, err);
}

TEST(LongOptions, DefaultsAndWhatEachOneStores) {
  struct Case {
    const char* name;
    std::vector<std::string> args;               // before "-f in.cnf"
    std::function<void(LongSettings&)> changes;  // from the defaults
  };
  const Case cases[] = {
      {"none", {}, [](LongSettings&) {}},
      {"--fast", {"--fast"}, [](LongSettings& s) { s.fastCore = true; }},
      {"--fast-luby", {"--fast-luby"}, [](LongSettings& s) { s.fastCore = s.fastLuby = true; }},
      {"--fast-target", {"--fast-target"}, [](LongSettings& s) { s.fastCore = s.fastTarget = true; }},
      {"--fast-cp", {"--fast-cp"}, [](LongSettings& s) { s.fastCore = s.fastCp = true; }},
      {"--fast-simplify", {"--fast-simplify"}, [](LongSettings& s) { s.fastCore = s.fastSimplify = true; }},
      {"--fast-reduce",
       {"--fast-reduce", "17"},
       [](LongSettings& s) {
         s.fastCore = true;
         s.fastReduceInterval = 17;
       }},
      {"--fast-reduce at its bounds, the last one kept",
       {"--fast-reduce", "1", "--fast-reduce", "2147483647"},
       [](LongSettings& s) {
         s.fastCore = true;
         s.fastReduceInterval = INT_MAX;
       }},
      {"--fast-reduce 1", {"--fast-reduce", "1"}, [](LongSettings& s) { s.fastCore = true, s.fastReduceInterval = 1; }},
      {"--fast-reduce: strtol's leading blanks and sign",
       {"--fast-reduce", " +5"},
       [](LongSettings& s) { s.fastCore = true, s.fastReduceInterval = 5; }},
      {"--fast-opt linear", {"--fast-opt", "linear"}, [](LongSettings& s) { s.fastCore = true; }},
      {"--fast-opt cores",
       {"--fast-opt", "cores"},
       [](LongSettings& s) { s.fastCore = true, s.fastOpt = FastOptMode::Cores; }},
      {"--fast-opt cores-linear",
       {"--fast-opt", "cores-linear"},
       [](LongSettings& s) { s.fastCore = true, s.fastOpt = FastOptMode::CoresLinear; }},
      {"--report-fd: the front end's, not the fast core's",
       {"--report-fd", "0"},
       [](LongSettings& s) { s.reportFd = 0; }},
      {"all of them, among one-letter options",
       {"-c", "--fast-luby", "-e", "3", "--fast-target", "--fast-reduce", "9", "--fast-opt", "cores", "--report-fd",
        "2147483647"},
       [](LongSettings& s) {
         s.fastCore = s.fastLuby = s.fastTarget = true;
         s.fastReduceInterval = 9;
         s.fastOpt = FastOptMode::Cores;
         s.reportFd = INT_MAX;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetOptions();
    ExpectSame(LongSettings::Defaults(), LongSettings::Current());
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-f", "in.cnf"});
    std::string out, err;
    EXPECT_EQ(Walk(args, out, err), static_cast<int>(args.size()));
    EXPECT_EQ(err, "");  // no warning: the long options' values are read whole or refused
    LongSettings want = LongSettings::Defaults();
    c.changes(want);
    ExpectSame(want, LongSettings::Current());
  }
  // ResetOptions puts every long setting back.
  ResetOptions();
  ExpectSame(LongSettings::Defaults(), LongSettings::Current());
}

// Anything else after "--" ends the run before the input is read: status 1,
// the banner alone on standard output and the usage text on standard error;
// and, for a front end, a usage record naming the option (here --report-fd 2
// sends it to standard error, ahead of the usage text).
TEST(LongOptions, BadValuesAndUnknownNamesAreUsageErrors) {
  const std::string dir = MakeTempDir();
  const std::string good = dir + "/good.cnf";
  WriteFile(good, "p cnf 2 1\n1 2 0\n");
  const std::string banner = "\nDraxen v2.1 (5/5/04) - Pseudo Boolean/CNF Solver and Optimizer\n\n";
  const std::string usage = UsageText();
  struct Case {
    std::vector<std::string> args;
    const char* named;  // in the usage record
  };
  const Case cases[] = {
      {{"--fast-reduce", "0"}, "--fast-reduce"},
      {{"--fast-reduce", "-1"}, "--fast-reduce"},
      {{"--fast-reduce", "2147483648"}, "--fast-reduce"},
      {{"--fast-reduce", "99999999999999999999"}, "--fast-reduce"},
      {{"--fast-reduce", "5x"}, "--fast-reduce"},
      {{"--fast-reduce", "5 "}, "--fast-reduce"},
      {{"--fast-reduce", ""}, "--fast-reduce"},
      {{"--fast-reduce=5"}, "--fast-reduce=5"},
      {{"--fast-opt", "Cores"}, "--fast-opt"},
      {{"--fast-opt", ""}, "--fast-opt"},
      {{"--fast-opt", "cores-"}, "--fast-opt"},
      {{"--report-fd", "-1"}, "--report-fd"},
      {{"--report-fd", "2147483648"}, "--report-fd"},
      {{"--report-fd", "2x"}, "--report-fd"},
      {{"--fast-bogus"}, "--fast-bogus"},
      {{"--"}, "--"},
      {{"--FAST"}, "--FAST"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--report-fd", "2"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"-f", good});
    SCOPED_TRACE(args[2]);
    const RunResult r = RunDraxen(args, 60);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, banner);
    EXPECT_EQ(r.err, std::string("usage text=") + c.named + "\n" + usage);
  }
  // A value option as the last argument, and no record without --report-fd.
  for (const char* option : {"--fast-reduce", "--fast-opt", "--report-fd"}) {
    SCOPED_TRACE(option);
    const RunResult r = RunDraxen({"-f", good, option}, 60);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, banner);
    EXPECT_EQ(r.err, usage);
  }
}

}  // namespace
