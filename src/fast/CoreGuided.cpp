// Core-guided minimisation (OLL) on the fast core.
//
// The objective is held as softs: literals assumed true, each with a weight
// paid when it is false.  At the start they are the negations of the
// objective's literals.  An unsatisfiable core of softs whose lightest weight
// is w proves that one of them at least is false in every model: the lower
// bound rises by w, each member gives up w, and the members' negations are
// summed by a totalizer, whose "fewer than 2 of them" becomes a soft of
// weight w.  When a totalizer's "fewer than k" is itself in a core, its
// "fewer than k+1" gains the weight given up.  So every model costs at least
// the lower bound plus the weights of its false softs, and a model in which
// every soft holds costs the lower bound exactly: the optimum.
//
// The first search assumes nothing: its model gives a cost to report at
// once.  Stratification: only softs of weight at least `threshold` are assumed; a
// model that satisfies them all lowers the threshold to the next weight.
// A core is shrunk (solved again under its own members, then members tried
// out one at a time, lightest first, within a conflict budget) and a new
// totalizer's bound is pushed up while that is cheap to prove (exhaustion).
#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <utility>

#include "fast/Optimise.h"
#include "ground/Fatal.h"

namespace fast {

namespace {

constexpr const char* kSource = "fast/CoreGuided";

// A node of a totalizer: outs[j] is forced true by j+1 true inputs below it
// (only that direction is encoded).  A leaf's one output is its input.
struct Node {
  int left = -1;  // children; -1 for a leaf
  int right = -1;
  uint32_t inputs = 1;    // inputs below
  std::vector<Lit> outs;  // outputs built so far, at most `inputs`
};

struct Soft {
  Lit assumed;     // the literal assumed true
  int64_t weight;  // paid when it is false; 0 = assumed no more
  int node;        // the totalizer whose bound it states; -1 = a term of the objective
  uint32_t bound;  // assumed = not outs[bound-1] of node: fewer than bound inputs true
};

void AddChecked(int64_t& sum, int64_t add) {
  if (__builtin_add_overflow(sum, add, &sum)) CheckFailed(kSource, "CoreGuidedMinimise", "weights summing below 2^63");
}

class Oll {
 public:
  Oll(Solver& solver, const std::vector<WeightedLit>& objective, const ModelCallback& onModel, long long budget)
      : solver_(solver), cfg_(solver.config()), objective_(objective), onModel_(onModel) {
    const long long conflicts = solver_.Counters().conflicts;
    if (budget >= 0)
      conflictLimit_ = budget > std::numeric_limits<long long>::max() - conflicts
                           ? std::numeric_limits<long long>::max()
                           : conflicts + budget;
  }

  MinimiseOutcome Minimise() {
    AddObjective();
    int64_t threshold = 0;
    for (const Soft& s : softs_) threshold = std::max(threshold, s.weight);
    MinimiseOutcome out;
    out.lowerBound = lowerBound_;
    // A first model, under no assumption: a cost to report at once (the
    // cores may take long before every soft holds), or the refutation.
    const Result first = Solve({}, -1);
    if (stopped_) return Finish(out);
    if (first == Result::Unsat) {
      out.result = Result::Unsat;
      return Finish(out);
    }
    for (;;) {
      out.lowerBound = lowerBound_;
      if (haveModel_ && best_ <= lowerBound_) {
        out.result = Result::Unsat;
        out.provedByCores = true;
        return Finish(out);
      }
      assumptions_.clear();
      for (const Soft& s : softs_)
        if (s.weight > 0 && s.weight >= threshold) assumptions_.push_back(s.assumed);
      std::stable_sort(assumptions_.begin(), assumptions_.end(),
                       [this](Lit a, Lit b) { return SoftOf(a).weight > SoftOf(b).weight; });
      const Result r = Solve(assumptions_, -1);
      if (stopped_) return Finish(out);
      if (r == Result::Sat) {
        if (best_ <= lowerBound_) continue;
        int64_t next = 0;
        for (const Soft& s : softs_)
          if (s.weight < threshold) next = std::max(next, s.weight);
        // Every soft assumed and true: the model costs the lower bound.
        if (next == 0) CheckFailed(kSource, "CoreGuidedMinimise", "a model of every soft costing the lower bound");
        threshold = next;
        continue;
      }
      if (core_.empty()) {
        if (haveModel_) CheckFailed(kSource, "CoreGuidedMinimise", "no refutation after a model");
        out.result = Result::Unsat;
        return Finish(out);
      }
      Shrink();
      if (stopped_) return Finish(out);
      if (solver_.Refuted()) continue;  // the next search says so
      Relax(core_);
      if (stopped_) return Finish(out);
    }
  }

