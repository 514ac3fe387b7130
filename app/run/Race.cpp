#include "run/Race.h"

#include <poll.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iomanip>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "run/Process.h"
#include "run/Records.h"
#include "run/WorkerLog.h"

namespace draxen_run {

namespace {

// After a stop was asked for, the solver gets this long to finish its
// report before it is killed (it notices a stop only while searching).
constexpr double kGraceSeconds = 5.0;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::string Fixed(double value, int digits) {
  std::ostringstream out;
  out << std::fixed << std::setprecision(digits) << value;
  return out.str();
}

// The best solution of every worker: each strictly better one is announced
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
    SayImproved(value);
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

// One worker in the race: its process and what came from it.
struct WorkerState {
  int index = 0;
  const Worker* spec = nullptr;
  WorkerProcess process;
  LineSplitter outLines, repLines;
  std::unique_ptr<WorkerLog> log;
  Clock::time_point start{};
  bool stopAsked = false;  // SIGTERM sent: the end of the run, its best is kept
  // It was started on a PB file that asks for a value strictly better than bound.
  bool tightened = false;
  std::int64_t bound = 0;
};

class RaceOf {
 public:
  RaceOf(const Judge& judge, const RunSettings& settings)
      : judge_(judge), settings_(settings), incumbent_(judge), workers_(settings.workers.size()) {
    for (std::size_t k = 0; k < workers_.size(); ++k) {
      workers_[k].index = static_cast<int>(k);
      workers_[k].spec = &settings.workers[k];
    }
  }

  Verdict Run() {
    start_ = Clock::now();
    try {
      for (WorkerState& w : workers_) Spawn(w);
      Loop();
    } catch (...) {
      for (WorkerState& w : workers_) Kill(w.process, w.index);
      throw;
    }
    for (WorkerState& w : workers_) Kill(w.process, w.index);
    seconds_ = Seconds(Clock::now() - start_);
    return Answer();
  }

 private:
  void Spawn(WorkerState& w) {
    std::vector<std::string> args = {"--report-fd", std::to_string(kReportFd)};
    args.insert(args.end(), w.spec->args.begin(), w.spec->args.end());
    Start(w.process, w.index, settings_.solverPath, args, w.spec->errPath, kReportFd);
    w.outLines = LineSplitter();
    w.repLines = LineSplitter();
    const int index = w.index;
    w.log = std::make_unique<WorkerLog>(judge_, [this, index](const Assignment& values, std::int64_t value) {
      incumbent_.Offer(values, value, index);
    });
    w.start = Clock::now();
    w.stopAsked = false;
  }

