// Conflict analysis: the first unique implication point, recursive
// minimisation of the learned clause, its glue, and the backjump.
#include <algorithm>

#include "fast/FastOps.h"
#include "ground/Proof.h"

namespace {

// The literals of a reason other than the implied one, as a range; a binary
// reason's other literal, or an outside constraint's explanation, goes
// through `one` / Fast.stack-independent scratch.
struct Range {
  const Lit* begin;
  const Lit* end;
};

std::vector<Lit> outsideScratch;

Range ReasonRange(uint32_t reason, Lit implied, Lit& one) {
  const uint32_t kind = reason & kReasonKindMask;
  if (kind == 0) {
    const Lit* lits = ClauseLits(reason);
    return Range{lits + 1, lits + ClauseSize(reason)};
  }
  if (kind == kBinaryReason) {
    one = reason & ~kReasonKindMask;
    return Range{&one, &one + 1};
  }
  outsideScratch.clear();
  ExplainOutside(reason & ~kReasonKindMask, implied, outsideScratch);
  return Range{outsideScratch.data() + 1, outsideScratch.data() + outsideScratch.size()};
}

uint32_t LevelBit(uint32_t v) { return 1u << (static_cast<uint32_t>(Fast.level[v]) & 31u); }

// Whether lit (false, in the learned clause) is implied by the clause's
// other literals through the reasons, searched depth first.  Marks: seen 1 =
// in the clause or shown implied; on failure the marks set here are undone.
bool Redundant(Lit lit, uint32_t levels) {
  std::vector<Lit>& stack = Fast.stack;
  stack.clear();
  stack.push_back(lit);
  const std::size_t top = Fast.toClear.size();
  while (!stack.empty()) {
    const Lit q = stack.back();
    stack.pop_back();
    Lit one = 0;
    const uint32_t reason = Fast.reason[VarOf(q)];
    const Range r = ReasonRange(reason, Neg(q), one);
    for (const Lit* p = r.begin; p != r.end; ++p) {
      const uint32_t v = VarOf(*p);
      if (Fast.seen[v] || Fast.level[v] == 0) continue;
      if (Fast.reason[v] != kNoReason && (LevelBit(v) & levels) != 0) {
        Fast.seen[v] = 1;
        stack.push_back(*p);
        Fast.toClear.push_back(*p);
      } else {
        for (std::size_t k = top; k < Fast.toClear.size(); ++k) Fast.seen[VarOf(Fast.toClear[k])] = 0;
        Fast.toClear.resize(top);
        return false;
      }
    }
  }
  return true;
}

void Minimize() {
  std::vector<Lit>& c = Fast.learnt;
  uint32_t levels = 0;
  for (std::size_t k = 1; k < c.size(); ++k) levels |= LevelBit(VarOf(c[k]));
  std::size_t kept = 1;
  for (std::size_t k = 1; k < c.size(); ++k) {
    const uint32_t v = VarOf(c[k]);
    if (Fast.reason[v] == kNoReason || !Redundant(c[k], levels)) c[kept++] = c[k];
  }
  Fast.stats.minimizedLits += static_cast<long long>(c.size() - kept);
  c.resize(kept);
}

uint32_t Glue(const Lit* lits, std::size_t size) {
  ++Fast.stamp;
  uint32_t glue = 0;
  for (std::size_t k = 0; k < size; ++k) {
    const int l = Fast.level[VarOf(lits[k])];
    if (Fast.levelStamp[static_cast<std::size_t>(l)] != Fast.stamp) {
      Fast.levelStamp[static_cast<std::size_t>(l)] = Fast.stamp;
      ++glue;
    }
  }
  return glue;
}

// A learned clause met again in an analysis: marked used, its glue lowered
// when the levels now say less.
void MeetLearned(uint32_t ref) {
  uint32_t& flags = ClauseFlags(ref);
  const uint32_t glue = flags >> kGlueShift;
  const uint32_t used = glue <= kTier2Glue ? 2 : 1;
  flags = (flags & ~kUsedMask) | (used << kUsedShift);
  if (glue > kCoreGlue) {
    const uint32_t now = Glue(ClauseLits(ref), ClauseSize(ref));
    if (now + 1 < glue) flags = (flags & ((1u << kGlueShift) - 1)) | (now << kGlueShift);
  }
}

void WriteLearnedToProof() {
  std::vector<int>& out = Fast.proofScratch;
  out.clear();
  for (Lit lit : Fast.learnt) out.push_back(DimacsOf(lit));
  ProofAdd(out.data(), out.data() + out.size());
}

}  // namespace

