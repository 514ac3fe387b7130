// A "p" line that declares far more variables than the clauses use: the
// tables are sized by the core that runs, the trail's levels by the levels
// reached, and every program still answers for every declared variable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "deduce/ClausePool.h"
#include "ground/Options.h"
#include "search/Search.h"
#include "state/SolverState.h"
#include "support/TestSupport.h"

using namespace draxen_test;

namespace {

const std::string kCheck = DRAXEN_CHECK_BINARY;
const std::string kRun = DRAXEN_RUN_BINARY;

// 300,000 declared variables, three used: x1 false, x300000 false, x299999 true.
const char kWide[] = "p cnf 300000 3\n1 -300000 0\n-1 0\n299999 0\n";

// draxen-check's verdict on an output of a run on cnf.
RunResult Checked(const std::string& dir, const std::string& cnf, const std::string& out) {
  const std::string answer = dir + "/answer.out";
  WriteFile(answer, out);
  return RunProgram(kCheck, {cnf, answer}, 120);
}

}  // namespace

TEST(WideHeader, TheReaderSizesOnlyTheAssignmentAndTheSearchSizesTheRest) {
  struct Case {
    const char* name;
    bool blockers, savedPhases;
  };
  for (const Case& c : {Case{"plain", false, false}, Case{"-K -p", true, true}}) {
    SCOPED_TRACE(c.name);
    ResetForTest();
    PointerBlockers = c.blockers;
    SavePhases = c.savedPhases;
    const int literals = ReadCnfText(kWide);
    EXPECT_EQ(300001u, Vars.VarValue.size());
    EXPECT_EQ(300001u, Vars.VarInFormula.size());
    EXPECT_TRUE(Vars.PosPointers.empty());  // the fast core reads none of the search's tables
    EXPECT_TRUE(Vars.VarReason.empty());
    BuildPool(literals + NumClauses);
    InitSearch();
    EXPECT_EQ(300001u, Vars.PosPointers.size());
    EXPECT_EQ(300001u, Vars.VarReason.size());
    EXPECT_EQ(c.blockers ? 300001u : 0u, Vars.PosBlockers.size());
    EXPECT_EQ(c.savedPhases ? 300001u : 0u, Vars.VarSavedPhase.size());
    EXPECT_LE(LevelVars.size(), 1024u);  // levels grow as decisions reach them
    ResetForTest();
  }
}

TEST(WideHeader, EveryProgramAnswersForEveryDeclaredVariable) {
  const std::string dir = MakeTempDir();
  const std::string cnf = dir + "/wide.cnf";
  WriteFile(cnf, kWide);
  // Both cores, with the assignment on standard output and as a record.
  for (const std::vector<std::string>& options : std::vector<std::vector<std::string>>{
           {"-c"}, {"-c", "-D", "1", "-K", "-p"}, {"-c", "--fast"}, {"-c", "--report-fd", "1"}}) {
    std::vector<std::string> args = options;
    for (const char* a : {"-a", "-f"}) args.push_back(a);
    args.push_back(cnf);
    std::string name;
    for (const std::string& a : options) name += a + " ";
    SCOPED_TRACE(name);
    const RunResult r = RunDraxen(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("vars num: 300000\n"), std::string::npos);
    EXPECT_NE(r.out.find("Result is     : SAT\n"), std::string::npos);
    EXPECT_NE(r.out.find(" -300000 \n"), std::string::npos);  // the last variable, false
    const RunResult check = Checked(dir, cnf, r.out);
    EXPECT_EQ(check.status, 0) << check.out << check.err;
  }
  // The front end, with one worker and two: its "v" lines give every variable.
  for (const char* jobs : {"1", "2"}) {
    const RunResult r = RunProgram(kRun, {"--jobs", jobs, cnf}, 120);
    SCOPED_TRACE(jobs);
    EXPECT_EQ(r.status, 10) << r.err;
    EXPECT_NE(r.out.find("\ns SATISFIABLE\n"), std::string::npos);
    const RunResult check = Checked(dir, cnf, r.out);
    EXPECT_EQ(check.status, 0) << check.out << check.err;
  }
}
