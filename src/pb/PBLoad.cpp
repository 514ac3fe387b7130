// Loading the PB constraints: the one sequence from the file to a prepared
// constraint store.
#include "decision/Decision.h"
#include "ground/Objects.h"
#include "ground/Options.h"
#include "pb/PBConst.h"
#include "state/SolverState.h"

namespace {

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

// Every PB constraint holds, and under -I every variable of the objective has
// a value, so that the value the optimization loop records is the objective's.
bool AllConstraintsSettled() {
  if (ThePBConst == nullptr) return true;
  for (const PB_CONSTRAINT& c : ThePBConst->PBConstraints)
    if (!ConstraintSettled(c)) return false;
  const int objective = ThePBConst->objIndex;
  return !(IncrementalPB && objective >= 0 && !AllAssigned(ThePBConst->PBConstraints[objective]));
}

// The store is made and sized before read fills it, then prepared.
template <typename Read>
void Load(Read read) {
  ThePBConst = new PBConst();
  PBConstraintsSettled = AllConstraintsSettled;
  ThePBConst->SizeTables();
  read();
  ThePBConst->preparePBConstraints();
  if (DecisionHeuristic == 1) ThePBConst->addPBLiteralScores();
}

}  // namespace

void LoadPBConstraints(const std::string& fileName) {
  Load([&] { ThePBConst->readPBFile(fileName.c_str()); });
}

void LoadPBConstraints(InputSource& source, const std::string& file) {
  Load([&] { ThePBConst->readPB(source, file); });
}
