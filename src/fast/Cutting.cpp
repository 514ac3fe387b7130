// Conflict analysis by cutting planes (config().cuttingPlanes): when the
// analysis of a conflict meets a PB constraint, the conflict's constraint is
// resolved with the reasons of its literals on the trail, newest first, as
// linear inequalities, until it is asserting at an earlier level:
//
//   a reason  sum b_i·l_i >= B  that implied l with coefficient c is first
//   weakened on its literals that were not false before l (dropping b_i and
//   lowering B by b_i) whose coefficient c does not divide, then divided by c
//   and rounded up, so that l gets coefficient 1 and the reason's slack
//   before l is at most 0; added a times (a the conflict constraint's
//   coefficient on not-l) to the conflict constraint, it cancels l and keeps
//   the sum violated before l; every coefficient is then cut to the degree
//   (saturation).
//
// The arithmetic is exact: coefficients and degree stay in 64 bits, checked
// in 128 before they are stored; a step that would pass them, a result that
// is a clause (the clausal analysis already has a minimised one) or one not
// asserting as expected gives up, and the clausal learning goes on.  The
// learned constraint joins the PB constraints (Pb.cpp) with a slack counter.
#include <algorithm>
#include <climits>

#include "fast/Solver.h"

namespace fast {

namespace {

constexpr __int128 kMax = INT64_MAX;

}  // namespace

bool Solver::LearnPb() {
  if (learnedPbs.size() >= cfg.learnedPbLimit) return false;
  const std::size_t vars = static_cast<std::size_t>(numVars) + 1;
  if (cpCoef.size() < vars) {
    cpCoef.resize(vars, 0);
    cpLit.resize(vars, 0);
    cpListed.resize(vars, 0);
  }
  auto clear = [this] {
    for (uint32_t v : cpVars) {
      cpCoef[v] = 0;
      cpListed[v] = 0;
    }
    cpVars.clear();
    cpDegree = 0;
  };
  // Adds coef·lit to the constraint; false when a coefficient would pass 64 bits.
  auto add = [this](Lit lit, __int128 coef) {
    const uint32_t v = VarOf(lit);
    if (!cpListed[v]) {
      cpListed[v] = 1;
      cpVars.push_back(v);
    }
    const __int128 has = cpCoef[v];
    if (has == 0) {
      if (coef > kMax) return false;
      cpCoef[v] = static_cast<int64_t>(coef);
      cpLit[v] = lit;
    } else if (cpLit[v] == lit) {
      if (has + coef > kMax) return false;
      cpCoef[v] = static_cast<int64_t>(has + coef);
    } else if (has >= coef) {
      // has·¬lit + coef·lit = (has - coef)·¬lit + coef
      cpCoef[v] = static_cast<int64_t>(has - coef);
      cpDegree -= coef;
    } else {
      cpCoef[v] = static_cast<int64_t>(coef - has);
      cpLit[v] = lit;
      cpDegree -= has;
    }
    return true;
  };
  auto saturate = [this] {
    for (uint32_t v : cpVars)
      if (cpCoef[v] > cpDegree) cpCoef[v] = static_cast<int64_t>(cpDegree);
  };
  auto markUsed = [this](uint32_t pb) {
    FastPb& c = pbs[pb];
    if (c.flags & kPbLearned) c.flags = (c.flags & ~kPbUsedMask) | (2u << kPbUsedShift);
  };

  const int current = DecisionLevel();
  // The conflict's constraint.
  cpDegree = 1;
  if (conflictRef == kBinaryWatch) {
    add(conflictBinary[0], 1);
    add(conflictBinary[1], 1);
  } else if ((conflictRef & kReasonKindMask) == kOutsideReason) {
    const uint32_t pb = conflictRef & ~kReasonKindMask;
    const FastPb& c = pbs[pb];
    markUsed(pb);
    for (const PbTermRef *t = pbTerms.data() + c.begin, *end = t + c.size; t != end; ++t) add(t->lit, t->coef);
    cpDegree = c.bound;
  } else {
    const Lit* lits = ClauseLits(conflictRef);
    for (uint32_t k = 0; k < ClauseSize(conflictRef); ++k) add(lits[k], 1);
  }

  // A literal is false when assigned false before the trail index `idx`.
  std::size_t idx = trail.size();
  auto falseBefore = [this](Lit lit, std::size_t before) { return value[lit] < 0 && trailPos[VarOf(lit)] < before; };
  const std::size_t levelBegin = levelStart[static_cast<std::size_t>(current) - 1];
  bool ok = true;
  for (;;) {
    // Where it stands before idx: its slack counting the falsity of the
    // levels below the current one only, and with the current level's; the
    // largest coefficient of a literal not assigned below the current level.
    __int128 slackBelow = -cpDegree;
    __int128 falseHere = 0;
    int64_t freeMax = 0;
    for (uint32_t v : cpVars) {
      const int64_t coef = cpCoef[v];
      if (coef == 0) continue;
      const Lit lit = cpLit[v];
      const bool assignedBelow = value[lit] != 0 && trailPos[v] < idx && level[v] < current;
      if (!assignedBelow && coef > freeMax) freeMax = coef;
      if (falseBefore(lit, idx)) {
        if (level[v] < current)
          continue;
        else
          falseHere += coef;
      }
      slackBelow += coef;
    }
    // Not violated any more, or violated below the current level: give up.
    if (slackBelow - falseHere >= 0 || slackBelow < 0) {
      ok = false;
      break;
    }
    if (freeMax > slackBelow) break;  // asserting one level down
    // The next literal of the current level whose negation it holds.
    Lit lit = 0;
    uint32_t v = 0;
    for (;;) {
      if (idx == levelBegin) break;
      lit = trail[--idx];
      v = VarOf(lit);
      if (cpCoef[v] != 0 && cpLit[v] == Neg(lit)) break;
      lit = 0;
    }
    if (lit == 0 || reason[v] == kNoReason) {
      ok = false;
      break;
    }
    // Its reason, weakened and divided so that lit has coefficient 1.
    std::vector<PbTermRef>& r = cpReason;
    r.clear();
    __int128 degree = 1;
    const uint32_t why = reason[v];
    const uint32_t kind = why & kReasonKindMask;
    if (kind == 0) {
      if (ClauseLearned(why)) MeetLearned(why);
      const Lit* lits = ClauseLits(why);
      for (uint32_t k = 0; k < ClauseSize(why); ++k) r.push_back(PbTermRef{1, lits[k]});
    } else if (kind == kBinaryReason) {
      r.push_back(PbTermRef{1, lit});
      r.push_back(PbTermRef{1, why & ~kReasonKindMask});
    } else {
      const uint32_t pb = why & ~kReasonKindMask;
      const FastPb& c = pbs[pb];
      markUsed(pb);
      const PbTermRef* const terms = pbTerms.data() + c.begin;
      int64_t divisor = 0;
      for (uint32_t k = 0; k < c.size && divisor == 0; ++k)
        if (terms[k].lit == lit) divisor = terms[k].coef;
      if (divisor == 0) {
        ok = false;
        break;
      }
      degree = c.bound;
      for (uint32_t k = 0; k < c.size; ++k) {
        const PbTermRef& t = terms[k];
        if (t.lit != lit && !falseBefore(t.lit, trailPos[v]) && t.coef % divisor != 0) {
          degree -= t.coef;  // weakened away
          continue;
        }
        r.push_back(PbTermRef{t.coef / divisor + (t.coef % divisor != 0), t.lit});
      }
      if (degree <= 0) {
        ok = false;
        break;
      }
      degree = degree / divisor + (degree % divisor != 0);
      for (PbTermRef& t : r)
        if (t.coef > degree) t.coef = static_cast<int64_t>(degree);
    }
    // Added `times` times, it cancels lit.
    const __int128 times = cpCoef[v];
    for (const PbTermRef& t : r)
      if (!add(t.lit, times * t.coef)) {
        ok = false;
        break;
      }
    cpDegree += times * degree;
    if (!ok || cpDegree > kMax || cpDegree <= 0) {
      ok = false;
      break;
    }
    saturate();
  }
  if (!ok) {
    clear();
    return false;
  }

  // The learned constraint: facts of level 0 left out (a false one changes
  // nothing, a true one lowers the degree); a clause gives up.
  std::vector<PbTermRef>& learned = cpLearned;
  learned.clear();
  __int128 degree = cpDegree;
  for (uint32_t v : cpVars) {
    if (cpCoef[v] == 0) continue;
    const Lit lit = cpLit[v];
    if (value[lit] != 0 && level[v] == 0 && trailPos[v] < idx) {
      if (value[lit] > 0) degree -= cpCoef[v];
      continue;
    }
    learned.push_back(PbTermRef{cpCoef[v], lit});
  }
  clear();
  if (degree <= 0) return false;
  __int128 total = 0;
  int64_t least = INT64_MAX;
  for (PbTermRef& t : learned) {
    if (t.coef > degree) t.coef = static_cast<int64_t>(degree);
    total += t.coef;
    least = std::min(least, t.coef);
  }
  if (total > kMax || least >= degree) return false;
  const int64_t bound = static_cast<int64_t>(degree);

  // The backjump level: the lowest at which it implies a literal.  By
  // level, the falsity it loses and the largest coefficient still free.
  struct Placed {
    int level;
    int64_t coef;
    bool isFalse;
  };
  std::vector<Placed> placed;
  placed.reserve(learned.size());
  for (const PbTermRef& t : learned) {
    const uint32_t v = VarOf(t.lit);
    const bool assigned = value[t.lit] != 0 && trailPos[v] < idx && level[v] < current;
    placed.push_back(Placed{assigned ? level[v] : current, t.coef, assigned && value[t.lit] < 0});
  }
  std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.level < b.level; });
  // freeAbove[k]: the largest coefficient of placed[k..].
  std::vector<int64_t> freeAbove(placed.size() + 1, 0);
  for (std::size_t k = placed.size(); k-- > 0;) freeAbove[k] = std::max(freeAbove[k + 1], placed[k].coef);
  __int128 slack = total - degree;
  int jump = -1;
  std::size_t k = 0;
  for (int d = 0; d < current;) {
    while (k < placed.size() && placed[k].level <= d) {
      if (placed[k].isFalse) slack -= placed[k].coef;
      ++k;
    }
    if (slack < 0) break;
    if (freeAbove[k] > slack) {
      jump = d;
      break;
    }
    d = k < placed.size() ? placed[k].level : current;
  }
  if (jump < 0) return false;

  // Its glue: the levels of its false literals.
  ++stamp;
  GrowLevelStamps(static_cast<std::size_t>(current) + 1);
  uint32_t glue = 0;
  for (const Placed& p : placed)
    if (p.isFalse && levelStamp[static_cast<std::size_t>(p.level)] != stamp) {
      levelStamp[static_cast<std::size_t>(p.level)] = stamp;
      ++glue;
    }
  RecordGlue(glue);

  Stats& s = stats;
  ++s.learned;
  ++s.pbLearned;
  s.learnedLits += static_cast<long long>(learned.size());
  const int size = static_cast<int>(learned.size());
  if (s.minLearned < 0 || size < s.minLearned) s.minLearned = size;
  if (size > s.maxLearned) s.maxLearned = size;
  const long long jumped = current - jump;
  if (jumped > 1) ++s.backjumps;
  if (jumped > s.maxJump) s.maxJump = jumped;
  if (learnPbHook) learnPbHook(learned, bound);

  Backtrack(jump);
  const std::size_t before = trail.size();
  AddLearnedPb(learned, bound, glue);
  s.propagations += static_cast<long long>(trail.size() - before);
  DecayActivities();
  return true;
}

