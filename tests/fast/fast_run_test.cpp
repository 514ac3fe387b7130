// Runs of the draxen binary on the fast core (--fast): what it refuses, its
// errors on bad input (the same as the specified core's, from the shared
// reader), a stop through --report-fd, the CPU-time limit, and a proof of a
// run that reduces its learned clauses often.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <regex>
#include <sstream>
#include <string>

#include "support/Oracle.h"
#include "support/TestSupport.h"

namespace {

using namespace draxen_test;
using draxen_oracle::Scratch;

// The pigeonhole formula of n+1 pigeons and n holes: unsatisfiable, and out
// of reach of resolution within a test's time for n >= 11.
std::string Pigeonhole(int n) {
  auto var = [n](int pigeon, int hole) { return pigeon * n + hole + 1; };
  std::string text;
  int clauses = 0;
  for (int p = 0; p <= n; ++p, ++clauses) {
    for (int h = 0; h < n; ++h) text += std::to_string(var(p, h)) + " ";
    text += "0\n";
  }
  for (int h = 0; h < n; ++h)
    for (int p = 0; p <= n; ++p)
      for (int q = p + 1; q <= n; ++q, ++clauses)
        text += std::to_string(-var(p, h)) + " " + std::to_string(-var(q, h)) + " 0\n";
  return "p cnf " + std::to_string((n + 1) * n) + " " + std::to_string(clauses) + "\n" + text;
}

TEST(FastRun, BadInputGetsTheSameErrorsAsOnTheSpecifiedCore) {
  Scratch dir;
  // Errors of the reader, and refutations before the search: the same
  // status, standard error and last line of standard output (the specified
  // core prints its pool's size before a refutation).
  const char* const texts[] = {
      "",                                // no "p cnf" line
      "1 2 0\np cnf 2 1\n",              // a clause before it
      "p cnf 2 1\n1 3 0\n",              // a literal beyond the variables
      "p cnf 2 1\n1 x 0\n",              // not a literal
      "p cnf 2 1\n1 2\n",                // the file ends inside a clause
      "p cnf 2 2\n1 2 0\n0\n",           // the empty clause
      "p cnf 2 3\n1 0\n-1 2 0\n-2 0\n",  // refuted by its unit clauses
  };
  auto lastLine = [](std::string out) {
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out.substr(out.rfind('\n') + 1);
  };
  int k = 0;
  for (const char* text : texts) {
    const std::string cnf = dir.Path("bad" + std::to_string(k++) + ".cnf");
    WriteFile(cnf, text);
    const RunResult specified = RunDraxen({"-c", "-f", cnf});
    const RunResult fast = RunDraxen({"-c", "--fast", "-f", cnf});
    EXPECT_EQ(specified.status, 1) << text;
    EXPECT_EQ(fast.status, specified.status) << text;
    EXPECT_EQ(fast.err, specified.err) << text;
    EXPECT_EQ(lastLine(fast.out), lastLine(specified.out)) << text;
    EXPECT_EQ(fast.out.find("Result is"), std::string::npos) << text;
  }
  const RunResult missing = RunDraxen({"-c", "--fast", "-f", dir.Path("none.cnf")});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.out, RunDraxen({"-c", "-f", dir.Path("none.cnf")}).out);
}

// The value of "<key>=<n>" in a record line.
long long RecordValue(const std::string& record, const std::string& key) {
  std::smatch m;
  const std::regex re("(^| )" + key + "=([0-9]+)");
  return std::regex_search(record, m, re) ? std::stoll(m[2]) : -1;
}

