// The solver's run: started through fork/execv, its standard output on a
// pipe read line by line while it runs, its standard error in a file.  Under
// a front end (RunSettings::frontEnd) a second pipe, the solver's
// descriptor 3 given as --report-fd 3, brings its progress and its exact
// counters.  SIGINT, SIGTERM and SIGHUP are passed on to the solver (as
// SIGTERM), whose best solution so far is then the answer, as on a time-out.
#include "run/Runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace draxen_run {

namespace {

// Shared by the signal handler and RunSolver. The type is one that a handler may write while the
// main code is at any point; 0 means no child and no signal.
volatile sig_atomic_t gChild = 0;
volatile sig_atomic_t gSignal = 0;

// Does no more than store a number and call kill, both allowed inside a signal handler. Before the
// fork gChild is 0, so the signal is only recorded and RunSolver delivers it later.
void PassSignalOn(int sig) {
  gSignal = sig;
  if (gChild > 0) kill(static_cast<pid_t>(gChild), SIGTERM);
}

// The descriptor the solver writes its records to.
constexpr int kReportFd = 3;
// After a stop was asked for, the solver gets this long to finish its
// report before it is killed (it notices a stop only while searching).
constexpr double kGraceSeconds = 5.0;

// The part of line after prefix when only progress marks ("*", "!", "|",
// "B", written without a line end) come before it.
bool AfterMarks(const std::string& line, std::string_view prefix, std::string_view& rest) {
  // For "*!Result is     : SAT" the prefix is found at 2, both earlier characters are marks, and
  // rest becomes "SAT". Since rest points into line, it must not outlive it.
  const std::size_t at = line.find(prefix);
  if (at == std::string::npos) return false;
  for (std::size_t k = 0; k < at; ++k)
    if (std::string_view("*!|B").find(line[k]) == std::string_view::npos) return false;
  rest = std::string_view(line).substr(at + prefix.size());
  return true;
}

// kNone means that no result line was recognised; kRes is a result the solver did report, which
// RunAndAnswer treats as a time-out.
enum class Result { kNone, kSat, kUns, kRes };

Result ResultWord(std::string_view word) {
  // Three letters decide, so whatever follows them on the line does not matter.
  if (word.substr(0, 3) == "SAT") return Result::kSat;
  if (word.substr(0, 3) == "UNS") return Result::kUns;
  if (word.substr(0, 3) == "RES") return Result::kRes;
  return Result::kNone;
}

// A record line "<kind> key=value ...".
struct Record {
  std::string kind;
  // Kept as a list and not a map, so that PrintStats can repeat the fields in the order they came.
  // For a repeated key Get returns the first value, for an absent one an empty string.
  std::vector<std::pair<std::string, std::string>> fields;
  std::string Get(const std::string& key) const {
    for (const auto& [k, v] : fields)
      if (k == key) return v;
    return "";
  }
};

Record ParseRecord(const std::string& line) {
  Record record;
  std::istringstream in(line);
  in >> record.kind;
  std::string field;
  while (in >> field) {
    const std::size_t eq = field.find('=');
    // Words without "=" are skipped. The cut is at the first "=", so "a=b=c" gives the key "a" and
    // the value "b=c".
    if (eq == std::string::npos) continue;
    record.fields.emplace_back(field.substr(0, eq), field.substr(eq + 1));
  }
  return record;
}

// Reads the solver's standard output line by line.
class OutputReader {
 public:
  // The summary line is recognised by the file path in it, so cnfPath must be spelled just as the
  // solver prints it. The judge is held by reference and must outlive the reader.
  OutputReader(const Judge& judge, std::string cnfPath)
      : judge_(judge), summaryPrefix_("E " + cnfPath + " "), optimising_(judge.Optimising()) {}