uint32_t Solver::AddLearnedPb(std::vector<PbTermRef>& terms, int64_t bound, uint32_t glue) {
  int64_t sum = 0;
  for (const PbTermRef& t : terms) sum += t.coef;
  std::stable_sort(terms.begin(), terms.end(), [](const PbTermRef& a, const PbTermRef& b) { return a.coef > b.coef; });
  uint32_t pb;
  if (!pbFree.empty()) {
    pb = pbFree.back();
    pbFree.pop_back();
  } else {
    pb = static_cast<uint32_t>(pbs.size());
    pbs.emplace_back();
  }
  FastPb c;
  c.bound = bound;
  c.total = sum;
  c.slack = sum - bound;
  c.begin = static_cast<uint32_t>(pbTerms.size());
  c.size = static_cast<uint32_t>(terms.size());
  c.glue = glue;
  c.flags = kPbLearned | ((glue <= cfg.tier2Glue ? 2u : 1u) << kPbUsedShift);
  // Falsity already propagated counts at once, in trail order.
  std::vector<Lit>& counted = outsideScratch;
  counted.clear();
  for (const PbTermRef& t : terms) {
    pbTerms.push_back(t);
    pbFalse.push_back(0);
    pbOccurs[t.lit].push_back(PbOccur{pb, t.coef});
    if (value[t.lit] < 0 && trailPos[VarOf(t.lit)] < propagated) {
      c.slack -= t.coef;
      counted.push_back(t.lit);
    }
  }
  std::sort(counted.begin(), counted.end(), [this](Lit a, Lit b) { return trailPos[VarOf(a)] < trailPos[VarOf(b)]; });
  std::copy(counted.begin(), counted.end(), pbFalse.begin() + c.begin);
  c.falseCount = static_cast<uint32_t>(counted.size());
  pbs[pb] = c;
  learnedPbs.push_back(pb);
  ImplyFrom(pb);
  return pb;
}

