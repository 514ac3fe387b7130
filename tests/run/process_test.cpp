// draxen-run's processes and its ways of ending: a proof that would destroy
// the input, a proof that cannot be written, the private folder after an
// error or an early signal, a closed standard output, a worker that dies, a
// stopped MaxSAT run, and the usage errors of the command line.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <thread>

#include "run/RunTmp.h"
#include "support/Oracle.h"
#include "support/TestSupport.h"

using namespace draxen_oracle;
using draxen_test::RunProgram;
using draxen_test::RunResult;
using draxen_test::WriteFile;

namespace {

const std::string kRun = DRAXEN_RUN_BINARY;

int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// n + 1 pigeons into n holes: unsatisfiable, and hard for resolution.
std::string Pigeons(int holes) {
  Problem p;
  const int pigeons = holes + 1;
  p.numVars = holes * pigeons;
  auto var = [&](int pigeon, int hole) { return pigeon * holes + hole + 1; };
  for (int i = 0; i < pigeons; ++i) {
    Clause some;
    for (int h = 0; h < holes; ++h) some.push_back(var(i, h));
    p.clauses.push_back(some);
  }
  for (int h = 0; h < holes; ++h)
    for (int i = 0; i < pigeons; ++i)
      for (int j = i + 1; j < pigeons; ++j) p.clauses.push_back({-var(i, h), -var(j, h)});
  return CnfText(p);
}

// The runs of a test keep their private folders in a folder of the test's
// own, which must be empty at the end.
class OwnTmp : public draxen_run_test::OwnTmpdir {
 public:
  explicit OwnTmp(const Scratch& dir) : OwnTmpdir(dir, "tmp") {}
  // The pids of the workers running in it (they name their input there).
  std::vector<pid_t> Workers() const {
    std::vector<pid_t> found;
    for (const std::string& process : LeftRunning())
      if (Has(process, "--report-fd")) found.push_back(std::stoi(process));
    std::sort(found.begin(), found.end());
    return found;
  }
};

// draxen-run started with its standard input and output on pipes.
struct Started {
  pid_t pid = -1;
  int in = -1;   // its standard input, written here
  int out = -1;  // its standard output, read here
};

Started Start(const std::vector<std::string>& args) {
  int in[2], out[2];
  Started s;
  if (pipe(in) != 0 || pipe(out) != 0) return s;
  s.pid = fork();
  if (s.pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
    std::vector<char*> argv = {const_cast<char*>(kRun.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(kRun.c_str(), argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  s.in = in[1];
  s.out = out[0];
  return s;
}

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  close(fd);
  return text;
}

// Waits at most seconds for pid; -1 when it had to be killed, else its
// wait status.
int WaitAtMost(pid_t pid, int seconds) {
  int status = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

// The lines of a pipe, one at a time, as they come.
class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd) {}
  // The next line without its end; false at the end of the pipe.
  bool Next(std::string& line) {
    for (;;) {
      const std::size_t nl = pending_.find('\n');
      if (nl != std::string::npos) {
        line = pending_.substr(0, nl);
        pending_.erase(0, nl + 1);
        all_ += line + "\n";
        return true;
      }
      char buffer[4096];
      const ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n <= 0) return false;
      pending_.append(buffer, static_cast<std::size_t>(n));
    }
  }
  // The next line that starts with prefix; false at the end of the pipe.
  bool NextStarting(const std::string& prefix, std::string& line) {
    while (Next(line))
      if (line.rfind(prefix, 0) == 0) return true;
    return false;
  }
  // Every line read so far, then the rest of the pipe.
  std::string Rest() {
    for (std::string line; Next(line);) {
    }
    close(fd_);
    return all_ + pending_;
  }

 private:
  int fd_;
  std::string pending_, all_;
};

// The conflicts of a progress line "c progress 2.0 s: 123 conflicts, ...".
long long ProgressConflicts(const std::string& line) {
  const std::size_t colon = line.find(": ");
  return colon == std::string::npos ? -1 : std::atoll(line.c_str() + colon + 2);
}

// An OPB optimisation whose first solutions come at once and whose optimum
// (one pigeon left out) takes long to prove: pigeons + 1 pigeons, each in
// one of the holes or left out (x of its own), two in no hole, the pigeons
// left out minimised.
std::string PigeonsLeftOut(int holes) {
  const int pigeons = holes + 1;
  auto var = [&](int pigeon, int hole) { return pigeon * holes + hole + 1; };
  auto out = [&](int pigeon) { return pigeons * holes + pigeon + 1; };
  std::ostringstream body;
  int constraints = 0;
  body << "min:";
  for (int i = 0; i < pigeons; ++i) body << " +1 x" << out(i);
  body << " ;\n";
  for (int i = 0; i < pigeons; ++i, ++constraints) {
    for (int h = 0; h < holes; ++h) body << "+1 x" << var(i, h) << " ";
    body << "+1 x" << out(i) << " >= 1 ;\n";
  }
  for (int h = 0; h < holes; ++h)
    for (int i = 0; i < pigeons; ++i)
      for (int j = i + 1; j < pigeons; ++j, ++constraints)
        body << "+1 ~x" << var(i, h) << " +1 ~x" << var(j, h) << " >= 1 ;\n";
  return "* #variable= " + std::to_string(pigeons * holes + pigeons) + " #constraint= " + std::to_string(constraints) +
         "\n" + body.str();
}

}  // namespace

// A proof path that is the input (itself, through a link, or its .pb
// companion) is refused before anything is read or written; the input
// stays whole.
TEST(DraxenRunProcesses, ProofNamingTheInputIsRefused) {
  Scratch dir;
  const std::string cnf = dir.Path("in.cnf");
  const std::string text = Pigeons(3);
  WriteFile(cnf, text);
  std::filesystem::create_symlink(cnf, dir.Path("link.cnf"));
  for (const char* jobs : {"1", "2"})
    for (const std::string& proof : {cnf, dir.Path("link.cnf")})
      for (const char* option : {"--proof", "--binary-proof"}) {
        SCOPED_TRACE(std::string(jobs) + " " + option + " " + proof);
        const RunResult r = RunProgram(kRun, {"--quiet", "--jobs", jobs, option, proof, cnf}, 60);
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_EQ(Lines(r.err), 1) << r.err;
        EXPECT_TRUE(Has(r.err, "is the input file")) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_EQ(draxen_test::ReadFileBytes(cnf), text);
      }
}

// A proof that cannot be written leaves the answer standing: the "s" line
// and its status, a "c" line and one line on standard error saying that the
// proof is incomplete.
TEST(DraxenRunProcesses, FailedProofWriteKeepsTheAnswer) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  Scratch dir;
  const std::string cnf = dir.Path("php.cnf");
  WriteFile(cnf, Pigeons(4));
  for (const char* jobs : {"1", "2"}) {
    SCOPED_TRACE(std::string(jobs) + " workers");
    const RunResult r = RunProgram(kRun, {"--quiet", "--jobs", jobs, "--proof", "/dev/full", cnf}, 120);
    EXPECT_EQ(r.status, 20) << r.out << r.err;
    EXPECT_TRUE(Has(r.out, "\ns UNSATISFIABLE\n")) << r.out;
    EXPECT_TRUE(Has(r.out, "\nc the proof is incomplete: ")) << r.out;
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    EXPECT_TRUE(Has(r.err, "incomplete")) << r.err;
  }
}

