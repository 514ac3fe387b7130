#pragma once

#include <string>
#include <vector>

#include "ground/InputSource.h"
#include "state/ClauseStore.h"

// Largest variable count a "p" line may declare: keeps the per-variable state
// (about 200 bytes a variable) within a few GB.
#ifndef DRAXEN_MAX_VARS
#define DRAXEN_MAX_VARS 10000000
#endif
constexpr long kMaxVars = DRAXEN_MAX_VARS;
static_assert(kMaxVars < (1L << 24), "clause sort keys and pool nodes hold variables below 2^24");

// Reads a DIMACS CNF file into Clauses (deduce/ClausePool.h then lays them
// out in LitPool).
class CnfReader {
 public:
  // Reads the whole input; name is used in error messages.  Sets NumVars,
  // fills Clauses (canonical, sorted, without duplicates) and VarInFormula,
  // counts NumLiterals, leaves NumClauses = clauses kept; returns NumLiterals.
  // A 0 read while no clause is open (first on a line, after another clause's
  // closing 0, or a last line "0") is the empty clause: it sets
  // EmptyClauseRead and adds nothing to Clauses or the counts.  A token that
  // begins with '0' must be all zeros.
  int ReadCnf(InputSource& in, const std::string& name = "input");
};

// Clause order of the canonical clause list: true when a goes before b.
bool ClauseBefore(ClauseRef a, ClauseRef b);
