// The run of the solver behind the front ends (draxen-run, draxen-opb solve):
// the draxen binary is started without a shell on a pair of files, once or
// as a portfolio of workers that race; their records (--report-fd) bring
// every solution, which is checked against the input, the result and the
// counters; the answer is printed in the competitions' conventions:
//   o <value>     each improved solution, at once, in the input's own terms
//   s <status>    exactly one: SATISFIABLE, UNSATISFIABLE, OPTIMUM FOUND, UNKNOWN
//   v ...         the assignment, in the form the input's community expects
// The exit status says the same: 10, 20, 30, 0 (unknown), 1 on an error.
//
// A worker is one solver process of a run; the run's names for it all say
// so: Worker (here: how it is started), WorkerPlan (run/Configs.h: its
// configuration and seed), WorkerProcess (run/Process.h: the process),
// WorkerLog (run/WorkerLog.h: what it has told) and the race's WorkerState.
//
// The parts: run/Process.h starts and stops the processes, run/Records.h
// reads the engine's records, run/WorkerLog.h judges one worker, run/Race.h
// races them, run/Verdict.h is the answer and run/Answer.h prints every line
// of it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/Conventions.h"
#include "run/Judge.h"
#include "run/Process.h"

namespace draxen_run {

// One solver process of a run.
struct Worker {
  std::string label;              // how the answer names it ("restarts-b, seed 2")
  std::vector<std::string> args;  // its arguments (the runner adds --report-fd first)
  std::string cnfPath;            // the file it reads with -f; its PB file is cnfPath + ".pb"
  std::string errPath;            // its standard error goes here
  // A proof the worker writes (-P/-Q) and where the winner's goes at the end
  // (both empty when it writes the user's file itself).
  std::string proofPath, proofTarget;
};

// Writes pbPath: the problem's PB file with the objective's goal moved so
// that only solutions strictly better than best meet it. False when that
// cannot be done.
using GoalWriter = std::function<bool(const Assignment& best, const std::string& pbPath)>;

struct RunSettings {
  std::string solverPath;       // the draxen binary
  std::vector<Worker> workers;  // a portfolio of 1 to kMaxWorkers that race on the same problem
  std::string displayName;      // when set, it replaces the workers' cnfPath in relayed messages
  // draxen-run: "c" lines for the statistics and progress, the solver's
  // warnings relayed.  Off for draxen-opb solve, which prints the answer alone.
  bool frontEnd = false;
  double wallLimit = 0.0;      // seconds of wall-clock time; 0 = none
  double progressEvery = 0.0;  // seconds between progress lines; 0 = none
  // Several workers under optimisation: a worker whose best is worse than
  // the best known is started again on a PB file that asks for better.
  // Empty: the best value is not shared.
  GoalWriter tightenGoal;
  double shareAfter = 1.0;  // a worker runs at least this long before it is started again
};

// Runs the workers and prints the answer on standard output: the first
// definitive answer wins and the other workers are stopped. Returns the exit
// status; problems of the run are written to standard error as "Error: ..."
// lines. A stop signal caught before it starts (CatchStopSignals) gives
// "s UNKNOWN" without starting anything. Throws std::runtime_error when the
// run cannot be started.
int RunAndAnswer(const Judge& judge, const RunSettings& settings);

}  // namespace draxen_run
