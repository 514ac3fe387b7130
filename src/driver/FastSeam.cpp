#include "driver/FastSeam.h"

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "driver/Outcome.h"
#include "driver/Report.h"
#include "fast/Optimise.h"
#include "fast/Solver.h"
#include "ground/Control.h"
#include "ground/Fatal.h"
#include "ground/Objects.h"
#include "ground/Options.h"
#include "ground/Proof.h"
#include "ground/Timer.h"
#include "pb/PbProblem.h"
#include "state/SolverState.h"

namespace {

// The run's solver.  It lives until the next run or the reset (as the
// specified core's objects do, the process ends without tearing it down),
// and the heartbeat, a plain function, reads it here.
std::unique_ptr<fast::Solver> running;

// The fast core's configuration from the command line: its switches, the
// seed, the time limit and how -I optimises; every tunable else keeps its
// default.
fast::Config ConfigFromOptions() {
  fast::Config c;
  c.luby = FastLuby;
  c.target = FastTarget;
  c.cuttingPlanes = FastCp;
  // Preprocessing for a CNF only: a PB problem's searches mention its
  // variables again and again.
  c.simplify = FastSimplify && !UsePB;
  c.reduceInterval = FastReduceInterval;
  c.seed = RandomSeed;
  c.timeLimit = static_cast<double>(TimeLimit);
  switch (FastOpt) {
    case FastOptMode::Linear:
      c.optMode = fast::OptMode::Linear;
      break;
    case FastOptMode::Cores:
      c.optMode = fast::OptMode::Cores;
      break;
    case FastOptMode::CoresLinear:
      c.optMode = fast::OptMode::CoresLinear;
      break;
  }
  return c;
}

// The fast core's counters on the report's lines: decisions, implications
// (literals assigned with a reason), backtracks (conflicts), NCR backtracks
// (backjumps over more than one level) and the longest jump, learned clauses
// with their sizes, deletions, restarts, lookups (arena clauses visited by
// propagation), inserts and removals (watches moved), heap deletions
// (variables taken off the decision heap).
void RecordCounters(const fast::Solver& solver) {
  const fast::Stats& s = solver.Counters();
  Outcome& o = TheOutcome;
  o.decisions = s.decisions;
  o.heapDeletions = s.heapPops;
  o.implications = s.propagations;
  o.lookups = s.visits;
  o.inserts = s.watchMoves;
  o.removals = s.watchMoves;
  o.conflicts = s.conflicts;
  o.ncrBacktracks = s.backjumps;
  o.ncrClause = s.backjumps;
  o.maxJumpClause = s.maxJump;
  o.learned = s.learned;
  o.learnedLiterals = s.learnedLits;
  o.minLearned = s.minLearned;
  o.maxLearned = s.maxLearned;
  o.deleted = s.deleted;
  o.restarts = s.restarts;
  o.inputClauses = NumClauses;
  // The specified core's literal pool, not built in a fast run, as it stands.
  o.poolTop = PoolTop;
  o.poolSize = static_cast<int64_t>(LitPool.size());
  o.pbCounted = UsePB;
  o.pbImplications = s.pbImplied;
  o.pbConflicts = s.pbConflicts;
  o.pbLongestConflict = s.pbLongestConflict;
}

// The model over the input's variables (totalizers' variables left out).
void RecordModel(const fast::Solver& solver) {
  std::vector<signed char>& model = TheOutcome.model;
  model.assign(static_cast<std::size_t>(NumVars) + 1, 0);
  for (int v = 1; v <= NumVars; ++v)
    model[static_cast<std::size_t>(v)] = static_cast<signed char>(solver.ModelValue(v));
}

// The objective as the problem states it: its number among the constraints,
// its direction, and how the normalised objective's value (the sum of the
// coefficients of its true literals, which the report calls the best
// solution) maps onto a cost to minimise: the value itself for an SE
// objective, the total less it for a GE one (whose cost literals are the
// negations).
struct ProblemObjective {
  int index = -1;         // the objective among the problem's constraints
  bool minimise = false;  // an SE objective goes down, a GE one up
  fast::Objective cost;   // the cost to minimise; its bound is the side the
                          // optimisation tightens
  int64_t ValueOf(int64_t c) const { return minimise ? c : cost.total - c; }
};

// The problem's constraints in the fast core, each side as  sum >= bound:
// a GE side as it is, an SE side  sum c·l <= g  as  sum c·(not l) >= total - g.
// A side that can never hold ends the run as the specified core's reader does.
void LoadPbProblem(fast::Solver& solver, const PbProblem& problem, ProblemObjective& objective) {
  std::vector<fast::Term> terms, negated;
  for (std::size_t k = 0; k < problem.constraints.size(); ++k) {
    const PbConstraint& c = problem.constraints[k];
    terms.clear();
    negated.clear();
    for (const PbTerm& t : c.lits) {
      terms.push_back(fast::Term{t.coef, t.positive ? t.var : -t.var});
      negated.push_back(fast::Term{t.coef, t.positive ? -t.var : t.var});
    }
    const bool isObjective = IncrementalPB && static_cast<int>(k) == problem.objIndex;
    uint32_t which = 0;
    if (c.isGE && (c.goal > 0 || isObjective)) {
      if (!solver.AddPb(terms, c.goal, which)) PBInfeasible();
      if (isObjective) objective.cost.bound = which;
    }
    if (c.isSE) {
      if (c.goal < 0) PBInfeasible();
      if (c.goal < c.totalSum || isObjective) {
        if (!solver.AddPb(negated, c.goal >= c.totalSum ? 0 : c.totalSum - c.goal, which)) PBInfeasible();
        if (isObjective) objective.cost.bound = which;
      }
    }
    if (isObjective) {
      objective.index = static_cast<int>(k);
      objective.minimise = c.isSE;
      objective.cost.anyModelOptimal = c.isGE && c.isSE;
      objective.cost.total = c.totalSum;
      for (const fast::Term& t : terms)
        objective.cost.terms.push_back(fast::WeightedLit{fast::LitOf(objective.minimise ? t.lit : -t.lit), t.coef});
    }
  }
}

// -I on the fast core: each better model is recorded, printed under -a and
// announced; the strategy (fast/Optimise.h) follows --fast-opt.
fast::Result Optimise(fast::Solver& solver, ProblemObjective& objective) {
  const int index = objective.index;
  const fast::MinimiseOutcome outcome = fast::Minimise(solver, objective.cost, [&](const fast::FoundModel& found) {
    const int64_t value = objective.ValueOf(found.cost);
    TheOutcome.best = value;
    if (PrintAssignments) {
      RecordModel(solver);
      PrintAssignment();
    }
    if (SummarizedOutput) return;
    if (found.optimal) {
      std::cout << "SAT... Best Solution[" << index << "] = " << value << std::endl;
      return;
    }
    std::cout << "SAT... Solution[" << index << "] = " << value;
    if (found.tightens)
      std::cout << " ... New Goal[" << index << "] = " << (objective.minimise ? value - 1 : value + 1);
    std::cout << std::endl;
  });
  if (outcome.provedByCores && !SummarizedOutput)
    std::cout << "UNS... Best Solution[" << index << "] = " << TheOutcome.best << std::endl;
  return outcome.result;
}

SearchResult Answer(fast::Result result) {
  switch (result) {
    case fast::Result::Sat:
      return SearchResult::Sat;
    case fast::Result::Unsat:
      return SearchResult::Unsat;
    case fast::Result::Unknown:
      break;
  }
  return SearchResult::TimeOut;
}

}  // namespace