// No ending leaves the private folder behind: an input error, a usage error
// of the solver, an answer. A stop signal that comes while the input is
// still being read ends the run with "s UNKNOWN", status 0, no worker
// started.
TEST(DraxenRunProcesses, NoEndingLeavesTheFolderBehind) {
  Scratch dir;
  OwnTmp tmp(dir);
  const std::string bad = dir.Path("bad.cnf");
  WriteFile(bad, "p cnf 2 1\n1 3 0\n");
  const std::string good = dir.Path("good.cnf");
  WriteFile(good, "p cnf 2 1\n1 2 0\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{bad},
        {"--jobs", "2", bad},
        {"--jobs", "2", good, "-x"},
        {"--jobs", "1", good},
        {"--jobs", "2", "--proof", dir.Path("p"), "--binary-proof", dir.Path("q"), good}}) {
    const RunResult r = RunProgram(kRun, args, 60);
    EXPECT_NE(r.status, -1) << r.out << r.err;
    EXPECT_TRUE(tmp.Empty()) << args[0] << " " << r.err;
  }
  for (int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig);
    Started s = Start({"--jobs", "2", "-"});
    ASSERT_GT(s.pid, 0);
    const std::string head = "p cnf 2 1\n";
    ASSERT_EQ(write(s.in, head.data(), head.size()), static_cast<ssize_t>(head.size()));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // it is reading standard input
    kill(s.pid, sig);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::string rest = "1 2 0\n";
    EXPECT_EQ(write(s.in, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
    close(s.in);
    const std::string out = ReadAll(s.out);
    const int status = WaitAtMost(s.pid, 60);
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    EXPECT_TRUE(Has(out, "\ns UNKNOWN\n")) << out;
    EXPECT_FALSE(Has(out, "\nv ")) << out;
    EXPECT_TRUE(tmp.Empty());
  }
}

