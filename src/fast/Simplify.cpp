// Preprocessing of the irredundant clauses, once, at level 0 before the
// first search: the clauses leave the arena and the watch lists for a
// database of their own with occurrence lists, go through subsumption,
// self-subsuming strengthening and bounded variable elimination, and come
// back as the clauses the search starts from.
//
// Every step is a DRAT step: a clause added or strengthened is written
// before the clause it replaces is deleted; a strengthened clause is RUP
// (the subsuming clause and the one strengthened, or a fact of level 0), and
// so is a resolvent (its two antecedents).  Eliminating a variable removes
// every clause that mentions it, each kept on the solver's extension stack
// with the variable's literal in it as its witness; a model of the clauses
// left is extended to the eliminated variables by walking the stack back
// (ExtendModel).
//
// Invariants of the database between steps: a live clause has two or more
// literals, none assigned (a fact found is propagated through the database
// at once), none of an eliminated variable.  Occurrence lists are cleaned
// lazily: an entry may name a removed clause, or one strengthened since
// that no longer holds the literal; every reader checks.
//
// Effort: the ticks count the clause literals visited; the budget is
// config().simplifyEffort ticks per literal of the formula, plus
// config().simplifyMinTicks.
#include <algorithm>
#include <ctime>
#include <vector>

#include "fast/Solver.h"
#include "ground/Fatal.h"
#include "ground/Proof.h"

namespace fast {

namespace {

uint64_t VarBit(Lit lit) { return uint64_t{1} << (VarOf(lit) & 63u); }

class Simplifier {
 public:
  explicit Simplifier(Solver& solver)
      : s(solver), occ(solver.watches.size()), mark(solver.watches.size(), 0), seenVar(solver.eliminated.size(), 0) {}

  // Takes the irredundant clauses out of the solver; false when the
  // solver's clauses cannot be handed over (see Simplify).
  void Gather();
  void Run();
  // Puts the clauses left back into the arena and the watch lists.
  void Rebuild();
  bool Refuted() const { return refuted; }

 private:
  struct Clause {
    std::vector<Lit> lits;
    uint64_t sig = 0;  // VarBit of its literals
    bool removed = false;
  };

  bool OutOfTicks() const { return ticks > limit; }
  void Prove(const std::vector<Lit>& lits, bool add) {
    if (s.proof != nullptr) s.ProveClause(lits.data(), lits.size(), add);
  }
  uint32_t Add(std::vector<Lit> lits);
  void Remove(uint32_t c, bool prove = true);
  bool Contains(uint32_t c, Lit lit) const {
    const std::vector<Lit>& l = clauses[c].lits;
    return std::find(l.begin(), l.end(), lit) != l.end();
  }
  void Strengthen(uint32_t c, Lit lit);
  void Fact(Lit lit);
  void PropagateFacts();
  void Backward(uint32_t c);
  bool Forward(uint32_t c);
  void Subsume();
  void Clean(Lit lit);
  bool Eliminate(uint32_t v);

