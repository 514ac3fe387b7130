#include "search/Search.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "decision/Decision.h"
#include "deduce/ClausePool.h"
#include "deduce/Deduction.h"
#include "diagnose/Diagnose.h"
#include "ground/Objects.h"
#include "ground/Options.h"
#include "ground/Progress.h"
#include "ground/Proof.h"
#include "ground/Random.h"
#include "ground/Timer.h"
#include "pb/PBConst.h"
#include "state/SolverState.h"

int RestartAt = 0;
int RestartPeriod = 0;
int RestartPeriodStep = 200;
int RestartCount = 0;
int ReductionCount = 0;

namespace {

// -S converted to int: truncation toward zero, clamped to the int range,
// NaN as 0.
int RestartSetting(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);
}

int SaturatingAdd(int a, int b) {
  long long sum = static_cast<long long>(a) + b;
  if (sum > INT_MAX) return INT_MAX;
  if (sum < INT_MIN) return INT_MIN;
  return static_cast<int>(sum);
}

// Under -u: the restarts so far by the Luby schedule and the backtrack
// count at which the next one comes.
long long lubyRestarts = 0;
long long lubyRestartAt = -1;

// The next restart under -u: unit backtracks times the next Luby term,
// saturating.
long long NextLubyRestart(long long now) {
  const long long term = LubyTerm(++lubyRestarts);
  const long long unit = LubyRestarts;
  if (term > (LLONG_MAX - now) / unit) return LLONG_MAX;
  return now + term * unit;
}

// Under -R: Clauses[0..formulaClauses) are the formula's; the rest are
// learned.  The next reduction comes once more than reduceAt are kept.
long long formulaClauses = -1;
long long reduceAt = 0;

// Clauses[k]'s index for every clause that is the reason of a literal at
// level 0, read from the pool as laid out: Clauses[0..NumInputClauses)
// from node 1 on, the last of them lowest, then the clauses learned since
// from InitialPoolTop + 1 on, in order.
std::vector<bool> LevelZeroReasons() {
  std::vector<bool> reason(Clauses.size(), false);
  std::vector<int> starts;  // pool start of each clause, in Clauses order
  starts.resize(Clauses.size());
  int index = 1;
  for (std::size_t c = static_cast<std::size_t>(NumInputClauses); c-- > 0;) {
    starts[c] = index;
    index += static_cast<int>(Clauses[c].size()) + 1;
  }
  index = InitialPoolTop + 1;
  for (std::size_t c = static_cast<std::size_t>(NumInputClauses); c < Clauses.size(); ++c) {
    starts[c] = index;
    index += static_cast<int>(Clauses[c].size()) + 1;
  }
  // Input clauses sit in descending order of start, learned ones ascending.
  std::vector<std::pair<int, std::size_t>> byStart;
  byStart.reserve(Clauses.size());
  for (std::size_t c = 0; c < Clauses.size(); ++c) byStart.emplace_back(starts[c], c);
  std::sort(byStart.begin(), byStart.end());
  for (int v : LevelVars[0]) {
    if (Vars.VarReasonKind[v] != ReasonKind::Clause || Vars.VarAntecedent[v] <= 0) continue;
    int first = Vars.VarAntecedent[v];
    while (first > 0 && LitPool[first - 1].var != 0) --first;
    const auto it = std::lower_bound(byStart.begin(), byStart.end(), std::make_pair(first, std::size_t{0}));
    if (it != byStart.end() && it->first == first) reason[it->second] = true;
  }
  return reason;
}