SearchResult RunFastCore(const std::string& fileName, double& buildTime, double& searchTime) {
  running = std::make_unique<fast::Solver>(ConfigFromOptions());
  fast::Solver* const solver = running.get();
  if (ProofOn) solver->SetProof(&TheProof);
  if (ReportFd >= 0)
    Heartbeat = [] {
      RecordCounters(*running);
      WriteRecord(CountersRecord("progress"));
    };
  const int clauses = NumClauses;
  if (EmptyClauseRead) EmptyClauseInInput();
  solver->BeginLoad(NumVars);
  for (ClauseRef clause : Clauses) solver->LoadClause(clause.begin(), clause.size());
  // The reader's copy is no longer needed.
  Clauses.Release();
  if (!solver->EndLoad()) InitialUnitConflict();
  ProblemObjective objective;
  if (UsePB) {
    LoadPbProblem(*solver, ReadPbProblem(fileName + ".pb", NumVars), objective);
    if (IncrementalPB && objective.index < 0) NoObjective();
  }
  if (!SummarizedOutput)
    std::cout << "\nFast core: " << clauses << " clauses, " << solver->binaries << " binary, " << solver->arena.size()
              << " arena words\n";
  buildTime = TheTimer->Elapsed(Timer::Mode::Lap);
  if (!SummarizedOutput) std::cout << "\nFinished Building.. " << buildTime << " sec, now solving.. \n";

  TheTimer->Elapsed(Timer::Mode::Start);
  solver->RestartClock();
  SearchResult result = Answer(objective.index >= 0 ? Optimise(*solver, objective) : solver->Solve());
  searchTime = TheTimer->Elapsed(Timer::Mode::Lap);
  const fast::SimplifyStats& simp = solver->SimplifyCounters();
  if (simp.ran && !SummarizedOutput)
    std::cout << "\nSimplified: " << simp.clausesBefore << " -> " << simp.clausesAfter << " clauses, "
              << simp.eliminated << " variables eliminated (" << simp.removed << " clauses removed, " << simp.resolvents
              << " resolvents), " << simp.subsumed << " subsumed, " << simp.strengthened << " strengthened, "
              << simp.units << " units, " << simp.seconds << " sec\n";
  // A stop asked for by a front end ends the search like its time limit.
  if (result != SearchResult::TimeOut && (searchTime > static_cast<double>(TimeLimit) || StopRequested))
    result = SearchResult::TimeOut;
  RecordCounters(*solver);
  // The model is read only to be printed.
  if (result == SearchResult::Sat && PrintAssignments) RecordModel(*solver);
  return result;
}

void ResetFastSeam() { running.reset(); }
