#include "driver/FastSeam.h"

#include <iostream>
#include <string>
#include <vector>

#include "decision/Decision.h"
#include "deduce/Deduction.h"
#include "diagnose/Diagnose.h"
#include "driver/Report.h"
#include "fast/CoreGuided.h"
#include "fast/FastCore.h"
#include "fast/FastState.h"
#include "ground/Control.h"
#include "ground/Fatal.h"
#include "ground/Objects.h"
#include "ground/Options.h"
#include "ground/Timer.h"
#include "optimize/Solve.h"
#include "pb/PBConst.h"
#include "pb/PbProblem.h"
#include "state/SolverState.h"

namespace {

int Clamp(long long n) { return n > 2147483647LL ? 2147483647 : static_cast<int>(n); }

// The fast core's counters on the report's lines: decisions, implications
// (literals assigned with a reason), backtracks (conflicts), NCR backtracks
// (backjumps over more than one level) and the longest jump, learned clauses
// with their sizes, deletions, restarts, lookups (arena clauses visited by
// propagation), inserts and removals (watches moved), heap deletions
// (variables taken off the decision heap).
void SyncCounters() {
  const FastCounters& s = Fast.stats;
  TheDecision->decisionCount = s.decisions;
  TheDecision->heapDeletions = static_cast<uint32_t>(s.heapPops);
  TheDeduction->implications = s.propagations;
  TheDeduction->lookups = s.visits;
  TheDeduction->inserts = s.watchMoves;
  TheDeduction->removals = s.watchMoves;
  TheDiagnose->backtracks = s.conflicts;
  TheDiagnose->ncrBacktracks = Clamp(s.backjumps);
  TheDiagnose->ncrClause = Clamp(s.backjumps);
  TheDiagnose->maxJumpClause = Clamp(s.maxJump);
  TheDiagnose->learnedCount = Clamp(s.learned);
  TheDiagnose->totalLearnedLits = static_cast<double>(s.learnedLits);
  TheDiagnose->minLearnedSize = s.minLearned;
  TheDiagnose->maxLearnedSize = s.maxLearned;
  TheDiagnose->deletedClauses = Clamp(s.deleted);
  RestartCount = Clamp(s.restarts);
  // The PB lines of the report and the records read an (empty) store of
  // the specified core's kind: it carries the fast core's PB counters.
  if (UsePB) {
    if (ThePBConst == nullptr) ThePBConst = new PBConst();
    ThePBConst->numPBImpl = Clamp(s.pbImplied);
    ThePBConst->numPBConflicts = Clamp(s.pbConflicts);
    ThePBConst->maxLitsInPBConflict = Clamp(s.pbLongestConflict);
  }
}

// The objective's side that the optimisation tightens: its number in the
// fast core, and how the normalised objective's value (the sum of the
// coefficients of its true literals, which the report calls the best
// solution) maps onto that constraint's bound.
struct FastObjective {
  int index = -1;         // the objective among the problem's constraints
  bool minimise = false;  // an SE objective goes down, a GE one up
  bool fixed = false;     // an E objective: its first value is the best
  uint32_t side = 0;      // the fast core's constraint to tighten
  int64_t total = 0;      // the sum of the objective's coefficients
  std::vector<FastTerm> terms;
};

// The problem's constraints in the fast core, each side as  sum >= bound:
// a GE side as it is, an SE side  sum c·l <= g  as  sum c·(not l) >= total - g.
// A side that can never hold ends the run as the specified core's reader does.
void LoadPbProblem(const PbProblem& problem, FastObjective& objective) {
  std::vector<FastTerm> terms, negated;
  for (std::size_t k = 0; k < problem.constraints.size(); ++k) {
    const PbConstraint& c = problem.constraints[k];
    terms.clear();
    negated.clear();
    for (const PbTerm& t : c.lits) {
      terms.push_back(FastTerm{t.coef, t.positive ? t.var : -t.var});
      negated.push_back(FastTerm{t.coef, t.positive ? -t.var : t.var});
    }
    const bool isObjective = IncrementalPB && static_cast<int>(k) == problem.objIndex;
    uint32_t which = 0;
    if (c.isGE && (c.goal > 0 || isObjective)) {
      if (!FastAddPb(terms, c.goal, which)) PBInfeasible();
      if (isObjective) objective.side = which;
    }
    if (c.isSE) {
      if (c.goal < 0) PBInfeasible();
      if (c.goal < c.totalSum || isObjective) {
        if (!FastAddPb(negated, c.goal >= c.totalSum ? 0 : c.totalSum - c.goal, which)) PBInfeasible();
        if (isObjective) objective.side = which;
      }
    }
    if (isObjective) {
      objective.index = static_cast<int>(k);
      objective.minimise = c.isSE;
      objective.fixed = c.isGE && c.isSE;
      objective.total = c.totalSum;
      objective.terms = terms;
    }
  }
}

int64_t ModelValue(const FastObjective& objective) {
  int64_t sum = 0;
  for (const FastTerm& t : objective.terms)
    if ((FastModelValue(t.lit > 0 ? t.lit : -t.lit) > 0) == (t.lit > 0)) sum += t.coef;
  return sum;
}

void TakeModel() {
  for (int v = 1; v <= NumVars; ++v) Vars.VarValue[v] = static_cast<signed char>(FastModelValue(v));
}

// A model better than every one before: recorded, printed under -a, and
// its phases decided first from now on.
void ReportModel(const FastObjective& objective, int64_t value, bool showGoal) {
  TakeModel();
  BestObjective = value;
  if (PrintAssignments) PrintAssignment();
  FastFollowModel();
  if (SummarizedOutput) return;
  std::cout << "SAT... Solution[" << objective.index << "] = " << value;
  if (showGoal)
    std::cout << " ... New Goal[" << objective.index << "] = " << (objective.minimise ? value - 1 : value + 1);
  std::cout << std::endl;
}

// Whether a model of this value is known optimal: no value is better, or
// it meets the bound proved by cores (`proved`, the least possible value
// when minimising, the greatest when maximising).
bool Unbeatable(const FastObjective& objective, int64_t value, int64_t proved) {
  if (objective.fixed) return true;
  return objective.minimise ? value <= proved : value >= proved;
}

// Linear search: every model found tightens the objective's bound past its
// value, the next search decides the model's phases first, and the clauses
// learned under a bound stay, since the bound only tightens.  Unsat after a
// model proves that model optimal.  A search may start from a model found
// before (haveModel, its value in BestObjective), and from a proved bound.
SearchResult OptimiseLinear(const FastObjective& objective, bool haveModel, int64_t proved) {
  const int index = objective.index;
  if (haveModel) {
    const int64_t value = BestObjective;
    if (!FastRaiseBound(objective.side, objective.minimise ? objective.total - (value - 1) : value + 1))
      return SearchResult::Unsat;
  }
  for (;;) {
    const SearchResult result = FastSearch();
    if (result != SearchResult::Sat) return result;
    const int64_t value = ModelValue(objective);
    if (Unbeatable(objective, value, proved)) {
      TakeModel();
      BestObjective = value;
      if (PrintAssignments) PrintAssignment();
      if (!SummarizedOutput) std::cout << "SAT... Best Solution[" << index << "] = " << value << std::endl;
      return SearchResult::Sat;
    }
    ReportModel(objective, value, true);
    const int64_t goal = objective.minimise ? value - 1 : value + 1;
    FastRaiseBound(objective.side, objective.minimise ? objective.total - goal : goal);
  }
}

// Core-guided search over the objective's literals, each weighing its
// coefficient when it costs: a true literal of a minimised objective, a
// false one of a maximised objective (whose value is then the total less
// the cost).  With a conflict budget (cores-linear) it hands over to linear
// search from its best model and its proved bound when the budget runs out.
SearchResult OptimiseByCores(const FastObjective& objective, long long budget) {
  std::vector<WeightedLit> terms;
  for (const FastTerm& t : objective.terms)
    terms.push_back(WeightedLit{LitOf(objective.minimise ? t.lit : -t.lit), t.coef});
  auto valueOf = [&](int64_t cost) { return objective.minimise ? cost : objective.total - cost; };
  bool haveModel = false;
  const CoreGuidedOutcome outcome = CoreGuidedMinimise(
      terms,
      [&](int64_t cost) {
        haveModel = true;
        ReportModel(objective, valueOf(cost), false);
      },
      budget);
  if (outcome.refuted) return SearchResult::Unsat;
  if (outcome.optimum) {
    if (!SummarizedOutput)
      std::cout << "UNS... Best Solution[" << objective.index << "] = " << BestObjective << std::endl;
    return SearchResult::Unsat;
  }
  if (budget < 0 || StopRequested || TheTimer->LapExceeds(static_cast<double>(TimeLimit))) return SearchResult::TimeOut;
  return OptimiseLinear(objective, haveModel, valueOf(outcome.lowerBound));
}

// Conflicts that cores-linear gives the cores before linear search.
constexpr long long kCoreBudget = 20000;

SearchResult Optimise(const FastObjective& objective) {
  if (objective.fixed || FastOpt == FastOptMode::Linear)
    return OptimiseLinear(objective, false, objective.minimise ? 0 : objective.total);
  return OptimiseByCores(objective, FastOpt == FastOptMode::Cores ? -1 : kCoreBudget);
}

}  // namespace

