// The fast core: a conflict-driven search over clauses and PB constraints,
// one whole search per fast::Solver object.  Several solvers live in one
// process, each in its own thread if need be: a solver owns all of its state
// (below) and shares nothing with another one, nor with the specified core
// beside it (search/), but for the fatal exits of failed internal checks and
// the signal-set stop request of a run driven by a front end.
//
// Encodings:
//   variable  uint32_t 1..numVars; per-variable vectors have numVars+1 entries,
//             entry 0 is never a variable
//   literal   Lit = 2*v + (1 if negative); per-literal vectors have 2*numVars+2
//             entries; literals 0 and 1 are never used
//   value     signed char per literal: 1 true, -1 false, 0 unassigned (a
//             literal and its negation always hold opposite values)
//   level     int per variable, meaningful only while the variable is assigned
//
// Textbook names: `trail` is the assignment stack and also the propagation
// queue (the literals from `propagated` on are still to be propagated),
// `arena` holds the clauses, `watches` are the two-watched-literal lists.
//
// The operations are spread over one file per activity: Arena.cpp,
// Watches.cpp, Propagate.cpp, Pb.cpp, Analyze.cpp, Decide.cpp, Backtrack.cpp,
// Restart.cpp, Reduce.cpp, Search.cpp (loading and the search loop) and
// Incremental.cpp (variables and clauses added between searches, searches
// under assumptions).  The optimisation strategies sit on the public
// interface, in Optimise.cpp and CoreGuided.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fast/Config.h"
#include "ground/Timer.h"

class ProofWriter;

