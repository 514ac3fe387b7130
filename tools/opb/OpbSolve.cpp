// "draxen-opb solve": runs the solver on the converted problem and answers in
// the competition's terms.
//
// The pair is written to a private directory (mkdtemp, removed afterwards);
// the solver runs through fork/execv with its standard output on a pipe that
// is read line by line while it runs, its standard error in a file of that
// directory. Every assignment it prints (-a) is checked against the OPB
// constraints; under -I each one that improves the objective is announced at
// once as "o <value>" in the OPB file's own terms. SIGINT, SIGTERM and
// SIGHUP are passed on to the solver (as SIGTERM), whose best solution so
// far is then the answer, as on a time-out.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "opb/Opb.h"

namespace draxen_opb {

namespace {

// Written by RunSolver and read by the signal handler, hence the volatile sig_atomic_t type. 0
// means that there is no child to signal.
volatile sig_atomic_t gChild = 0;
// Number of the last signal caught, 0 while none has come. RunSolver reads it after the fork and
// again after the wait.
volatile sig_atomic_t gSignal = 0;

// Runs as a signal handler, so it is limited to storing a flag and calling kill, which is
// async-signal-safe. The test for > 0 matters because kill with pid 0 would signal the whole
// process group.
void PassSignalOn(int sig) {
  gSignal = sig;
  if (gChild > 0) kill(static_cast<pid_t>(gChild), SIGTERM);
}

// The private directory and everything in it go when this goes.
class TempDir {
 public:
  // Throws when the directory cannot be made, so a constructed TempDir always has a path to
  // remove. An empty TMPDIR counts as unset.
  TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = (base != nullptr && *base != '\0') ? base : "/tmp";
    pattern += "/draxen-opb-XXXXXX";
    // mkdtemp overwrites the XXXXXX in place, so it needs a writable, NUL-terminated copy; the
    // final name is then taken from the buffer, not from pattern.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr)
      throw std::runtime_error("cannot create a temporary directory from " + pattern + ": " + std::strerror(errno));
    path_ = buffer.data();
  }
  ~TempDir() {
    std::error_code ignored;
    // The error_code overload reports failure through its argument, so a directory that cannot be
    // removed does not throw out of the destructor.
    std::filesystem::remove_all(path_, ignored);
  }
  // A copy would remove the directory while the other object still uses it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  // Closing flushes the buffer, so the test after it also catches write errors that show up only
  // then, such as a full disk.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
}

// The part of line after prefix when only progress marks ("*", "!", "|",
// "B", written without a line end) come before it.
bool AfterMarks(const std::string& line, std::string_view prefix, std::string_view& rest) {
  const std::size_t at = line.find(prefix);
  if (at == std::string::npos) return false;
  for (std::size_t k = 0; k < at; ++k)
    if (std::string_view("*!|B").find(line[k]) == std::string_view::npos) return false;
  // For "*!Result is     : UNS" the prefix is found at 2, both characters before it are marks, and
  // rest becomes "UNS". It is a view into line, valid only as long as line is.
  rest = std::string_view(line).substr(at + prefix.size());
  return true;
}

enum class Result { kNone, kSat, kUns, kRes };

// Compares only the first three characters, so text after the word does no harm; a shorter or
// different word gives kNone.
Result ResultWord(std::string_view word) {
  if (word.substr(0, 3) == "SAT") return Result::kSat;
  if (word.substr(0, 3) == "UNS") return Result::kUns;
  if (word.substr(0, 3) == "RES") return Result::kRes;
  return Result::kNone;
}

// Reads the solver's standard output line by line.
class OutputReader {
 public:
  OutputReader(const Problem& problem, std::string cnfPath, bool optimising)
      : problem_(problem), summaryPrefix_("E " + cnfPath + " "), optimising_(optimising) {}

