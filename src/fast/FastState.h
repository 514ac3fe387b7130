// Process-wide state of the fast core, a second conflict-driven search beside
// the one in search/ (selected by --fast).  It shares the reader's clauses,
// the options, the timer, the proof writer, the fatal exits and the report
// with the rest of the program, and nothing of the literal pool, the pointer
// lists or the score buckets.  One search thread, no locking, like the rest
// of the program; ResetFastState puts every field back to its start value.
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
#pragma once

#include <cstdint>
#include <vector>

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
// Learned clauses fall in three tiers by glue: core (glue <= kCoreGlue)
// stays for good, tier2 (glue <= kTier2Glue) stays while it keeps being
// used, local is halved at each reduction by glue and size.
constexpr uint32_t kHeaderWords = 2;
constexpr uint32_t kLearnedFlag = 1u;
constexpr uint32_t kGarbageFlag = 2u;
constexpr uint32_t kUsedShift = 2;
constexpr uint32_t kUsedMask = 3u << kUsedShift;
constexpr uint32_t kGlueShift = 8;
constexpr uint32_t kMaxGlue = (1u << 24) - 1;
constexpr uint32_t kCoreGlue = 2;
constexpr uint32_t kTier2Glue = 6;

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
};
struct PbTermRef {
  int64_t coef;
  Lit lit;
};
struct PbOccur {
  uint32_t pb;   // the constraint
  int64_t coef;  // the literal's coefficient there
};

// ---------------------------------------------------------------- counters
// The counters of a run, exact; the driver maps them onto the report's lines.
struct FastCounters {
  long long decisions = 0;          // decisions made
  long long conflicts = 0;          // conflicts analysed (the level-0 one included)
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
};

// ---------------------------------------------------------------- the state
struct FastState {
  int numVars = 0;  // variables, from the "p" line

  // ---- per literal [0, 2*numVars+2)
  std::vector<signed char> value;           // 1 / -1 / 0, see above
  std::vector<std::vector<Watch>> watches;  // clauses watching the literal

  // ---- per variable [0, numVars+1)
  std::vector<int> level;                  // decision level of the value
  std::vector<uint32_t> reason;            // reason of the value, see above
  std::vector<unsigned char> savedPhase;   // 1 = last true, 0 = last false
  std::vector<unsigned char> targetPhase;  // --fast-target: value in the
                                           // longest conflict-free trail
  std::vector<unsigned char> seen;         // conflict analysis marks; all 0
                                           // between analyses
  std::vector<double> activity;            // EVSIDS score
  std::vector<int> heapPos;                // index in heap; -1 = not there

  // ---- decision heap: variables by activity, greatest first
  std::vector<uint32_t> heap;
  double bump = 1.0;    // current activity increment
  double decay = 0.95;  // increment grows by 1/decay per conflict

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
  uint32_t conflictRef = kNoReason;  // arena clause, or kBinaryWatch
  Lit conflictBinary[2] = {0, 0};    // the binary clause's literals

  // ---- scratch of conflict analysis (kept to avoid allocation per conflict)
  std::vector<Lit> learnt;           // clause being learned; [0] = UIP
  std::vector<Lit> toClear;          // literals whose seen mark to clear
  std::vector<Lit> stack;            // minimisation's depth-first stack
  std::vector<uint64_t> levelStamp;  // per level: stamp of the last glue count
  uint64_t stamp = 0;                // current glue-count stamp
  std::vector<int> proofScratch;     // a clause in DIMACS for the proof

  // ---- restarts
  double glueFast = 0.0;             // moving average of recent glues
  double glueSlow = 0.0;             // moving average over many conflicts
  long long conflictsAtRestart = 0;  // conflicts at the last restart
  long long lubyIndex = 1;           // --fast-luby: term of the next period
  long long lubyRestartAt = 0;       // --fast-luby: conflicts of the next restart
  bool stable = false;               // --fast-target: in the stable phase
  long long modeSwitchAt = 0;        // --fast-target: conflicts of the next switch
  long long modeLength = 0;          // --fast-target: length of the phase
  std::size_t bestTrail = 0;         // --fast-target: longest trail in this phase
  long long rephaseAt = 0;           // --fast-target: conflicts of the next rephase
  long long rephaseCount = 0;        // --fast-target: rephases so far

  // ---- reductions
  long long reduceAt = 0;           // conflicts of the next reduction
  long long reduceStep = 0;         // distance to it
  std::size_t fixedAtSimplify = 0;  // level-0 trail at the last
                                    // removal of satisfied clauses

  // ---- incremental use (fast/Incremental.h)
  bool refuted = false;  // the formula is refuted at level 0 (by its clauses,
                         // or a PB constraint added or tightened there):
                         // every later search is Unsat at once

  // ---- outside constraints: fills `out` with a clause whose first literal
  // is `implied` and whose others are false, the reason of a literal with an
  // outside reason.  PB constraints (below) are explained by ExplainPb unless
  // a test sets another.
  void (*explainOutside)(uint32_t which, Lit implied, std::vector<Lit>& out) = nullptr;

  // ---- PB constraints, each as  sum coef·lit >= bound  (fast/FastPb.h)
  std::vector<FastPb> pbs;                     // by index, the outside reason's low bits
  std::vector<PbTermRef> pbTerms;              // every constraint's terms, coefficients
                                               // largest first, one range each
  std::vector<Lit> pbFalse;                    // per constraint, see FastPb
  std::vector<std::vector<PbOccur>> pbOccurs;  // per literal: where it occurs
  std::vector<uint32_t> trailPos;              // per variable: its index on the trail
  std::vector<Lit> conflictLits;               // a PB conflict as a clause of false literals
  std::vector<unsigned char> bestPhase;        // per variable: the best model's value
                                               // (1 true), decided first when set
  bool decideBest = false;                     // decisions follow bestPhase

  FastCounters stats;
};

extern FastState Fast;

// Puts every field back to its start value and frees its memory.
void ResetFastState();