namespace fast {

using Lit = uint32_t;

inline Lit LitOf(int dimacs) {
  return dimacs > 0 ? static_cast<Lit>(dimacs) << 1 : (static_cast<Lit>(-dimacs) << 1) | 1u;
}
inline int DimacsOf(Lit l) { return (l & 1u) ? -static_cast<int>(l >> 1) : static_cast<int>(l >> 1); }
inline uint32_t VarOf(Lit l) { return l >> 1; }
inline Lit Neg(Lit l) { return l ^ 1u; }

// ---------------------------------------------------------------- reasons
// Why a literal is on the trail, in 32 bits.  The two top bits say which kind:
//   00  a clause of the arena: the value is its reference (offset); the
//       implied literal is the clause's first literal
//   01  a binary clause: the low bits are the clause's other literal, which
//       is false (binary clauses live only in the watch lists)
//   10  an outside constraint (for PB constraints with a slack counter): the
//       low bits name it; conflict analysis asks ExplainOutside for a clause
//       that implies the literal, as a clause of the arena would give it
//   11  no reason: a decision, or a fact of level 0 whose clause may be gone
constexpr uint32_t kReasonKindMask = 3u << 30;
constexpr uint32_t kBinaryReason = 1u << 30;
constexpr uint32_t kOutsideReason = 2u << 30;
constexpr uint32_t kNoReason = ~0u;
inline uint32_t BinaryReason(Lit other) { return kBinaryReason | other; }

// ---------------------------------------------------------------- watches
// One entry of a watch list: the clause and a blocking literal.  A long clause
// is listed under each of its first two literals (its watches); the blocker
// is another literal of the clause, and while it is true the clause is
// satisfied and propagation skips it without touching the arena.  A binary
// clause (a b) is held only here, as {kBinaryWatch, b} under a and
// {kBinaryWatch, a} under b: its "blocker" is the other literal.
//
// The invariant, after propagation has finished without a conflict: no
// clause is falsified, none is unit with its last literal unassigned; a
// watched literal is false only if the clause has a true literal assigned
// no later; every entry's clause is alive and lists the entry's literal
// among its first two, and its blocker is a literal of that clause.
struct Watch {
  uint32_t ref;  // arena reference, or kBinaryWatch
  Lit blocker;   // a literal of the clause other than the watched one
};
constexpr uint32_t kBinaryWatch = ~0u;

// ---------------------------------------------------------------- arena
// Clauses of three or more literals, one after another in `arena`, each
// referred to by the offset of its header (below 2^30):
//   arena[r]      size (number of literals)
//   arena[r + 1]  flags: bit 0 learned, bit 1 garbage (deleted, awaiting
//                 compaction), bits 2-3 `used` (recently met in conflict
//                 analysis, 0..2), bits 8-31 glue (LBD: distinct decision
//                 levels when learned, lowered when met again)
//   arena[r + 2 ...]  the literals; the first two are watched
// Learned clauses fall in three tiers by glue: core (glue <= coreGlue of the
// Config) stays for good, tier2 (glue <= tier2Glue) stays while it keeps
// being used, local is halved at each reduction by glue and size.
constexpr uint32_t kHeaderWords = 2;
constexpr uint32_t kLearnedFlag = 1u;
constexpr uint32_t kGarbageFlag = 2u;
constexpr uint32_t kUsedShift = 2;
constexpr uint32_t kUsedMask = 3u << kUsedShift;
constexpr uint32_t kGlueShift = 8;
constexpr uint32_t kMaxGlue = (1u << 24) - 1;

// ---------------------------------------------------------------- PB constraints
// A PB constraint  sum coef_i·lit_i >= bound  over the problem's literals,
// coefficients 1..2^63-1 whose sum fits in 64 bits (the reader checks it),
// bound in [1, sum of coefficients] (a constraint that always holds is not
// kept; one that never holds refutes the formula at level 0).  `slack` is
// the sum of the coefficients of the literals whose falsity has not been
// propagated, minus the bound: below 0 the constraint is violated, and every
// unassigned literal with a coefficient above it is implied.  A literal's
// falsity is counted when propagation takes it off the trail, and given back
// when backtracking takes back a literal that was propagated.
struct FastPb {
  int64_t bound = 0;
  int64_t slack = 0;
  int64_t total = 0;   // the sum of its coefficients
  uint32_t begin = 0;  // its terms: pbTerms[begin, begin + size)
  uint32_t size = 0;
  uint32_t falseCount = 0;  // its false literals counted in the slack, in
                            // trail order: pbFalse[begin, begin + falseCount)
  uint32_t glue = 0;        // a learned constraint's glue when learned
  uint32_t flags = 0;       // kPbLearned, kPbDead, its use (kPbUsedMask)
};
// A learned constraint (config().cuttingPlanes) is reduced as a learned
// clause is, by glue and recent use; a deleted one leaves a dead slot with
// no terms, which the next learned constraint takes.
constexpr uint32_t kPbLearned = 1u;
constexpr uint32_t kPbDead = 2u;
constexpr uint32_t kPbUsedShift = 2;
constexpr uint32_t kPbUsedMask = 3u << kPbUsedShift;
struct PbTermRef {
  int64_t coef;
  Lit lit;
};
struct PbOccur {
  uint32_t pb;   // the constraint
  int64_t coef;  // the literal's coefficient there
};

// ---------------------------------------------------------------- counters
// The counters of a solver, exact; the driver maps them onto the report's lines.
struct Stats {
  long long decisions = 0;          // decisions made
  long long conflicts = 0;          // conflicts analysed (a level-0 one included)
  long long propagations = 0;       // literals assigned with a reason
  long long visits = 0;             // arena clauses looked at by propagation
  long long watchMoves = 0;         // watches moved to another literal
  long long backjumps = 0;          // conflicts that took back more than one level
  long long maxJump = 0;            // most levels taken back by one conflict
  long long learned = 0;            // clauses learned (units and binaries included)
  long long learnedLits = 0;        // their literals, after minimisation
  long long minimizedLits = 0;      // literals removed by minimisation
  int minLearned = -1;              // shortest learned clause; -1 = none yet
  int maxLearned = 0;               // longest learned clause
  long long deleted = 0;            // clauses deleted by reduction and simplification
  long long restarts = 0;           // restarts (reductions begin with one)
  long long reductions = 0;         // reductions of the learned clauses
  long long heapPops = 0;           // variables taken off the decision heap
  long long pbImplied = 0;          // literals implied by PB constraints
  long long pbConflicts = 0;        // conflicts found in PB constraints
  long long pbLongestConflict = 0;  // most literals in a PB conflict's clause
  long long pbLearned = 0;          // PB constraints learned (counted in `learned` too)
  long long pbDeleted = 0;          // learned PB constraints deleted
};

// What preprocessing (Simplify.cpp) did, once, before the first search.
struct SimplifyStats {
  bool ran = false;             // it ran
  long long eliminated = 0;     // variables eliminated
  long long resolvents = 0;     // clauses added by elimination
  long long removed = 0;        // clauses removed with an eliminated variable
  long long subsumed = 0;       // clauses removed as subsumed
  long long strengthened = 0;   // literals removed by self-subsumption
  long long units = 0;          // facts found
  long long clausesBefore = 0;  // irredundant clauses before
  long long clausesAfter = 0;   // and after
  long long ticks = 0;          // effort spent, against the budget
  double seconds = 0.0;         // CPU time spent
};

// The answer of a search.
enum class Result {
  Sat,      // a full model (ModelValue) satisfying every constraint and assumption
  Unsat,    // no model (under the assumptions)
  Unknown,  // a limit was reached or the search was asked to stop
};

// A term of a PB constraint: a coefficient > 0 and a DIMACS literal.
struct Term {
  int64_t coef;
  int lit;
};

// ---------------------------------------------------------------- the solver
class Solver {
 public:
  explicit Solver(const Config& config = Config());
  Solver(const Solver&) = delete;
  Solver& operator=(const Solver&) = delete;