// SIGTERM after the first progress record: the search stops as at its time
// limit, the report and the final counters come out, and the counters of the
// "stats" record are the report's.
TEST(FastRun, AStopThroughTheFrontEndEndsWithTheReportAndExactCounters) {
  Scratch dir;
  const std::string cnf = dir.Path("php.cnf");
  WriteFile(cnf, Pigeonhole(12));
  int records[2], out[2];
  ASSERT_EQ(pipe(records), 0);
  ASSERT_EQ(pipe(out), 0);
  const std::string binary = DRAXEN_BINARY;
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(records[1], 3);
    execl(binary.c_str(), binary.c_str(), "-c", "--fast", "--report-fd", "3", "-f", cnf.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(records[1]);
  close(out[1]);
  std::string text;
  char buffer[4096];
  bool stopped = false;
  for (;;) {
    const ssize_t n = read(records[0], buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    if (!stopped && text.find("progress ") != std::string::npos) {
      kill(pid, SIGTERM);
      stopped = true;
    }
  }
  std::string report;
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<std::size_t>(n));
  close(records[0]);
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(stopped) << text << report;
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(report.find("Result is     : RES - Time out\n"), std::string::npos) << report;
  const std::size_t at = text.find("stats ");
  ASSERT_NE(at, std::string::npos) << text;
  const std::string stats = text.substr(at);
  const long long conflicts = RecordValue(stats, "conflicts");
  EXPECT_GT(conflicts, 0) << stats;
  EXPECT_NE(report.find("Backtracks/NCR: " + std::to_string(conflicts) + " / "), std::string::npos) << report;
  EXPECT_NE(report.find("Decisions     : " + std::to_string(RecordValue(stats, "decisions")) + "\n"), std::string::npos)
      << report;
  EXPECT_GT(RecordValue(text, "decisions"), 0) << text;  // the progress record counts too
}

TEST(FastRun, TheCpuTimeLimitEndsTheSearch) {
  Scratch dir;
  const std::string cnf = dir.Path("php.cnf");
  WriteFile(cnf, Pigeonhole(12));
  const RunResult r = RunDraxen({"-c", "--fast", "-t", "1", "-f", cnf}, 60);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Result is     : RES - Time out\n"), std::string::npos) << r.out;
}

// Reductions every few hundred conflicts on an unsatisfiable formula: the
// proof, with its deletions of learned clauses, is verified by drat-trim.
TEST(FastRun, AProofThroughManyReductionsIsVerified) {
  if (DratTrim().empty()) GTEST_SKIP() << DratTrimMissing();
  Scratch dir;
  std::mt19937 rng(11);
  const int vars = 200, clauses = 1000;
  std::string text = "p cnf " + std::to_string(vars) + " " + std::to_string(clauses) + "\n";
  std::uniform_int_distribution<int> var(1, vars);
  for (int c = 0; c < clauses; ++c) {
    for (int k = 0; k < 3; ++k) text += std::to_string(rng() % 2 ? var(rng) : -var(rng)) + " ";
    text += "0\n";
  }
  const std::string cnf = dir.Path("r.cnf");
  WriteFile(cnf, text);
  for (const char* proofOption : {"-P", "-Q"}) {
    const std::string proof = dir.Path(std::string("r.drat") + proofOption);
    const RunResult r = RunDraxen({"-c", "--fast-target", "--fast-reduce", "10", proofOption, proof, "-f", cnf}, 120);
    ASSERT_NE(r.out.find("Result is     : UNS\n"), std::string::npos) << r.out;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m, std::regex("# Deleted Cl  : ([0-9]+)"))) << r.out;
    EXPECT_GT(std::stoll(m[1]), 100) << r.out;
    const DratVerdict v = CheckDrat(cnf, proof);
    EXPECT_TRUE(v.verified) << v.out;
  }
}

}  // namespace

// Placing pigeons in n holes, at most one per hole, and maximising the
// placements: models of every value up to n come at once, but proving that
// n + 1 cannot be reached is the pigeonhole problem, out of reach of linear
// search within a second for n = 12 (cores prove it at once).  Stopped by
// its time limit, or done, each optimisation mode reports the best value it
// has, and the last model it printed has it.
TEST(FastRun, AnOptimisationStoppedByItsTimeLimitReportsItsBestModel) {
  Scratch dir;
  const int n = 12;
  auto var = [n](int pigeon, int hole) { return pigeon * n + hole + 1; };
  std::string clauses, terms;
  int count = 0;
  for (int h = 0; h < n; ++h)
    for (int p = 0; p <= n; ++p)
      for (int q = p + 1; q <= n; ++q, ++count)
        clauses += std::to_string(-var(p, h)) + " " + std::to_string(-var(q, h)) + " 0\n";
  for (int p = 0; p <= n; ++p)
    for (int h = 0; h < n; ++h) terms += "v" + std::to_string(var(p, h)) + " c1\n";
  const int vars = (n + 1) * n;
  const std::string cnf = dir.Path("place.cnf");
  WriteFile(cnf, "p cnf " + std::to_string(vars) + " " + std::to_string(count) + "\n" + clauses);
  WriteFile(cnf + ".pb",
            "# PBType : GE\n# PBObj : MAX\n# PBGoal : 0\n# NumCoef : " + std::to_string(vars) + "\n" + terms);
  for (const char* mode : {"linear", "cores", "cores-linear"}) {
    SCOPED_TRACE(mode);
    const RunResult r = RunDraxen({"-I", "-a", "--fast", "--fast-opt", mode, "-t", "1", "-f", cnf}, 60);
    EXPECT_EQ(r.status, 1) << r.err;
    const std::regex best("Optimal Soln  : ([0-9]+)(  \\*Search Not Complete - time out\\*)?\n");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m, best)) << r.out.substr(0, 2000);
    if (std::string(mode) == "linear") {
      EXPECT_TRUE(m[2].matched) << "linear search proved the pigeonhole bound";
    }
    const long long value = std::stoll(m[1]);
    EXPECT_GE(value, 1);
    EXPECT_LE(value, n);
    // The last assignment printed: its true variables are its placements.
    const std::string head = "Variable Assignments Satisfying CNF Formula: \n";
    const std::size_t at = r.out.rfind(head);
    ASSERT_NE(at, std::string::npos);
    std::istringstream line(r.out.substr(at + head.size(), r.out.find('\n', at + head.size()) - at - head.size()));
    long long placed = 0;
    std::vector<int> inHole(static_cast<std::size_t>(n), 0);
    for (int lit; line >> lit;)
      if (lit > 0) {
        ++placed;
        ++inHole[static_cast<std::size_t>((lit - 1) % n)];
      }
    EXPECT_EQ(placed, value);
    for (int h = 0; h < n; ++h) EXPECT_LE(inHole[static_cast<std::size_t>(h)], 1) << "hole " << h;
  }
}