  // Works as a small state machine: the heading of an assignment only sets a flag, and the line
  // after it is then taken as the values, whatever it contains.
  void Line(const std::string& line) {
    if (!line.empty()) lastLine_ = line;
    if (expectAssignment_) {
      // Cleared before parsing, so that a malformed assignment uses up one line and the next is
      // read normally again.
      expectAssignment_ = false;
      Assignment values;
      if (!ParseAssignment(line, values)) {
        Fail("the solver printed an assignment that does not list the variables 1.." +
             std::to_string(judge_.NumVars()) + " in order: " + line.substr(0, 80));
        return;
      }
      Solution(values);
      return;
    }
    std::string_view rest;
    if (AfterMarks(line, "Variable Assignments Satisfying CNF Formula:", rest)) {
      expectAssignment_ = true;
    } else if (AfterMarks(line, "Result is     : ", rest)) {
      // A later result line replaces an earlier one, so the last one read counts.
      result_ = ResultWord(rest);
    } else if (line.compare(0, summaryPrefix_.size(), summaryPrefix_) == 0) {
      result_ = ResultWord(std::string_view(line).substr(summaryPrefix_.size()));
    } else if (AfterMarks(line, "Optimal Soln  : ", rest)) {
      reportedOptimum_ = true;
      // The view has no terminating null of its own, hence the copy for strtoll. The number is in
      // the solver's normalised form, which RunAndAnswer converts before comparing.
      reportedValue_ = std::strtoll(std::string(rest).c_str(), nullptr, 10);
    } else if (AfterMarks(line, "Conflict on var.. ", rest) ||
               AfterMarks(line, "CONFLICT... by Initial Unit Lits..", rest) ||
               AfterMarks(line, "UNS Instance. PB infeasible..", rest) ||
               AfterMarks(line, "Empty clause in the input.. UNS instance .. exit", rest)) {
      // Remembers a refutation announced without a result line; RunAndAnswer looks at it only when
      // result_ is still kNone.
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
  // Only the first error is kept, as later ones may merely follow from it.
  void Fail(const std::string& what) {
    if (error_.empty()) error_ = what;
  }

  // Accepts exactly the literals 1..n in order, each with an optional minus. With n = 3, "1 -2 3"
  // fills values with 0, 1, -1, 1; index 0 is unused so that a variable's number is its index.
  bool ParseAssignment(const std::string& line, Assignment& values) const {
    const int n = judge_.NumVars();
    values.assign(static_cast<std::size_t>(n) + 1, 0);
    std::size_t p = 0;
    for (int v = 1; v <= n; ++v) {
      while (p < line.size() && line[p] == ' ') ++p;
      const bool negative = p < line.size() && line[p] == '-';
      if (negative) ++p;
      const std::size_t start = p;
      // The digit loop stops once read exceeds n, so a long run of digits cannot overflow: with n
      // = 3, "4567" stops at 4, which matches no variable.
      long long read = 0;
      while (p < line.size() && line[p] >= '0' && line[p] <= '9' && read <= n) read = read * 10 + (line[p++] - '0');
      // p == start catches a missing number, be it the end of the line, a letter or a lone minus.
      if (p == start || read != v) return false;
      values[static_cast<std::size_t>(v)] = negative ? -1 : 1;
    }
    while (p < line.size() && (line[p] == ' ' || line[p] == '\r')) ++p;
    // Anything other than blanks or a carriage return after the last variable makes the line
    // invalid.
    return p == line.size();
  }

  // The judge checks each assignment before it is stored, so best_ never rests on the solver's
  // word alone.
  void Solution(const Assignment& values) {
    const std::string violated = judge_.Violation(values);
    if (!violated.empty()) {
      Fail("the solver's assignment violates " + violated);
      return;
    }
    if (!optimising_) {
      best_ = values;
      haveSolution_ = true;
      return;
    }
    const std::int64_t value = judge_.Value(values);
    // The comparison is strict, so an equal value changes nothing: when maximising, the values 5,
    // 7, 7, 6 print "o 5" and "o 7" only.
    const bool better = !haveSolution_ || (judge_.Maximising() ? value > bestValue_ : value < bestValue_);
    if (!better) return;
    best_ = values;
    bestValue_ = value;
    haveSolution_ = true;
    // std::endl flushes, so that whoever reads the output sees an improvement at once and not at
    // the end of the run.
    std::cout << "o " << value << std::endl;
  }

  const Judge& judge_;
  const std::string summaryPrefix_;
  const bool optimising_;
  bool expectAssignment_ = false;
  Result result_ = Result::kNone;
  bool refutedBeforeReport_ = false;
  bool haveSolution_ = false;
  Assignment best_;
  // Set only when optimising, and meaningful only once haveSolution_ is true.
  std::int64_t bestValue_ = 0;
  bool reportedOptimum_ = false;
  std::int64_t reportedValue_ = 0;
  std::string error_;
  std::string lastLine_;
};

// A pipe's bytes cut into lines.
class LineSplitter {
 public:
  // A read may end in the middle of a line. After "ab\ncd" the callback gets "ab" and "cd" waits;
  // a following "e\n" then completes "cde".
  template <class F>
  void Feed(const char* data, std::size_t n, F&& line) {
    pending_.append(data, n);
    std::size_t start = 0;
    for (std::size_t nl; (nl = pending_.find('\n', start)) != std::string::npos; start = nl + 1)
      line(pending_.substr(start, nl - start));
    // Drops the lines already handed out in one go and keeps the unfinished tail for the next
    // call.
    pending_.erase(0, start);
  }
  // To be called at the end of the pipe, where a last line without a newline would otherwise be
  // lost.
  template <class F>
  void Finish(F&& line) {
    if (!pending_.empty()) line(pending_);
    pending_.clear();
  }

 private:
  std::string pending_;
};

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::string Fixed(double value, int digits) {
  std::ostringstream out;
  out << std::fixed << std::setprecision(digits) << value;
  return out.str();
}

struct ChildRun {
  // The raw value from waitpid, to be taken apart with WIFEXITED and its relatives.
  int waitStatus = 0;
  bool interrupted = false;  // a signal of ours was passed on, or the wall-clock limit came
  bool timedOut = false;     // the wall-clock limit came
  Record stats;              // the solver's last "stats" record (frontEnd)
  double seconds = 0.0;      // wall-clock time of the run
};

class ProgressPrinter {
 public:
  ProgressPrinter(const OutputReader& reader, const Judge& judge) : reader_(reader), judge_(judge) {}
  // Keeps just the newest record. Print joins its counters with the best value from the reader,
  // which comes over the other pipe and may be more recent.
  void Record(const draxen_run::Record& record) { last_ = record; }
  void Print(double elapsed) const {
    std::string line = "c progress " + Fixed(elapsed, 1) + " s:";
    if (last_.kind.empty()) {
      line += " no counters yet";
    } else {
      line += " " + last_.Get("conflicts") + " conflicts, " + last_.Get("decisions") + " decisions, " +
              last_.Get("learned") + " learned clauses";
      if (judge_.Optimising())
        line += reader_.haveSolution() ? ", best " + std::to_string(reader_.bestValue()) : ", no solution yet";
    }
    std::cout << line << std::endl;
  }

 private:
  const OutputReader& reader_;
  const Judge& judge_;
  draxen_run::Record last_;
};

// Forks the solver, then serves both pipes in one poll loop until they are closed, and only then
// waits for the process. Waiting first could hang, since a solver blocked on a full pipe never
// ends. Stop requests, the time limit and progress lines are handled between polls.
ChildRun RunSolver(const RunSettings& settings, const Judge& judge, OutputReader& reader) {
  int out[2];
  // -1 marks a descriptor as absent or already closed; the later tests for >= 0 rely on it.
  int rep[2] = {-1, -1};
  // With O_CLOEXEC the original descriptors vanish at execv, and the solver keeps only the copies
  // made by dup2, which do not inherit the flag.
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  if (settings.frontEnd && pipe2(rep, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  }
  auto closeAll = [&] {
    for (int fd : {out[0], out[1], rep[0], rep[1]})
      if (fd >= 0) close(fd);
  };
  const int errFd = open(settings.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (errFd < 0) {
    closeAll();
    throw std::runtime_error("cannot create " + settings.errPath + ": " + std::strerror(errno));
  }
  std::vector<std::string> args = settings.args;
  if (settings.frontEnd) {
    args.push_back("--report-fd");
    args.push_back(std::to_string(kReportFd));
  }
  // The pointers refer to the strings in args and settings, so args must be complete before this
  // point and unchanged until execv.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(settings.solverPath.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  struct sigaction action {};
  action.sa_handler = PassSignalOn;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  struct sigaction oldInt {
  }, oldTerm{}, oldHup{};
  // Installed before the fork, so that a signal arriving while the solver is being started is
  // recorded instead of ending this program.
  sigaction(SIGINT, &action, &oldInt);
  sigaction(SIGTERM, &action, &oldTerm);
  sigaction(SIGHUP, &action, &oldHup);

  std::cout.flush();
  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid < 0) {
    closeAll();
    close(errFd);
    throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  }
  if (pid == 0) {
    // Until execv the child would run PassSignalOn with its own gChild of 0 and swallow the
    // signal. Putting the old actions back also keeps a signal ignored that was ignored before,
    // since execv preserves that.
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGTERM, &oldTerm, nullptr);
    sigaction(SIGHUP, &oldHup, nullptr);
    // RunAndAnswer ignores SIGPIPE, and an ignored signal stays ignored across execv, so the
    // default is restored for the solver.
    signal(SIGPIPE, SIG_DFL);
    const int in = open("/dev/null", O_RDONLY);
    if (in >= 0) dup2(in, 0);
    dup2(out[1], 1);
    dup2(errFd, 2);
    // Done after the copies to 1 and 2, because out[1] or errFd may itself have the number 3 and
    // would be overwritten here.
    if (rep[1] >= 0) {
      // dup2 of a descriptor onto itself does nothing and leaves close-on-exec set, so in that
      // case the flag is cleared by hand.
      if (rep[1] == kReportFd)
        fcntl(kReportFd, F_SETFD, 0);
      else
        dup2(rep[1], kReportFd);
    }
    execv(settings.solverPath.c_str(), argv.data());
    // Reached only if execv failed. Descriptor 2 is the error file by now, so the parent finds
    // this text there, and it recognises status 127.
    const std::string msg = "cannot run " + settings.solverPath + ": " + std::strerror(errno) + "\n";
    ssize_t ignored = write(2, msg.data(), msg.size());
    (void)ignored;
    // _exit and not exit, so that the child neither flushes copies of the parent's stream buffers
    // nor runs its exit handlers.
    _exit(127);
  }
  // Must come before the test of gSignal: a signal before this assignment is caught by the test, a
  // later one by the handler, so none falls between.
  gChild = pid;
  if (gSignal != 0) kill(pid, SIGTERM);  // a signal that came before the child existed
  // While the parent still held a write end, read would never report the end of the pipe and the
  // loop below would not finish.
  close(out[1]);
  out[1] = -1;
  if (rep[1] >= 0) {
    close(rep[1]);
    rep[1] = -1;
  }
  close(errFd);

  ChildRun run;
  ProgressPrinter progress(reader, judge);
  LineSplitter outLines, repLines;
  auto onOut = [&](const std::string& line) { reader.Line(line); };
  auto onRecord = [&](const std::string& line) {
    const Record record = ParseRecord(line);
    if (record.kind == "progress") progress.Record(record);
    if (record.kind == "stats") run.stats = record;
  };
  bool stopSent = false;
  Clock::time_point stopAt{};
  const bool limited = settings.wallLimit > 0.0;
  const Clock::time_point deadline = start + std::chrono::duration_cast<Clock::duration>(
                                                 std::chrono::duration<double>(limited ? settings.wallLimit : 0));
  // A period of 0 or less turns progress off, which also keeps the catching-up loop below from
  // stepping by nothing.
  const bool showProgress = settings.frontEnd && settings.progressEvery > 0.0;
  const auto every = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(settings.progressEvery));
  Clock::time_point nextProgress = start + every;
  bool killed = false;
  std::vector<char> buffer(1 << 16);
  while (out[0] >= 0 || rep[0] >= 0) {
    const Clock::time_point now = Clock::now();
    // Runs once for whichever comes first, a signal or the limit. If a signal has come, the stop
    // does not count as a time-out, even when the deadline has passed too.
    if (!stopSent && (gSignal != 0 || (limited && now >= deadline))) {
      stopSent = true;
      stopAt = now;
      run.timedOut = gSignal == 0;
      kill(pid, SIGTERM);
    }
    // Tested once per round, and a round sleeps for about a second at most, so SIGKILL may come
    // that much after the grace period.
    if (stopSent && !killed && Seconds(now - stopAt) >= kGraceSeconds) {
      killed = true;
      kill(pid, SIGKILL);
    }
    if (showProgress && now >= nextProgress) {
      // Prints once however many periods were missed: with a period of 10 s, a print due at 20 s
      // but made at 35 s moves the next one to 40 s.
      progress.Print(Seconds(now - start));
      while (nextProgress <= now) nextProgress += every;
    }
    // Sleep until output comes or the next thing to do.
    Clock::time_point wake = now + std::chrono::seconds(1);
    if (showProgress && nextProgress < wake) wake = nextProgress;
    if (limited && !stopSent && deadline < wake) wake = deadline;
    // The cast drops fractions of a millisecond. Without the 1 added, a remaining 0.4 ms would
    // become a timeout of 0 and the loop would spin until the time came.
    const int timeout = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(wake - now).count()) + 1;
    pollfd fds[2];
    int count = 0;
    // Closed pipes are left out, so fds has one or two entries and the position does not tell
    // which pipe an entry is.
    if (out[0] >= 0) fds[count++] = pollfd{out[0], POLLIN, 0};
    if (rep[0] >= 0) fds[count++] = pollfd{rep[0], POLLIN, 0};
    const int ready = poll(fds, static_cast<nfds_t>(count), timeout);
    if (ready < 0) {
      // A signal handler interrupts poll even with SA_RESTART. Going round again reaches the stop
      // test at once.
      if (errno == EINTR) continue;
      break;
    }
    for (int k = 0; k < count; ++k) {
      // A closed write end also shows up in revents, as POLLHUP; the read then returns 0 and the
      // pipe is finished below.
      if (fds[k].revents == 0) continue;
      const ssize_t n = read(fds[k].fd, buffer.data(), buffer.size());
      if (n < 0 && errno == EINTR) continue;
      const bool isOut = fds[k].fd == out[0];
      if (n <= 0) {
        close(fds[k].fd);
        if (isOut) {
          // Hands on a last line without a newline before the pipe is marked as closed.
          outLines.Finish(onOut);
          out[0] = -1;
        } else {
          repLines.Finish(onRecord);
          rep[0] = -1;
        }
        continue;
      }
      if (isOut)
        outLines.Feed(buffer.data(), static_cast<std::size_t>(n), onOut);
      else
        repLines.Feed(buffer.data(), static_cast<std::size_t>(n), onRecord);
    }
  }
  while (waitpid(pid, &run.waitStatus, 0) < 0 && errno == EINTR) {
  }
  run.seconds = Seconds(Clock::now() - start);
  // Once waited for, the process number may be given to another process, so the handler must no
  // longer use it.
  gChild = 0;
  run.interrupted = gSignal != 0 || run.timedOut;
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGTERM, &oldTerm, nullptr);
  sigaction(SIGHUP, &oldHup, nullptr);
  return run;
}