  const Config& config() const { return cfg; }
  int NumVars() const { return numVars; }
  const Stats& Counters() const { return stats; }

  // A proof file for this solver's steps (nullptr: none); only for a search
  // under no assumptions over loaded clauses (Incremental.cpp says why).
  void SetProof(ProofWriter* writer) { proof = writer; }
  // Called about once a millisecond of search; true ends the search as a
  // limit does (Unknown).
  void SetTerminate(std::function<bool()> terminate) { terminateHook = std::move(terminate); }
  // Starts the CPU-time clock that config().timeLimit is measured on; a
  // solver starts it when it is made.
  void RestartClock() { clock.Elapsed(Timer::Mode::Start); }
  // Whether the time limit is reached or a stop was asked for (checked at a
  // millisecond's grain).
  bool LimitReached();

  // ---- loading a formula (Search.cpp)
  // Declares variables 1..vars, then the formula's clauses one by one
  // (DIMACS literals; tautologies are dropped, repeated literals merged;
  // false literals stay in the clause as the proof knows it), then ends the
  // loading: false when the clauses are refuted by their units alone.
  void BeginLoad(int vars);
  void LoadClause(const int* lits, std::size_t size);
  bool EndLoad();

  // ---- between searches (Incremental.cpp, Pb.cpp)
  // Adds a variable (NumVars() + 1) and returns it.
  uint32_t NewVar();
  // Adds a clause over variables 1..NumVars() at level 0 (the search is
  // taken back there first).  Repeated literals merge, a tautology is
  // dropped, and literals false at level 0 are left out.  Returns false when
  // the formula is refuted at level 0 then (every later search is Unsat with
  // an empty core).  lits is reordered and may be shortened.
  bool AddClause(std::vector<Lit>& lits);
  // Adds  sum coef·lit >= bound  (distinct variables, coefficients whose sum
  // fits in 64 bits) at level 0, and returns its number in `which`.  False
  // when it can never hold (its coefficients sum below the bound); a
  // constraint that the facts of level 0 violate makes the next search Unsat.
  bool AddPb(const std::vector<Term>& terms, int64_t bound, uint32_t& which);
  // Takes back every decision and raises constraint which's bound to `bound`
  // (the constraint only tightens: clauses learned so far stay valid).  False
  // when the constraint can then never hold under the facts of level 0.
  bool RaiseBound(uint32_t which, int64_t bound);
  // The present model becomes the phase that every decision takes first
  // (solution-guided search); once called, decisions follow it.
  void FollowModel();
  // Whether the formula is refuted at level 0: every search is Unsat.
  bool Refuted() const { return refuted; }

