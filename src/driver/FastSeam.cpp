#include "driver/FastSeam.h"

#include <iostream>

#include "decision/Decision.h"
#include "deduce/Deduction.h"
#include "diagnose/Diagnose.h"
#include "driver/Report.h"
#include "fast/FastCore.h"
#include "fast/FastState.h"
#include "ground/Control.h"
#include "ground/Fatal.h"
#include "ground/Objects.h"
#include "ground/Options.h"
#include "ground/Timer.h"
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
}

}  // namespace

SearchResult RunFastCore(double& buildTime, double& searchTime) {
  if (ReportFd >= 0)
    Heartbeat = [] {
      SyncCounters();
      WriteRecord(CountersRecord("progress"));
    };
  const int clauses = NumClauses;
  if (EmptyClauseRead) EmptyClauseInInput();
  if (!FastLoad()) InitialUnitConflict();
  if (!SummarizedOutput)
    std::cout << "\nFast core: " << clauses << " clauses, " << Fast.binaries << " binary, " << Fast.arena.size()
              << " arena words\n";
  buildTime = TheTimer->Elapsed(Timer::Mode::Lap);
  if (!SummarizedOutput) std::cout << "\nFinished Building.. " << buildTime << " sec, now solving.. \n";

  TheTimer->Elapsed(Timer::Mode::Start);
  SearchResult result = FastSearch();
  searchTime = TheTimer->Elapsed(Timer::Mode::Lap);
  // A stop asked for by a front end ends the search like its time limit.
  if (result != SearchResult::TimeOut && (searchTime > static_cast<double>(TimeLimit) || StopRequested))
    result = SearchResult::TimeOut;
  SyncCounters();
  if (result == SearchResult::Sat)
    for (int v = 1; v <= NumVars; ++v) Vars.VarValue[v] = static_cast<signed char>(FastModelValue(v));
  return result;
}