void Solver::ReducePb() {
  if (learnedPbs.empty()) return;
  std::vector<uint32_t> candidates;
  std::vector<uint32_t> kept;
  bool deleted = false;
  auto kill = [this, &deleted](uint32_t pb) {
    FastPb& c = pbs[pb];
    c = FastPb();
    c.flags = kPbDead;
    pbFree.push_back(pb);
    ++stats.pbDeleted;
    deleted = true;
  };
  for (uint32_t pb : learnedPbs) {
    FastPb& c = pbs[pb];
    // Satisfied by the facts of level 0: the true literals reach the bound.
    int64_t sum = 0;
    const PbTermRef* const terms = pbTerms.data() + c.begin;
    for (uint32_t k = 0; k < c.size && sum < c.bound; ++k)
      if (value[terms[k].lit] > 0) sum += terms[k].coef;
    if (sum >= c.bound) {
      kill(pb);
      continue;
    }
    const uint32_t used = (c.flags & kPbUsedMask) >> kPbUsedShift;
    if (used > 0) c.flags -= 1u << kPbUsedShift;
    kept.push_back(pb);
    if (c.glue > cfg.coreGlue && used == 0) candidates.push_back(pb);
  }
  // Worst first: higher glue, then longer.
  std::sort(candidates.begin(), candidates.end(), [this](uint32_t a, uint32_t b) {
    if (pbs[a].glue != pbs[b].glue) return pbs[a].glue > pbs[b].glue;
    return pbs[a].size > pbs[b].size;
  });
  for (std::size_t k = 0; k < candidates.size() / 2; ++k) kill(candidates[k]);
  learnedPbs.clear();
  for (uint32_t pb : kept)
    if (!(pbs[pb].flags & kPbDead)) learnedPbs.push_back(pb);
  if (!deleted) return;
  // The live constraints' terms and counted literals close up; the
  // occurrence lists are made again.
  std::vector<PbTermRef> terms;
  std::vector<Lit> falses;
  terms.reserve(pbTerms.size());
  falses.reserve(pbTerms.size());
  for (std::vector<PbOccur>& list : pbOccurs) list.clear();
  for (uint32_t pb = 0; pb < pbs.size(); ++pb) {
    FastPb& c = pbs[pb];
    const uint32_t begin = static_cast<uint32_t>(terms.size());
    for (uint32_t k = 0; k < c.size; ++k) {
      const PbTermRef t = pbTerms[c.begin + k];
      terms.push_back(t);
      falses.push_back(pbFalse[c.begin + k]);
      pbOccurs[t.lit].push_back(PbOccur{pb, t.coef});
    }
    c.begin = begin;
  }
  pbTerms.swap(terms);
  pbFalse.swap(falses);
}

}  // namespace fast
