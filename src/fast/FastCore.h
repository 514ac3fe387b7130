// The seam between the fast core and the program's driver.  The driver reads
// the CNF file with the shared reader (state/CnfReader.h), hands the parsed
// clauses over with FastLoad, and runs FastSearch; it reads the counters
// (FastState.h: Fast.stats) and the model back for the shared report.
#pragma once

#include "search/Search.h"

// Builds the fast core's clauses from the reader's (Clauses, NumVars);
// tautologies are dropped, repeated literals merged.  Returns false when the
// clauses are refuted by their unit clauses alone (the formula is UNSAT
// before any decision).
bool FastLoad();
// The search: Sat, Unsat (with the empty clause written to an open proof),
// or TimeOut at the CPU-time limit or a stop requested by a front end.
SearchResult FastSearch();
// The value of variable v (1..NumVars) after FastSearch returned Sat:
// 1 true, -1 false.
int FastModelValue(int v);