  // A two-state reader: an assignment header makes the next line count as values, whatever it
  // holds, and other lines are matched against the known reports. A later result line replaces an
  // earlier one.
  void Line(const std::string& line) {
    if (!line.empty()) lastLine_ = line;
    if (expectAssignment_) {
      expectAssignment_ = false;
      Assignment values;
      if (!ParseAssignment(line, values)) {
        Fail("the solver printed an assignment that does not list the variables 1.." +
             std::to_string(problem_.numVars) + " in order: " + line.substr(0, 80));
        return;
      }
      Solution(values);
      return;
    }
    std::string_view rest;
    if (AfterMarks(line, "Variable Assignments Satisfying CNF Formula:", rest)) {
      expectAssignment_ = true;
    } else if (AfterMarks(line, "Result is     : ", rest)) {
      result_ = ResultWord(rest);
    } else if (line.compare(0, summaryPrefix_.size(), summaryPrefix_) == 0) {
      result_ = ResultWord(std::string_view(line).substr(summaryPrefix_.size()));
    } else if (AfterMarks(line, "Optimal Soln  : ", rest)) {
      reportedOptimum_ = true;
      reportedValue_ = std::strtoll(std::string(rest).c_str(), nullptr, 10);
    } else if (AfterMarks(line, "Conflict on var.. ", rest) ||
               AfterMarks(line, "CONFLICT... by Initial Unit Lits..", rest) ||
               AfterMarks(line, "UNS Instance. PB infeasible..", rest) ||
               AfterMarks(line, "Empty clause in the input.. UNS instance .. exit", rest)) {
      refutedBeforeReport_ = true;
    }
  }

  Result result() const { return result_; }
  bool refutedBeforeReport() const { return refutedBeforeReport_; }
  bool haveSolution() const { return haveSolution_; }
  const Assignment& best() const { return best_; }
  std::int64_t bestValue() const { return bestValue_; }
  bool reportedOptimum() const { return reportedOptimum_; }
  std::int64_t reportedValue() const { return reportedValue_; }
  const std::string& error() const { return error_; }
  const std::string& lastLine() const { return lastLine_; }

 private:
  // Keeps the first error only. Reading goes on after it, so the solver's pipe is still drained,
  // and SolveConverted looks at the error before it considers any answer.
  void Fail(const std::string& what) {
    if (error_.empty()) error_ = what;
  }

  // Accepts only the literals of 1..numVars in ascending order, each once. With three variables "1
  // -2 3" gives values {0, 1, -1, 1}; index 0 is unused.
  bool ParseAssignment(const std::string& line, Assignment& values) const {
    values.assign(static_cast<std::size_t>(problem_.numVars) + 1, 0);
    std::size_t p = 0;
    for (int v = 1; v <= problem_.numVars; ++v) {
      while (p < line.size() && line[p] == ' ') ++p;
      const bool negative = p < line.size() && line[p] == '-';
      if (negative) ++p;
      const std::size_t start = p;
      // The bound on read stops long digit strings before they overflow: with 10 variables "12345"
      // stops at 12, which differs from the expected variable and is refused.
      long long read = 0;
      while (p < line.size() && line[p] >= '0' && line[p] <= '9' && read <= problem_.numVars)
        read = read * 10 + (line[p++] - '0');
      if (p == start || read != v) return false;
      values[static_cast<std::size_t>(v)] = negative ? -1 : 1;
    }
    while (p < line.size() && (line[p] == ' ' || line[p] == '\r')) ++p;
    // Anything left over fails the line, a closing 0 included.
    return p == line.size();
  }

  // Checks the assignment against the OPB constraints before it can become the best, so a
  // violating one is neither announced nor kept.
  void Solution(const Assignment& values) {
    const long violated = FirstViolatedLine(problem_, values);
    if (violated != 0) {
      Fail("the solver's assignment violates the constraint of line " + std::to_string(violated));
      return;
    }
    // Without an objective the latest valid assignment is kept and bestValue_ stays unused.
    if (!optimising_) {
      best_ = values;
      haveSolution_ = true;
      return;
    }
    const std::int64_t value = ObjectiveValue(problem_, values);
    // Only a strict improvement counts: when minimising, the values 12, 12, 9 print "o 12" and "o
    // 9".
    const bool better = !haveSolution_ || (problem_.objective.maximise ? value > bestValue_ : value < bestValue_);
    if (!better) return;
    best_ = values;
    bestValue_ = value;
    haveSolution_ = true;
    std::cout << "o " << value << std::endl;
  }

