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
#include "driver/Objects.h"
#include "driver/Options.h"
#include "pb/PBConst.h"
#include "state/SolverState.h"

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

// The constraint holds whatever its unassigned literals become: the true
// literals alone reach a GE goal, and the literals not false stay within an SE goal.
bool ConstraintSettled(const PB_CONSTRAINT& c) {
  return (!c.isSE || c.maxSum <= c.goal) && (!c.isGE || c.trueSum >= c.goal);
}

bool AllAssigned(const PB_CONSTRAINT& c) {
  for (const PB_LITERAL& l : c.lits)
    if (Vars.VarValue[l.var] == 0) return false;
  return true;
}

}  // namespace

bool FormulaSettled() {
  // Clauses[0, NumClauses) are the input clauses; the learned ones after them
  // follow from the input.
  const std::size_t inputClauses = static_cast<std::size_t>(NumClauses);
  for (std::size_t k = 0; k < inputClauses && k < Clauses.size(); ++k)
    if (!ClauseSettled(Clauses[k])) return false;
  if (!UsePB || ThePBConst == nullptr) return true;
  for (const PB_CONSTRAINT& c : ThePBConst->PBConstraints)
    if (!ConstraintSettled(c)) return false;
  const int objective = ThePBConst->objIndex;
  if (IncrementalPB && objective >= 0 && !AllAssigned(ThePBConst->PBConstraints[objective])) return false;
  return true;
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
