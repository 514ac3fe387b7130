// The run of the solver behind the front ends (draxen-run, draxen-opb solve):
// the draxen binary is started without a shell on a pair of files, its
// standard output is read line by line while it runs, every assignment it
// prints (-a) is checked against the input, and the answer is printed in the
// competitions' conventions:
//   o <value>     each improved solution, at once, in the input's own terms
//   s <status>    exactly one: SATISFIABLE, UNSATISFIABLE, OPTIMUM FOUND, UNKNOWN
//   v ...         the assignment, in the form the input's community expects
// The exit status says the same: 10, 20, 30, 0 (unknown), 1 on an error.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace draxen_run {

constexpr int kExitUnknown = 0;
constexpr int kExitError = 1;
constexpr int kExitSatisfiable = 10;
constexpr int kExitUnsatisfiable = 20;
constexpr int kExitOptimum = 30;

// A complete assignment: values[v] is 1 (true) or -1 (false) for v = 1..N.
using Assignment = std::vector<signed char>;

// What the runner knows of the input: how many variables the solver prints,
// how to judge an assignment and how to print it.
class Judge {
 public:
  virtual ~Judge() = default;
  // Variables of the pair the solver reads; its assignments list 1..NumVars.
  virtual int NumVars() const = 0;
  // An objective to optimise (the solver runs under -I).
  virtual bool Optimising() const = 0;
  // Larger values are better (an OPB "max:" objective).
  virtual bool Maximising() const { return false; }
  // A decision problem whose every solution is optimal (MaxSAT without a
  // soft clause): a solution is answered as "OPTIMUM FOUND" with its value.
  virtual bool SolutionIsOptimum() const { return false; }
  // "" when the assignment meets every hard constraint, else what it
  // violates ("the constraint of line 12").
  virtual std::string Violation(const Assignment& values) const = 0;
  // The objective's value (or cost) of an assignment in the input's terms.
  virtual std::int64_t Value(const Assignment& values) const = 0;
  // The solver's normalised optimum ("Optimal Soln  : ") in the input's terms.
  virtual std::int64_t FromNormalised(std::int64_t trueSum) const = 0;
  // How the value is called in messages ("the OPB objective").
  virtual std::string ValueName() const = 0;
  // The "v" lines of an assignment, each ending with a line end.
  virtual void PrintValues(std::ostream& out, const Assignment& values) const = 0;
};

// One solver process of a run.
struct Worker {
  std::string label;              // how the answer names it ("restarts-b, seed 2")
  std::vector<std::string> args;  // its arguments (the runner adds --report-fd when frontEnd)
  std::string cnfPath;            // the file it reads with -f; its PB file is cnfPath + ".pb"
  std::string errPath;            // its standard error goes here
  // A proof the worker writes (-P/-Q) and where the winner's goes at the end.
  std::string proofPath, proofTarget;
};

// Writes pbPath: the problem's PB file with the objective's goal moved so
// that only solutions strictly better than best meet it. False when that
// cannot be done.
using GoalWriter = std::function<bool(const Assignment& best, const std::string& pbPath)>;

struct RunSettings {
  std::string solverPath;       // the draxen binary
  std::vector<Worker> workers;  // one, or a portfolio that races on the same problem
  std::string displayName;      // when set, it replaces the workers' cnfPath in relayed messages
  // draxen-run: exact counters and progress through --report-fd, a clean
  // stop by SIGTERM, "c" lines for the statistics.  Off for draxen-opb
  // solve, whose solver gets exactly the arguments above.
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
// lines. Throws std::runtime_error when the run cannot be started.
int RunAndAnswer(const Judge& judge, const RunSettings& settings);

// A private directory (mkdtemp under $TMPDIR or /tmp) that goes, with
// everything in it, when this goes.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The draxen binary in the directory of this program's own executable.
// Throws std::runtime_error when it cannot be found or run.
std::string SolverBeside();

// Writes text to path; throws std::runtime_error when it cannot.
void WriteText(const std::string& path, const std::string& text);

}  // namespace draxen_run
