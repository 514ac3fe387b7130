// The test oracle: small problems (clauses and PB blocks, and OPB instances)
// with their file texts, exhaustive evaluation over all assignments, the
// reading of draxen's output and the judging of its answers.
//
// Tests that use it run the built programs, never the solver's code
// in-process, and hold every answer against these independent evaluations:
// an assignment against the problem as written, UNS against a search of
// every assignment, an optimum against the best value over every model.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace draxen_oracle {

using draxen_test::RunResult;

// ------------------------------------------------------------------ problems

using Clause = std::vector<int>;

struct Term {
  int lit;  // +v for x_v, -v for not x_v
  long long coef;
};

enum class PBType { GE, SE, E };  // >=, <=, =
enum class ObjectiveKind { None, Max, Min };

std::ostream& operator<<(std::ostream& os, PBType type);
std::ostream& operator<<(std::ostream& os, ObjectiveKind kind);

// One block of the PB file, checked as written: the sum of the coefficients of
// the true term literals is >= goal, <= goal or = goal.
struct PBBlock {
  PBType type = PBType::GE;
  long long goal = 0;
  std::vector<Term> terms;
  ObjectiveKind objective = ObjectiveKind::None;
};

struct Problem {
  int numVars = 0;
  std::vector<Clause> clauses;
  std::vector<PBBlock> blocks;

  // The index of the (last) objective block, -1 without one.
  int ObjectiveBlock() const {
    int index = -1;
    for (std::size_t k = 0; k < blocks.size(); ++k)
      if (blocks[k].objective != ObjectiveKind::None) index = static_cast<int>(k);
    return index;
  }
};

// An assignment of variables 1..n (n <= 30): bit v-1 holds the value of v.
using Assignment = std::uint32_t;

inline bool LitTrue(int lit, Assignment a) {
  const bool value = ((a >> (std::abs(lit) - 1)) & 1U) != 0;
  return lit > 0 ? value : !value;
}

inline bool ClauseSatisfied(const Clause& clause, Assignment a) {
  for (int lit : clause)
    if (LitTrue(lit, a)) return true;
  return false;
}

// The sum of the coefficients of the true term literals.
inline long long TermSum(const std::vector<Term>& terms, Assignment a) {
  long long sum = 0;
  for (const Term& t : terms)
    if (LitTrue(t.lit, a)) sum += t.coef;
  return sum;
}

inline bool BlockSatisfied(const PBBlock& block, Assignment a) {
  const long long sum = TermSum(block.terms, a);
  switch (block.type) {
    case PBType::GE:
      return sum >= block.goal;
    case PBType::SE:
      return sum <= block.goal;
    case PBType::E:
      return sum == block.goal;
  }
  return false;
}

// The value the solver gives a block: after turning negative coefficients into
// positive ones on the opposite literal and merging the terms of a variable,
// each variable v keeps |b| on x_v (b > 0) or on not x_v (b < 0), where b sums
// +coef over the terms on x_v and -coef over the terms on not x_v.
long long NormalisedValue(const PBBlock& block, Assignment a, int numVars);

// The first clause or block the assignment falsifies, or an empty text.
std::string FirstViolation(const Problem& p, Assignment a);

inline bool Satisfies(const Problem& p, Assignment a) { return FirstViolation(p, a).empty(); }

// Every assignment of the problem's variables tried: the number of models
// and the least and greatest objective value over them.
struct Exhaustive {
  long long solutions = 0;
  long long minValue = 0;
  long long maxValue = 0;
  bool Satisfiable() const { return solutions > 0; }
  long long Best(bool maximise) const { return maximise ? maxValue : minValue; }
};

// The objective value is the normalised value of the problem's objective
// block (0 without one), as the solver reports it.
Exhaustive EvaluateAll(const Problem& p);
// The objective value is the plain sum of the objective's terms, as an OPB
// file states it.
Exhaustive EvaluateAll(const Problem& p, const std::vector<Term>& objective);

// ------------------------------------------------------------------ file texts

