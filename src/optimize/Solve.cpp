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

#include "decision/Decision.h"
#include "deduce/Deduction.h"
#include "diagnose/Diagnose.h"
#include "driver/Fatal.h"
#include "driver/Objects.h"
#include "driver/Options.h"
#include "driver/Report.h"
#include "driver/Search.h"
#include "driver/Timer.h"
#include "pb/PBConst.h"
#include "state/CnfReader.h"
#include "state/SolverState.h"

int BestObjective = -1;

void ResetOptimizeState() { BestObjective = -1; }

namespace {

PB_CONSTRAINT& Objective() { return ThePBConst->PBConstraints[ThePBConst->objIndex]; }

void EnqueueInitUnitLits(int index) {
  ThePBConst->findInitUnitLits(index);
  for (int lit : ThePBConst->initUnitLits) TheDeduction->Enqueue(lit, kReasonClause);
}

long long Half(long long s, bool roundDown) { return roundDown ? s / 2 : (s + 1) / 2; }

// The optimization loop's state between two searches.
class OptimizeLoop {
 public:
  OptimizeLoop() : G(Objective()), index(ThePBConst->objIndex) {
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

  // Result 1 of a search.  Returns 0 to search again, else Solve's result.
  // The search answers 1 only when every variable of the objective has a
  // value (under -v too, where unlisted variables may stay unassigned), so
  // trueSum is the solution's value.
  int AfterSolution() {
    if (PrintAssignments) PrintAssignment();
    if (LevelVars.size() < 2 || LevelVars[1].empty()) {
      RecordBest(-1);
      std::cout << "SAT... All implied @ lev 0  ... Best Solution[" << index << "] = " << G.trueSum << std::endl;
      return 1;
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
      return 1;
    }
    RecordBest(-1);
    if (!SummarizedOutput)
      std::cout << "SAT... Solution[" << index << "] = " << G.trueSum << " ... New Goal[" << index
                << "] = " << G.goal << std::endl;
    if (NoRestartOnGoal && ThePBConst->objectiveMaxLevel() >= 1) {
      BacktrackToObjective();
      return 0;
    }
    Restart();
    return ArmNewGoal();
  }

  // Result 2 of a search (or an unreachable goal under -H -N).
  int AfterFailure() {
    if (!BinarySearch || !haveSolution) return 2;
    for (;;) {
      failedGoal = G.goal;
      if (G.isGE && bestFound > failedGoal) return 2;
      const long long gap = bestFound - failedGoal;
      if (gap >= -1 && gap <= 1) {
        RecordBest(static_cast<int>(bestFound));
        std::cout << "UNS... Best Solution[" << index << "] = " << bestFound << std::endl;
        return 2;
      }
      const long long mid = (bestFound + failedGoal) / 2;
      if (!ThePBConst->setGoal(index, mid, bestFound)) {
        RecordBest(static_cast<int>(bestFound));
        std::cout << "UNS... Best Solution[" << index << "] = " << bestFound << std::endl;
        return 2;
      }
      std::cout << "UNS... Solution[" << index << "] = " << bestFound << " ... New Goal[" << index
                << "] = " << G.goal << std::endl;
      RebuildForNewGoal(true);
      Restart();
      if (ThePBConst->checkStatusPB(index, false) == PB_CONFLICT) {
        // The looser goal already fails at level 0: it is one more failed
        // goal, and the search between it and the best solution goes on.
        std::cout << " This GOAL is UNS... break! - does this ever get called?\n" << std::flush;
        continue;
      }
      EnqueueInitUnitLits(index);
      return 0;
    }
  }

  bool haveSolution = false;

 private:
  bool NothingBetween() const {
    return (G.isSE && bestFound - failedGoal == 1) || (G.isGE && failedGoal - bestFound == 1);
  }

  // The assignment is level 0 only.  Returns 0 to search again, else Solve's result.
  int ArmNewGoal() {
    if (!BinarySearch) {
      if (ThePBConst->checkStatusPB(index, false) == PB_CONFLICT) {
        std::cout << "UNS... Goal Impossible    ... return\n" << std::flush;
        return 2;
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
          std::cout << "UNS... Goal Impossible    ... " << "New Goal[" << index << "] = " << G.goal << std::endl;
      }
    }
    EnqueueInitUnitLits(index);
    return 0;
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
  long long bestFound;
  long long failedGoal;
};

}  // namespace

void RecordBest(int value) {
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
  if (!SummarizedOutput) std::cout << "|" << std::flush;
  FlushQueue();
  ++RestartCount;
  if (dropLearned && Clauses.size() > static_cast<std::size_t>(NumInputClauses))
    Clauses.Truncate(static_cast<std::size_t>(NumInputClauses));
  const long long nodes = static_cast<long long>(Clauses.NumLiterals()) + static_cast<long long>(Clauses.size());
  InitialPoolTop = static_cast<int>(nodes);
  for (int level = CurrentDLevel; level >= 0; --level) TheDiagnose->UndoLevel(level);
  for (int v = 1; v <= NumVars; ++v) {
    Vars.PosPointers[v].clear();
    Vars.NegPointers[v].clear();
  }
  CurrentDLevel = 0;
  TheDecision->ResetScores();
  LitPool.assign(static_cast<std::size_t>(InitialPoolTop) + 5, LitNode{0, 0, false});
  TheCnfReader->BuildLitPool();
  if (UsePB && DecisionHeuristic == 1) ThePBConst->addPBLiteralScores();
  PoolTop = InitialPoolTop;
  NumInputClauses = static_cast<int>(Clauses.size());
  TheDeduction->SetupUnitClauses();
  if (UsePB) EnqueueInitUnitLits(-1);
}

int Solve(double& searchTime) {
  const bool optimizing = IncrementalPB && UsePB;
  // Owned by scope: a fatal exit that unwinds (fuzzing builds) frees it too.
  std::unique_ptr<OptimizeLoop> loop;
  if (optimizing) loop = std::make_unique<OptimizeLoop>();
  // Only the optimisation loop reads learned clauses back from the list.
  TheDiagnose->keepLearnedClauses = optimizing;

  // The empty clause refutes the formula before any unit clause is queued.
  if (EmptyClauseRead) {
    std::cout << "Empty clause in the input.. UNS instance .. exit\n";
    FatalExit(1);
  }
  TheDeduction->SetupUnitClauses();
  if (TheDeduction->Deduce() == 1) {
    std::cout << "CONFLICT... by Initial Unit Lits.. UNS instance .. exit\n";
    FatalExit(1);
  }
  if (UsePB) EnqueueInitUnitLits(-1);
  if (optimizing && GoalBoundCheck && Objective().isSE) ThePBConst->loadObjectiveCoefs();

  for (;;) {
    bool searched = true;
    int result = 2;
    if (optimizing && GoalBoundCheck && loop->GoalUnreachable()) {
      if (!BinarySearch) return 2;
      // Under binary search an unreachable goal is a failed attempt that
      // learned nothing: the search between it and the best solution goes on.
      FlushQueue();
      NumInputClauses = static_cast<int>(Clauses.size());
      searched = false;
    }
    if (searched) {
      NumInputClauses = static_cast<int>(Clauses.size());
      TheTimer->Elapsed(1);
      result = SearchLoop();
      searchTime += TheTimer->Elapsed(2);
      if (searchTime > static_cast<double>(TimeLimit)) return 3;
    }
    if (!optimizing) return result;
    const int next = result == 1 ? loop->AfterSolution() : loop->AfterFailure();
    if (next != 0) return next;
  }
}