// A file that cannot be opened gives an empty text, not an error.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The solver's exact counters as "c" lines, in the order it wrote them.
void PrintStats(const ChildRun& run) {
  for (const auto& [key, value] : run.stats.fields)
    if (key != "best") std::cout << "c " << key << " " << value << "\n";  // the "o" lines give the best
  std::cout << "c wall time " << Fixed(run.seconds, 3) << " s\n";
}

}  // namespace

// Runs the solver to its end, then turns what was read into one "s" line and an exit status.
// Errors found by the reader come first, then runs without a result line, then the check of the
// reported optimum, and last the result itself.
int RunAndAnswer(const Judge& judge, const RunSettings& settings) {
  // A closed standard output must not end the program before it has
  // stopped the solver and removed its files.
  signal(SIGPIPE, SIG_IGN);
  OutputReader reader(judge, settings.cnfPath);
  const ChildRun run = RunSolver(settings, judge, reader);
  const std::string errText = ReadText(settings.errPath);

  // The solver's messages name the file it read; the user knows it by the
  // name they gave.
  auto shown = [&](std::string text) {
    // Without a display name the text passes unchanged; otherwise each occurrence of the working
    // file's path is replaced.
    if (settings.displayName.empty()) return text;
    for (std::size_t at; (at = text.find(settings.cnfPath)) != std::string::npos;)
      text.replace(at, settings.cnfPath.size(), settings.displayName);
    return text;
  };
  auto failure = [&](const std::string& what) {
    // Standard output is flushed first, so that lines already printed appear before the error when
    // both go to the same place.
    std::cout.flush();
    if (!errText.empty()) std::cerr << shown(errText) << (errText.back() == '\n' ? "" : "\n");
    std::cerr << "Error: " << shown(what) << "\n";
    return kExitError;
  };
  // One invalid assignment fails the whole run, even if valid ones were read as well.
  if (!reader.error().empty()) return failure(reader.error());

  const bool exited = WIFEXITED(run.waitStatus);
  const int status = exited ? WEXITSTATUS(run.waitStatus) : -1;
  const Result result = reader.result();
  const bool solved = reader.haveSolution();
  const bool optimising = judge.Optimising();

  auto answer = [&](const char* word, int exitStatus, bool withValues) {
    if (settings.frontEnd) {
      if (run.timedOut) std::cout << "c the wall-clock limit of " << settings.wallLimit << " s was reached\n";
      PrintStats(run);
    }
    // The reader prints "o" lines only while optimising. Where any solution is optimal without a
    // search for better ones, the value is therefore printed here.
    if (withValues && judge.SolutionIsOptimum() && std::string(word) == "OPTIMUM FOUND")
      std::cout << "o " << judge.Value(reader.best()) << "\n";
    std::cout << "s " << word << "\n";
    if (withValues) judge.PrintValues(std::cout, reader.best());
    std::cout.flush();
    return exitStatus;
  };
  // A solution of a decision problem; optimal when every solution is.
  auto satisfiable = [&] {
    return judge.SolutionIsOptimum() ? answer("OPTIMUM FOUND", kExitOptimum, true)
                                     : answer("SATISFIABLE", kExitSatisfiable, true);
  };

  if (result == Result::kNone) {
    if (reader.refutedBeforeReport()) {
      // Such an end after a solution can only come from a loosened goal
      // (binary search), which asks for less than the best found: the best
      // is then a solution, but not proved optimal.
      if (!solved) return answer("UNSATISFIABLE", kExitUnsatisfiable, false);
      return answer("SATISFIABLE", kExitSatisfiable, true);
    }
    if (run.interrupted) {
      if (!solved || !optimising) return answer("UNKNOWN", kExitUnknown, false);
      return answer("SATISFIABLE", kExitSatisfiable, true);
    }
    std::string how = exited ? "exit status " + std::to_string(status)
                             : "signal " + std::to_string(WIFSIGNALED(run.waitStatus) ? WTERMSIG(run.waitStatus) : 0);
    // 127 is the status the child uses when execv fails; the reason is in the error file, which
    // failure prints first.
    if (exited && status == 127) return failure("cannot run the solver " + settings.solverPath);
    return failure("the solver ended without an answer (" + how + ")" +
                   (reader.lastLine().empty() ? "" : "; its last line: " + reader.lastLine()));
  }

  // Cross-checks two independent figures: the optimum the solver states, converted from its
  // normalised form, and the value the judge computed from the best assignment.
  if (optimising && solved && reader.reportedOptimum() &&
      judge.FromNormalised(reader.reportedValue()) != reader.bestValue())
    return failure("the solver reports the normalised optimum " + std::to_string(reader.reportedValue()) +
                   ", that is " + std::to_string(judge.FromNormalised(reader.reportedValue())) + " for " +
                   judge.ValueName() + ", but its best solution has the value " + std::to_string(reader.bestValue()));

  switch (result) {
    case Result::kSat:
      if (!solved) return failure("the solver answered SAT without printing an assignment");
      if (optimising) return answer("OPTIMUM FOUND", kExitOptimum, true);
      return satisfiable();
    case Result::kUns:
      // When optimising, UNS after a solution says that nothing better exists, which proves the
      // best one optimal. Without a solution it refutes the problem itself.
      if (!optimising || !solved) return answer("UNSATISFIABLE", kExitUnsatisfiable, false);
      return answer("OPTIMUM FOUND", kExitOptimum, true);
    // Only kRes arrives here, since kNone was dealt with above. A solution found by then is valid
    // but not proved optimal.
    default:  // time-out
      if (!solved || !optimising) return answer("UNKNOWN", kExitUnknown, false);
      return answer("SATISFIABLE", kExitSatisfiable, true);
  }
}