SearchResult RunFastCore(const std::string& fileName, double& buildTime, double& searchTime) {
  if (ReportFd >= 0)
    Heartbeat = [] {
      SyncCounters();
      WriteRecord(CountersRecord("progress"));
    };
  const int clauses = NumClauses;
  if (EmptyClauseRead) EmptyClauseInInput();
  if (!FastLoad()) InitialUnitConflict();
  FastObjective objective;
  if (UsePB) {
    LoadPbProblem(ReadPbProblem(fileName + ".pb", NumVars), objective);
    if (IncrementalPB && objective.index < 0) NoObjective();
  }
  if (!SummarizedOutput)
    std::cout << "\nFast core: " << clauses << " clauses, " << Fast.binaries << " binary, " << Fast.arena.size()
              << " arena words\n";
  buildTime = TheTimer->Elapsed(Timer::Mode::Lap);
  if (!SummarizedOutput) std::cout << "\nFinished Building.. " << buildTime << " sec, now solving.. \n";

  TheTimer->Elapsed(Timer::Mode::Start);
  SearchResult result = objective.index >= 0 ? Optimise(objective) : FastSearch();
  searchTime = TheTimer->Elapsed(Timer::Mode::Lap);
  // A stop asked for by a front end ends the search like its time limit.
  if (result != SearchResult::TimeOut && (searchTime > static_cast<double>(TimeLimit) || StopRequested))
    result = SearchResult::TimeOut;
  SyncCounters();
  if (result == SearchResult::Sat) TakeModel();
  return result;
}
