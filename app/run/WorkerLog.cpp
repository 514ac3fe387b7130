#include "run/WorkerLog.h"

#include <sys/wait.h>

#include <cstdlib>

namespace draxen_run {

void WorkerLog::OnRecord(const std::string& line) {
  if (line.compare(0, 9, "solution ") == 0 || line == "solution") {
    Assignment values;
    if (!ReadSolution(line, judge_.NumVars(), values)) {
      Fail("the solver reported a solution that does not list the variables 1.." + std::to_string(judge_.NumVars()) +
           " in order: " + Quoted(line));
      return;
    }
    Solution(values);
    return;
  }
  Record record = ParseRecord(line);
  if (record.kind == "progress") {
    progress_ = std::move(record);
  } else if (record.kind == "stats") {
    stats_ = std::move(record);
  } else if (record.kind == "result") {
    const std::string status = record.Get("status");
    result_ = status == "SAT" ? Result::kSat : status == "UNS" ? Result::kUns : Result::kUnknown;
    refuted_ = record.Get("refuted") == "1";
    const std::string best = record.Get("best");
    if (!best.empty()) {
      char* end = nullptr;
      normalisedBest_ = std::strtoll(best.c_str(), &end, 10);
      haveNormalisedBest_ = *end == '\0';
    }
  } else if (record.kind == "usage") {
    usageError_ = true;
    usage_ = record.text;
  } else if (record.kind == "proof") {
    if (proofProblem_.empty()) proofProblem_ = record.text;
  }
}

void WorkerLog::Solution(Assignment& values) {
  const std::string violated = judge_.Violation(values);
  if (!violated.empty()) {
    Fail("the solver's assignment violates " + violated);
    return;
  }
  if (!judge_.Optimising()) {
    best_ = values;
    haveSolution_ = true;
    return;
  }
  judge_.Tidy(values);
  const std::int64_t value = judge_.Value(values);
  const bool better = !haveSolution_ || (judge_.Maximising() ? value > bestValue_ : value < bestValue_);
  if (!better) return;
  best_ = values;
  bestValue_ = value;
  haveSolution_ = true;
  if (improved_) improved_(best_, value);
}

std::string Quoted(const std::string& line) {
  return line.size() <= kQuotedChars ? line : line.substr(0, kQuotedChars) + "...";
}

Outcome OnItsOwn(const WorkerLog& log, int waitStatus, bool stopAsked, const Judge& judge,
                 const std::string& solverPath, std::string& what) {
  if (!log.error().empty()) {
    what = log.error();
    return Outcome::kError;
  }
  if (log.usageError()) {
    what = "draxen cannot read the argument " + log.usage() + " (draxen -h lists its options)";
    return Outcome::kUsage;
  }
  const bool exited = WIFEXITED(waitStatus);
  const int status = exited ? WEXITSTATUS(waitStatus) : -1;
  const bool solved = log.haveSolution();
  const bool optimising = judge.Optimising();
  switch (log.result()) {
    case Result::kNone:
      if (stopAsked) return Outcome::kUnproved;
      if (exited && status == 127) {
        what = "cannot run the solver " + solverPath;
        return Outcome::kError;
      }
      what = "the solver ended without an answer (" +
             (exited ? "exit status " + std::to_string(status)
                     : "signal " + std::to_string(WIFSIGNALED(waitStatus) ? WTERMSIG(waitStatus) : 0)) +
             ")" + (log.lastLine().empty() ? "" : "; its last line: " + Quoted(log.lastLine()));
      return Outcome::kDied;
    case Result::kUnknown:
      // Stopped: its best solution is kept, but its best value proves nothing.
      return Outcome::kUnproved;
    case Result::kSat:
    case Result::kUns:
      break;
  }
  // A refutation before the report after a solution can only come from a
  // loosened goal (binary search), which asks for less than the best found:
  // the best is then a solution, but not proved optimal.
  if (log.refuted()) return solved ? Outcome::kUnproved : Outcome::kNoSolution;
  const bool proved = optimising && solved && (log.result() == Result::kSat || log.result() == Result::kUns);
  if (proved && log.haveNormalisedBest() && judge.FromNormalised(log.normalisedBest()) != log.bestValue()) {
    what = "the solver reports the normalised optimum " + std::to_string(log.normalisedBest()) + ", that is " +
           std::to_string(judge.FromNormalised(log.normalisedBest())) + " for " + judge.ValueName() +
           ", but its best solution has the value " + std::to_string(log.bestValue());
    return Outcome::kError;
  }
  if (log.result() == Result::kSat) {
    if (!solved) {
      what = "the solver answered SAT without printing an assignment";
      return Outcome::kError;
    }
    return optimising ? Outcome::kOptimum : Outcome::kSatisfiable;
  }
  return optimising && solved ? Outcome::kOptimum : Outcome::kNoSolution;
}

}  // namespace draxen_run
