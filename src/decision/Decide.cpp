/*
 * Picks the next literal to branch on and queues it on ImplQueue at a new decision level. The
 * choice comes from a scan in variable order or from the score buckets, and UnlistedDecision is
 * asked when these offer nothing. A result of true means nothing was left to decide, false that a
 * literal was queued. The rest of the code changes scores; a score is also a bucket index, so a
 * literal must leave its bucket before its score changes.
 */
#include <cstdlib>

#include "decision/Decision.h"
#include "ground/Fatal.h"
#include "ground/Options.h"
#include "ground/Progress.h"
#include "ground/Random.h"
#include "state/SolverState.h"

int fixedStartVar = 1;
std::vector<bool> PiVars;

bool PiListed(int v) { return v >= 0 && static_cast<std::size_t>(v) < PiVars.size() && PiVars[v]; }

Decision::Decision() { buckets.reserve(1000); }

void Decision::Push(int lit) {
  if (SavePhases) {
    // The variable's last value wins over the sign the heuristic chose.
    const signed char saved = Vars.VarSavedPhase[LitVar(lit)];
    // Variable 7 with saved value -1 becomes -7 whatever sign came in, so this also overrides a
    // random flip and VsidsZeroInit.
    if (saved != 0) lit = LitVar(lit) * saved;
  }
  ImplQueue.push_back(lit);
  ++CurrentDLevel;
  // The trail's levels grow as they are reached, not to the header's count.
  if (static_cast<std::size_t>(CurrentDLevel) >= LevelVars.size())
    LevelVars.resize(static_cast<std::size_t>(CurrentDLevel) + 1);
}

bool Decision::Decide() {
  ++decisionCount;
  if (DecisionHeuristic == 1) return DecideVsids();
  if (DecisionHeuristic == 0) return DecideFixed();
  DecisionHeuristicUnknown(DecisionHeuristic);
}

bool Decision::DecideFixed() {
  if (randomDecisionsLeft > 0) {
    --randomDecisionsLeft;
    fixedStartVar = RandomIndex(NumVars) + 1;
  }
  if (NumVars == 0) return true;
  const int start = fixedStartVar;
  auto eligible = [](int v) { return Vars.VarValue[v] == 0 && Vars.VarInFormula[v] && (!UsePiFile || PiListed(v)); };
  int chosen = 0;
  for (int v = start < 1 ? 1 : start; v <= NumVars; ++v) {
    if (eligible(v)) {
      chosen = v;
      break;
    }
  }
  // With NumVars 10 and start 7, the first scan covers 7 to 10 and this one 1 to 7. Without it,
  // free variables below a randomly drawn start would be passed over.
  if (chosen == 0 && RandomRestart != 0.0) {
    const int last = start < NumVars ? start : NumVars;
    for (int v = 1; v <= last; ++v) {
      if (eligible(v)) {
        chosen = v;
        break;
      }
    }
  }
  if (chosen == 0) {
    // The start index stays: it belongs to the scan of the listed variables.
    const int unlisted = UnlistedDecision();
    if (unlisted == 0) return true;
    Push(unlisted);
    return false;
  }
  // The next scan starts at this variable, not after it, so it is found again if it has lost its
  // value by then.
  fixedStartVar = chosen;
  Push(Vars.VarPhase[chosen] == 1 ? chosen : -chosen);
  return false;
}

bool Decision::DecideVsids() {
  int lit;
  if (randomDecisionsLeft > 0) {
    --randomDecisionsLeft;
    lit = RandomBucketLiteral();
  } else {
    lit = BreakTie();
  }
  if (lit == 0) {
    // The listed variables are exhausted; an unlisted decision keeps its
    // VarPhase sign (no flip) but counts toward the decay schedule.
    lit = UnlistedDecision();
    if (lit == 0) return true;
  } else if (RandomFlipping && (std::rand() & 1)) {
    lit = -lit;
  }
  // With the initial values, decays fall on decisions 2000, 4000, 6010 and 8030. The literal is
  // already chosen, so a decay affects later decisions only.
  if (decisionCount == nextDecayAt) {
    nextDecayAt = decisionCount + decayPeriod;
    decayPeriod += decayPeriodStep;
    ProgressMark(Progress::Decay);
    DecayScores();
  }
  // Comes after the random flip, so a literal flipped to positive turns negative again.
  if (VsidsZeroInit && lit > 0) lit = -lit;
  Push(lit);
  return false;
}

