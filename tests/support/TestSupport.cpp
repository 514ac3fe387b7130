/*
 * Runs built programs as child processes, collecting their output under a time limit, and sets up
 * the solver inside the test process from CNF or PB text. Temporary files go into one scratch
 * folder, made on first use, shared with forked children and removed after a run without failures
 * by the process that made it. The in-process builders work on the solver's globals, so the reset
 * comes first, then the options, then one build call. A proof check is one more child run, whose
 * output is searched for the verdict line.
 */
#include "support/TestSupport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "decision/Decision.h"
#include "deduce/ClausePool.h"
#include "deduce/Deduction.h"
#include "driver/Globals.h"
#include "ground/InputSource.h"
#include "ground/Objects.h"
#include "ground/Options.h"
#include "pb/PBConst.h"
#include "search/Search.h"
#include "state/CnfReader.h"
#include "state/SolverState.h"

namespace draxen_test {

// Polls both pipes together, because a child that fills one while the parent waits on the other
// would block for good. Output read before a timeout is kept.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args, int timeoutSeconds,
                     const std::string& stdinPath) {
  int outPipe[2], errPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    close(outPipe[0]);
    close(errPipe[0]);
    close(outPipe[1]);
    close(errPipe[1]);
    int in = open(stdinPath.empty() ? "/dev/null" : stdinPath.c_str(), O_RDONLY);
    if (in >= 0) dup2(in, 0);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied from
    // the test process, which would otherwise run or be flushed twice.
    _exit(127);
  }
  // While the parent held a write end, read would never report the end of output and the loop
  // would run to the deadline.
  close(outPipe[1]);
  close(errPipe[1]);
  RunResult result;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  int open = 2;
  bool killed = false;
  char buffer[65536];
  while (open > 0) {
    // The time left is worked out anew each round, so steady output cannot stretch the limit; less
    // than one millisecond rounds down to 0 and counts as expired.
    int waitMs = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
    if (waitMs <= 0) {
      kill(pid, SIGKILL);
      killed = true;
      break;
    }
    if (poll(fds, 2, waitMs) < 0) break;
    for (int k = 0; k < 2; ++k) {
      // A closed pipe has fd -1, which poll skips. POLLHUP counts as readable, since a pipe closed
      // without data may report nothing else, and read then returns 0.
      if (fds[k].fd < 0 || !(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = read(fds[k].fd, buffer, sizeof buffer);
      if (n <= 0) {
        close(fds[k].fd);
        fds[k].fd = -1;
        --open;
      } else {
        (k == 0 ? result.out : result.err).append(buffer, static_cast<size_t>(n));
      }
    }
  }
  for (pollfd& p : fds)
    if (p.fd >= 0) close(p.fd);
  int status = 0;
  waitpid(pid, &status, 0);
  // killed is checked as well as the status: a program that exited with 0 while a descendant kept
  // a pipe open past the deadline must still come back as -1.
  if (!killed && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

RunResult RunDraxen(const std::vector<std::string>& args, int timeoutSeconds) {
  return RunProgram(DRAXEN_BINARY, args, timeoutSeconds);
}

namespace {

// The folder that holds every scratch folder of this test program, and the
// process that made it.  The main process makes it before the first test, so
// a death test's child, which shares the path, makes its folders inside it
// too (and leaves their removal to the main process).
struct ScratchRoot {
  std::string path;
  // A forked child copies this value, but its own getpid() differs, which is how TearDown tells
  // the two apart.
  pid_t owner = -1;
};

ScratchRoot& Root() {
  static ScratchRoot root;
  return root;
}

const std::string& RootPath() {
  ScratchRoot& root = Root();
  if (root.path.empty()) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/draxen-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
    root.path = pattern;
    root.owner = getpid();
  }
  return root.path;
}

// Removes the scratch folders once every test has run.  ctest runs each test
// in a process of its own, so a failed test keeps exactly its own folders.
class ScratchCleanup : public ::testing::Environment {
 public:
  void SetUp() override { RootPath(); }
  void TearDown() override {
    ScratchRoot& root = Root();
    if (root.path.empty() || getpid() != root.owner) return;
    if (::testing::UnitTest::GetInstance()->Failed()) {
      std::cerr << "scratch folders kept for the failed test: " << root.path << "\n";
      return;
    }
    // With an error_code remove_all does not throw, so a folder that cannot be removed fails no
    // test.
    std::error_code ignored;
    std::filesystem::remove_all(root.path, ignored);
    root.path.clear();
  }
};

// Registered during static initialisation, before the tests run; GoogleTest owns and deletes the
// environment.
[[maybe_unused]] ::testing::Environment* const kScratchCleanup =
    ::testing::AddGlobalTestEnvironment(new ScratchCleanup);

}  // namespace

std::string MakeTempDir() {
  std::string pattern = RootPath() + "/XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
  return pattern;
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

namespace {

struct MaskRule {
  std::regex pattern;
  std::string replacement;
};

// "expression<tab>replacement" lines, in order.
std::vector<MaskRule> LoadTimeMasks() {
  const std::string path = std::string(DRAXEN_SOURCE_DIR) + "/tests/regression/time-masks.txt";
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<MaskRule> rules;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) throw std::runtime_error(path + ": a rule without a tab: " + line);
    // multiline lets ^ and $ match at each line of the output. The first tab splits the rule, so
    // the expression cannot hold a literal tab but the replacement can.
    rules.push_back(
        {std::regex(line.substr(0, tab), std::regex::ECMAScript | std::regex::multiline), line.substr(tab + 1)});
  }
  return rules;
}

}  // namespace

std::string MaskCpuTimes(std::string out) {
  static const std::vector<MaskRule> kRules = LoadTimeMasks();
  // Each rule works on the result of the ones before it, so their order in the file matters.
  for (const MaskRule& rule : kRules) out = std::regex_replace(out, rule.pattern, rule.replacement);
  return out;
}

void ResetForTest() { ResetAllGlobals(); }

int ReadCnfText(const std::string& cnfText) {
  CreateGlobalObjects();
  return TheCnfReader->ReadCnf(*TextInput(cnfText), "test.cnf");
}

void BuildCnf(const std::string& cnfText) {
  const int literals = ReadCnfText(cnfText);
  // Needs the counts from reading: seven literals in three clauses give a size of 7 + 3 = 10.
  BuildPool(literals + NumClauses);
  InitSearch();
}

void BuildPB(const std::string& pbText) {
  const std::string dir = MakeTempDir();
  const std::string path = dir + "/test.cnf.pb";
  WriteFile(path, pbText);
  LoadPBConstraints(path);
  std::remove(path.c_str());
  rmdir(dir.c_str());
}

std::string BenchDir() { return DRAXEN_SHARED_BENCH; }

std::string DratTrim() { return access(DRAXEN_DRAT_TRIM, X_OK) == 0 ? DRAXEN_DRAT_TRIM : ""; }

std::string DratTrimMissing() {
  return std::string("drat-trim not built: ") + DRAXEN_DRAT_TRIM_SOURCE + " is absent, proofs are not checked";
}

DratVerdict CheckDrat(const std::string& cnf, const std::string& proof, const std::vector<std::string>& extra,
                      int timeoutSeconds) {
  std::vector<std::string> args = {cnf, proof};
  args.insert(args.end(), extra.begin(), extra.end());
  const RunResult r = RunProgram(DratTrim(), args, timeoutSeconds);
  DratVerdict verdict;
  // drat-trim begins its lines with a carriage return.
  for (char c : r.out)
    if (c != '\r') verdict.out += c;
  // Its exit status is no verdict: a formula with the empty clause is
  // "s VERIFIED" with status 1.
  verdict.verified =
      verdict.out.find("\ns VERIFIED\n") != std::string::npos || verdict.out.rfind("s VERIFIED\n", 0) == 0;
  // Added after the verdict is settled, so nothing on standard error can count as "s VERIFIED".
  if (!r.err.empty()) verdict.out += "(stderr) " + r.err;
  return verdict;
}

}  // namespace draxen_test
