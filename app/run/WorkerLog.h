// One worker's log: what its records say, judged against the input, and how
// its run ended on its own terms (its Outcome).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "common/Conventions.h"
#include "run/Judge.h"
#include "run/Records.h"

namespace draxen_run {

enum class Result { kNone, kSat, kUns, kUnknown };

// What one worker has told so far. Every solution it reports is checked
// against the input at once; under optimisation each better one of its own
// is passed to improved.
class WorkerLog {
 public:
  using Improved = std::function<void(const Assignment& values, std::int64_t value)>;
  WorkerLog(const Judge& judge, Improved improved) : judge_(judge), improved_(std::move(improved)) {}

  // One line of its records.
  void OnRecord(const std::string& line);
  // One line of its standard output: kept only to name its last words.
  void OnOutput(const std::string& line) {
    if (!line.empty()) lastLine_ = line;
  }

  Result result() const { return result_; }
  bool refuted() const { return refuted_; }  // refuted before its report (no "result" otherwise)
  bool haveSolution() const { return haveSolution_; }
  const Assignment& best() const { return best_; }
  std::int64_t bestValue() const { return bestValue_; }
  bool haveNormalisedBest() const { return haveNormalisedBest_; }
  std::int64_t normalisedBest() const { return normalisedBest_; }
  const std::string& usage() const { return usage_; }  // the argument it could not read
  bool usageError() const { return usageError_; }
  const std::string& proofProblem() const { return proofProblem_; }
  const Record& progress() const { return progress_; }
  const Record& stats() const { return stats_; }
  const std::string& error() const { return error_; }  // a wrong or malformed answer
  const std::string& lastLine() const { return lastLine_; }

 private:
  void Solution(Assignment& values);
  void Fail(const std::string& what) {
    if (error_.empty()) error_ = what;
  }

  const Judge& judge_;
  Improved improved_;
  Result result_ = Result::kNone;
  bool refuted_ = false;
  bool haveSolution_ = false;
  Assignment best_;
  std::int64_t bestValue_ = 0;
  bool haveNormalisedBest_ = false;
  std::int64_t normalisedBest_ = 0;
  bool usageError_ = false;
  std::string usage_;
  std::string proofProblem_;
  Record progress_, stats_;
  std::string error_;
  std::string lastLine_;
};

// How a worker's run ended, judged on its own.
enum class Outcome {
  kSatisfiable,  // a solution of a decision problem
  kOptimum,      // its best solution, proved optimal
  kNoSolution,   // no solution meets its constraints (and its goal, when one was set)
  kUnproved,     // stopped, or ended without a proof; its solutions still count
  kDied,         // it ended without an answer (killed, crashed): the others race on
  kUsage,        // it could not read its arguments
  kError,        // a wrong or malformed answer, or the solver cannot run
};

// A worker's line as messages quote it: its first kQuotedChars characters,
// and "..." when there are more (a last line may be an assignment of
// millions of variables).
constexpr std::size_t kQuotedChars = 80;
std::string Quoted(const std::string& line);

// The verdict of a worker that has ended with waitStatus; stopAsked when the
// runner asked it to stop. what says why for kDied, kUsage and kError.
Outcome OnItsOwn(const WorkerLog& log, int waitStatus, bool stopAsked, const Judge& judge,
                 const std::string& solverPath, std::string& what);

}  // namespace draxen_run
