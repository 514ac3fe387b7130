// Clauses entering the literal pool (the clause arena of state/SolverState.h).
//
// Every clause enters LitPool through this file: the formula's clauses all at
// once when the pool is built, learned clauses one at a time as conflict
// analysis produces them.  Clauses leave the pool only when it is built again
// from a shorter Clauses list (the optimization loop's rebuild).  A proof
// writer hooks in here.
#pragma once

// Builds the pool from Clauses: LitPool gets nodes + 5 nodes, all separators
// first (node 0, the clause area 1..nodes and spare separators past it, which
// the scans may read), then the clauses, last clause lowest, each followed by
// a separator, with pointers on the first and last literal of every clause.
// nodes must cover every literal plus one separator per clause; the reader
// passes its literal count before duplicate removal, so the area may end in
// unused separators.  Sets InitialPoolTop = PoolTop = nodes and
// NumInputClauses.  Under -D 1 the literals also get their initial scores
// (the clauses' and, once the PB constraints are loaded, theirs).  An
// earlier pool and its pointers are dropped.
void BuildPool(int nodes);
