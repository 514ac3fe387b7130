// Conflict analysis: the first unique implication point, recursive
// minimisation of the learned clause, its glue, and the backjump.
#include <algorithm>

#include "fast/Solver.h"
#include "ground/Proof.h"

namespace fast {

// The literals of a reason other than the implied one, as a range; a binary
// reason's other literal, or an outside constraint's explanation, goes
// through `one` / outsideScratch.
Solver::Range Solver::ReasonRange(uint32_t why, Lit implied, Lit& one) {
  const uint32_t kind = why & kReasonKindMask;
  if (kind == 0) {
    const Lit* lits = ClauseLits(why);
    return Range{lits + 1, lits + ClauseSize(why)};
  }
  if (kind == kBinaryReason) {
    one = why & ~kReasonKindMask;
    return Range{&one, &one + 1};
  }
  outsideScratch.clear();
  ExplainOutside(why & ~kReasonKindMask, implied, outsideScratch);
  return Range{outsideScratch.data() + 1, outsideScratch.data() + outsideScratch.size()};
}

// Whether lit (false, in the learned clause) is implied by the clause's
// other literals through the reasons, searched depth first.  Marks: seen 1 =
// in the clause or shown implied; on failure the marks set here are undone.
bool Solver::Redundant(Lit lit, uint32_t levels) {
  stack.clear();
  stack.push_back(lit);
  const std::size_t top = toClear.size();
  while (!stack.empty()) {
    const Lit q = stack.back();
    stack.pop_back();
    Lit one = 0;
    const Range r = ReasonRange(reason[VarOf(q)], Neg(q), one);
    for (const Lit* p = r.begin; p != r.end; ++p) {
      const uint32_t v = VarOf(*p);
      if (seen[v] || level[v] == 0) continue;
      if (reason[v] != kNoReason && (LevelBit(v) & levels) != 0) {
        seen[v] = 1;
        stack.push_back(*p);
        toClear.push_back(*p);
      } else {
        for (std::size_t k = top; k < toClear.size(); ++k) seen[VarOf(toClear[k])] = 0;
        toClear.resize(top);
        return false;
      }
    }
  }
  return true;
}

void Solver::Minimize() {
  std::vector<Lit>& c = learnt;
  uint32_t levels = 0;
  for (std::size_t k = 1; k < c.size(); ++k) levels |= LevelBit(VarOf(c[k]));
  std::size_t kept = 1;
  for (std::size_t k = 1; k < c.size(); ++k) {
    const uint32_t v = VarOf(c[k]);
    if (reason[v] == kNoReason || !Redundant(c[k], levels)) c[kept++] = c[k];
  }
  stats.minimizedLits += static_cast<long long>(c.size() - kept);
  c.resize(kept);
}

uint32_t Solver::Glue(const Lit* lits, std::size_t size) {
  ++stamp;
  uint32_t glue = 0;
  for (std::size_t k = 0; k < size; ++k) {
    const int l = level[VarOf(lits[k])];
    if (levelStamp[static_cast<std::size_t>(l)] != stamp) {
      levelStamp[static_cast<std::size_t>(l)] = stamp;
      ++glue;
    }
  }
  return glue;
}

// A learned clause met again in an analysis: marked used, its glue lowered
// when the levels now say less.
void Solver::MeetLearned(uint32_t ref) {
  uint32_t& flags = ClauseFlags(ref);
  const uint32_t glue = flags >> kGlueShift;
  const uint32_t used = glue <= cfg.tier2Glue ? 2 : 1;
  flags = (flags & ~kUsedMask) | (used << kUsedShift);
  if (glue > cfg.coreGlue) {
    const uint32_t now = Glue(ClauseLits(ref), ClauseSize(ref));
    if (now + 1 < glue) flags = (flags & ((1u << kGlueShift) - 1)) | (now << kGlueShift);
  }
}

void Solver::WriteLearnedToProof() {
  std::vector<int>& out = proofScratch;
  out.clear();
  for (Lit lit : learnt) out.push_back(DimacsOf(lit));
  proof->Add(out.data(), out.data() + out.size());
}

bool Solver::AnalyzeConflict() {
  ++stats.conflicts;
  if (DecisionLevel() == 0) return false;
  std::vector<Lit>& c = learnt;
  c.clear();
  c.push_back(0);  // the UIP's place
  const int current = DecisionLevel();
  GrowLevelStamps(static_cast<std::size_t>(current) + 1);
  int open = 0;
  Lit one = 0;
  Range r;
  bool metPb = false;  // a PB constraint met: cutting planes may learn from it
  if (conflictRef == kBinaryWatch) {
    r = Range{conflictBinary, conflictBinary + 2};
  } else if ((conflictRef & kReasonKindMask) == kOutsideReason) {
    metPb = true;
    conflictLits.clear();
    ExplainPbConflict(conflictRef & ~kReasonKindMask, conflictLits);
    const long long size = static_cast<long long>(conflictLits.size());
    if (size > stats.pbLongestConflict) stats.pbLongestConflict = size;
    r = Range{conflictLits.data(), conflictLits.data() + conflictLits.size()};
  } else {
    const Lit* lits = ClauseLits(conflictRef);
    r = Range{lits, lits + ClauseSize(conflictRef)};
    if (ClauseLearned(conflictRef)) MeetLearned(conflictRef);
  }
  std::size_t index = trail.size();
  Lit uip = 0;
  for (;;) {
    for (const Lit* p = r.begin; p != r.end; ++p) {
      const uint32_t v = VarOf(*p);
      if (seen[v] || level[v] == 0) continue;
      seen[v] = 1;
      BumpVariable(v);
      if (level[v] >= current)
        ++open;
      else
        c.push_back(*p);
    }
    do {
      uip = trail[--index];
    } while (!seen[VarOf(uip)]);
    seen[VarOf(uip)] = 0;
    if (--open == 0) break;
    const uint32_t why = reason[VarOf(uip)];
    if ((why & kReasonKindMask) == 0 && ClauseLearned(why)) MeetLearned(why);
    metPb = metPb || (why & kReasonKindMask) == kOutsideReason;
    r = ReasonRange(why, uip, one);
  }
  c[0] = Neg(uip);

  toClear.assign(c.begin() + 1, c.end());
  Minimize();
  for (Lit lit : toClear) seen[VarOf(lit)] = 0;
  // Not with a proof (DRAT has no PB steps), nor with a test's explainer.
  if (metPb && cfg.cuttingPlanes && proof == nullptr && !explainOutside && LearnPb()) return true;

  // The highest level among the rest goes second: it is the backjump level,
  // and the second watch.
  int jump = 0;
  if (c.size() > 1) {
    std::size_t best = 1;
    for (std::size_t k = 2; k < c.size(); ++k)
      if (level[VarOf(c[k])] > level[VarOf(c[best])]) best = k;
    std::swap(c[1], c[best]);
    jump = level[VarOf(c[1])];
  }
  const uint32_t glue = Glue(c.data(), c.size());
  RecordGlue(glue);

  Stats& s = stats;
  ++s.learned;
  s.learnedLits += static_cast<long long>(c.size());
  const int size = static_cast<int>(c.size());
  if (s.minLearned < 0 || size < s.minLearned) s.minLearned = size;
  if (size > s.maxLearned) s.maxLearned = size;
  const long long jumped = current - jump;
  if (jumped > 1) ++s.backjumps;
  if (jumped > s.maxJump) s.maxJump = jumped;
  if (proof != nullptr) WriteLearnedToProof();
  if (learnHook) learnHook(c.data(), c.size());

  Backtrack(jump);
  if (c.size() == 1) {
    Assign(c[0], kNoReason);
  } else if (c.size() == 2) {
    AddBinary(c[0], c[1]);
    Assign(c[0], BinaryReason(c[1]));
  } else {
    const uint32_t ref = NewClause(c.data(), static_cast<uint32_t>(c.size()), true, glue);
    ClauseFlags(ref) |= (glue <= cfg.tier2Glue ? 2u : 1u) << kUsedShift;
    WatchClause(ref);
    Assign(c[0], ref);
  }
  ++s.propagations;
  DecayActivities();
  return true;
}

}  // namespace fast
