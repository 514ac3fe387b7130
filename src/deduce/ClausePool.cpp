#include "deduce/ClausePool.h"

#include "decision/Decision.h"
#include "deduce/Deduction.h"
#include "ground/Objects.h"
#include "ground/Options.h"
#include "pb/PBConst.h"
#include "state/SolverState.h"

void BuildPool(int nodes) {
  InitialPoolTop = nodes;
  LitPool.assign(static_cast<std::size_t>(nodes) + 5, LitNode{0, 0, false});
  for (int v = 1; v <= NumVars; ++v) {
    Vars.PosPointers[v].clear();
    Vars.NegPointers[v].clear();
  }
  if (DecisionHeuristic == 1) {
    TheDecision->InitialScores();
    if (UsePB && ThePBConst != nullptr) ThePBConst->addPBLiteralScores();
  }
  Deduction& d = *TheDeduction;
  int index = 1;
  for (std::size_t c = Clauses.size(); c-- > 0;) {
    const ClauseRef clause = Clauses[c];
    const std::size_t n = clause.size();
    for (std::size_t k = 0; k < n; ++k) {
      const int lit = clause[k];
      LitPool[index] = NodeOf(lit);
      if (k == 0 || k + 1 == n) {
        d.AddPointer(LitVar(lit), LitSign(lit), index);
        d.pointers += 1;
      }
      ++index;
    }
    LitPool[index] = LitNode{0, 0, false};
    ++index;
  }
  PoolTop = nodes;
  NumInputClauses = static_cast<int>(Clauses.size());
}
