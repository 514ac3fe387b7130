// The fast core's making, its tables, the loading of a formula and the
// search loop (with or without assumptions).
#include <algorithm>

#include "fast/Solver.h"
#include "ground/Fatal.h"
#include "ground/Proof.h"

namespace fast {

Solver::Solver(const Config& config) : cfg(config) {
  GrowTables(0);
  RestartClock();
}

void Solver::GrowTables(int vars) {
  numVars = vars;
  const std::size_t n = static_cast<std::size_t>(vars) + 1;
  value.resize(2 * n, 0);
  watches.resize(2 * n);
  level.resize(n, 0);
  reason.resize(n, kNoReason);
  savedPhase.resize(n, 0);
  if (cfg.target) targetPhase.resize(n, 0);
  seen.resize(n, 0);
  activity.resize(n, 0.0);
  heapPos.resize(n, -1);
  trailPos.resize(n, 0);
  if (!bestPhase.empty()) bestPhase.resize(n, 0);
  if (!pbOccurs.empty()) pbOccurs.resize(2 * n);
}

bool Solver::LimitReached() {
  if (clock.LapExceeds(cfg.timeLimit)) return true;
  return terminateHook && terminateHook();
}

bool Solver::AddInputClause(std::vector<Lit>& c) {
  // Repeated literals merge; a literal beside its negation makes a tautology.
  std::sort(c.begin(), c.end());
  c.erase(std::unique(c.begin(), c.end()), c.end());
  for (std::size_t k = 1; k < c.size(); ++k)
    if (c[k] == Neg(c[k - 1])) return true;
  // Literals false at level 0 stay in the clause (the proof knows it as it is
  // read); the watches go to literals that are not false, when there are.
  std::stable_partition(c.begin(), c.end(), [this](Lit l) { return value[l] >= 0; });
  if (c.empty()) return false;
  const signed char v0 = value[c[0]];
  if (v0 < 0) return false;  // every literal false
  if (c.size() == 1 || (v0 == 0 && value[c[1]] < 0)) {
    // Unit now: assert it at level 0 (a stored clause keeps its watches on c[0], c[1]).
    if (c.size() == 2)
      AddBinary(c[0], c[1]);
    else if (c.size() > 2)
      WatchClause(NewClause(c.data(), static_cast<uint32_t>(c.size()), false, 0));
    if (v0 == 0) Assign(c[0], kNoReason);
    return true;
  }
  if (c.size() == 2)
    AddBinary(c[0], c[1]);
  else
    WatchClause(NewClause(c.data(), static_cast<uint32_t>(c.size()), false, 0));
  return true;
}

void Solver::BeginLoad(int vars) {
  GrowTables(vars);
  trail.reserve(static_cast<std::size_t>(vars) + 1);
}

void Solver::LoadClause(const int* lits, std::size_t size) {
  std::vector<Lit>& c = loadScratch;
  c.clear();
  for (std::size_t k = 0; k < size; ++k) c.push_back(LitOf(lits[k]));
  if (refuted) return;
  // Level-0 implications as the clauses come: the watches of the next
  // clause then see every fact so far.
  refuted = !AddInputClause(c) || !Propagate();
}

bool Solver::EndLoad() {
  reduceStep = cfg.reduceInterval;
  reduceAt = cfg.reduceInterval;
  modeSwitchAt = 0;
  rephaseAt = cfg.firstRephase;
  InitHeap(cfg.seed);
  std::vector<Lit>().swap(loadScratch);
  return !refuted;
}

Result Solver::Solve() {
  std::vector<Lit> core;
  return Solve({}, core);
}

Result Solver::Solve(const std::vector<Lit>& assumptions, std::vector<Lit>& core, long long conflictLimit) {
  for (Lit lit : assumptions)
    if (lit < 2 || VarOf(lit) > static_cast<uint32_t>(numVars))
      CheckFailed("fast/Search", "Solve", "assumptions over variables 1..numVars");
  if (proof != nullptr && !assumptions.empty()) CheckFailed("fast/Search", "Solve", "no proof under assumptions");
  core.clear();
  if (refuted) return Result::Unsat;
  long long limit = cfg.conflictLimit;
  if (conflictLimit >= 0 && (limit < 0 || conflictLimit < limit)) limit = conflictLimit;
  if (limit >= 0 && stats.conflicts >= limit) return Result::Unknown;
  if (cfg.keepTrail) {
    // Levels 1..DecisionLevel() that are assumption levels hold the last
    // search's assumptions in order: those that come again in the same
    // places stay, with everything they implied.
    const std::size_t most =
        std::min({static_cast<std::size_t>(DecisionLevel()), lastAssumptions.size(), assumptions.size()});
    std::size_t same = 0;
    while (same < most && assumptions[same] == lastAssumptions[same]) ++same;
    Backtrack(static_cast<int>(same));
    lastAssumptions.assign(assumptions.begin(), assumptions.end());
  } else {
    Backtrack(0);
  }
  if (cfg.simplify && !simplifyTried) {
    // Preprocessing before the first search, at level 0, the assumptions
    // frozen.
    Backtrack(0);
    simplifyTried = true;
    for (Lit lit : assumptions) Freeze(VarOf(lit));
    if (!Simplify()) return Result::Unsat;
  }
  for (Lit lit : assumptions)
    if (Eliminated(VarOf(lit))) CheckFailed("fast/Search", "Solve", "no assumption over an eliminated variable");
  for (;;) {
    if (!Propagate()) {
      if (!AnalyzeConflict()) {
        refuted = true;
        if (proof != nullptr) proof->EmptyClause();
        return Result::Unsat;
      }
      if (limit >= 0 && stats.conflicts >= limit) return Result::Unknown;
      if (LimitReached()) return Result::Unknown;
      continue;
    }
    if (RestartDue()) Restart();
    if (ReduceDue()) {
      Restart();
      Reduce();
    }
    // The assumptions first, one level each; a level stays empty when its
    // assumption already holds.
    bool decided = false;
    while (!decided && static_cast<std::size_t>(DecisionLevel()) < assumptions.size()) {
      const Lit a = assumptions[static_cast<std::size_t>(DecisionLevel())];
      if (value[a] < 0) {
        FinalCore(a, core);
        return Result::Unsat;
      }
      levelStart.push_back(static_cast<uint32_t>(trail.size()));
      if (value[a] == 0) {
        ++stats.decisions;
        Assign(a, kNoReason);
        decided = true;
      }
    }
    // An assumption's level costs no more than a propagation: the limits
    // are looked at after the decisions of the search only.
    if (decided) continue;
    if (!Decide()) {
      if (!extension.empty()) ExtendModel();
      return Result::Sat;
    }
    if (LimitReached()) return Result::Unknown;
  }
}

}  // namespace fast