// Counts the pointers on the opposite literal, the one that becomes false when lit is decided.
int Decision::PointerCount(int lit) const {
  return static_cast<int>(lit > 0 ? Vars.NegPointers[lit].size() : Vars.PosPointers[-lit].size());
}

int Decision::BreakTie() {
  if (scoreHeap.empty()) return 0;
  const std::vector<int>& b = buckets[scoreHeap[0]];
  switch (BreakTies) {
    case 0:
      return b.front();
    case 1:
      return b.back();
    case 2:
      return b[RandomIndex(static_cast<int>(b.size()))];
    case 3:
    // Rule 3 wants the fewest pointers, rule 4 the most. The strict comparisons keep the earliest
    // literal among equals: counts 4, 2, 2 give the second under rule 3.
    case 4: {
      int best = b.front();
      int bestCount = PointerCount(best);
      for (std::size_t k = 1; k < b.size(); ++k) {
        const int count = PointerCount(b[k]);
        if (BreakTies == 3 ? count < bestCount : count > bestCount) {
          best = b[k];
          bestCount = count;
        }
      }
      return best;
    }
    case 5: {
      int best = b.front();
      for (std::size_t k = 1; k < b.size(); ++k)
        if (LitVar(b[k]) < LitVar(best)) best = b[k];
      return best;
    }
    default:
      TieRuleUnknown();
  }
}

// Draws among the distinct scores, not among the literals, so a bucket of one literal is as likely
// as a bucket of a hundred.
int Decision::RandomBucketLiteral() {
  const int n = static_cast<int>(scoreHeap.size());
  if (n == 0) return 0;
  return buckets[scoreHeap[RandomIndex(n)]].front();
}

void Decision::DecayScores() {
  for (int v = 1; v <= NumVars; ++v) {
    if (!Vars.VarInFormula[v]) continue;
    VarScore& s = varScores[v];
    if (Vars.VarValue[v] != 0) {
      s.posScore /= 8;
      s.negScore /= 8;
      continue;
    }
    // Removal finds the bucket through the current score, so both literals leave before the
    // division. It rounds down: 20 becomes 2, and 7 becomes 0, which is still a valid bucket.
    RemovePosLit(v);
    RemoveNegLit(v);
    s.posScore /= 8;
    s.negScore /= 8;
    InsertPosLit(v);
    InsertNegLit(v);
  }
}

void Decision::BumpScore(int var, int8_t sign, int8_t delta) {
  if (UsePiFile && !PiListed(var)) return;
  VarScore& s = varScores[var];
  // Sign extension makes a negative delta work in unsigned arithmetic: -1 becomes 4294967295, and
  // adding that to 5 wraps to 4.
  const uint32_t add = static_cast<uint32_t>(static_cast<int32_t>(delta));
  // Literals of assigned variables are in no bucket, so the number alone changes.
  if (Vars.VarValue[var] != 0) {
    if (sign > 0)
      s.posScore += add;
    else
      s.negScore += add;
    return;
  }
  if (sign > 0) {
    RemovePosLit(var);
    s.posScore += add;
    InsertPosLit(var);
  } else {
    RemoveNegLit(var);
    s.negScore += add;
    InsertNegLit(var);
  }
}

void Decision::AddLiteralScore(int lit, int8_t weight) {
  const int var = LitVar(lit);
  if (UsePiFile && !PiListed(var)) return;
  VarScore& s = varScores[var];
  if (lit > 0) {
    // Score 0 marks a literal not yet in a bucket, which holds just after ResetScores. Only the
    // first clause seen gives its full weight, later ones add 1: weights 32 then 16 end at 33.
    if (s.posScore == 0) {
      s.posScore = static_cast<uint32_t>(static_cast<int32_t>(weight));
      InsertPosLit(var);
    } else {
      BumpScore(var, 1, 1);
    }
  } else {
    if (s.negScore == 0) {
      s.negScore = static_cast<uint32_t>(static_cast<int32_t>(weight));
      InsertNegLit(var);
    } else {
      BumpScore(var, -1, 1);
    }
  }
}
