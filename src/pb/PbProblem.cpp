// Stand-in until the 64-bit reader lands: the problem as the 32-bit store reads it.
#include "pb/PbProblem.h"

#include "ground/Objects.h"

int64_t PbProblem::Value(int index, const std::vector<bool>& value) const {
  int64_t sum = 0;
  for (const PbTerm& t : constraints[static_cast<std::size_t>(index)].lits)
    if (value[static_cast<std::size_t>(t.var)] == t.positive) sum += t.coef;
  return sum;
}

PbProblem ReadPbProblem(const std::string& file, int numVars) {
  LoadPBConstraints(file);
  PbProblem p;
  p.numVars = numVars;
  p.objIndex = ThePBConst->objIndex;
  p.objType = ThePBConst->objType;
  for (const PB_CONSTRAINT& c : ThePBConst->PBConstraints) {
    PbConstraint k;
    k.goal = c.goal;
    k.totalSum = c.totalSum;
    k.isGE = c.isGE;
    k.isSE = c.isSE;
    k.objKind = c.objKind;
    for (const PB_LITERAL& l : c.lits)
      if (l.coef > 0) k.lits.push_back(PbTerm{l.coef, l.var, l.positive});
    p.constraints.push_back(k);
  }
  return p;
}