  // ---- searching (Search.cpp)
  // The search with the assumptions decided first, one decision level each
  // (a level stays empty when its assumption already holds).  Returns
  //   Sat      a full model (ModelValue) that satisfies the assumptions;
  //   Unsat    with `core` a subset of the assumptions that cannot all hold
  //            with the constraints, found by analysing the final conflict
  //            over the trail; `core` is empty when the constraints alone
  //            are refuted (the empty clause then goes to an open proof);
  //   Unknown  at the time limit, on a stop, once the conflicts reach
  //            config().conflictLimit or conflictLimit (-1: no limit).
  // The next search, or AddClause, starts again from level 0.
  Result Solve(const std::vector<Lit>& assumptions, std::vector<Lit>& core, long long conflictLimit = -1);
  Result Solve();
  // The value of variable v (1..NumVars()) after a Sat answer: 1 true, -1 false.
  // Eliminated variables (preprocessing) are given values that satisfy the
  // clauses they were removed with.
  int ModelValue(int v) const { return value[LitOf(v)] > 0 ? 1 : -1; }

  // ---- preprocessing (Simplify.cpp)
  // Under config().simplify, the first search without learned clauses
  // preprocesses the clauses first (subsumption, self-subsuming
  // strengthening, bounded variable elimination).  A frozen variable is
  // never eliminated: the variables of PB constraints and of the first
  // search's assumptions are frozen then, and so must be every variable a
  // caller means to mention later (in clauses, constraints or assumptions);
  // mentioning an eliminated one is a failed check.
  void Freeze(uint32_t v);
  bool Eliminated(uint32_t v) const { return v < eliminated.size() && eliminated[v] != 0; }
  const SimplifyStats& SimplifyCounters() const { return simp; }
  // Preprocesses the irredundant clauses at level 0 now (called by the
  // first search under config().simplify).  False when the formula is
  // refuted on the way.
  bool Simplify();

  // ------------------------------------------------------------ internals
  // The operations and the state below are the core's own; they are public
  // for the core's tests, which check invariants and drive single steps.

  // ---- the arena (Arena.cpp)
  uint32_t ClauseSize(uint32_t ref) const { return arena[ref]; }
  uint32_t& ClauseFlags(uint32_t ref) { return arena[ref + 1]; }
  Lit* ClauseLits(uint32_t ref) { return arena.data() + ref + kHeaderWords; }
  uint32_t ClauseGlue(uint32_t ref) const { return arena[ref + 1] >> kGlueShift; }
  bool ClauseLearned(uint32_t ref) const { return (arena[ref + 1] & kLearnedFlag) != 0; }
  bool ClauseGarbage(uint32_t ref) const { return (arena[ref + 1] & kGarbageFlag) != 0; }
  // Appends a clause of lits (three or more) and returns its reference; a
  // failed check when the arena would pass 2^30 words.
  uint32_t NewClause(const Lit* lits, uint32_t size, bool learned, uint32_t glue);
  // Marks the clause deleted: written to the proof as a deletion, its words
  // counted as garbage; its watches must go before the next propagation.
  void DeleteClause(uint32_t ref);
  // Moves the live clauses together and rebuilds learnedRefs and every watch
  // list (binary watches stay as they are).  Only at level 0, where no reason
  // refers to the arena.
  void CompactArena();
  // A clause to the proof, added or deleted.
  void ProveClause(const Lit* lits, std::size_t size, bool add);

  // ---- watches (Watches.cpp)
  // Adds the clause's two watches (its first two literals, each blocked by the other).
  void WatchClause(uint32_t ref);
  // Adds a binary clause (a b) to the watch lists.
  void AddBinary(Lit a, Lit b);
  // Whether the watch invariant holds; when not, a description of the first
  // breach in `fault`.  For tests and checks, not for the search.
  bool WatchInvariantHolds(std::string* fault);

  // ---- assignment (Propagate.cpp, Backtrack.cpp)
  int DecisionLevel() const { return static_cast<int>(levelStart.size()); }
  void Assign(Lit lit, uint32_t why) {
    const uint32_t v = VarOf(lit);
    value[lit] = 1;
    value[Neg(lit)] = -1;
    level[v] = DecisionLevel();
    reason[v] = why;
    trailPos[v] = static_cast<uint32_t>(trail.size());
    trail.push_back(lit);
  }
  // Propagates the trail from `propagated` on.  Returns false on a conflict,
  // which conflictRef / conflictBinary then name.
  bool Propagate();
  // Takes back every level above `to`, saving phases and refilling the heap.
  void Backtrack(int to);