  bool AnyRunning() const {
    for (const WorkerState& w : workers_)
      if (w.process.running) return true;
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
    Clock::time_point stopAt{};
    bool killedAll = false;
    std::vector<char> buffer(1 << 16);
    std::vector<pollfd> fds;
    std::vector<std::pair<WorkerState*, bool>> owners;  // the worker, and whether the fd is its output
    while (AnyRunning() && winner_ < 0 && error_.empty() && !OutputBroken()) {
      const Clock::time_point now = Clock::now();
      if (!stopping_ && (StopSignal() != 0 || (limited && now >= deadline))) {
        stopping_ = true;
        stopAt = now;
        timedOut_ = StopSignal() == 0;
        for (WorkerState& w : workers_)
          if (w.process.running) {
            w.stopAsked = true;
            kill(w.process.pid, SIGTERM);
          }
      }
      // After a stop was asked for, a worker gets a grace to finish its
      // report before it is killed (it notices a stop only while searching).
      if (stopping_ && !killedAll && Seconds(now - stopAt) >= kGraceSeconds) {
        killedAll = true;
        for (WorkerState& w : workers_)
          if (w.process.running) kill(w.process.pid, SIGKILL);
      }
      if (showProgress && now >= nextProgress) {
        Progress(Seconds(now - start_));
        while (nextProgress <= now) nextProgress += every;
      }
      if (!stopping_) ShareBest(now);
      // Sleep until output comes or the next thing to do.
      Clock::time_point wake = now + std::chrono::seconds(1);
      if (showProgress && nextProgress < wake) wake = nextProgress;
      if (limited && !stopping_ && deadline < wake) wake = deadline;
      const int timeout =
          static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(wake - now).count()) + 1;
      fds.clear();
      owners.clear();
      for (WorkerState& w : workers_) {
        if (w.process.out >= 0) {
          fds.push_back(pollfd{w.process.out, POLLIN, 0});
          owners.emplace_back(&w, true);
        }
        if (w.process.rep >= 0) {
          fds.push_back(pollfd{w.process.rep, POLLIN, 0});
          owners.emplace_back(&w, false);
        }
      }
      const int ready = poll(fds.data(), static_cast<nfds_t>(fds.size()), timeout);
      if (ready < 0) {
        if (errno == EINTR) continue;
        throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
      }
      for (std::size_t k = 0; k < fds.size(); ++k) {
        if (fds[k].revents == 0) continue;
        WorkerState& w = *owners[k].first;
        const bool isOut = owners[k].second;
        if ((isOut ? w.process.out : w.process.rep) != fds[k].fd) continue;  // closed since the poll
        const ssize_t n = read(fds[k].fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        WorkerLog& log = *w.log;
        auto onOut = [&log](const std::string& line) { log.OnOutput(line); };
        auto onRecord = [&log](const std::string& line) { log.OnRecord(line); };
        if (n <= 0) {
          if (isOut) {
            w.outLines.Finish(onOut);
            CloseFd(w.process.out);
          } else {
            w.repLines.Finish(onRecord);
            CloseFd(w.process.rep);
          }
          if (w.process.out < 0 && w.process.rep < 0) Ended(w);
          continue;
        }
        if (isOut)
          w.outLines.Feed(buffer.data(), static_cast<std::size_t>(n), onOut);
        else
          w.repLines.Feed(buffer.data(), static_cast<std::size_t>(n), onRecord);
      }
    }
    if (OutputBroken()) {
      for (WorkerState& w : workers_) Kill(w.process, w.index);
      error_ = "cannot write on standard output: the run is stopped";
    }
  }

  // The counters of the workers running, as one progress line. A worker
  // that has ended (died, or finished without a proof) counts no more, nor
  // do its last counters: the line says what the live search has done, and
  // its total may drop when a worker ends. A worker started again on a
  // tighter goal counts from its new start.
  void Progress(double elapsed) const {
    std::string line = Fixed(elapsed, 1) + " s:";
    long long conflicts = 0, decisions = 0, learned = 0;
    bool any = false;
    std::size_t live = 0;
    for (const WorkerState& w : workers_) {
      if (!w.process.running) continue;
      ++live;
      if (!w.log || w.log->progress().kind.empty()) continue;
      any = true;
      conflicts += std::atoll(w.log->progress().Get("conflicts").c_str());
      decisions += std::atoll(w.log->progress().Get("decisions").c_str());
      learned += std::atoll(w.log->progress().Get("learned").c_str());
    }
    if (!any) {
      line += " no counters yet";
    } else {
      line += " " + std::to_string(conflicts) + " conflicts, " + std::to_string(decisions) + " decisions, " +
              std::to_string(learned) + " learned clauses";
      if (workers_.size() > 1) line += " (" + std::to_string(live) + (live == 1 ? " worker)" : " workers)");
      if (judge_.Optimising())
        line += incumbent_.have() ? ", best " + std::to_string(incumbent_.value()) : ", no solution yet";
    }
    SayProgress(line);
  }

