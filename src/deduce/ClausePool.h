// Clauses entering the literal pool (the clause arena of state/SolverState.h).
//
// Every clause enters LitPool through this file: the formula's clauses all at
// once when the pool is built (BuildPool), learned clauses one at a time as
// conflict analysis produces them (AttachLearnedClause).  Clauses leave only
// through DropLearnedClauses, before the optimization loop builds the pool
// again.  (A learned clause longer than -G never enters: Diagnose::Learn.)
// The proof (ground/Proof.h) gets its additions from Diagnose::Learn, which
// sees every learned clause, kept or not, and its deletions here.
#pragma once

#include <vector>

#include "state/ClauseStore.h"

// Under -R: the literal-block distance of Clauses[k] when it was learned
// (0 for the formula's clauses); kept beside Clauses by the reduction.
extern std::vector<int> ClauseLbd;

// Builds the pool from Clauses: LitPool gets nodes + 5 nodes, all separators
// first (node 0, the clause area 1..nodes and spare separators past it, which
// the scans may read), then the clauses, last clause lowest, each followed by
// a separator, with pointers on the first and last literal of every clause.
// nodes must cover every literal plus one separator per clause; the reader
// passes its literal count before duplicate removal, so the area may end in
// unused separators.  Sets InitialPoolTop = PoolTop = nodes and
// NumInputClauses.  Under -D 1 the literals also get their initial scores
// (the clauses' and, once the PB constraints are loaded, theirs).  An
// earlier pool and its pointers are dropped.  freshScores false keeps the
// scores as they are (the learned-clause reduction rebuilds mid-search).
void BuildPool(int nodes, bool freshScores = true);

// Attaches a learned clause (held outside Clauses): appends it to Clauses,
// where unless KeepLearnedClauses it takes the place of the previous learned
// clause, and writes it into LitPool after PoolTop, followed by a separator
// on which PoolTop ends.  Pointers go on its literals at level or above (two,
// or one for a unit clause); when fewer than two, one more goes on the
// literal of the highest level below, the first of equal ones, and extraWatch
// is set to that literal's position in lits (else -1).  Returns the LitPool
// index of the clause's first literal.  A pool beyond INT_MAX nodes ends the
// run.
int AttachLearnedClause(ClauseRef lits, int level, int& extraWatch);

// The learned clauses leave: Clauses is cut back to the clauses of the last
// pool build; BuildPool then lays out the new pool without them.  An open
// proof gets their deletions.  (Only the optimization loop drops clauses; it
// keeps every learned clause in Clauses.)
void DropLearnedClauses();