  // ---- PB constraints (Pb.cpp)
  // Adds  sum coef·lit >= bound  at level 0 (terms of distinct variables,
  // coefficients > 0 whose sum fits in 64 bits, not below the bound).  Returns
  // false when the facts of level 0 violate it; implications it makes at
  // level 0 are assigned, to be propagated.
  bool AddPbConstraint(std::vector<PbTermRef>& terms, int64_t bound);
  // Raises constraint pb's bound to `bound` (not below the present one), at
  // level 0.  False when it then can never hold.
  bool RaisePbBound(uint32_t pb, int64_t bound);
  // Counts lit's falsity in the constraints where lit occurs; implies what
  // they force.  False on a conflict (conflictRef names the constraint); the
  // counting is finished for every constraint either way.
  bool PropagatePb(Lit falseLit);
  // Gives back the count of lit's falsity (backtracking).
  void UndoPb(Lit falseLit) {
    for (const PbOccur& o : pbOccurs[falseLit]) {
      FastPb& c = pbs[o.pb];
      c.slack += o.coef;
      --c.falseCount;
    }
  }
  // The reason clause of a literal implied by constraint pb: `implied`, then
  // the constraint's false literals assigned before it.
  void ExplainPb(uint32_t pb, Lit implied, std::vector<Lit>& out);
  // The violated constraint pb as a clause of its false literals.
  void ExplainPbConflict(uint32_t pb, std::vector<Lit>& out);
  // The reason clause of a literal with an outside reason: from the PB
  // constraint it names, or from the explainer a test has set.
  void ExplainOutside(uint32_t which, Lit implied, std::vector<Lit>& out) {
    if (!explainOutside)
      ExplainPb(which, implied, out);
    else
      explainOutside(which, implied, out);
  }

  // ---- conflict analysis (Analyze.cpp)
  // Learns a clause from the conflict, backjumps and asserts it.  Returns false
  // when the conflict is at level 0 (the formula is refuted).
  bool AnalyzeConflict();
  // Cutting planes (Cutting.cpp): derives a PB constraint from the conflict,
  // asserting at an earlier level, learns it, backjumps and asserts it.
  // False, with nothing changed, when the derivation fails (a step would
  // overflow, or the result is a clause): clausal learning then goes on.
  bool LearnPb();
  // Adds a learned  sum terms >= bound  (distinct variables, coefficients
  // > 0 and at most the bound, summing within 64 bits) at the present level,
  // where it must not be violated, in a dead slot or a new one; implies what
  // it forces.
  uint32_t AddLearnedPb(std::vector<PbTermRef>& terms, int64_t bound, uint32_t glue);
  // At level 0: deletes the learned PB constraints satisfied there and the
  // worse half of those neither core nor recently used.
  void ReducePb();

  // ---- decisions (Decide.cpp)
  void HeapInsert(uint32_t v);
  void BumpVariable(uint32_t v);
  void DecayActivities() { bump /= cfg.decay; }
  // Takes the next decision; returns false when every variable has a value.
  bool Decide();
  // Puts all unassigned variables in the heap, in index order (or shuffled by
  // a seed != 0).
  void InitHeap(int seed);

  // ---- restarts (Restart.cpp)
  void RecordGlue(uint32_t glue);
  bool RestartDue();
  void Restart();

  // ---- reductions (Reduce.cpp)
  bool ReduceDue() const { return stats.conflicts >= reduceAt; }
  // At level 0: deletes the clauses satisfied there and the worse half of the
  // learned clauses that are not core nor recently used; compacts the arena.
  void Reduce();

  // ---- the tables (Search.cpp)
  // Grows every per-variable and per-literal table to `vars` variables.
  // Tables that only some searches use are sized when first needed: the PB
  // occurrence lists with the first PB constraint, the target phases under
  // config().target, the best model's phases with FollowModel, the glue
  // count's stamps by the decision levels reached.
  void GrowTables(int vars);
  void GrowLevelStamps(std::size_t levels) {
    if (levelStamp.size() < levels) levelStamp.resize(levels, 0);
  }