  // Held by reference, so the problem must outlive the reader.
  const Problem& problem_;
  const std::string summaryPrefix_;
  const bool optimising_;
  bool expectAssignment_ = false;
  Result result_ = Result::kNone;
  bool refutedBeforeReport_ = false;
  bool haveSolution_ = false;
  Assignment best_;
  std::int64_t bestValue_ = 0;
  bool reportedOptimum_ = false;
  // In the solver's normalised terms, unlike bestValue_, which is in the OPB file's; the two
  // compare only after valueMap.ToOpb.
  std::int64_t reportedValue_ = 0;
  std::string error_;
  std::string lastLine_;
};

struct ChildRun {
  int waitStatus = 0;
  bool interrupted = false;  // a signal of ours was passed on
};

// Runs the solver, handing each line of its standard output to reader.
ChildRun RunSolver(const std::string& solverPath, const std::vector<std::string>& args, const std::string& errPath,
                   OutputReader& reader) {
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  const int errFd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (errFd < 0) {
    close(out[0]);
    close(out[1]);
    throw std::runtime_error("cannot create " + errPath + ": " + std::strerror(errno));
  }
  // These pointers refer into solverPath and args, which must stay unchanged until execv; the null
  // pointer ends the list.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(solverPath.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  struct sigaction action {};
  action.sa_handler = PassSignalOn;
  sigemptyset(&action.sa_mask);
  // Interrupted system calls resume where the system allows it; the EINTR tests in the loops below
  // cover the rest.
  action.sa_flags = SA_RESTART;
  struct sigaction oldInt {
  }, oldTerm{}, oldHup{};
  sigaction(SIGINT, &action, &oldInt);
  sigaction(SIGTERM, &action, &oldTerm);
  sigaction(SIGHUP, &action, &oldHup);

  // Pending output is written before the fork, so the child does not get a copy of it in its
  // buffer.
  std::cout.flush();
  const pid_t pid = fork();
  if (pid < 0) {
    close(out[0]);
    close(out[1]);
    close(errFd);
    throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  }
  if (pid == 0) {
    // Exec resets caught signals to their default but keeps ignored ones ignored. Restoring the
    // old actions lets the solver inherit an ignored SIGHUP, for example.
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGTERM, &oldTerm, nullptr);
    sigaction(SIGHUP, &oldHup, nullptr);
    // SolveConverted ignores SIGPIPE, and an ignored signal would stay ignored in the solver after
    // exec.
    signal(SIGPIPE, SIG_DFL);
    const int in = open("/dev/null", O_RDONLY);
    if (in >= 0) dup2(in, 0);
    dup2(out[1], 1);
    dup2(errFd, 2);
    close(out[0]);
    close(out[1]);
    execv(solverPath.c_str(), argv.data());
    // Reached only when execv fails. Descriptor 2 is already the error file, so the parent shows
    // this message with its own failure.
    const std::string msg = "cannot run " + solverPath + ": " + std::strerror(errno) + "\n";
    ssize_t ignored = write(2, msg.data(), msg.size());
    (void)ignored;
    // Leaves without exit handlers or stream flushing, which belong to the parent. SolveConverted
    // reports status 127 as a solver that cannot be run.
    _exit(127);
  }
  // Stored before gSignal is tested: a signal that comes earlier is seen by that test, a later one
  // is forwarded by the handler.
  gChild = pid;
  if (gSignal != 0) kill(pid, SIGTERM);  // a signal that came before the child existed
  // While the parent held this write end open, getline would never see the end of the output.
  close(out[1]);
  close(errFd);

  FILE* stream = fdopen(out[0], "r");
  if (stream == nullptr) {
    close(out[0]);
  } else {
    char* buffer = nullptr;
    std::size_t capacity = 0;
    for (;;) {
      // getline returns -1 both at the end and on an error; clearing errno first lets EINTR be
      // told from a real end.
      errno = 0;
      const ssize_t n = getline(&buffer, &capacity, stream);
      if (n < 0) {
        if (errno == EINTR) {
          clearerr(stream);
          continue;
        }
        break;
      }
      std::string line(buffer, static_cast<std::size_t>(n));
      // The last line may come without a line end, so it is removed only when present.
      if (!line.empty() && line.back() == '\n') line.pop_back();
      reader.Line(line);
    }
    std::free(buffer);
    std::fclose(stream);
  }
  ChildRun run;
  while (waitpid(pid, &run.waitStatus, 0) < 0 && errno == EINTR) {
  }
  // The pid is reaped and may be reused, so the handler must no longer signal it.
  gChild = 0;
  run.interrupted = gSignal != 0;
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGTERM, &oldTerm, nullptr);
  sigaction(SIGHUP, &oldHup, nullptr);
  return run;
}

// An unreadable file gives an empty string just as an empty one does.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Values {0, 1, -1} print as "v x1 -x2".
void PrintValues(const Problem& problem, const Assignment& values) {
  std::string line = "v";
  for (int v = 1; v <= problem.numVars; ++v) {
    line += values[static_cast<std::size_t>(v)] == 1 ? " x" : " -x";
    line += std::to_string(v);
  }
  std::cout << line << "\n";
}

int Answer(const char* status, int exitStatus) {
  std::cout << "s " << status << std::endl;
  return exitStatus;
}

}  // namespace

