// Literal scores that come from clauses: the initial scores of the formula's
// literals and the bump a learned clause gives its literals.
#include "decision/Decision.h"
#include "ground/Options.h"
#include "state/SolverState.h"

int8_t ClauseWeight(std::size_t size) {
  if (!ConflictClauseWeights) return 1;
  return size <= 5 ? 32 : (size <= 15 ? 16 : 1);
}

void Decision::InitialScores() {
  ResetScores();
  // Last clause first: the order in which literals join the buckets is the
  // order the tie rules see.
  for (std::size_t c = Clauses.size(); c-- > 0;) {
    const ClauseRef clause = Clauses[c];
    const int8_t weight = ClauseWeight(clause.size());
    for (int lit : clause) AddLiteralScore(lit, weight);
  }
}

void Decision::BumpClauseScores(ClauseRef clause) {
  const int8_t weight = ClauseWeight(clause.size());
  for (int lit : clause) BumpScore(LitVar(lit), LitSign(lit), weight);
}