bool AnalyzeConflict() {
  ++Fast.stats.conflicts;
  if (DecisionLevel() == 0) return false;
  std::vector<Lit>& c = Fast.learnt;
  c.clear();
  c.push_back(0);  // the UIP's place
  const int current = DecisionLevel();
  int open = 0;
  Lit one = 0;
  Range r;
  if (Fast.conflictRef == kBinaryWatch) {
    r = Range{Fast.conflictBinary, Fast.conflictBinary + 2};
  } else if ((Fast.conflictRef & kReasonKindMask) == kOutsideReason) {
    Fast.conflictLits.clear();
    ExplainPbConflict(Fast.conflictRef & ~kReasonKindMask, Fast.conflictLits);
    const long long size = static_cast<long long>(Fast.conflictLits.size());
    if (size > Fast.stats.pbLongestConflict) Fast.stats.pbLongestConflict = size;
    r = Range{Fast.conflictLits.data(), Fast.conflictLits.data() + Fast.conflictLits.size()};
  } else {
    const Lit* lits = ClauseLits(Fast.conflictRef);
    r = Range{lits, lits + ClauseSize(Fast.conflictRef)};
    if (ClauseLearned(Fast.conflictRef)) MeetLearned(Fast.conflictRef);
  }
  std::size_t index = Fast.trail.size();
  Lit uip = 0;
  for (;;) {
    for (const Lit* p = r.begin; p != r.end; ++p) {
      const uint32_t v = VarOf(*p);
      if (Fast.seen[v] || Fast.level[v] == 0) continue;
      Fast.seen[v] = 1;
      BumpVariable(v);
      if (Fast.level[v] >= current)
        ++open;
      else
        c.push_back(*p);
    }
    do {
      uip = Fast.trail[--index];
    } while (!Fast.seen[VarOf(uip)]);
    Fast.seen[VarOf(uip)] = 0;
    if (--open == 0) break;
    const uint32_t reason = Fast.reason[VarOf(uip)];
    if ((reason & kReasonKindMask) == 0 && ClauseLearned(reason)) MeetLearned(reason);
    r = ReasonRange(reason, uip, one);
  }
  c[0] = Neg(uip);

  Fast.toClear.assign(c.begin() + 1, c.end());
  Minimize();
  for (Lit lit : Fast.toClear) Fast.seen[VarOf(lit)] = 0;

  // The highest level among the rest goes second: it is the backjump level,
  // and the second watch.
  int jump = 0;
  if (c.size() > 1) {
    std::size_t best = 1;
    for (std::size_t k = 2; k < c.size(); ++k)
      if (Fast.level[VarOf(c[k])] > Fast.level[VarOf(c[best])]) best = k;
    std::swap(c[1], c[best]);
    jump = Fast.level[VarOf(c[1])];
  }
  const uint32_t glue = Glue(c.data(), c.size());
  RecordGlue(glue);

  FastCounters& s = Fast.stats;
  ++s.learned;
  s.learnedLits += static_cast<long long>(c.size());
  const int size = static_cast<int>(c.size());
  if (s.minLearned < 0 || size < s.minLearned) s.minLearned = size;
  if (size > s.maxLearned) s.maxLearned = size;
  const long long jumped = current - jump;
  if (jumped > 1) ++s.backjumps;
  if (jumped > s.maxJump) s.maxJump = jumped;
  if (ProofOn) WriteLearnedToProof();

  Backtrack(jump);
  if (c.size() == 1) {
    Assign(c[0], kNoReason);
  } else if (c.size() == 2) {
    AddBinary(c[0], c[1]);
    Assign(c[0], BinaryReason(c[1]));
  } else {
    const uint32_t ref = NewClause(c.data(), static_cast<uint32_t>(c.size()), true, glue);
    ClauseFlags(ref) |= (glue <= kTier2Glue ? 2u : 1u) << kUsedShift;
    WatchClause(ref);
    Assign(c[0], ref);
  }
  ++s.propagations;
  DecayActivities();
  return true;
}
