// Decisions under -v once every listed variable has a value.
//
// The .pi list need not cover the formula: the unlisted variables are left to
// propagation, and propagation alone may leave some of them unassigned with a
// clause or PB constraint still open.  So an exhausted list ends the search
// only when the current assignment already settles the formula: every clause
// has a true literal (a clause holding both literals of a variable holds
// anyway), every PB constraint holds however its unassigned literals turn out,
// and under -I every variable of the objective has a value, so that the value
// the loop records is the objective's true value.  Otherwise the search goes
// on with the lowest-numbered unassigned variable of the formula, decided as
// the fixed order would decide it (VarPhase).
//
// Cost: one pass over the input clauses and the PB constraints per decision
// taken this way, stopping at the first one still open.  A run whose list
// covers the formula never gets here with a variable unassigned, so it pays
// one scan of the variables per search, and decides as before.
#include <cstddef>

#include "decision/Decision.h"
#include "ground/Options.h"
#include "state/SolverState.h"

bool (*PBConstraintsSettled)() = nullptr;

namespace {

// The clause (literals ordered by variable, as the reader leaves them) has a
// true literal or holds both literals of one variable.
bool ClauseSettled(ClauseRef clause) {
  const int* const end = clause.end();
  for (const int* p = clause.begin(); p != end; ++p)
    if (Vars.VarValue[LitVar(*p)] == LitSign(*p)) return true;
  for (const int* p = clause.begin(); p + 1 < end; ++p)
    if (p[0] == -p[1]) return true;
  return false;
}

}  // namespace

bool FormulaSettled() {
  // Clauses[0, NumClauses) are the input clauses; the learned ones after them
  // follow from the input.
  const std::size_t inputClauses = static_cast<std::size_t>(NumClauses);
  for (std::size_t k = 0; k < inputClauses && k < Clauses.size(); ++k)
    if (!ClauseSettled(Clauses[k])) return false;
  return !UsePB || PBConstraintsSettled == nullptr || PBConstraintsSettled();
}

int Decision::UnlistedDecision() const {
  if (!UsePiFile) return 0;
  int lowest = 0;
  for (int v = 1; v <= NumVars; ++v) {
    if (Vars.VarValue[v] == 0 && Vars.VarInFormula[v]) {
      lowest = v;
      break;
    }
  }
  if (lowest == 0 || FormulaSettled()) return 0;
  return Vars.VarPhase[lowest] == 1 ? lowest : -lowest;
}