  // A worker closed its pipes: its answer may end the race.
  void Ended(WorkerState& w) {
    Reap(w.process, w.index);
    std::string what;
    switch (OnItsOwn(*w.log, w.process.waitStatus, w.stopAsked, judge_, settings_.solverPath, what)) {
      case Outcome::kError:
        Fail(w, what);
        return;
      case Outcome::kUsage:
        usage_ = true;
        Fail(w, what);
        return;
      case Outcome::kDied:
        ++died_;
        if (died_ == workers_.size()) {
          // The last one: a solution already checked is an answer, as on a
          // stop; only without one is the run an error.
          if (!HeldSolution()) {
            Fail(w, what);
            return;
          }
          lastDeath_ =
              (workers_.size() > 1 ? "worker " + std::to_string(w.index + 1) + ", the last one running: " : "") +
              Shown(w, what);
          return;
        }
        if (settings_.frontEnd)
          SayComment("worker " + std::to_string(w.index + 1) + " ended without an answer: " + Shown(w, what) +
                     "; the others race on");
        return;
      case Outcome::kSatisfiable:
        Win(w, Verdict::Word::kSatisfiable);
        return;
      case Outcome::kOptimum:
        // Its best is the best of all: a better one would contradict its proof.
        if (incumbent_.value() != w.log->bestValue()) {
          Fail(w, "worker " + std::to_string(w.index + 1) + " proves the optimum " +
                      std::to_string(w.log->bestValue()) + ", but worker " + std::to_string(incumbent_.worker() + 1) +
                      " found " + std::to_string(incumbent_.value()));
          return;
        }
        Win(w, Verdict::Word::kOptimum);
        return;
      case Outcome::kNoSolution:
        if (w.tightened) {
          // Nothing is better than the best known when it started, and
          // nothing since has been better than that.
          Win(w, Verdict::Word::kOptimum);
          return;
        }
        if (incumbent_.have()) {
          Fail(w, "worker " + std::to_string(w.index + 1) + " finds no solution, but worker " +
                      std::to_string(incumbent_.worker() + 1) + " found one");
          return;
        }
        Win(w, Verdict::Word::kUnsatisfiable);
        return;
      case Outcome::kUnproved:
        return;  // the others race on
    }
  }

  // A checked solution is held: under optimisation the best of all, else
  // one that a worker reported before it ended without its answer.
  bool HeldSolution() const {
    if (judge_.Optimising()) return incumbent_.have();
    for (const WorkerState& w : workers_)
      if (w.log && w.log->haveSolution()) return true;
    return false;
  }

  void Win(const WorkerState& w, Verdict::Word word) {
    winner_ = w.index;
    word_ = word;
  }

  void Fail(const WorkerState& w, const std::string& what) {
    errorWorker_ = w.index;
    error_ = what;
  }

  // Workers whose best is worse than the best known start again on a PB file
  // that asks for better.
  void ShareBest(Clock::time_point now) {
    if (!settings_.tightenGoal || !incumbent_.have() || workers_.size() < 2) return;
    for (WorkerState& w : workers_) {
      if (!w.process.running || w.stopAsked || Seconds(now - w.start) < settings_.shareAfter) continue;
      const bool ownBest = w.log->haveSolution();
      const bool behind = ownBest ? incumbent_.Better(incumbent_.value(), w.log->bestValue())
                                  : (!w.tightened || incumbent_.Better(incumbent_.value(), w.bound));
      if (!behind) continue;
      const std::string pbPath = w.spec->cnfPath + ".pb";
      if (!settings_.tightenGoal(incumbent_.best(), pbPath + ".next")) continue;
      Kill(w.process, w.index);
      if (std::rename((pbPath + ".next").c_str(), pbPath.c_str()) != 0)
        throw std::runtime_error("cannot replace " + pbPath + ": " + std::strerror(errno));
      w.tightened = true;
      w.bound = incumbent_.value();
      ++restarts_;
      Spawn(w);
    }
  }

  // The solver's messages name the file it read; the user knows it by the
  // name they gave.
  std::string Shown(const WorkerState& w, std::string text) const {
    if (settings_.displayName.empty()) return text;
    const std::string& path = w.spec->cnfPath;
    for (std::size_t at; (at = text.find(path)) != std::string::npos;)
      text.replace(at, path.size(), settings_.displayName);
    return text;
  }

  // The winner's proof goes where the user asked for it. A proof that could
  // not be written whole leaves the answer standing; the user is told.
  void DeliverProof(const WorkerState& w, Verdict& verdict) const {
    std::string problem = w.log->proofProblem();
    const Worker& spec = *w.spec;
    if (problem.empty() && !spec.proofPath.empty() && !spec.proofTarget.empty() && spec.proofPath != spec.proofTarget) {
      std::error_code ec;
      std::filesystem::copy_file(spec.proofPath, spec.proofTarget, std::filesystem::copy_options::overwrite_existing,
                                 ec);
      if (ec) problem = "cannot write " + spec.proofTarget + ": " + ec.message();
    }
    if (problem.empty()) return;
    verdict.comments.push_back("the proof is incomplete: " + problem);
    // The solver says so on its own standard error, which is passed on; a
    // copy that failed here is said here.
    if (w.log->proofProblem().empty()) SayNote("the proof is incomplete: " + problem);
  }