  Solver& s;
  std::vector<Clause> clauses;
  std::vector<std::vector<uint32_t>> occ;  // per literal: clauses holding it
  std::vector<signed char> mark;           // per literal: in the clause at hand
  std::vector<unsigned char> seenVar;      // per variable: in a new resolvent
  std::vector<uint32_t> queue;             // clauses to subsume others with
  std::vector<Lit> facts;                  // facts to propagate through the clauses
  std::vector<uint32_t> scratch;
  std::vector<std::vector<Lit>> resolvents;
  std::vector<uint32_t> touched;  // variables in new resolvents
  long long ticks = 0;
  long long budget = 0;
  long long limit = 0;  // the budget of the phase at hand
  bool refuted = false;
};

uint32_t Simplifier::Add(std::vector<Lit> lits) {
  const uint32_t c = static_cast<uint32_t>(clauses.size());
  Clause clause;
  clause.lits = std::move(lits);
  for (Lit lit : clause.lits) {
    clause.sig |= VarBit(lit);
    occ[lit].push_back(c);
  }
  clauses.push_back(std::move(clause));
  queue.push_back(c);
  return c;
}

void Simplifier::Remove(uint32_t c, bool prove) {
  Clause& clause = clauses[c];
  if (prove) Prove(clause.lits, false);
  clause.removed = true;
  std::vector<Lit>().swap(clause.lits);
}

// The clause loses `lit`: the shorter clause is written first, then the
// longer one deleted.
void Simplifier::Strengthen(uint32_t c, Lit lit) {
  Clause& clause = clauses[c];
  std::vector<Lit> old = clause.lits;
  clause.lits.erase(std::find(clause.lits.begin(), clause.lits.end(), lit));
  Prove(clause.lits, true);
  Prove(old, false);
  ++s.simp.strengthened;
  ticks += static_cast<long long>(old.size());
  if (clause.lits.size() <= 1) {
    if (clause.lits.empty())
      refuted = true;
    else
      Fact(clause.lits[0]);
    clause.removed = true;  // a unit lives on the trail from now on
    return;
  }
  clause.sig = 0;
  for (Lit l : clause.lits) clause.sig |= VarBit(l);
  queue.push_back(c);
}

void Simplifier::Fact(Lit lit) {
  if (s.value[lit] > 0) return;
  if (s.value[lit] < 0) {
    refuted = true;
    return;
  }
  s.Assign(lit, kNoReason);
  facts.push_back(lit);
  ++s.simp.units;
}

// The facts found since the last call: clauses they satisfy go, their
// negations leave the clauses that hold them.
void Simplifier::PropagateFacts() {
  while (!facts.empty() && !refuted) {
    const Lit lit = facts.back();
    facts.pop_back();
    scratch = occ[lit];
    for (uint32_t c : scratch)
      if (!clauses[c].removed && Contains(c, lit)) Remove(c);
    occ[lit].clear();
    scratch = occ[Neg(lit)];
    for (uint32_t c : scratch)
      if (!refuted && !clauses[c].removed && Contains(c, Neg(lit))) Strengthen(c, Neg(lit));
    occ[Neg(lit)].clear();
  }
}

// Clause c against the clauses holding the variable of its literal that
// occurs least: those it contains are subsumed, those it contains but for
// one literal's sign lose that literal.
void Simplifier::Backward(uint32_t c) {
  if (clauses[c].removed) return;
  const std::vector<Lit>& lits = clauses[c].lits;
  Lit best = lits[0];
  for (Lit lit : lits)
    if (occ[lit].size() + occ[Neg(lit)].size() < occ[best].size() + occ[Neg(best)].size()) best = lit;
  for (Lit lit : lits) mark[lit] = 1;
  const std::size_t size = lits.size();
  const uint64_t sig = clauses[c].sig;
  for (Lit side : {best, Neg(best)}) {
    scratch = occ[side];
    ticks += static_cast<long long>(scratch.size());
    for (uint32_t d : scratch) {
      if (d == c || refuted) continue;
      const Clause& other = clauses[d];
      if (other.removed || other.lits.size() < size || (sig & ~other.sig) != 0) continue;
      ticks += static_cast<long long>(other.lits.size());
      std::size_t same = 0, flipped = 0;
      Lit flip = 0;
      for (Lit lit : other.lits) {
        if (mark[lit]) {
          ++same;
        } else if (mark[Neg(lit)]) {
          ++flipped;
          flip = lit;
        }
      }
      if (same == size) {
        Remove(d);
        ++s.simp.subsumed;
      } else if (flipped == 1 && same + 1 == size) {
        Strengthen(d, flip);
      }
    }
  }
  for (Lit lit : clauses[c].lits) mark[lit] = 0;
}

// Whether a clause already there contains clause c (c is then removed).
bool Simplifier::Forward(uint32_t c) {
  const std::vector<Lit>& lits = clauses[c].lits;
  for (Lit lit : lits) mark[lit] = 1;
  const uint64_t sig = clauses[c].sig;
  bool subsumed = false;
  for (std::size_t k = 0; k < lits.size() && !subsumed; ++k) {
    ticks += static_cast<long long>(occ[lits[k]].size());
    for (uint32_t d : occ[lits[k]]) {
      const Clause& other = clauses[d];
      if (d == c || other.removed || other.lits.size() > lits.size() || (other.sig & ~sig) != 0) continue;
      ticks += static_cast<long long>(other.lits.size());
      bool inside = true;
      for (Lit l : other.lits) inside = inside && mark[l];
      if (inside) {
        subsumed = true;
        break;
      }
    }
  }
  for (Lit lit : lits) mark[lit] = 0;
  if (subsumed) {
    Remove(c);
    ++s.simp.subsumed;
  }
  return subsumed;
}

// Backward subsumption with every clause queued, shortest first.
void Simplifier::Subsume() {
  while (!queue.empty() && !refuted && !OutOfTicks()) {
    std::vector<uint32_t> batch;
    batch.swap(queue);
    std::stable_sort(batch.begin(), batch.end(),
                     [this](uint32_t a, uint32_t b) { return clauses[a].lits.size() < clauses[b].lits.size(); });
    for (uint32_t c : batch) {
      if (refuted || OutOfTicks()) break;
      Backward(c);
      PropagateFacts();
    }
  }
  queue.clear();
}

void Simplifier::Clean(Lit lit) {
  std::vector<uint32_t>& list = occ[lit];
  std::size_t kept = 0;
  for (uint32_t c : list) {
    ticks += 1;
    if (!clauses[c].removed && Contains(c, lit)) list[kept++] = c;
  }
  list.resize(kept);
}

// Eliminates v by clause distribution when that does not add clauses.
bool Simplifier::Eliminate(uint32_t v) {
  const Config& cfg = s.cfg;
  if (s.frozen[v] || s.eliminated[v] || s.value[LitOf(static_cast<int>(v))] != 0) return false;
  const Lit pos = LitOf(static_cast<int>(v)), neg = Neg(pos);
  Clean(pos);
  Clean(neg);
  const std::vector<uint32_t>& p = occ[pos];
  const std::vector<uint32_t>& n = occ[neg];
  if (p.empty() && n.empty()) return false;
  if (!p.empty() && !n.empty() && (p.size() > cfg.elimOccLimit || n.size() > cfg.elimOccLimit)) return false;
  const std::size_t bound = p.size() + n.size();
  resolvents.clear();
  for (uint32_t a : p) {
    const std::vector<Lit>& la = clauses[a].lits;
    for (Lit lit : la) mark[lit] = 1;
    bool fits = true;
    for (uint32_t b : n) {
      const std::vector<Lit>& lb = clauses[b].lits;
      ticks += static_cast<long long>(la.size() + lb.size());
      std::vector<Lit> r;
      bool tautology = false;
      for (Lit lit : lb) {
        if (lit == neg) continue;
        if (mark[Neg(lit)]) {
          tautology = true;
          break;
        }
        if (!mark[lit]) r.push_back(lit);
      }
      if (tautology) continue;
      for (Lit lit : la)
        if (lit != pos) r.push_back(lit);
      if (r.size() > cfg.elimClauseLimit || resolvents.size() + 1 > bound || OutOfTicks()) {
        fits = false;
        break;
      }
      resolvents.push_back(std::move(r));
    }
    for (Lit lit : la) mark[lit] = 0;
    if (!fits) return false;
  }
  // The resolvents first, then the clauses they replace.
  for (const std::vector<Lit>& r : resolvents) Prove(r, true);
  for (const std::vector<uint32_t>* side : {&p, &n}) {
    const Lit witness = side == &p ? pos : neg;
    for (uint32_t c : *side) {
      const std::vector<Lit>& lits = clauses[c].lits;
      s.extension.push_back(witness);
      for (Lit lit : lits)
        if (lit != witness) s.extension.push_back(lit);
      s.extension.push_back(static_cast<Lit>(lits.size()));
      Remove(c);
      ++s.simp.removed;
    }
  }
  occ[pos].clear();
  occ[neg].clear();
  s.eliminated[v] = 1;
  ++s.simp.eliminated;
  std::vector<Lit> units;
  for (std::vector<Lit>& r : resolvents) {
    ++s.simp.resolvents;
    for (Lit lit : r)
      if (!seenVar[VarOf(lit)]) {
        seenVar[VarOf(lit)] = 1;
        touched.push_back(VarOf(lit));
      }
    if (r.empty()) {
      refuted = true;
    } else if (r.size() == 1) {
      units.push_back(r[0]);
    } else {
      const uint32_t c = Add(std::move(r));
      Forward(c);
    }
  }
  for (Lit u : units) Fact(u);
  PropagateFacts();
  return true;
}

void Simplifier::Gather() {
  Solver& so = s;
  for (std::size_t ref = 0; ref < so.arena.size(); ref += kHeaderWords + so.arena[ref]) {
    const uint32_t r = static_cast<uint32_t>(ref);
    if (so.ClauseGarbage(r) || so.ClauseLearned(r)) continue;
    const Lit* lits = so.ClauseLits(r);
    const uint32_t size = so.ClauseSize(r);
    std::vector<Lit> kept;
    bool satisfied = false;
    for (uint32_t k = 0; k < size && !satisfied; ++k) {
      satisfied = so.value[lits[k]] > 0;
      if (so.value[lits[k]] == 0) kept.push_back(lits[k]);
    }
    if (so.proof != nullptr && (satisfied || kept.size() < size)) {
      if (!satisfied) Prove(kept, true);
      so.ProveClause(lits, size, false);
    }
    if (!satisfied) Add(std::move(kept));
  }
  for (Lit lit = 2; lit < so.watches.size(); ++lit)
    for (const Watch& w : so.watches[lit]) {
      if (w.ref != kBinaryWatch || w.blocker < lit) continue;
      const std::vector<Lit> pair = {lit, w.blocker};
      if (so.value[lit] != 0 || so.value[w.blocker] != 0)
        Prove(pair, false);  // satisfied: the other literal is false only when this one is true
      else
        Add(pair);
    }
  long long literals = 0;
  for (const Clause& c : clauses) literals += static_cast<long long>(c.lits.size());
  s.simp.clausesBefore = static_cast<long long>(clauses.size());
  budget = s.cfg.simplifyMinTicks + s.cfg.simplifyEffort * literals;
}

void Simplifier::Run() {
  // The first subsumption over every clause gets a third of the budget.
  limit = s.cfg.eliminate ? budget / 3 : budget;
  Subsume();
  limit = budget;
  if (!s.cfg.eliminate) return;
  // Rounds over the candidates, fewest occurrences first; the next round
  // takes the variables of the new resolvents.
  std::vector<uint32_t> candidates;
  for (uint32_t v = 1; v <= static_cast<uint32_t>(s.numVars); ++v) candidates.push_back(v);
  while (!candidates.empty() && !refuted && !OutOfTicks()) {
    std::vector<std::size_t> count(s.eliminated.size(), 0);
    for (uint32_t v : candidates)
      count[v] = occ[LitOf(static_cast<int>(v))].size() + occ[Neg(LitOf(static_cast<int>(v)))].size();
    std::stable_sort(candidates.begin(), candidates.end(), [&](uint32_t a, uint32_t b) { return count[a] < count[b]; });
    for (uint32_t v : candidates) {
      if (refuted || OutOfTicks()) break;
      if (count[v] == 0) continue;
      if (Eliminate(v)) Subsume();
    }
    candidates.clear();
    for (uint32_t v : touched) {
      seenVar[v] = 0;
      if (!s.eliminated[v]) candidates.push_back(v);
    }
    touched.clear();
  }
}

void Simplifier::Rebuild() {
  Solver& so = s;
  for (std::vector<Watch>& list : so.watches) list.clear();
  so.arena.clear();
  so.learnedRefs.clear();
  so.garbageWords = 0;
  so.binaries = 0;
  for (Lit lit : so.trail) so.reason[VarOf(lit)] = kNoReason;
  long long left = 0;
  for (Clause& c : clauses) {
    if (c.removed) continue;
    ++left;
    if (c.lits.size() == 2)
      so.AddBinary(c.lits[0], c.lits[1]);
    else
      so.WatchClause(so.NewClause(c.lits.data(), static_cast<uint32_t>(c.lits.size()), false, 0));
  }
  s.simp.clausesAfter = left;
  s.simp.ticks = ticks;
  so.fixedAtSimplify = so.trail.size();
  // The eliminated variables leave the decision heap for good.
  for (uint32_t v : so.heap) so.heapPos[v] = -1;
  so.heap.clear();
  for (int v = 1; v <= so.numVars; ++v)
    if (so.value[LitOf(v)] == 0 && !so.eliminated[static_cast<std::size_t>(v)]) so.HeapInsert(static_cast<uint32_t>(v));
}

}  // namespace

void Solver::Freeze(uint32_t v) {
  if (v == 0 || v > static_cast<uint32_t>(numVars)) CheckFailed("fast/Simplify", "Freeze", "a variable 1..numVars");
  if (frozen.size() <= v) frozen.resize(static_cast<std::size_t>(numVars) + 1, 0);
  frozen[v] = 1;
}

bool Solver::Simplify() {
  // Only before the first conflict: learned binary clauses could not be
  // told from the input's in the watch lists.
  if (simp.ran || stats.conflicts > 0 || !learnedRefs.empty() || refuted) return !refuted;
  const std::clock_t start = std::clock();
  simp.ran = true;
  Backtrack(0);
  if (!Propagate()) {
    refuted = true;
    if (proof != nullptr) proof->EmptyClause();
    return false;
  }
  // The facts go to the proof before any clause that implied them goes.
  if (proof != nullptr) ProveFacts();
  frozen.resize(static_cast<std::size_t>(numVars) + 1, 0);
  eliminated.resize(static_cast<std::size_t>(numVars) + 1, 0);
  for (const PbTermRef& t : pbTerms) frozen[VarOf(t.lit)] = 1;
  {
    Simplifier simplifier(*this);
    simplifier.Gather();
    simplifier.Run();
    simplifier.Rebuild();
    if (simplifier.Refuted()) refuted = true;
  }
  if (proof != nullptr && !refuted) ProveFacts();
  if (refuted && proof != nullptr) proof->EmptyClause();
  simp.seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  return !refuted;
}

void Solver::ExtendModel() {
  for (uint32_t v = 1; v < eliminated.size(); ++v)
    if (eliminated[v]) {
      value[LitOf(static_cast<int>(v))] = -1;
      value[Neg(LitOf(static_cast<int>(v)))] = 1;
    }
  for (std::size_t end = extension.size(); end > 0;) {
    const std::size_t size = extension[end - 1];
    const std::size_t begin = end - 1 - size;
    bool satisfied = false;
    for (std::size_t k = begin; k < end - 1 && !satisfied; ++k) satisfied = value[extension[k]] > 0;
    if (!satisfied) {
      value[extension[begin]] = 1;
      value[Neg(extension[begin])] = -1;
    }
    end = begin;
  }
}

}  // namespace fast