// At level 0: keeps the formula's clauses, every learned clause of at most
// two literals or of literal-block distance at most two, every reason of a
// level-0 literal, and of the other learned clauses the better half (lowest
// distance first, the newer first among equal ones).  The dropped clauses go
// to the proof as deletions; the pool is built again with the literal scores
// kept, and the level-0 implications are found again by the search's next
// deduction.
void ReduceLearnedClauses() {
  ++ReductionCount;
  const std::size_t formula = static_cast<std::size_t>(formulaClauses);
  const std::vector<bool> reason = LevelZeroReasons();
  ClauseLbd.resize(Clauses.size(), 0);
  std::vector<bool> keep(Clauses.size(), true);
  std::vector<uint32_t> candidates;
  for (std::size_t c = formula; c < Clauses.size(); ++c)
    if (Clauses[c].size() > 2 && ClauseLbd[c] > 2 && !reason[c]) candidates.push_back(static_cast<uint32_t>(c));
  std::sort(candidates.begin(), candidates.end(),
            [](uint32_t a, uint32_t b) { return ClauseLbd[a] != ClauseLbd[b] ? ClauseLbd[a] < ClauseLbd[b] : a > b; });
  for (std::size_t k = candidates.size() / 2; k < candidates.size(); ++k) {
    const ClauseRef dropped = Clauses[candidates[k]];
    if (ProofOn) ProofDelete(dropped.begin(), dropped.end());
    keep[candidates[k]] = false;
  }
  std::vector<uint32_t> order;
  std::vector<int> lbd;
  order.reserve(Clauses.size());
  lbd.reserve(Clauses.size());
  for (std::size_t c = 0; c < Clauses.size(); ++c)
    if (keep[c]) {
      order.push_back(static_cast<uint32_t>(c));
      lbd.push_back(ClauseLbd[c]);
    }
  Clauses.Permute(order);
  ClauseLbd.swap(lbd);

  FlushQueue();
  TheDiagnose->UndoLevel(0);
  CurrentDLevel = 0;
  const long long nodes = static_cast<long long>(Clauses.NumLiterals()) + static_cast<long long>(Clauses.size());
  BuildPool(static_cast<int>(nodes), false);
  TheDeduction->SetupUnitClauses();
  if (UsePB) {
    ThePBConst->findInitUnitLits(-1);
    for (int lit : ThePBConst->initUnitLits) TheDeduction->Enqueue(lit, ReasonKind::Clause);
  }
}

}  // namespace

// Term 2^m - 1 ends a block and is 2^(m-1); any other term k, with
// 2^(m-1) <= k < 2^m - 1, repeats term k - (2^(m-1) - 1), as far into the
// sequence as k is into the second half of its block.
void ResetSearchState() {
  lubyRestarts = 0;
  lubyRestartAt = -1;
  ReductionCount = 0;
  formulaClauses = -1;
  reduceAt = 0;
  ClauseLbd.clear();
  RestartAt = 0;
  RestartPeriod = 0;
  RestartPeriodStep = 200;
  RestartCount = 0;
}

void InitSearch() {
  // A first block of levels; a decision beyond it adds its level
  // (Decision::Push), so a header that declares more variables than the
  // clauses use costs no levels.
  const std::size_t firstLevels = std::min<std::size_t>(static_cast<std::size_t>(NumVars), 1023) + 1;
  if (LevelVars.size() < firstLevels) LevelVars.resize(firstLevels);
  SeedRandom(RandomSeed);
  RestartAt = RestartPeriod = RestartSetting(RandomRestart);
}

void Restart() {
  ++RestartCount;
  FlushQueue();
  for (int level = CurrentDLevel; level >= 1; --level) TheDiagnose->UndoLevel(level);
  CurrentDLevel = 0;
  fixedStartVar = 1;
}

SearchResult SearchLoop() {
  for (;;) {
    if (TheDeduction->Deduce() == DeduceResult::Conflict) {
      if (TheDiagnose->Backtrack()) return SearchResult::Unsat;
      continue;
    }
    if (TheDecision->Decide()) return SearchResult::Sat;
    if (LubyRestarts > 0) {
      // The Luby schedule takes the place of -S's: plain restarts, with no
      // random decisions after them.
      const long long now = TheDiagnose->backtracks;
      if (lubyRestartAt < 0) lubyRestartAt = NextLubyRestart(now);
      if (now >= lubyRestartAt) {
        lubyRestartAt = NextLubyRestart(now);
        Restart();
        ProgressMark(Progress::Restart);
      }
    } else if (TheDiagnose->backtracks > RestartAt && RandomRestart != 0.0) {
      RestartAt = SaturatingAdd(RestartAt, RestartPeriod);
      RestartPeriod = SaturatingAdd(RestartPeriod, RestartPeriodStep);
      Restart();
      ProgressMark(Progress::Restart);
      TheDecision->randomDecisionsLeft = 3;
      fixedStartVar = 1;
    }
    if (ReduceLearned > 0 && !(IncrementalPB && UsePB)) {
      if (formulaClauses < 0) {
        formulaClauses = NumInputClauses;
        reduceAt = ReduceLearned;
      }
      if (static_cast<long long>(Clauses.size()) - formulaClauses > reduceAt) {
        Restart();
        ReduceLearnedClauses();
        reduceAt += ReduceLearned / 2 + 1;
        continue;
      }
    }
    if (TheTimer->LapExceeds(static_cast<double>(TimeLimit))) return SearchResult::TimeOut;
  }
}