  // ---------------------------------------------------------- the state
  Config cfg;                           // set once, when made
  ProofWriter* proof = nullptr;         // the proof this solver writes; nullptr = none
  std::function<bool()> terminateHook;  // asked at LimitReached; empty = never
  // Called with every clause learned (its literals, the UIP's negation
  // first), before the search backjumps; empty = never.  For a library
  // caller that shares learned clauses.
  std::function<void(const Lit*, std::size_t)> learnHook;
  Timer clock;  // CPU time since RestartClock

  int numVars = 0;  // variables, from the "p" line and NewVar

  // ---- per literal [0, 2*numVars+2)
  std::vector<signed char> value;           // 1 / -1 / 0, see above
  std::vector<std::vector<Watch>> watches;  // clauses watching the literal

  // ---- per variable [0, numVars+1)
  std::vector<int> level;                  // decision level of the value
  std::vector<uint32_t> reason;            // reason of the value, see above
  std::vector<unsigned char> savedPhase;   // 1 = last true, 0 = last false
  std::vector<unsigned char> targetPhase;  // config().target: value in the
                                           // longest conflict-free trail;
                                           // empty otherwise
  std::vector<unsigned char> seen;         // conflict analysis marks; all 0
                                           // between analyses
  std::vector<double> activity;            // EVSIDS score
  std::vector<int> heapPos;                // index in heap; -1 = not there
  std::vector<uint32_t> trailPos;          // its index on the trail

  // ---- decision heap: variables by activity, greatest first
  std::vector<uint32_t> heap;
  double bump = 1.0;  // current activity increment

  // ---- trail
  std::vector<Lit> trail;            // assigned literals in order
  std::size_t propagated = 0;        // trail[0, propagated) propagated
  std::vector<uint32_t> levelStart;  // trail index where level k+1 begins
  std::size_t fixedProved = 0;       // trail[0, fixedProved) of level 0
                                     // written to the proof as units

  // ---- clauses
  std::vector<uint32_t> arena;        // see above
  std::vector<uint32_t> learnedRefs;  // references of the learned clauses
  std::size_t garbageWords = 0;       // arena words of deleted clauses
  long long binaries = 0;             // binary clauses (input and learned)

  // ---- conflict (valid after Propagate returned false)
  uint32_t conflictRef = kNoReason;  // arena clause, kBinaryWatch, or an outside reason
  Lit conflictBinary[2] = {0, 0};    // the binary clause's literals

  // ---- scratch (kept to avoid allocation per conflict)
  std::vector<Lit> learnt;              // clause being learned; [0] = UIP
  std::vector<Lit> toClear;             // literals whose seen mark to clear
  std::vector<Lit> stack;               // minimisation's depth-first stack
  std::vector<Lit> outsideScratch;      // an outside reason's explanation
  std::vector<uint64_t> levelStamp;     // per level: stamp of the last glue count
  uint64_t stamp = 0;                   // current glue-count stamp
  std::vector<int> proofScratch;        // a clause in DIMACS for the proof
  std::vector<uint32_t> reduceScratch;  // reduction's candidates
  std::vector<int64_t> cpCoef;          // cutting planes: per variable, the
  std::vector<Lit> cpLit;               // coefficient (0 = none) and literal
  std::vector<unsigned char> cpListed;  // of the constraint derived, its
  std::vector<uint32_t> cpVars;         // variables (some with 0), and its
  __int128 cpDegree = 0;                // degree
  std::vector<PbTermRef> cpReason;      // a reason, weakened and divided
  std::vector<PbTermRef> cpLearned;     // the constraint learned

  // ---- restarts
  double glueFast = 0.0;             // moving average of recent glues
  double glueSlow = 0.0;             // moving average over many conflicts
  long long conflictsAtRestart = 0;  // conflicts at the last restart
  long long lubyIndex = 1;           // Luby restarts: term of the next period
  long long lubyRestartAt = 0;       // Luby restarts: conflicts of the next restart
  bool stable = false;               // config().target: in the stable phase
  long long modeSwitchAt = 0;        // config().target: conflicts of the next switch
  long long modeLength = 0;          // config().target: length of the phase
  std::size_t bestTrail = 0;         // config().target: longest trail in this phase
  long long rephaseAt = 0;           // config().target: conflicts of the next rephase
  long long rephaseCount = 0;        // config().target: rephases so far