// DIMACS text. With a layout generator, clauses are sometimes put two on a
// line or spread over two lines, and comment lines (some indented) are mixed in.
std::string CnfText(const Problem& p, std::mt19937* layout = nullptr);
// The PB blocks in the solver's PB file format. With a layout generator, a
// block's goal line sometimes comes after its terms or between two groups of
// them, which changes nothing of its meaning.
std::string PBText(const Problem& p, std::mt19937* layout = nullptr);

std::string ReadFileText(const std::string& path);

// A scratch directory (from draxen_test::MakeTempDir) for one test, removed
// at the end unless Keep() was called (a failing test keeps its files for
// the reproducer).
class Scratch {
 public:
  Scratch();
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const std::string& Dir() const { return dir_; }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  void Keep() { keep_ = true; }

 private:
  std::string dir_;
  bool keep_ = false;
};

// Writes name.cnf (and name.cnf.pb when the problem has blocks), laid out by
// layout when given; returns the CNF path.
std::string WriteProblem(const Scratch& scratch, const std::string& name, const Problem& p,
                         std::mt19937* layout = nullptr);

// ------------------------------------------------------------------ random pieces

inline int Uniform(std::mt19937& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

inline bool Chance(std::mt19937& rng, double p) { return std::bernoulli_distribution(p)(rng); }

int RandomLit(std::mt19937& rng, int numVars);
// A coefficient in [lo, hi] other than 0.
int RandomCoef(std::mt19937& rng, int lo, int hi);
Assignment RandomAssignment(std::mt19937& rng, int numVars);

// A clause of `length` distinct variables that the planted assignment
// satisfies with probability `keep` (otherwise it may falsify it).
Clause PlantedClause(std::mt19937& rng, int numVars, int length, Assignment planted, double keep);

// Terms over random literals with coefficients in [lo, hi] without 0; with
// probability `repeat` a term reuses the variable of an earlier term (same or
// opposite literal).
std::vector<Term> RandomTerms(std::mt19937& rng, int numVars, int count, int lo, int hi, double repeat);

long long SumOfPositive(const std::vector<Term>& terms);
long long SumOfNegative(const std::vector<Term>& terms);

// Writes cnf + ".pi" listing a random subset of the variables: each one kept
// with a probability drawn from 0, 1/4, 1/2, 3/4 and 1, so that empty,
// partial and complete lists all occur. Sometimes one more line names a
// variable the reader drops (not below the header's N) or holds junk; the
// header's N leaves room for every line. Returns the file's text.
std::string WriteRandomPiList(const std::string& cnf, int numVars, std::mt19937& rng);

// ------------------------------------------------------------------ OPB instances

// An OPB instance: its constraints are the blocks of a problem without
// clauses, its objective is valued by the plain sum of its terms.
struct OpbInstance {
  Problem constraints;             // numVars and one block per constraint, none an objective
  std::size_t spelledClauses = 0;  // constraints generated as a clause in one of its spellings
  bool hasObjective = false;
  bool maximise = false;
  std::vector<Term> objective;
};

// Random instances of 1 to 8 variables: clauses in several OPB spellings, and
// general constraints with negative coefficients, negated and repeated
// literals, now and then a zero coefficient. Most constraints hold under a
// hidden assignment, so that a good share of the instances is feasible.
OpbInstance RandomOpbInstance(std::mt19937& rng);

// OPB text in varied but valid layouts: signs written or not, "~x", a
// statement spread over lines, comment lines between its lines.
std::string OpbText(const OpbInstance& inst, std::mt19937& rng);

// ------------------------------------------------------------------ draxen's answers

enum class Verdict { Sat, Uns, Res, Error };

const char* VerdictName(Verdict v);
std::ostream& operator<<(std::ostream& os, Verdict v);

struct Answer {
  Verdict verdict = Verdict::Error;
  bool early = false;                   // UNS proved before any report, no report printed
  std::vector<Assignment> assignments;  // every printed assignment, in order
  bool optimumLine = false;             // "Optimal Soln  : V" present
  bool noOptimal = false;               // "No optimal solution" present
  long long optimum = 0;
  bool incomplete = false;  // "*Search Not Complete - time out*"
  std::string problem;      // why the output could not be read
};

inline bool Contains(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// Whether the output holds one of the lines by which draxen ends a run that
// it proved unsatisfiable before the search: the empty clause in the input,
// clashing unit clauses, a conflict of the initial units, an infeasible PB
// constraint.  The list of those lines is draxen-check's (IsRefutation in
// tools/check/CheckReaders.h).
bool HasRefutation(const std::string& out);

// Reads the output of a draxen run on a problem of numVars variables (at
// most 30 for the assignments to be kept): the verdict of the summary line
// (-E) or of the report, or UNS when the run ended with a refutation before
// either; the assignments printed under -a; the optimum under -I.
Answer ParseAnswer(const RunResult& r, int numVars);

// Saves a run's output (to outFile, else beside the problem) and runs draxen-check on it.
RunResult RunChecker(const std::string& cnf, const std::string& output, std::string outFile = "");

// ------------------------------------------------------------------ the judge

// Random backtracks (-B) schedule nothing after their jump, and -G throws
// away the longer learned clauses: with both, the search can run into the
// same conflicts again and again without end (a fixed decision order on a
// five-variable formula does). Runs with both options get a CPU-time limit,
// and their time-outs are counted instead of being taken as wrong answers.
bool MayCycle(const std::vector<std::string>& options);

// The CPU-time limit given to runs that may cycle.
const std::vector<std::string>& CycleTimeLimit();

// A sweep run's command line: the leading options, the option set under
// test, the cycle time limit when that set may cycle, and the file.
std::vector<std::string> SweepArgs(std::vector<std::string> lead, const std::vector<std::string>& options,
                                   const std::string& cnf);

// DRAXEN_FULL_SWEEP=1 asks for the large sweep instead of the CI-sized one.
bool FullSweep();

// The command line of a run, for failure messages.
std::string CommandLine(const std::vector<std::string>& args);

// Options joined by blanks, "(defaults)" for none.
std::string Joined(const std::vector<std::string>& options);

// What a decision sweep (answers SAT or UNS, no objective) has seen so far.
struct DecisionTally {
  int sat = 0, uns = 0, early = 0, checked = 0, failures = 0, cycled = 0;
};

// Judges one decision run against exhaustive search: returns what is wrong,
// or "" when the answer is right. A SAT answer's assignment must satisfy
// every clause and PB constraint, and the first checkerRuns SAT answers are
// also confirmed by draxen-check. A time-out is counted, not judged, when the
// options may cycle.
std::string JudgeDecision(const Problem& p, const std::string& cnf, const RunResult& r, const Answer& a, bool mayCycle,
                          int checkerRuns, DecisionTally& tally);

// Judges one -I run (with -a) of the command line args against exhaustive
// search: returns what is wrong, or "" when the answer is right. The reported
// optimum must be the best normalised value over the models, "No optimal
// solution" (or a refutation) must come exactly when there is no model, every
// printed solution must satisfy the problem and the last one must have the
// reported value; with runChecker, draxen-check must agree on that value. A
// time-out is right only when the options may cycle (timedOut is then set)
// and the value found so far is a real one, no better than the optimum.
std::string JudgeOptimisation(const Problem& p, const std::string& cnf, const std::vector<std::string>& args,
                              const RunResult& r, const Answer& a, bool runChecker, bool& timedOut);

// The proof of a decision run (-P or -Q): when the answer is UNS, drat-trim
// must verify it against cnf.  Returns what is wrong, or "" (also when
// drat-trim is not built: the sweep then says so once).
std::string JudgeProof(const std::string& cnf, const std::string& proof, const Answer& a);

// Reports a wrong run with its command line, its input files and its output,
// and keeps the scratch folder for a look afterwards.
void ReportWrongRun(const std::string& failure, const std::vector<std::string>& args, const Problem& p,
                    const std::string& cnf, const RunResult& r, Scratch& scratch);

// The end of a decision sweep: few runs without an answer, and the generator
// gave both answers often.
void ExpectBothAnswers(const DecisionTally& tally, int count);

}  // namespace draxen_oracle
