// The one record between the cores and the report: each core's run fills it
// (the specified core's from its objects, the fast core's from its solver),
// and the report, the assignment and the front end's records read nothing
// else of a core.
#pragma once

#include <cstdint>
#include <vector>

struct Outcome {
  // ---- counters, exact
  int64_t decisions = 0;      // decisions taken
  int64_t implications = 0;   // literals implied (the specified core: queue entries processed)
  int64_t conflicts = 0;      // conflicts (the specified core: backtracks)
  int64_t ncrBacktracks = 0;  // conflicts that jumped back over more than one level
  int64_t ncrClause = 0;      // ... from a clause
  int64_t ncrPB = 0;          // ... from a PB constraint
  int64_t maxJumpClause = 0;  // longest jump from a clause
  int64_t maxJumpPB = 0;      // longest jump from a PB constraint
  int64_t heapDeletions = 0;  // entries taken off the decision heap or buckets
  int64_t inserts = 0;        // watches placed (the fast core: moved)
  int64_t removals = 0;       // watches taken off a list (the fast core: moved)
  int64_t lookups = 0;        // watched clauses looked at by propagation
  int64_t downs = 0;          // the specified core's scans down and up
  int64_t ups = 0;
  int64_t learned = 0;          // clauses learned
  int64_t learnedLiterals = 0;  // their literals
  int64_t minLearned = -1;      // shortest learned clause; -1 = none
  int64_t maxLearned = 0;       // longest learned clause
  int64_t deleted = 0;          // clauses deleted
  int64_t restarts = 0;
  int64_t pointers = 0;           // the specified core: pointers placed as clauses entered the pool
  int64_t poolTop = 0;            // the specified core: the literal pool's last node in use
  int64_t poolSize = 0;           // the specified core: nodes of the literal pool
  int64_t inputClauses = 0;       // clauses read
  bool pbCounted = false;         // the PB counters below are kept (PB constraints loaded)
  int64_t pbImplications = 0;     // literals implied by PB constraints
  int64_t pbConflicts = 0;        // conflicts found in PB constraints
  int64_t pbLongestConflict = 0;  // most literals in a PB conflict's clause

  // ---- answers
  long long best = -1;             // the best objective value (normalised); -1 = none
  std::vector<signed char> model;  // per variable 1..n: -1 false, else true; [0] unused
};

// The present run's record.
extern Outcome TheOutcome;