// A closed standard output (the reader has gone, as "| head" does) ends
// the run and every worker at once.
TEST(DraxenRunProcesses, ClosedStandardOutputEndsTheRun) {
  Scratch dir;
  OwnTmp tmp(dir);
  const std::string cnf = dir.Path("php.cnf");
  WriteFile(cnf, Pigeons(11));
  Started s = Start({"--progress", "0.1", "--jobs", "2", cnf});
  ASSERT_GT(s.pid, 0);
  close(s.in);
  std::string text;
  char buffer[256];
  while (!Has(text, "c progress")) {
    const ssize_t n = read(s.out, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ASSERT_TRUE(Has(text, "c progress")) << text;
  close(s.out);
  const int status = WaitAtMost(s.pid, 20);
  ASSERT_NE(status, -1) << "still running 20 s after its standard output was closed";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_EQ(tmp.Workers(), std::vector<pid_t>{});
  EXPECT_TRUE(tmp.Empty());
}

// A worker that dies without an answer is named on a "c" line and the
// others race on; only when every worker has died is it an error. A run
// without any solution says nothing of a "best solution".
TEST(DraxenRunProcesses, AWorkerThatDiesLeavesTheOthersRacing) {
  Scratch dir;
  OwnTmp tmp(dir);
  const std::string cnf = dir.Path("php.cnf");
  WriteFile(cnf, Pigeons(11));
  for (int jobs : {2, 1}) {
    SCOPED_TRACE(std::to_string(jobs) + " workers");
    Started s = Start({"--quiet", "--time", "4", "--jobs", std::to_string(jobs), cnf});
    ASSERT_GT(s.pid, 0);
    close(s.in);
    std::vector<pid_t> workers;
    for (int k = 0; k < 100 && static_cast<int>(workers.size()) < jobs; ++k) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      workers = tmp.Workers();
    }
    ASSERT_EQ(static_cast<int>(workers.size()), jobs);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(workers[0], SIGKILL);
    const std::string out = ReadAll(s.out);
    const int status = WaitAtMost(s.pid, 60);
    ASSERT_TRUE(WIFEXITED(status)) << out;
    if (jobs == 1) {
      EXPECT_EQ(WEXITSTATUS(status), 1) << out;
      EXPECT_FALSE(Has(out, "\ns ")) << out;
      continue;
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    EXPECT_TRUE(Has(out, "ended without an answer")) << out;
    EXPECT_TRUE(Has(out, "signal 9")) << out;
    EXPECT_TRUE(Has(out, "\ns UNKNOWN\n")) << out;
    EXPECT_FALSE(Has(out, "best solution from worker")) << out;
  }
  EXPECT_TRUE(tmp.Empty());
}

// A sole worker killed after its first solution leaves that solution,
// checked on its way in, as the answer, as a stop would: "s SATISFIABLE", its
// "v" line, status 10, and a "c" line saying why. draxen-check agrees with
// the answer and its "o" value.
TEST(DraxenRunProcesses, AKilledSoleWorkerLeavesItsCheckedSolution) {
  Scratch dir;
  OwnTmp tmp(dir);
  const std::string opb = dir.Path("left-out.opb");
  WriteFile(opb, PigeonsLeftOut(11));
  Started s = Start({"--quiet", "--time", "60", "--jobs", "1", opb});
  ASSERT_GT(s.pid, 0);
  close(s.in);
  LineReader lines(s.out);
  std::string line;
  ASSERT_TRUE(lines.NextStarting("o ", line)) << lines.Rest();
  const std::vector<pid_t> workers = tmp.Workers();
  ASSERT_EQ(workers.size(), 1u) << lines.Rest();
  kill(workers[0], SIGKILL);
  const std::string out = lines.Rest();
  const int status = WaitAtMost(s.pid, 60);
  ASSERT_TRUE(WIFEXITED(status)) << out;
  EXPECT_EQ(WEXITSTATUS(status), 10) << out;
  EXPECT_TRUE(Has(out, "\ns SATISFIABLE\nv ")) << out;
  EXPECT_TRUE(Has(out, "\nc the solver ended without an answer (signal 9)")) << out;
  EXPECT_TRUE(Has(out, "the best solution found is the answer\n")) << out;
  const std::string answer = dir.Path("answer");
  WriteFile(answer, out);
  const RunResult checked = RunProgram(DRAXEN_CHECK_BINARY, {opb, answer}, 60);
  EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
  EXPECT_TRUE(Has(checked.out, "matches")) << checked.out;
  EXPECT_TRUE(tmp.Empty());
}

// Progress lines count the workers still running and add up their counters
// alone: after one of two dies, "(1 worker)", and its last counters no longer
// in the total. The other worker is held still (SIGSTOP) meanwhile, so that
// the total after the death is its frozen counters alone, below the total
// before.
TEST(DraxenRunProcesses, ProgressAfterADeathCountsTheLiveWorkersAlone) {
  Scratch dir;
  OwnTmp tmp(dir);
  const std::string cnf = dir.Path("php.cnf");
  WriteFile(cnf, Pigeons(11));
  Started s = Start({"--progress", "1", "--time", "30", "--jobs", "2", cnf});
  ASSERT_GT(s.pid, 0);
  close(s.in);
  LineReader lines(s.out);
  std::string line;
  // Both workers have counters once the run is 2.5 s old.
  while (lines.NextStarting("c progress ", line) && std::atof(line.c_str() + 11) < 2.5) {
  }
  ASSERT_TRUE(Has(line, "(2 workers)")) << lines.Rest();
  const std::vector<pid_t> workers = tmp.Workers();
  ASSERT_EQ(workers.size(), 2u) << lines.Rest();
  kill(workers[1], SIGSTOP);
  ASSERT_TRUE(lines.NextStarting("c progress ", line)) << lines.Rest();
  const long long before = ProgressConflicts(line);
  kill(workers[0], SIGKILL);
  ASSERT_TRUE(lines.NextStarting("c worker ", line)) << lines.Rest();
  EXPECT_TRUE(Has(line, "ended without an answer")) << line;
  ASSERT_TRUE(lines.NextStarting("c progress ", line)) << lines.Rest();
  const std::string after = line;
  kill(workers[1], SIGCONT);
  kill(s.pid, SIGTERM);
  const std::string out = lines.Rest();
  WaitAtMost(s.pid, 60);
  EXPECT_TRUE(Has(after, " learned clauses (1 worker)")) << after << "\n" << out;
  EXPECT_LT(ProgressConflicts(after), before) << out;
  EXPECT_TRUE(tmp.Empty());
}

// A MaxSAT run stopped by its time limit answers with its best solution and
// that solution's true cost, even when the solver's own best value counts
// relaxation variables whose clauses hold: every soft clause has three
// literals, and the hard problem below is far from solved in a second.
TEST(DraxenRunProcesses, StoppedMaxSatRunKeepsItsAnswer) {
  Scratch dir;
  std::mt19937 rng(3);
  const int n = 90;
  std::ostringstream wcnf;
  std::vector<std::pair<int, std::vector<int>>> soft;
  wcnf << "c every clause soft\n";
  for (int k = 0; k < 600; ++k) {
    std::vector<int> c;
    while (c.size() < 3) {
      const int v = Uniform(rng, 1, n);
      if (std::find(c.begin(), c.end(), v) == c.end() && std::find(c.begin(), c.end(), -v) == c.end())
        c.push_back(Chance(rng, 0.5) ? v : -v);
    }
    const int weight = Uniform(rng, 1, 9);
    soft.emplace_back(weight, c);
    wcnf << weight;
    for (int lit : c) wcnf << " " << lit;
    wcnf << " 0\n";
  }
  wcnf << "h 1 2 3 0\n";
  const std::string path = dir.Path("soft.wcnf");
  WriteFile(path, wcnf.str());
  const RunResult r = RunProgram(kRun, {"--quiet", "--time", "1", "--jobs", "1", path}, 60);
  ASSERT_EQ(r.status, 10) << r.out << r.err;
  std::istringstream lines(r.out);
  std::string line, bits;
  long long lastO = -1;
  int sLines = 0;
  while (std::getline(lines, line)) {
    if (line.rfind("o ", 0) == 0) lastO = std::stoll(line.substr(2));
    if (line.rfind("s ", 0) == 0) {
      ++sLines;
      EXPECT_EQ(line, "s SATISFIABLE");
    }
    if (line.rfind("v ", 0) == 0) bits = line.substr(2);
  }
  EXPECT_EQ(sLines, 1);
  ASSERT_EQ(bits.size(), static_cast<std::size_t>(n)) << r.out;
  long long cost = 0;
  for (const auto& [weight, c] : soft) {
    bool holds = false;
    for (int lit : c) holds = holds || (bits[static_cast<std::size_t>(std::abs(lit) - 1)] == '1') == (lit > 0);
    if (!holds) cost += weight;
  }
  EXPECT_EQ(cost, lastO) << r.out;
  EXPECT_TRUE(r.err.empty()) << r.err;
}

// Usage errors: one line naming the argument and pointing to --help, never
// the whole usage text; --option=value works for every long option.
TEST(DraxenRunProcesses, CommandLine) {
  Scratch dir;
  const std::string cnf = dir.Path("a.cnf");
  WriteFile(cnf, "p cnf 2 2\n1 2 0\n-1 0\n");
  struct Row {
    std::vector<std::string> args;
    const char* named;  // in the one line on standard error
  };
  const std::vector<Row> errors = {
      {{cnf, dir.Path("extra.cnf")}, "extra.cnf"},
      {{cnf, "-e", "3", "extra.cnf"}, "extra.cnf"},
      {{"--bogus", cnf}, "--bogus"},
      {{"--quiet=1", cnf}, "--quiet"},
      {{"--time=soon", cnf}, "soon"},
      {{"--jobs", "1", cnf, "-x"}, "-x"},
      {{"--jobs", "2", cnf, "-x"}, "-x"},
      {{"--jobs", "1", cnf, "-t5"}, "-t5"},
  };
  for (const Row& row : errors) {
    SCOPED_TRACE(row.args[0] + " " + row.named);
    const RunResult r = RunProgram(kRun, row.args, 60);
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    EXPECT_TRUE(Has(r.err, row.named)) << r.err;
    EXPECT_FALSE(Has(r.out, "\ns ")) << r.out;
  }
  const std::string help = "--help";
  EXPECT_TRUE(Has(RunProgram(kRun, {"--bogus", cnf}, 60).err, help));
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--time=5", "--jobs=1", "--progress=1", "--share-after=0", cnf},
        {"--format=cnf", "--config=fixed", "--quiet", cnf, "-e", "4"},
        {"--jobs=2", "--proof=" + dir.Path("p.drat"), cnf}}) {
    const RunResult r = RunProgram(kRun, args, 60);
    EXPECT_EQ(r.status, 10) << args[0] << "\n" << r.out << r.err;
    EXPECT_TRUE(Has(r.out, "\ns SATISFIABLE\nv -1 2 0\n")) << r.out;
  }
  // A warning of the solver reaches the user once, however many workers
  // gave it.
  const RunResult r = RunProgram(kRun, {"--quiet", "--jobs", "3", cnf, "-e", "4x"}, 60);
  EXPECT_EQ(r.status, 10) << r.out << r.err;
  EXPECT_EQ(Lines(r.err), 1) << r.err;
  EXPECT_EQ(r.err.rfind("draxen: ", 0), 0u) << r.err;
}