// Returns the exit status that goes with the printed "s" line. Errors seen by the reader come
// first, then runs without a result line, then the check of the reported optimum, and last the
// result itself.
int SolveConverted(const Problem& problem, const Conversion& conv, const std::string& solverPath,
                   const std::vector<std::string>& solverOptions) {
  // A closed standard output must not end the program before it has
  // stopped the solver and removed its directory.
  signal(SIGPIPE, SIG_IGN);
  TempDir dir;
  const std::string cnfPath = dir.path() + "/instance.cnf";
  WriteText(cnfPath, conv.cnfText);
  WriteText(cnfPath + ".pb", conv.pbText);

  std::vector<std::string> args = {"-f", cnfPath, "-a"};
  if (conv.hasObjective) args.push_back("-I");
  args.insert(args.end(), solverOptions.begin(), solverOptions.end());

  OutputReader reader(problem, cnfPath, conv.hasObjective);
  const ChildRun run = RunSolver(solverPath, args, dir.path() + "/solver.err", reader);
  // Read while dir still exists, for failure() to show; a successful answer leaves it unprinted.
  const std::string errText = ReadText(dir.path() + "/solver.err");

  auto failure = [&](const std::string& what) {
    std::cout.flush();
    if (!errText.empty()) std::cerr << errText << (errText.back() == '\n' ? "" : "\n");
    std::cerr << "Error: " << what << "\n";
    return kExitError;
  };
  if (!reader.error().empty()) return failure(reader.error());

  const bool exited = WIFEXITED(run.waitStatus);
  const int status = exited ? WEXITSTATUS(run.waitStatus) : -1;
  const Result result = reader.result();
  const bool solved = reader.haveSolution();

  // No result line was seen: the solver refuted the input before its report, was interrupted, or
  // ended abnormally.
  if (result == Result::kNone) {
    if (reader.refutedBeforeReport()) {
      // Such an end after a solution can only come from a loosened goal
      // (binary search), which asks for less than the best found: the best
      // is then a solution, but not proved optimal.
      if (!solved) return Answer("UNSATISFIABLE", kExitUnsatisfiable);
      std::cout << "s SATISFIABLE\n";
      PrintValues(problem, reader.best());
      std::cout.flush();
      return kExitSatisfiable;
    }
    if (run.interrupted) {
      if (!solved || !conv.hasObjective) return Answer("UNKNOWN", kExitUnknown);
      std::cout << "s SATISFIABLE\n";
      PrintValues(problem, reader.best());
      std::cout.flush();
      return kExitSatisfiable;
    }
    std::string how = exited ? "exit status " + std::to_string(status)
                             : "signal " + std::to_string(WIFSIGNALED(run.waitStatus) ? WTERMSIG(run.waitStatus) : 0);
    if (exited && status == 127) return failure("cannot run the solver " + solverPath);
    return failure("the solver ended without an answer (" + how + ")" +
                   (reader.lastLine().empty() ? "" : "; its last line: " + reader.lastLine()));
  }

  // Cross-checks two sources: the optimum the solver reports, mapped back to OPB terms, and the
  // value computed here from its best assignment. A mismatch is an error, not an answer.
  if (conv.hasObjective && solved && reader.reportedOptimum() &&
      conv.valueMap.ToOpb(reader.reportedValue()) != reader.bestValue())
    return failure("the solver reports the normalised optimum " + std::to_string(reader.reportedValue()) +
                   ", that is " + std::to_string(conv.valueMap.ToOpb(reader.reportedValue())) +
                   " for the OPB objective, but its best solution has the value " + std::to_string(reader.bestValue()));

  switch (result) {
    case Result::kSat:
      if (!solved) return failure("the solver answered SAT without printing an assignment");
      std::cout << (conv.hasObjective ? "s OPTIMUM FOUND\n" : "s SATISFIABLE\n");
      PrintValues(problem, reader.best());
      std::cout.flush();
      return conv.hasObjective ? kExitOptimum : kExitSatisfiable;
    case Result::kUns:
      // With an objective, UNS after a solution means that nothing better remains, so the best one
      // is optimal; without a solution the problem itself has none.
      if (!conv.hasObjective || !solved) return Answer("UNSATISFIABLE", kExitUnsatisfiable);
      std::cout << "s OPTIMUM FOUND\n";
      PrintValues(problem, reader.best());
      std::cout.flush();
      return kExitOptimum;
    default:  // time-out
      if (!solved || !conv.hasObjective) return Answer("UNKNOWN", kExitUnknown);
      std::cout << "s SATISFIABLE\n";
      PrintValues(problem, reader.best());
      std::cout.flush();
      return kExitSatisfiable;
  }
}

}  // namespace draxen_opb
