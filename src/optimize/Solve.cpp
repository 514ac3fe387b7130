// Solve: the level-0 setup and the search, once, or under -I in a loop that
// moves the objective's goal after every search.
//
// Whenever the current assignment is not the solution just found (after an
// unsatisfiable search, or at level 0 after a restart), the values recorded,
// compared and printed are those of the last real solution (bestFound),
// never the objective's sums under the leftover assignment.
#include "optimize/Solve.h"

#include <iostream>
#include <memory>
#include <optional>

#include "decision/Decision.h"
#include "deduce/ClausePool.h"
#include "deduce/Deduction.h"
#include "diagnose/Diagnose.h"
#include "ground/Control.h"
#include "ground/Fatal.h"
#include "ground/Objects.h"
#include "ground/Options.h"
#include "ground/Progress.h"
#include "ground/Timer.h"
#include "pb/PBConst.h"
#include "search/Search.h"
#include "state/SolverState.h"

long long BestObjective = -1;

void ResetOptimizeState() { BestObjective = -1; }

namespace {

PB_CONSTRAINT& Objective() { return ThePBConst->PBConstraints[ThePBConst->objIndex]; }

void EnqueueInitUnitLits(int index) {
  ThePBConst->findInitUnitLits(index);
  for (int lit : ThePBConst->initUnitLits) TheDeduction->Enqueue(lit, ReasonKind::Clause);
}

long long Half(long long s, bool roundDown) { return roundDown ? s / 2 : (s + 1) / 2; }

// What the optimization loop does after a search: search again, or end
// Solve with a result.
using NextStep = std::optional<SearchResult>;
constexpr std::nullopt_t kSearchAgain = std::nullopt;

// The optimization loop's state between two searches.
class OptimizeLoop {
 public:
  explicit OptimizeLoop(void (*printAssignment)())
      : G(Objective()), index(ThePBConst->objIndex), printAssignment(printAssignment) {
    bestFound = G.totalSum;
    failedGoal = G.isGE ? static_cast<long long>(G.totalSum) + 1 : -1;
  }

  // -N: true when the goal can no longer be reached.
  bool GoalUnreachable() {
    bool unreachable;
    if (G.isSE) {
      ThePBConst->objectiveLowerBound();
      unreachable = G.goal < ThePBConst->objLowerBound;
    } else {
      unreachable = G.goal > G.totalSum;
    }
    if (unreachable) std::cout << "UNS.. goal " << G.goal << " can never be reached. return" << std::endl;
    return unreachable;
  }

  // After a search that found a solution.  The search reports a solution
  // only when every variable of the objective has a value (under -v too,
  // where unlisted variables may stay unassigned), so trueSum is its value.
  NextStep AfterSolution() {
    if (PrintAssignments) printAssignment();
    if (LevelVars.size() < 2 || LevelVars[1].empty()) {
      RecordBest(-1);
      std::cout << "SAT... All implied @ lev 0  ... Best Solution[" << index << "] = " << G.trueSum << std::endl;
      return SearchResult::Sat;
    }
    bestFound = G.trueSum;
    haveSolution = true;
    const int oldGoal = G.goal;
    bool changed;
    if (!BinarySearch) {
      changed = ThePBConst->tightenGoal(index);
    } else if (NothingBetween()) {
      changed = false;
    } else {
      const long long s = failedGoal >= 0 ? bestFound + failedGoal : bestFound;
      changed = ThePBConst->setGoal(index, Half(s, G.isSE));
    }
    if (G.goal == oldGoal) changed = false;  // a goal that did not move ends the loop
    if (!changed) {
      RecordBest(-1);
      if (!SummarizedOutput) std::cout << "SAT... Best Solution[" << index << "] = " << G.trueSum << std::endl;
      return SearchResult::Sat;
    }
    RecordBest(-1);
    if (!SummarizedOutput)
      std::cout << "SAT... Solution[" << index << "] = " << G.trueSum << " ... New Goal[" << index << "] = " << G.goal
                << std::endl;
    if (NoRestartOnGoal && ThePBConst->objectiveMaxLevel() >= 1) {
      BacktrackToObjective();
      return kSearchAgain;
    }
    Restart();
    return ArmNewGoal();
  }

  // After a search that found none (or an unreachable goal under -H -N).
  NextStep AfterFailure() {
    if (!BinarySearch || !haveSolution) return SearchResult::Unsat;
    for (;;) {
      failedGoal = G.goal;
      if (G.isGE && bestFound > failedGoal) return SearchResult::Unsat;
      const long long gap = bestFound - failedGoal;
      if (gap >= -1 && gap <= 1) {
        RecordBest(static_cast<int>(bestFound));
        std::cout << "UNS... Best Solution[" << index << "] = " << bestFound << std::endl;
        return SearchResult::Unsat;
      }
      const long long mid = (bestFound + failedGoal) / 2;
      if (!ThePBConst->setGoal(index, mid, bestFound)) {
        RecordBest(static_cast<int>(bestFound));
        std::cout << "UNS... Best Solution[" << index << "] = " << bestFound << std::endl;
        return SearchResult::Unsat;
      }
      std::cout << "UNS... Solution[" << index << "] = " << bestFound << " ... New Goal[" << index << "] = " << G.goal
                << std::endl;
      RebuildForNewGoal(true);
      Restart();
      if (ThePBConst->checkStatusPB(index, false) == PB_CONFLICT) {
        // The looser goal already fails at level 0: it is one more failed
        // goal, and the search between it and the best solution goes on.
        std::cout << " This GOAL is UNS... break! - does this ever get called?\n" << std::flush;
        continue;
      }
      EnqueueInitUnitLits(index);
      return kSearchAgain;
    }
  }