TempDir::TempDir(const std::string& prefix) {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. With the prefix "run-" the pattern is then "/tmp/run-XXXXXX".
  std::string pattern = (base != nullptr && *base != '\0') ? base : "/tmp";
  pattern += "/" + prefix + "XXXXXX";
  // mkdtemp writes the chosen name over the X characters, so it needs a writable, null-terminated
  // copy; pattern stays as it was for the error message.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr)
    throw std::runtime_error("cannot create a temporary directory from " + pattern + ": " + std::strerror(errno));
  path_ = buffer.data();
}

TempDir::~TempDir() {
  // The overload with an error code does not throw on a failed removal, which matters in a
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// Takes the directory of the running program and expects the solver there: "/opt/bin/draxen-run"
// leads to "/opt/bin/draxen". The current directory and PATH play no part.
std::string SolverBeside() {
  std::vector<char> buffer(PATH_MAX + 1);
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) throw std::runtime_error(std::string("cannot read /proc/self/exe: ") + std::strerror(errno));
  // readlink does not add a terminating null, so the string is built from the returned length.
  std::string self(buffer.data(), static_cast<std::size_t>(n));
  const std::size_t slash = self.rfind('/');
  const std::string path = (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/draxen";
  if (access(path.c_str(), X_OK) != 0)
    throw std::runtime_error("cannot find the solver: " + path + " is not an executable file");
  return path;
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  // Closed before the test, because a full disk may show only when the buffered bytes are written
  // out.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace draxen_run