 private:
  Solver& solver_;
  const Config& cfg_;
  const std::vector<WeightedLit>& objective_;
  const ModelCallback& onModel_;
  long long conflictLimit_ = -1;  // the solver's conflicts where the budget ends; -1 = none
  bool stopped_ = false;          // time limit, stop request or budget reached
  std::vector<Node> nodes_;
  std::vector<Soft> softs_;
  std::vector<int> softIndex_;  // per literal: the soft assuming it, -1 = none
  int64_t lowerBound_ = 0;
  int64_t best_ = 0;  // lowest cost reported, once haveModel_
  bool haveModel_ = false;
  std::vector<Lit> assumptions_, core_, trial_, clause_;

  MinimiseOutcome& Finish(MinimiseOutcome& out) const {
    out.haveModel = haveModel_;
    out.best = best_;
    return out;
  }

  long long Conflicts() const { return solver_.Counters().conflicts; }

  Soft& SoftOf(Lit assumed) { return softs_[static_cast<std::size_t>(softIndex_[assumed])]; }

  void AddSoft(Lit assumed, int64_t weight, int node, uint32_t bound) {
    if (softIndex_.size() <= assumed) softIndex_.resize(solver_.value.size(), -1);
    if (softIndex_[assumed] >= 0) {
      AddChecked(SoftOf(assumed).weight, weight);
      return;
    }
    softIndex_[assumed] = static_cast<int>(softs_.size());
    softs_.push_back(Soft{assumed, weight, node, bound});
  }

  // The terms, merged by variable: what both of a variable's values pay is
  // paid for sure and goes to the lower bound.
  void AddObjective() {
    int64_t total = 0;
    std::map<uint32_t, std::pair<int64_t, int64_t>> paid;  // variable: paid when true, paid when false
    for (const WeightedLit& t : objective_) {
      if (t.lit < 2 || VarOf(t.lit) > static_cast<uint32_t>(solver_.NumVars()))
        CheckFailed(kSource, "CoreGuidedMinimise", "objective literals of variables 1..numVars");
      if (t.weight < 1) CheckFailed(kSource, "CoreGuidedMinimise", "objective weights of 1 at least");
      AddChecked(total, t.weight);
      std::pair<int64_t, int64_t>& p = paid[VarOf(t.lit)];
      AddChecked((t.lit & 1u) ? p.second : p.first, t.weight);
    }
    for (const auto& [v, p] : paid) {
      const int64_t sure = std::min(p.first, p.second);
      AddChecked(lowerBound_, sure);
      if (p.first > sure) AddSoft(Neg(v << 1), p.first - sure, -1, 0);
      if (p.second > sure) AddSoft(v << 1, p.second - sure, -1, 0);
    }
  }

  int64_t Cost() const {
    int64_t cost = 0;
    for (const WeightedLit& t : objective_)
      if (solver_.value[t.lit] > 0) cost += t.weight;  // the total fits (AddObjective)
    return cost;
  }

  // A search under `as`; models are reported, and stopped_ is set when the
  // run must end (not when only the local budget ran out).
  Result Solve(const std::vector<Lit>& as, long long localBudget) {
    long long limit = conflictLimit_;
    if (localBudget >= 0) {
      const long long local = Conflicts() + localBudget;
      if (limit < 0 || local < limit) limit = local;
    }
    const Result r = solver_.Solve(as, core_, limit);
    if (r == Result::Sat) {
      const int64_t cost = Cost();
      if (!haveModel_ || cost < best_) {
        best_ = cost;
        haveModel_ = true;
        onModel_(FoundModel{cost, false, false});
        solver_.FollowModel();
      }
    } else if (r == Result::Unknown) {
      const bool localSpent = limit >= 0 && Conflicts() >= limit;
      const bool budgetSpent = conflictLimit_ >= 0 && Conflicts() >= conflictLimit_;
      if (!localSpent || budgetSpent) stopped_ = true;
    }
    return r;
  }

  // Makes core_ smaller while that is cheap: solved again under its own
  // members, then each member left out in turn, lightest first (a lighter
  // member gone may raise the core's weight).
  void Shrink() {
    for (int round = 0; round < cfg_.trimRounds && core_.size() > 1; ++round) {
      trial_ = core_;
      const Result r = Solve(trial_, cfg_.shrinkBudget);
      if (r != Result::Unsat || core_.empty()) {
        core_ = trial_;
        return;
      }
      if (core_.size() == trial_.size()) break;
    }
    if (core_.size() <= 1 || core_.size() > cfg_.shrinkMaxCore) return;
    std::sort(core_.begin(), core_.end(), [this](Lit a, Lit b) { return SoftOf(a).weight < SoftOf(b).weight; });
    const long long until = Conflicts() + cfg_.shrinkBudget;
    std::vector<Lit> kept = core_;
    for (std::size_t k = 0; k < kept.size() && kept.size() > 1 && Conflicts() < until;) {
      trial_.clear();
      for (std::size_t j = 0; j < kept.size(); ++j)
        if (j != k) trial_.push_back(kept[j]);
      const Result r = Solve(trial_, until - Conflicts());
      if (stopped_) break;
      if (r == Result::Unsat && !core_.empty()) {
        // The new core lies within the trial: keep its members, in order.
        std::vector<Lit> smaller;
        std::size_t next = 0;
        for (std::size_t j = 0; j < kept.size(); ++j) {
          if (std::find(core_.begin(), core_.end(), kept[j]) == core_.end()) continue;
          smaller.push_back(kept[j]);
          if (j < k) ++next;
        }
        kept.swap(smaller);
        k = next;  // the first member not tried yet
        continue;
      }
      if (r == Result::Unsat) break;  // refuted
      ++k;
    }
    core_ = kept;
  }