  Verdict Answer() {
    Verdict verdict;
    if (!error_.empty()) {
      verdict.word = Verdict::Word::kError;
      verdict.error = error_;
      if (errorWorker_ < 0) return verdict;  // not a worker's fault
      const WorkerState& w = workers_[static_cast<std::size_t>(errorWorker_)];
      verdict.error = Shown(w, error_);
      if (!usage_) verdict.errorTrail = Shown(w, ReadText(w.spec->errPath));
      return verdict;
    }
    const bool optimising = judge_.Optimising();
    // The worker that speaks for the answer: the winner, else the one that
    // found the best solution, else the first.
    int speaker = winner_;
    if (speaker < 0) speaker = incumbent_.have() ? incumbent_.worker() : 0;
    // Every worker died, one of a decision problem holding a solution: that one.
    if (winner_ < 0 && !lastDeath_.empty() && !optimising)
      for (const WorkerState& r : workers_)
        if (r.log->haveSolution()) {
          speaker = r.index;
          break;
        }
    const WorkerState& w = workers_[static_cast<std::size_t>(speaker)];
    Verdict::Word word = word_;
    if (winner_ < 0) {
      // No worker proved anything: the best solution so far is the answer.
      const bool held = optimising ? incumbent_.have() : !lastDeath_.empty();
      word = held ? Verdict::Word::kSatisfiable : Verdict::Word::kUnknown;
    }
    verdict.withValues = word == Verdict::Word::kSatisfiable || word == Verdict::Word::kOptimum;
    if (verdict.withValues) verdict.values = optimising ? incumbent_.best() : w.log->best();
    if (word == Verdict::Word::kSatisfiable && !optimising && judge_.SolutionIsOptimum()) {
      word = Verdict::Word::kOptimum;
      verdict.valueLine = true;
      verdict.value = judge_.Value(verdict.values);
    }
    verdict.word = word;
    if (settings_.frontEnd) {
      if (!lastDeath_.empty())
        verdict.comments.push_back(lastDeath_ + (optimising ? "; the best solution found is the answer"
                                                            : "; the solution found is the answer"));
      if (timedOut_) {
        std::ostringstream limit;
        limit << settings_.wallLimit;
        verdict.comments.push_back("the wall-clock limit of " + limit.str() + " s was reached");
      }
      if (workers_.size() > 1) {
        if (winner_ >= 0 || incumbent_.have())
          verdict.comments.push_back(std::string(winner_ >= 0 ? "answer" : "best solution") + " from worker " +
                                     std::to_string(speaker + 1) + " of " + std::to_string(workers_.size()) + ": " +
                                     w.spec->label);
        if (restarts_ > 0)
          verdict.comments.push_back("workers started again with a tighter goal: " + std::to_string(restarts_));
      }
      for (const auto& [key, value] : w.log->stats().fields)
        if (key != "best") verdict.comments.push_back(key + " " + value);  // the "o" lines give the best
      verdict.comments.push_back("wall time " + Fixed(seconds_, 3) + " s");
    }
    DeliverProof(w, verdict);
    return verdict;
  }

  const Judge& judge_;
  const RunSettings& settings_;
  Incumbent incumbent_;
  std::vector<WorkerState> workers_;
  Clock::time_point start_{};
  double seconds_ = 0.0;
  bool stopping_ = false;
  bool timedOut_ = false;
  int winner_ = -1;
  Verdict::Word word_ = Verdict::Word::kUnknown;
  int errorWorker_ = -1;
  std::string error_;
  bool usage_ = false;
  std::size_t died_ = 0;
  // Every worker died, a checked solution held: how the last one ended.
  std::string lastDeath_;
  int restarts_ = 0;
};

}  // namespace

Verdict Race(const Judge& judge, const RunSettings& settings) {
  RaceOf race(judge, settings);
  return race.Run();
}

}  // namespace draxen_run
