// PB constraints in the fast core: a slack counter per constraint, the
// literals it forces, and their reasons as clauses over the trail, so that
// conflict analysis, minimisation and reduction treat them as any clause.
#include <algorithm>

#include "fast/Solver.h"
#include "ground/Fatal.h"

namespace fast {

// Assigns every unassigned literal of pb whose coefficient exceeds the
// slack; the terms are sorted, so the scan stops at the first that does not.
void Solver::ImplyFrom(uint32_t pb) {
  const FastPb& c = pbs[pb];
  const PbTermRef* t = pbTerms.data() + c.begin;
  const PbTermRef* const end = t + c.size;
  for (; t != end && t->coef > c.slack; ++t) {
    if (value[t->lit] != 0) continue;
    Assign(t->lit, kOutsideReason | pb);
    ++stats.pbImplied;
  }
}

// A reason or a conflict: false literals counted in the slack before the
// trail index `before`, in trail order, until their coefficients sum past
// `need` (the others can then not reach the bound; for a reason, with the
// implied literal false).
void Solver::FalseLiteralsBefore(uint32_t pb, uint32_t before, int64_t need, std::vector<Lit>& out) {
  const FastPb& c = pbs[pb];
  int64_t sum = 0;
  const Lit* f = pbFalse.data() + c.begin;
  for (const Lit* const end = f + c.falseCount; f != end && sum <= need; ++f) {
    if (trailPos[VarOf(*f)] >= before) break;
    out.push_back(*f);
    for (const PbOccur& o : pbOccurs[*f])
      if (o.pb == pb) {
        sum += o.coef;
        break;
      }
  }
}

bool Solver::AddPbConstraint(std::vector<PbTermRef>& terms, int64_t bound) {
  if (pbOccurs.empty()) pbOccurs.resize(value.size());
  int64_t sum = 0;
  for (const PbTermRef& t : terms) sum += t.coef;
  // A bound at or below 0 always holds; kept at 0, the constraint can still
  // be tightened later.
  if (bound < 0) bound = 0;
  std::stable_sort(terms.begin(), terms.end(), [](const PbTermRef& a, const PbTermRef& b) { return a.coef > b.coef; });
  const uint32_t pb = static_cast<uint32_t>(pbs.size());
  FastPb c;
  c.bound = bound;
  c.total = sum;
  c.begin = static_cast<uint32_t>(pbTerms.size());
  c.size = static_cast<uint32_t>(terms.size());
  // Falsity already propagated counts at once; the rest comes with propagation.
  c.slack = sum - bound;
  std::vector<Lit> counted;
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
  pbs.push_back(c);
  if (c.slack < 0) return false;
  ImplyFrom(pb);
  return true;
}

bool Solver::RaisePbBound(uint32_t pb, int64_t bound) {
  FastPb& c = pbs[pb];
  if (bound <= c.bound) return true;
  c.slack -= bound - c.bound;
  c.bound = bound;
  if (c.slack < 0) return false;
  ImplyFrom(pb);
  return true;
}

bool Solver::PropagatePb(Lit falseLit) {
  bool ok = true;
  for (const PbOccur& o : pbOccurs[falseLit]) {
    FastPb& c = pbs[o.pb];
    c.slack -= o.coef;
    pbFalse[c.begin + c.falseCount++] = falseLit;
    if (!ok) continue;
    if (c.slack < 0) {
      conflictRef = kOutsideReason | o.pb;
      ++stats.pbConflicts;
      ok = false;
      continue;
    }
    // Only a coefficient above the slack forces anything; the largest is first.
    if (pbTerms[c.begin].coef > c.slack) ImplyFrom(o.pb);
  }
  return ok;
}

void Solver::ExplainPb(uint32_t pb, Lit implied, std::vector<Lit>& out) {
  FastPb& c = pbs[pb];
  if (c.flags & kPbLearned) c.flags = (c.flags & ~kPbUsedMask) | (2u << kPbUsedShift);
  int64_t coef = 0;
  for (const PbOccur& o : pbOccurs[implied])
    if (o.pb == pb) {
      coef = o.coef;
      break;
    }
  out.push_back(implied);
  // With `implied` false, the rest must stay below the bound.
  FalseLiteralsBefore(pb, trailPos[VarOf(implied)], c.total - c.bound - coef, out);
}

void Solver::ExplainPbConflict(uint32_t pb, std::vector<Lit>& out) {
  const FastPb& c = pbs[pb];
  FalseLiteralsBefore(pb, static_cast<uint32_t>(trail.size()), c.total - c.bound, out);
}

bool Solver::AddPb(const std::vector<Term>& terms, int64_t bound, uint32_t& which) {
  Backtrack(0);
  std::vector<PbTermRef> lits;
  lits.reserve(terms.size());
  int64_t sum = 0;
  for (const Term& t : terms) {
    if (Eliminated(VarOf(LitOf(t.lit)))) CheckFailed("fast/Pb", "AddPb", "no term of an eliminated variable");
    lits.push_back(PbTermRef{t.coef, LitOf(t.lit)});
    sum += t.coef;
  }
  if (sum < bound) return false;
  which = static_cast<uint32_t>(pbs.size());
  if (!AddPbConstraint(lits, bound)) refuted = true;
  return true;
}

bool Solver::RaiseBound(uint32_t which, int64_t bound) {
  Backtrack(0);
  if (!RaisePbBound(which, bound)) {
    refuted = true;
    return false;
  }
  return true;
}

void Solver::FollowModel() {
  bestPhase.resize(static_cast<std::size_t>(numVars) + 1);
  for (int v = 1; v <= numVars; ++v) bestPhase[static_cast<std::size_t>(v)] = value[LitOf(v)] > 0;
  decideBest = true;
}

}  // namespace fast