  // Raises the lower bound by the core's lightest weight and sums the core.
  void Relax(const std::vector<Lit>& core) {
    int64_t w = std::numeric_limits<int64_t>::max();
    for (Lit lit : core) w = std::min(w, SoftOf(lit).weight);
    AddChecked(lowerBound_, w);
    if (core.size() == 1) {
      // It is false in every model: a clause for good.
      clause_.assign(1, Neg(core[0]));
      solver_.AddClause(clause_);
    }
    std::vector<Lit> inputs;
    for (Lit lit : core) {
      const Soft s = SoftOf(lit);
      SoftOf(lit).weight -= w;
      inputs.push_back(Neg(lit));
      if (s.node >= 0 && s.bound < nodes_[static_cast<std::size_t>(s.node)].inputs) {
        Extend(s.node, s.bound + 1);
        AddSoft(Neg(nodes_[static_cast<std::size_t>(s.node)].outs[s.bound]), w, s.node, s.bound + 1);
      }
    }
    if (core.size() < 2) return;
    const int root = Build(inputs, 0, inputs.size());
    Extend(root, 2);
    AddSoft(Neg(nodes_[static_cast<std::size_t>(root)].outs[1]), w, root, 2);
    Exhaust(root);
  }

  // While "fewer than k" of a new totalizer is refuted alone within a small
  // budget, at least k of its inputs are true in every model: raise the bound.
  void Exhaust(int root) {
    for (;;) {
      const std::size_t k = nodes_[static_cast<std::size_t>(root)].outs.size();
      const Lit assumed = Neg(nodes_[static_cast<std::size_t>(root)].outs[k - 1]);
      if (SoftOf(assumed).weight == 0) return;
      trial_.assign(1, assumed);
      const Result r = Solve(trial_, cfg_.exhaustBudget);
      if (r != Result::Unsat || core_.empty()) return;
      Relax(core_);  // a core of one: the soft moves to the next bound
      if (k >= nodes_[static_cast<std::size_t>(root)].inputs) return;
    }
  }

  int Build(const std::vector<Lit>& inputs, std::size_t from, std::size_t to) {
    Node node;
    if (to - from == 1) {
      node.outs.push_back(inputs[from]);
    } else {
      const std::size_t mid = from + (to - from) / 2;
      node.left = Build(inputs, from, mid);
      node.right = Build(inputs, mid, to);
      node.inputs =
          nodes_[static_cast<std::size_t>(node.left)].inputs + nodes_[static_cast<std::size_t>(node.right)].inputs;
    }
    nodes_.push_back(std::move(node));
    return static_cast<int>(nodes_.size() - 1);
  }

  // Builds the outputs of node n up to k (or all its inputs), its children's
  // first: a true a-th output on the left and b-th on the right force the
  // (a+b)-th.  Each clause added has a new output, so it only defines it.
  void Extend(int n, uint32_t k) {
    Node& node = nodes_[static_cast<std::size_t>(n)];
    k = std::min(k, node.inputs);
    const std::size_t have = node.outs.size();
    if (have >= k) return;
    Extend(node.left, k);
    Extend(node.right, k);
    for (std::size_t j = have; j < k; ++j) node.outs.push_back(solver_.NewVar() << 1);
    const std::vector<Lit>& left = nodes_[static_cast<std::size_t>(node.left)].outs;
    const std::vector<Lit>& right = nodes_[static_cast<std::size_t>(node.right)].outs;
    for (std::size_t a = 0; a <= left.size(); ++a)
      for (std::size_t b = 0; b <= right.size(); ++b) {
        const std::size_t s = a + b;
        if (s <= have || s > k) continue;
        clause_.clear();
        if (a > 0) clause_.push_back(Neg(left[a - 1]));
        if (b > 0) clause_.push_back(Neg(right[b - 1]));
        clause_.push_back(node.outs[s - 1]);
        solver_.AddClause(clause_);
      }
  }
};

}  // namespace

MinimiseOutcome MinimiseByCores(Solver& solver, const std::vector<WeightedLit>& terms, const ModelCallback& onModel,
                                long long conflictBudget) {
  Oll run(solver, terms, onModel, conflictBudget);
  return run.Minimise();
}

}  // namespace fast