  // ---- reductions
  long long reduceAt = 0;           // conflicts of the next reduction
  long long reduceStep = 0;         // distance to it
  std::size_t fixedAtSimplify = 0;  // level-0 trail at the last
                                    // removal of satisfied clauses

  // ---- incremental use
  std::vector<Lit> lastAssumptions;  // config().keepTrail: those of the last
                                     // search, one per level from level 1
  bool refuted = false;              // the formula is refuted at level 0 (by its clauses,
                                     // or a PB constraint added or tightened there):
                                     // every later search is Unsat at once

  // ---- outside constraints: fills `out` with a clause whose first literal
  // is `implied` and whose others are false, the reason of a literal with an
  // outside reason.  PB constraints (below) are explained by ExplainPb unless
  // a test sets another.
  std::function<void(uint32_t which, Lit implied, std::vector<Lit>& out)> explainOutside;

  // ---- PB constraints, each as  sum coef·lit >= bound  (Pb.cpp)
  std::vector<FastPb> pbs;                     // by index, the outside reason's low bits
  std::vector<PbTermRef> pbTerms;              // every constraint's terms, coefficients
                                               // largest first, one range each
  std::vector<Lit> pbFalse;                    // per constraint, see FastPb
  std::vector<std::vector<PbOccur>> pbOccurs;  // per literal: where it occurs; empty
                                               // until the first constraint
  std::vector<Lit> conflictLits;               // a PB conflict as a clause of false literals
  std::vector<uint32_t> learnedPbs;            // the learned constraints' slots
  std::vector<uint32_t> pbFree;                // dead slots, taken first
  // Called with every learned PB constraint (terms, bound) before it is
  // added; empty = never.  For tests that check each one is implied.
  std::function<void(const std::vector<PbTermRef>&, int64_t)> learnPbHook;
  std::vector<unsigned char> bestPhase;  // per variable: the best model's value
                                         // (1 true), decided first when set;
                                         // empty until FollowModel
  bool decideBest = false;               // decisions follow bestPhase

  Stats stats;

  // ---- preprocessing (Simplify.cpp)
  std::vector<unsigned char> frozen;      // per variable: never eliminated
  std::vector<unsigned char> eliminated;  // per variable: eliminated
  // The removed clauses of the eliminated variables, in order: each clause's
  // literals with its witness first, then its size.  A model is extended by
  // walking it backwards and making the witness true where a clause is false.
  std::vector<Lit> extension;
  bool simplifyTried = false;  // the first search has been asked for
  SimplifyStats simp;
  // Gives the eliminated variables their values after a model is found.
  void ExtendModel();

 private:
  // Adds one clause of the loaded formula; false when it leaves level 0 in conflict.
  bool AddInputClause(std::vector<Lit>& c);
  // The assumption `failed` is false: the assumptions that imply its negation.
  void FinalCore(Lit failed, std::vector<Lit>& core);
  void WatchAboveLevelZero(std::vector<Lit>& lits);
  void WriteLearnedToProof();
  void ProveFacts();
  bool Luby();
  void Rephase();
  bool Redundant(Lit lit, uint32_t levels);
  void Minimize();
  uint32_t Glue(const Lit* lits, std::size_t size);
  void MeetLearned(uint32_t ref);
  struct Range {
    const Lit* begin;
    const Lit* end;
  };
  Range ReasonRange(uint32_t why, Lit implied, Lit& one);
  uint32_t LevelBit(uint32_t v) const { return 1u << (static_cast<uint32_t>(level[v]) & 31u); }
  void ImplyFrom(uint32_t pb);
  void FalseLiteralsBefore(uint32_t pb, uint32_t before, int64_t need, std::vector<Lit>& out);
  bool Above(uint32_t a, uint32_t b) const { return activity[a] > activity[b]; }
  void SiftUp(std::size_t pos);
  void SiftDown(std::size_t pos);
  uint32_t PopMax();

  std::vector<Lit> loadScratch;  // a clause being loaded
};

}  // namespace fast