  bool haveSolution = false;

 private:
  bool NothingBetween() const {
    return (G.isSE && bestFound - failedGoal == 1) || (G.isGE && failedGoal - bestFound == 1);
  }

  // The assignment is level 0 only.
  NextStep ArmNewGoal() {
    if (!BinarySearch) {
      if (ThePBConst->checkStatusPB(index, false) == PB_CONFLICT) {
        std::cout << "UNS... Goal Impossible    ... return\n" << std::flush;
        return SearchResult::Unsat;
      }
    } else {
      while (ThePBConst->checkStatusPB(index, false) == PB_CONFLICT) {
        failedGoal = G.goal;
        const long long mid = Half(bestFound + failedGoal, G.isSE);
        if (NothingBetween() || !ThePBConst->setGoal(index, mid, bestFound)) {
          RecordBest(static_cast<int>(bestFound));
          if (!SummarizedOutput) std::cout << "SAT... Best Solution[" << index << "] = " << bestFound << std::endl;
          break;
        }
        if (!SummarizedOutput)
          std::cout << "UNS... Goal Impossible    ... "
                    << "New Goal[" << index << "] = " << G.goal << std::endl;
      }
    }
    EnqueueInitUnitLits(index);
    return kSearchAgain;
  }

  // -C: take back the levels that decided the objective, from its deepest one
  // down, until the objective under the new goal is neither violated nor
  // forcing, or level 1 is reached.
  void BacktrackToObjective() {
    int level = ThePBConst->objectiveMaxLevel();
    for (;;) {
      FlushQueue();  // drop the decision an earlier step queued
      TheDiagnose->BacktrackToLevel(level);
      const unsigned char st = ThePBConst->checkStatusPB(index, false);
      if (st != PB_CONFLICT && st != PB_IMPLYING) return;
      if (CurrentDLevel == 1) return;
      --CurrentDLevel;
      level = CurrentDLevel;
    }
  }

  PB_CONSTRAINT& G;
  const int index;
  void (*const printAssignment)();
  long long bestFound;
  long long failedGoal;
};

}  // namespace

void RecordBest(long long value) {
  if (ThePBConst == nullptr || ThePBConst->objIndex < 0) return;  // no objective
  PB_CONSTRAINT& G = Objective();
  if (value == -1) value = G.trueSum;
  if (G.isGE) {
    if (value > BestObjective || BestObjective == -1) BestObjective = value;
  } else if (G.isSE) {
    if (value < BestObjective || BestObjective == -1) BestObjective = value;
  }
}

void RebuildForNewGoal(bool dropLearned) {
  ProgressMark(Progress::Rebuild);
  FlushQueue();
  ++RestartCount;
  if (dropLearned) DropLearnedClauses();
  for (int level = CurrentDLevel; level >= 0; --level) TheDiagnose->UndoLevel(level);
  CurrentDLevel = 0;
  const long long nodes = static_cast<long long>(Clauses.NumLiterals()) + static_cast<long long>(Clauses.size());
  BuildPool(static_cast<int>(nodes));
  TheDeduction->SetupUnitClauses();
  if (UsePB) EnqueueInitUnitLits(-1);
}

SearchResult Solve(double& searchTime, void (*printAssignment)()) {
  const bool optimizing = IncrementalPB && UsePB;
  // Owned by scope: a fatal exit that unwinds (fuzzing builds) frees it too.
  std::unique_ptr<OptimizeLoop> loop;
  if (optimizing) loop = std::make_unique<OptimizeLoop>(printAssignment);
  // Only the optimisation loop and the learned-clause reduction (-R) read
  // learned clauses back from the list.
  KeepLearnedClauses = optimizing || ReduceLearned > 0;

  // The empty clause refutes the formula before any unit clause is queued.
  if (EmptyClauseRead) EmptyClauseInInput();
  TheDeduction->SetupUnitClauses();
  if (TheDeduction->Deduce() == DeduceResult::Conflict) InitialUnitConflict();
  if (UsePB) EnqueueInitUnitLits(-1);
  if (optimizing && GoalBoundCheck && Objective().isSE) ThePBConst->loadObjectiveCoefs();

  for (;;) {
    bool searched = true;
    SearchResult result = SearchResult::Unsat;
    if (optimizing && GoalBoundCheck && loop->GoalUnreachable()) {
      if (!BinarySearch) return SearchResult::Unsat;
      // Under binary search an unreachable goal is a failed attempt that
      // learned nothing: the search between it and the best solution goes on.
      FlushQueue();
      NumInputClauses = static_cast<int>(Clauses.size());
      searched = false;
    }
    if (searched) {
      NumInputClauses = static_cast<int>(Clauses.size());
      TheTimer->Elapsed(Timer::Mode::Start);
      result = SearchLoop();
      searchTime += TheTimer->Elapsed(Timer::Mode::Lap);
      // A stop asked for by a front end ends the search like its time limit,
      // never as a failed goal.
      if (searchTime > static_cast<double>(TimeLimit) || StopRequested) return SearchResult::TimeOut;
    }
    if (!optimizing) return result;
    const NextStep next = result == SearchResult::Sat ? loop->AfterSolution() : loop->AfterFailure();
    if (next) return *next;
  }
}
