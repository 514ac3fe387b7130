/*
 * Lays clauses out in LitPool as runs of literal nodes ended by separators, and puts pointers on
 * the literals that the search watches. BuildPool must run first: it sets PoolTop, after which
 * AttachLearnedClause appends, and NumInputClauses, the boundary that decides which clauses count
 * as learned when the list is trimmed or cut back.
 */
#include "deduce/ClausePool.h"

#include <algorithm>
#include <climits>

#include "decision/Decision.h"
#include "deduce/Deduction.h"
#include "ground/Fatal.h"
#include "ground/Objects.h"
#include "ground/Options.h"
#include "ground/Proof.h"
#include "pb/PBConst.h"
#include "state/SolverState.h"

std::vector<int> ClauseLbd;

void BuildPool(int nodes, bool freshScores) {
  InitialPoolTop = nodes;
  // Value-initialised nodes are separators.  (Filling with a LitNode value
  // instead compiles to one pass per bit-field.)
  LitPool.clear();
  LitPool.resize(static_cast<std::size_t>(nodes) + 5);
  Vars.SizeSearchTables(NumVars + 1, PointerBlockers, SavePhases);
  for (int v = 1; v <= NumVars; ++v) {
    Vars.PosPointers[v].clear();
    Vars.NegPointers[v].clear();
  }
  if (PointerBlockers)
    for (int v = 1; v <= NumVars; ++v) {
      Vars.PosBlockers[v].clear();
      Vars.NegBlockers[v].clear();
    }
  // InitialScores starts by resetting all scores, so the PB scores have to be added after it.
  if (DecisionHeuristic == 1 && freshScores) {
    TheDecision->InitialScores();
    if (UsePB && ThePBConst != nullptr) ThePBConst->addPBLiteralScores();
  }
  Deduction& d = *TheDeduction;
  int index = 1;
  // Clauses {1, -2} and {3} give node 1 = 3, node 2 a separator, nodes 3 and 4 = 1 and -2, and
  // node 5 a separator.
  for (std::size_t c = Clauses.size(); c-- > 0;) {
    const ClauseRef clause = Clauses[c];
    const std::size_t n = clause.size();
    for (std::size_t k = 0; k < n; ++k) {
      const int lit = clause[k];
      LitPool[index] = NodeOf(lit);
      // A unit clause meets both conditions at once and gets a single pointer. The last argument
      // is the literal at the clause's other end, for a unit clause the literal itself.
      if (k == 0 || k + 1 == n) {
        d.AddPointer(LitVar(lit), LitSign(lit), index, clause[k == 0 ? n - 1 : 0]);
        d.pointers += 1;
      }
      ++index;
    }
    LitPool[index] = LitNode{0, 0, false};
    ++index;
  }
  PoolTop = nodes;
  // Counts whatever Clauses holds now, including learned clauses still in the list during a
  // rebuild.
  NumInputClauses = static_cast<int>(Clauses.size());
}

int AttachLearnedClause(ClauseRef lits, int level, int& extraWatch) {
  extraWatch = -1;
  Clauses.push_back(lits);
  // Without rebuilds the pool is the only copy a learned clause needs: the
  // list keeps just the newest one (random backtracks read it).
  if (!KeepLearnedClauses && Clauses.size() >= static_cast<std::size_t>(NumInputClauses) + 2) Clauses.EraseBeforeLast();

  const int size = static_cast<int>(lits.size());
  const int top = PoolTop;
  // With top 20 and 3 literals, nodes 21 to 23 hold the clause and 24 the separator, so 25 nodes
  // are needed. The sum is taken in size_t because pool indices are int and must not overflow.
  const std::size_t needed = static_cast<std::size_t>(top) + size + 2;
  if (needed > static_cast<std::size_t>(INT_MAX)) PoolFull();
  if (needed > LitPool.capacity()) LitPool.reserve(std::max(needed, LitPool.capacity() + LitPool.capacity() / 2));
  LitPool.resize(needed, LitNode{0, 0, false});
  for (int lit : lits) {
    ++PoolTop;
    LitPool[PoolTop] = NodeOf(lit);
  }

  if (ReduceLearned > 0) {
    // The clause's literal-block distance: the number of distinct levels
    // among its literals, counted once here for the reduction's policy.
    static std::vector<unsigned> levelMark;
    // A fresh mark per clause saves clearing levelMark. When the counter wraps to 0, old marks
    // could match again, so the table is wiped and counting restarts at 1.
    static unsigned mark = 0;
    if (levelMark.size() < static_cast<std::size_t>(NumVars) + 2)
      levelMark.assign(static_cast<std::size_t>(NumVars) + 2, 0);
    if (++mark == 0) {
      std::fill(levelMark.begin(), levelMark.end(), 0);
      mark = 1;
    }
    // Literals at levels 5, 5, 3 and -1 give a distance of 3.
    int lbd = 0;
    for (int k = 0; k < size; ++k) {
      const int l = Vars.VarDLevel[LitVar(lits[k])] + 1;  // unassigned (-1) counts as a level of its own
      if (levelMark[static_cast<std::size_t>(l)] != mark) {
        levelMark[static_cast<std::size_t>(l)] = mark;
        ++lbd;
      }
    }
    // Pads or cuts the list so that the new entry lands at the index of the clause just appended.
    ClauseLbd.resize(Clauses.size() - 1, 0);
    ClauseLbd.push_back(lbd);
  }

  Deduction& d = *TheDeduction;
  if (size == 1) {
    // PoolTop still stands on the clause's only literal here; the separator comes later.
    d.AddPointer(LitVar(lits[0]), LitSign(lits[0]), PoolTop);
    d.pointers += 1;
  } else {
    int placed = 0;
    // Starts below -1 so that an unassigned literal can also be picked.
    int bestLevel = -2;
    int bestK = -1;
    for (int k = 0; k < size; ++k) {
      const int v = LitVar(lits[k]);
      const int l = Vars.VarDLevel[v];
      if (l >= level) {
        d.AddPointer(v, LitSign(lits[k]), top + k + 1);
        d.pointers += 1;
        ++placed;
      } else if (l > bestLevel) {
        bestLevel = l;
        bestK = k;
      }
    }
    // With level 8 and literals at levels 8, 3, 5 and 5, only the first got a pointer; the extra
    // one goes to position 2.
    if (placed < 2 && bestK >= 0) {
      d.AddPointer(LitVar(lits[bestK]), LitSign(lits[bestK]), top + bestK + 1);  // not counted
      extraWatch = bestK;
    }
  }
  ++PoolTop;
  LitPool[PoolTop] = LitNode{0, 0, false};
  return top + 1;
}

void DropLearnedClauses() {
  // The deletions read their literals from Clauses, so they must be written before the list is
  // cut.
  if (ProofOn)
    for (std::size_t k = static_cast<std::size_t>(NumInputClauses); k < Clauses.size(); ++k)
      ProofDelete(Clauses[k].begin(), Clauses[k].end());
  if (Clauses.size() > static_cast<std::size_t>(NumInputClauses))
    Clauses.Truncate(static_cast<std::size_t>(NumInputClauses));
}
