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
#include <sys/prctl.h>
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
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace draxen_run {

namespace {

// The most workers of one run.
constexpr int kMaxWorkers = 256;
volatile sig_atomic_t gChildren[kMaxWorkers] = {};
volatile sig_atomic_t gSignal = 0;

void PassSignalOn(int sig) {
  gSignal = sig;
  for (int k = 0; k < kMaxWorkers; ++k)
    if (gChildren[k] > 0) kill(static_cast<pid_t>(gChildren[k]), SIGTERM);
}

// The descriptor the solver writes its records to.
constexpr int kReportFd = 3;
// After a stop was asked for, the solver gets this long to finish its
// report before it is killed (it notices a stop only while searching).
constexpr double kGraceSeconds = 5.0;

// The part of line after prefix when only progress marks ("*", "!", "|",
// "B", written without a line end) come before it.
bool AfterMarks(const std::string& line, std::string_view prefix, std::string_view& rest) {
  const std::size_t at = line.find(prefix);
  if (at == std::string::npos) return false;
  for (std::size_t k = 0; k < at; ++k)
    if (std::string_view("*!|B").find(line[k]) == std::string_view::npos) return false;
  rest = std::string_view(line).substr(at + prefix.size());
  return true;
}

enum class Result { kNone, kSat, kUns, kRes };

Result ResultWord(std::string_view word) {
  if (word.substr(0, 3) == "SAT") return Result::kSat;
  if (word.substr(0, 3) == "UNS") return Result::kUns;
  if (word.substr(0, 3) == "RES") return Result::kRes;
  return Result::kNone;
}

// A record line "<kind> key=value ...".
struct Record {
  std::string kind;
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
    if (eq == std::string::npos) continue;
    record.fields.emplace_back(field.substr(0, eq), field.substr(eq + 1));
  }
  return record;
}

// The best solution of every worker: each strictly better one is printed
// as an "o" line at once.
class Incumbent {
 public:
  explicit Incumbent(const Judge& judge) : judge_(judge) {}
  bool Better(std::int64_t a, std::int64_t b) const { return judge_.Maximising() ? a > b : a < b; }
  void Offer(const Assignment& values, std::int64_t value, int worker) {
    if (have_ && !Better(value, value_)) return;
    best_ = values;
    value_ = value;
    have_ = true;
    worker_ = worker;
    std::cout << "o " << value << std::endl;
  }
  bool have() const { return have_; }
  std::int64_t value() const { return value_; }
  const Assignment& best() const { return best_; }
  int worker() const { return worker_; }

 private:
  const Judge& judge_;
  bool have_ = false;
  std::int64_t value_ = 0;
  Assignment best_;
  int worker_ = -1;
};

// Reads a worker's standard output line by line.
class OutputReader {
 public:
  OutputReader(const Judge& judge, const std::string& cnfPath, Incumbent& incumbent, int worker)
      : judge_(judge),
        summaryPrefix_("E " + cnfPath + " "),
        optimising_(judge.Optimising()),
        incumbent_(incumbent),
        worker_(worker) {}

  void Line(const std::string& line) {
    if (!line.empty()) lastLine_ = line;
    if (expectAssignment_) {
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
  void Fail(const std::string& what) {
    if (error_.empty()) error_ = what;
  }

  bool ParseAssignment(const std::string& line, Assignment& values) const {
    const int n = judge_.NumVars();
    values.assign(static_cast<std::size_t>(n) + 1, 0);
    std::size_t p = 0;
    for (int v = 1; v <= n; ++v) {
      while (p < line.size() && line[p] == ' ') ++p;
      const bool negative = p < line.size() && line[p] == '-';
      if (negative) ++p;
      const std::size_t start = p;
      long long read = 0;
      while (p < line.size() && line[p] >= '0' && line[p] <= '9' && read <= n) read = read * 10 + (line[p++] - '0');
      if (p == start || read != v) return false;
      values[static_cast<std::size_t>(v)] = negative ? -1 : 1;
    }
    while (p < line.size() && (line[p] == ' ' || line[p] == '\r')) ++p;
    return p == line.size();
  }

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
    const bool better = !haveSolution_ || (judge_.Maximising() ? value > bestValue_ : value < bestValue_);
    if (!better) return;
    best_ = values;
    bestValue_ = value;
    haveSolution_ = true;
    incumbent_.Offer(values, value, worker_);
  }

  const Judge& judge_;
  const std::string summaryPrefix_;
  const bool optimising_;
  Incumbent& incumbent_;
  const int worker_;
  bool expectAssignment_ = false;
  Result result_ = Result::kNone;
  bool refutedBeforeReport_ = false;
  bool haveSolution_ = false;
  Assignment best_;
  std::int64_t bestValue_ = 0;
  bool reportedOptimum_ = false;
  std::int64_t reportedValue_ = 0;
  std::string error_;
  std::string lastLine_;
};

// A pipe's bytes cut into lines.
class LineSplitter {
 public:
  template <class F>
  void Feed(const char* data, std::size_t n, F&& line) {
    pending_.append(data, n);
    std::size_t start = 0;
    for (std::size_t nl; (nl = pending_.find('\n', start)) != std::string::npos; start = nl + 1)
      line(pending_.substr(start, nl - start));
    pending_.erase(0, start);
  }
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

// How a worker's run ended, judged on its own.
enum class Outcome {
  kSatisfiable,  // a solution of a decision problem
  kOptimum,      // its best solution, proved optimal
  kNoSolution,   // no solution meets its constraints (and its goal, when one was set)
  kUnproved,     // stopped, or ended without a proof; its solutions still count
  kError,
};

// One worker process and what came from it.
struct Process {
  int index = 0;
  const Worker* spec = nullptr;
  pid_t pid = -1;
  int out = -1, rep = -1;  // its standard output and its record pipe
  LineSplitter outLines, repLines;
  std::unique_ptr<OutputReader> reader;
  Record stats;     // its last "stats" record (frontEnd)
  Record progress;  // its last "progress" record
  Clock::time_point start{};
  bool running = false;
  bool stopAsked = false;  // SIGTERM sent: the end of the run, its best is kept
  bool killed = false;
  int waitStatus = 0;
  // It was started on a PB file that asks for a value strictly better than bound.
  bool tightened = false;
  std::int64_t bound = 0;
  int restarts = 0;
};

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

void Spawn(Process& p, const RunSettings& settings, const Judge& judge, Incumbent& incumbent) {
  const Worker& w = *p.spec;
  int out[2];
  int rep[2] = {-1, -1};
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
  const int errFd = open(w.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (errFd < 0) {
    closeAll();
    throw std::runtime_error("cannot create " + w.errPath + ": " + std::strerror(errno));
  }
  std::vector<std::string> args = w.args;
  if (settings.frontEnd) {
    args.push_back("--report-fd");
    args.push_back(std::to_string(kReportFd));
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(settings.solverPath.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  std::cout.flush();
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    closeAll();
    close(errFd);
    throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  }
  if (pid == 0) {
    // The worker goes with the front end, however that ends.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    signal(SIGHUP, SIG_DFL);
    signal(SIGPIPE, SIG_DFL);
    const int in = open("/dev/null", O_RDONLY);
    if (in >= 0) dup2(in, 0);
    dup2(out[1], 1);
    dup2(errFd, 2);
    if (rep[1] >= 0) {
      if (rep[1] == kReportFd)
        fcntl(kReportFd, F_SETFD, 0);
      else
        dup2(rep[1], kReportFd);
    }
    execv(settings.solverPath.c_str(), argv.data());
    const std::string msg = "cannot run " + settings.solverPath + ": " + std::strerror(errno) + "\n";
    ssize_t ignored = write(2, msg.data(), msg.size());
    (void)ignored;
    _exit(127);
  }
  gChildren[p.index] = pid;
  if (gSignal != 0) kill(pid, SIGTERM);  // a signal that came before the worker existed
  close(out[1]);
  if (rep[1] >= 0) close(rep[1]);
  close(errFd);
  p.pid = pid;
  p.out = out[0];
  p.rep = rep[0];
  p.outLines = LineSplitter();
  p.repLines = LineSplitter();
  p.reader = std::make_unique<OutputReader>(judge, w.cnfPath, incumbent, p.index);
  p.stats = Record();
  p.progress = Record();
  p.start = Clock::now();
  p.running = true;
  p.stopAsked = false;
  p.killed = false;
}

// Waits for the worker's end once its pipes are closed (or it was killed).
void Reap(Process& p) {
  CloseFd(p.out);
  CloseFd(p.rep);
  while (waitpid(p.pid, &p.waitStatus, 0) < 0 && errno == EINTR) {
  }
  gChildren[p.index] = 0;
  p.running = false;
}

void Kill(Process& p) {
  if (!p.running) return;
  kill(p.pid, SIGKILL);
  Reap(p);
}

// The worker's end on its own terms; what for kError.
Outcome OnItsOwn(const Process& p, const Judge& judge, const RunSettings& settings, std::string& what) {
  const OutputReader& reader = *p.reader;
  if (!reader.error().empty()) {
    what = reader.error();
    return Outcome::kError;
  }
  const bool exited = WIFEXITED(p.waitStatus);
  const int status = exited ? WEXITSTATUS(p.waitStatus) : -1;
  const Result result = reader.result();
  const bool solved = reader.haveSolution();
  const bool optimising = judge.Optimising();
  if (result == Result::kNone) {
    // Such an end after a solution can only come from a loosened goal
    // (binary search), which asks for less than the best found: the best is
    // then a solution, but not proved optimal.
    if (reader.refutedBeforeReport()) return solved ? Outcome::kUnproved : Outcome::kNoSolution;
    if (p.stopAsked) return Outcome::kUnproved;
    if (exited && status == 127) {
      what = "cannot run the solver " + settings.solverPath;
      return Outcome::kError;
    }
    const std::string how = exited ? "exit status " + std::to_string(status)
                                   : "signal " + std::to_string(WIFSIGNALED(p.waitStatus) ? WTERMSIG(p.waitStatus) : 0);
    what = "the solver ended without an answer (" + how + ")" +
           (reader.lastLine().empty() ? "" : "; its last line: " + reader.lastLine());
    return Outcome::kError;
  }
  if (optimising && solved && reader.reportedOptimum() &&
      judge.FromNormalised(reader.reportedValue()) != reader.bestValue()) {
    what = "the solver reports the normalised optimum " + std::to_string(reader.reportedValue()) + ", that is " +
           std::to_string(judge.FromNormalised(reader.reportedValue())) + " for " + judge.ValueName() +
           ", but its best solution has the value " + std::to_string(reader.bestValue());
    return Outcome::kError;
  }
  switch (result) {
    case Result::kSat:
      if (!solved) {
        what = "the solver answered SAT without printing an assignment";
        return Outcome::kError;
      }
      return optimising ? Outcome::kOptimum : Outcome::kSatisfiable;
    case Result::kUns:
      return optimising && solved ? Outcome::kOptimum : Outcome::kNoSolution;
    default:  // time-out
      return Outcome::kUnproved;
  }
}

class ProgressPrinter {
 public:
  ProgressPrinter(const std::vector<Process>& workers, const Incumbent& incumbent, const Judge& judge)
      : workers_(workers), incumbent_(incumbent), judge_(judge) {}
  void Print(double elapsed) const {
    std::string line = "c progress " + Fixed(elapsed, 1) + " s:";
    long long conflicts = 0, decisions = 0, learned = 0;
    bool any = false;
    for (const Process& p : workers_) {
      if (p.progress.kind.empty()) continue;
      any = true;
      conflicts += std::atoll(p.progress.Get("conflicts").c_str());
      decisions += std::atoll(p.progress.Get("decisions").c_str());
      learned += std::atoll(p.progress.Get("learned").c_str());
    }
    if (!any) {
      line += " no counters yet";
    } else {
      line += " " + std::to_string(conflicts) + " conflicts, " + std::to_string(decisions) + " decisions, " +
              std::to_string(learned) + " learned clauses";
      if (workers_.size() > 1) line += " (" + std::to_string(workers_.size()) + " workers)";
      if (judge_.Optimising())
        line += incumbent_.have() ? ", best " + std::to_string(incumbent_.value()) : ", no solution yet";
    }
    std::cout << line << std::endl;
  }

 private:
  const std::vector<Process>& workers_;
  const Incumbent& incumbent_;
  const Judge& judge_;
};

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The race of the workers, and its answer.
class Race {
 public:
  Race(const Judge& judge, const RunSettings& settings)
      : judge_(judge), settings_(settings), incumbent_(judge), workers_(settings.workers.size()) {
    for (std::size_t k = 0; k < workers_.size(); ++k) {
      workers_[k].index = static_cast<int>(k);
      workers_[k].spec = &settings.workers[k];
    }
  }

  int Run() {
    struct sigaction action {};
    action.sa_handler = PassSignalOn;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    struct sigaction oldInt {
    }, oldTerm{}, oldHup{};
    sigaction(SIGINT, &action, &oldInt);
    sigaction(SIGTERM, &action, &oldTerm);
    sigaction(SIGHUP, &action, &oldHup);
    start_ = Clock::now();
    try {
      for (Process& p : workers_) Spawn(p, settings_, judge_, incumbent_);
      Loop();
    } catch (...) {
      for (Process& p : workers_) Kill(p);
      Restore(oldInt, oldTerm, oldHup);
      throw;
    }
    for (Process& p : workers_) Kill(p);
    seconds_ = Seconds(Clock::now() - start_);
    Restore(oldInt, oldTerm, oldHup);
    return Answer();
  }

 private:
  static void Restore(const struct sigaction& i, const struct sigaction& t, const struct sigaction& h) {
    sigaction(SIGINT, &i, nullptr);
    sigaction(SIGTERM, &t, nullptr);
    sigaction(SIGHUP, &h, nullptr);
  }

  bool AnyRunning() const {
    for (const Process& p : workers_)
      if (p.running) return true;
    return false;
  }

  void Loop() {
    const bool limited = settings_.wallLimit > 0.0;
    const Clock::time_point deadline = start_ + std::chrono::duration_cast<Clock::duration>(
                                                    std::chrono::duration<double>(limited ? settings_.wallLimit : 0));
    const bool showProgress = settings_.frontEnd && settings_.progressEvery > 0.0;
    const auto every =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(settings_.progressEvery));
    Clock::time_point nextProgress = start_ + every;
    ProgressPrinter progress(workers_, incumbent_, judge_);
    Clock::time_point stopAt{};
    bool killedAll = false;
    std::vector<char> buffer(1 << 16);
    while (AnyRunning() && winner_ < 0 && error_.empty()) {
      const Clock::time_point now = Clock::now();
      if (!stopping_ && (gSignal != 0 || (limited && now >= deadline))) {
        stopping_ = true;
        stopAt = now;
        timedOut_ = gSignal == 0;
        for (Process& p : workers_)
          if (p.running) {
            p.stopAsked = true;
            kill(p.pid, SIGTERM);
          }
      }
      // After a stop was asked for, a worker gets a grace to finish its
      // report before it is killed (it notices a stop only while searching).
      if (stopping_ && !killedAll && Seconds(now - stopAt) >= kGraceSeconds) {
        killedAll = true;
        for (Process& p : workers_)
          if (p.running) kill(p.pid, SIGKILL);
      }
      if (showProgress && now >= nextProgress) {
        progress.Print(Seconds(now - start_));
        while (nextProgress <= now) nextProgress += every;
      }
      if (!stopping_) ShareBest(now);
      // Sleep until output comes or the next thing to do.
      Clock::time_point wake = now + std::chrono::seconds(1);
      if (showProgress && nextProgress < wake) wake = nextProgress;
      if (limited && !stopping_ && deadline < wake) wake = deadline;
      const int timeout =
          static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(wake - now).count()) + 1;
      std::vector<pollfd> fds;
      std::vector<std::pair<Process*, bool>> owners;  // the worker, and whether the fd is its output
      for (Process& p : workers_) {
        if (p.out >= 0) {
          fds.push_back(pollfd{p.out, POLLIN, 0});
          owners.emplace_back(&p, true);
        }
        if (p.rep >= 0) {
          fds.push_back(pollfd{p.rep, POLLIN, 0});
          owners.emplace_back(&p, false);
        }
      }
      const int ready = poll(fds.data(), static_cast<nfds_t>(fds.size()), timeout);
      if (ready < 0) {
        if (errno == EINTR) continue;
        throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
      }
      for (std::size_t k = 0; k < fds.size(); ++k) {
        if (fds[k].revents == 0) continue;
        Process& p = *owners[k].first;
        const bool isOut = owners[k].second;
        if ((isOut ? p.out : p.rep) != fds[k].fd) continue;  // closed since the poll
        const ssize_t n = read(fds[k].fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        auto onOut = [&](const std::string& line) { p.reader->Line(line); };
        auto onRecord = [&](const std::string& line) {
          const Record record = ParseRecord(line);
          if (record.kind == "progress") p.progress = record;
          if (record.kind == "stats") p.stats = record;
        };
        if (n <= 0) {
          if (isOut) {
            p.outLines.Finish(onOut);
            CloseFd(p.out);
          } else {
            p.repLines.Finish(onRecord);
            CloseFd(p.rep);
          }
          if (p.out < 0 && p.rep < 0) Ended(p);
          continue;
        }
        if (isOut)
          p.outLines.Feed(buffer.data(), static_cast<std::size_t>(n), onOut);
        else
          p.repLines.Feed(buffer.data(), static_cast<std::size_t>(n), onRecord);
      }
    }
  }

  // A worker closed its pipes: its answer may end the race.
  void Ended(Process& p) {
    Reap(p);
    std::string what;
    const Outcome outcome = OnItsOwn(p, judge_, settings_, what);
    switch (outcome) {
      case Outcome::kError:
        Fail(p, what);
        return;
      case Outcome::kSatisfiable:
        winner_ = p.index;
        word_ = "SATISFIABLE";
        return;
      case Outcome::kOptimum:
        // Its best is the best of all: a better one would contradict its proof.
        if (incumbent_.value() != p.reader->bestValue()) {
          Fail(p, "worker " + std::to_string(p.index + 1) + " proves the optimum " +
                      std::to_string(p.reader->bestValue()) + ", but worker " +
                      std::to_string(incumbent_.worker() + 1) + " found " + std::to_string(incumbent_.value()));
          return;
        }
        winner_ = p.index;
        word_ = "OPTIMUM FOUND";
        return;
      case Outcome::kNoSolution:
        if (p.tightened) {
          // Nothing is better than the best known when it started, and
          // nothing since has been better than that.
          winner_ = p.index;
          word_ = "OPTIMUM FOUND";
          return;
        }
        if (incumbent_.have()) {
          Fail(p, "worker " + std::to_string(p.index + 1) + " finds no solution, but worker " +
                      std::to_string(incumbent_.worker() + 1) + " found one");
          return;
        }
        winner_ = p.index;
        word_ = "UNSATISFIABLE";
        return;
      case Outcome::kUnproved:
        return;  // the others race on
    }
  }

  void Fail(const Process& p, const std::string& what) {
    errorWorker_ = p.index;
    error_ = what;
  }

  // Workers whose best is worse than the best known start again on a PB file
  // that asks for better.
  void ShareBest(Clock::time_point now) {
    if (!settings_.tightenGoal || !incumbent_.have() || workers_.size() < 2) return;
    for (Process& p : workers_) {
      if (!p.running || p.stopAsked || Seconds(now - p.start) < settings_.shareAfter) continue;
      const bool ownBest = p.reader->haveSolution();
      const bool behind = ownBest ? incumbent_.Better(incumbent_.value(), p.reader->bestValue())
                                  : (!p.tightened || incumbent_.Better(incumbent_.value(), p.bound));
      if (!behind) continue;
      const std::string pbPath = p.spec->cnfPath + ".pb";
      if (!settings_.tightenGoal(incumbent_.best(), pbPath + ".next")) continue;
      Kill(p);
      if (std::rename((pbPath + ".next").c_str(), pbPath.c_str()) != 0)
        throw std::runtime_error("cannot replace " + pbPath + ": " + std::strerror(errno));
      p.tightened = true;
      p.bound = incumbent_.value();
      ++p.restarts;
      ++restarts_;
      Spawn(p, settings_, judge_, incumbent_);
    }
  }

  // The solver's messages name the file it read; the user knows it by the
  // name they gave.
  std::string Shown(const Process& p, std::string text) const {
    if (settings_.displayName.empty()) return text;
    const std::string& path = p.spec->cnfPath;
    for (std::size_t at; (at = text.find(path)) != std::string::npos;)
      text.replace(at, path.size(), settings_.displayName);
    return text;
  }

  // The exact counters of the worker that answered, as "c" lines, in the
  // order it wrote them.
  void PrintStats(const Process& p) const {
    for (const auto& [key, value] : p.stats.fields)
      if (key != "best") std::cout << "c " << key << " " << value << "\n";  // the "o" lines give the best
    std::cout << "c wall time " << Fixed(seconds_, 3) << " s\n";
  }

  void MoveProof(const Process& p) const {
    const Worker& w = *p.spec;
    if (w.proofPath.empty() || w.proofTarget.empty() || w.proofPath == w.proofTarget) return;
    std::error_code ec;
    std::filesystem::copy_file(w.proofPath, w.proofTarget, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) throw std::runtime_error("cannot write the proof " + w.proofTarget + ": " + ec.message());
  }

  int Answer() {
    std::cout.flush();
    if (!error_.empty()) {
      const Process& p = workers_[static_cast<std::size_t>(errorWorker_)];
      const std::string errText = ReadText(p.spec->errPath);
      if (!errText.empty()) std::cerr << Shown(p, errText) << (errText.back() == '\n' ? "" : "\n");
      std::cerr << "Error: " << Shown(p, error_) << "\n";
      return kExitError;
    }
    const bool optimising = judge_.Optimising();
    // The worker that speaks for the answer: the winner, else the one that
    // found the best solution, else the first.
    int speaker = winner_;
    if (speaker < 0) speaker = incumbent_.have() ? incumbent_.worker() : 0;
    const Process& p = workers_[static_cast<std::size_t>(speaker)];
    MoveProof(p);
    std::string word = word_;
    bool withValues = word == "SATISFIABLE" || word == "OPTIMUM FOUND";
    if (winner_ < 0) {
      // No worker proved anything: the best solution so far is the answer.
      const bool solution = optimising ? incumbent_.have() : false;
      word = solution ? "SATISFIABLE" : "UNKNOWN";
      withValues = solution;
    }
    const Assignment& values = optimising ? incumbent_.best() : p.reader->best();
    if (word == "SATISFIABLE" && !optimising && judge_.SolutionIsOptimum()) word = "OPTIMUM FOUND";
    const int status = word == "SATISFIABLE"     ? kExitSatisfiable
                       : word == "UNSATISFIABLE" ? kExitUnsatisfiable
                       : word == "OPTIMUM FOUND" ? kExitOptimum
                                                 : kExitUnknown;
    if (settings_.frontEnd) {
      if (timedOut_) std::cout << "c the wall-clock limit of " << settings_.wallLimit << " s was reached\n";
      if (workers_.size() > 1) {
        std::cout << "c " << (winner_ >= 0 ? "answer" : "best solution") << " from worker " << speaker + 1 << " of "
                  << workers_.size() << ": " << p.spec->label << "\n";
        if (restarts_ > 0) std::cout << "c workers started again with a tighter goal: " << restarts_ << "\n";
      }
      PrintStats(p);
    }
    if (withValues && !optimising && judge_.SolutionIsOptimum()) std::cout << "o " << judge_.Value(values) << "\n";
    std::cout << "s " << word << "\n";
    if (withValues) judge_.PrintValues(std::cout, values);
    std::cout.flush();
    return status;
  }

  const Judge& judge_;
  const RunSettings& settings_;
  Incumbent incumbent_;
  std::vector<Process> workers_;
  Clock::time_point start_{};
  double seconds_ = 0.0;
  bool stopping_ = false;
  bool timedOut_ = false;
  int winner_ = -1;
  std::string word_;
  int errorWorker_ = -1;
  std::string error_;
  int restarts_ = 0;
};

}  // namespace

int RunAndAnswer(const Judge& judge, const RunSettings& settings) {
  if (settings.workers.empty() || settings.workers.size() > static_cast<std::size_t>(kMaxWorkers))
    throw std::runtime_error("between 1 and " + std::to_string(kMaxWorkers) + " workers can run");
  // A closed standard output must not end the program before it has
  // stopped the workers and removed their files.
  signal(SIGPIPE, SIG_IGN);
  Race race(judge, settings);
  return race.Run();
}

TempDir::TempDir(const std::string& prefix) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = (base != nullptr && *base != '\0') ? base : "/tmp";
  pattern += "/" + prefix + "XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr)
    throw std::runtime_error("cannot create a temporary directory from " + pattern + ": " + std::strerror(errno));
  path_ = buffer.data();
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string SolverBeside() {
  std::vector<char> buffer(PATH_MAX + 1);
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) throw std::runtime_error(std::string("cannot read /proc/self/exe: ") + std::strerror(errno));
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
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace draxen_run
