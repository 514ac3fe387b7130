// PB constraints in the fast core: a slack counter per constraint, the
// literals it forces, and their reasons as clauses over the trail, so that
// conflict analysis, minimisation and reduction treat them as any clause.
#include <algorithm>

#include "fast/FastCore.h"
#include "fast/FastOps.h"

namespace {

// Assigns every unassigned literal of pb whose coefficient exceeds the
// slack; the terms are sorted, so the scan stops at the first that does not.
void ImplyFrom(uint32_t pb) {
  const FastPb& c = Fast.pbs[pb];
  const PbTermRef* t = Fast.pbTerms.data() + c.begin;
  const PbTermRef* const end = t + c.size;
  for (; t != end && t->coef > c.slack; ++t) {
    if (Fast.value[t->lit] != 0) continue;
    Assign(t->lit, kOutsideReason | pb);
    ++Fast.stats.pbImplied;
  }
}

}  // namespace

bool AddPb(std::vector<PbTermRef>& terms, int64_t bound) {
  int64_t sum = 0;
  for (const PbTermRef& t : terms) sum += t.coef;
  // A bound at or below 0 always holds; kept at 0, the constraint can still
  // be tightened later.
  if (bound < 0) bound = 0;
  std::stable_sort(terms.begin(), terms.end(), [](const PbTermRef& a, const PbTermRef& b) { return a.coef > b.coef; });
  const uint32_t pb = static_cast<uint32_t>(Fast.pbs.size());
  FastPb c;
  c.bound = bound;
  c.begin = static_cast<uint32_t>(Fast.pbTerms.size());
  c.size = static_cast<uint32_t>(terms.size());
  // Falsity already propagated counts at once; the rest comes with propagation.
  c.slack = sum - bound;
  for (const PbTermRef& t : terms) {
    Fast.pbTerms.push_back(t);
    Fast.pbOccurs[t.lit].push_back(PbOccur{pb, t.coef});
    if (Fast.value[t.lit] < 0 && Fast.trailPos[VarOf(t.lit)] < Fast.propagated) c.slack -= t.coef;
  }
  Fast.pbs.push_back(c);
  if (c.slack < 0) return false;
  ImplyFrom(pb);
  return true;
}

bool RaisePbBound(uint32_t pb, int64_t bound) {
  FastPb& c = Fast.pbs[pb];
  if (bound <= c.bound) return true;
  c.slack -= bound - c.bound;
  c.bound = bound;
  if (c.slack < 0) return false;
  ImplyFrom(pb);
  return true;
}

bool PropagatePb(Lit falseLit) {
  bool ok = true;
  for (const PbOccur& o : Fast.pbOccurs[falseLit]) {
    FastPb& c = Fast.pbs[o.pb];
    c.slack -= o.coef;
    if (!ok) continue;
    if (c.slack < 0) {
      Fast.conflictRef = kOutsideReason | o.pb;
      ++Fast.stats.pbConflicts;
      ok = false;
      continue;
    }
    // Only a coefficient above the slack forces anything; the largest is first.
    if (Fast.pbTerms[c.begin].coef > c.slack) ImplyFrom(o.pb);
  }
  return ok;
}

void ExplainPb(uint32_t pb, Lit implied, std::vector<Lit>& out) {
  const FastPb& c = Fast.pbs[pb];
  const uint32_t before = Fast.trailPos[VarOf(implied)];
  out.push_back(implied);
  const PbTermRef* t = Fast.pbTerms.data() + c.begin;
  for (const PbTermRef* const end = t + c.size; t != end; ++t)
    if (Fast.value[t->lit] < 0 && Fast.trailPos[VarOf(t->lit)] < before) out.push_back(t->lit);
}

void ExplainPbConflict(uint32_t pb, std::vector<Lit>& out) {
  const FastPb& c = Fast.pbs[pb];
  const PbTermRef* t = Fast.pbTerms.data() + c.begin;
  for (const PbTermRef* const end = t + c.size; t != end; ++t)
    if (Fast.value[t->lit] < 0) out.push_back(t->lit);
}

bool FastAddPb(const std::vector<FastTerm>& terms, int64_t bound, uint32_t& which) {
  Backtrack(0);
  std::vector<PbTermRef> lits;
  lits.reserve(terms.size());
  int64_t sum = 0;
  for (const FastTerm& t : terms) {
    lits.push_back(PbTermRef{t.coef, LitOf(t.lit)});
    sum += t.coef;
  }
  if (sum < bound) return false;
  which = static_cast<uint32_t>(Fast.pbs.size());
  if (!AddPb(lits, bound)) Fast.refuted = true;
  return true;
}

bool FastRaiseBound(uint32_t which, int64_t bound) {
  Backtrack(0);
  if (!RaisePbBound(which, bound)) {
    Fast.refuted = true;
    return false;
  }
  return true;
}

void FastFollowModel() {
  for (int v = 1; v <= Fast.numVars; ++v) Fast.bestPhase[static_cast<std::size_t>(v)] = Fast.value[LitOf(v)] > 0;
  Fast.decideBest = true;
}
