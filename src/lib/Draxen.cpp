// The library's solver object (include/draxen/draxen.hpp) over fast::Solver.
// Every argument is checked here, before it reaches the core, whose own
// checks end the process: a library caller's misuse becomes a draxen::Error.
//
// The clauses given before the first solve are loaded as a formula (so that
// a traced proof refers to them); from the first solve or PB constraint on,
// the core takes them incrementally.  Every clause and PB constraint is also
// kept in a log, from which minimize() builds a solver of its own: the bound
// on the objective that it tightens never reaches the caller's solver.
#include <draxen/draxen.hpp>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "fast/Optimise.h"
#include "fast/Solver.h"
#include "ground/Proof.h"

namespace draxen {

namespace {

using Wide = __int128;
constexpr Wide kMax64 = std::numeric_limits<int64_t>::max();
constexpr std::size_t kClauseWords = (std::size_t{1} << 30) - (std::size_t{1} << 26);

double ThreadCpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

[[noreturn]] __attribute__((cold, noinline)) void RefuseLiteral(int lit, const char* where) {
  if (lit == 0) throw Error(std::string(where) + ": literal 0 is not a literal");
  throw Error(std::string(where) + ": literal " + std::to_string(lit) + " is past the largest variable " +
              std::to_string(kMaxVar));
}

// A literal the caller gave, checked: not 0 and its variable in 1..kMaxVar
// (INT_MIN, whose negation does not exist, is past it).
inline int Checked(int lit, const char* where) {
  if (lit == 0 || lit < -kMaxVar || lit > kMaxVar) RefuseLiteral(lit, where);
  return lit;
}

// A linear form  sum coef·lit + constant  with distinct variables and
// coefficients > 0, in wide integers.
struct Linear {
  std::vector<fast::Term> terms;  // coefficients filled in once they fit
  std::vector<Wide> coefs;
  Wide constant = 0;
};

// Collects sign·(sum coef·lit) into positive terms over distinct variables
// and a constant: c·(-x) is c - c·x, and a negative c·x is c + |c|·(-x).
Linear Normalise(const std::vector<Term>& terms, int sign, const char* where) {
  std::unordered_map<int, Wide> byVar;
  std::vector<int> order;
  Linear out;
  for (const Term& t : terms) {
    Checked(t.lit, where);
    const Wide c = static_cast<Wide>(t.coef) * sign;
    const int v = std::abs(t.lit);
    auto it = byVar.find(v);
    if (it == byVar.end()) {
      it = byVar.emplace(v, 0).first;
      order.push_back(v);
    }
    if (t.lit > 0) {
      it->second += c;
    } else {
      out.constant += c;
      it->second -= c;
    }
  }
  for (int v : order) {
    const Wide c = byVar[v];
    if (c > 0) {
      out.terms.push_back(fast::Term{0, v});
      out.coefs.push_back(c);
    } else if (c < 0) {
      out.constant += c;
      out.terms.push_back(fast::Term{0, -v});
      out.coefs.push_back(-c);
    }
  }
  return out;
}

// One side  sum coef·lit >= bound  ready for the core.
struct Side {
  bool always = false;  // holds in every assignment
  bool never = false;   // holds in none
  bool clause = false;  // every coefficient reaches the bound: a clause of the literals
  std::vector<fast::Term> terms;
  int64_t bound = 0;
};

// sign·(sum coef·lit) >= sign·bound as a side with positive coefficients,
// each at most the bound (a larger one counts the same), whose sum fits in
// 64 bits; an Error when it does not.
Side MakeSide(const std::vector<Term>& terms, int sign, int64_t bound) {
  Linear form = Normalise(terms, sign, "add_pb");
  Side side;
  const Wide need = static_cast<Wide>(bound) * sign - form.constant;
  if (need <= 0) {
    side.always = true;
    return side;
  }
  Wide total = 0;
  for (Wide& c : form.coefs) {
    c = std::min(c, need);
    total += c;
  }
  if (total < need) {
    side.never = true;
    return side;
  }
  // Whatever the bound, one true literal is enough: a clause.
  side.clause = std::all_of(form.coefs.begin(), form.coefs.end(), [need](Wide c) { return c == need; });
  if (side.clause) {
    for (fast::Term& t : form.terms) t.coef = 1;
    side.terms = std::move(form.terms);
    side.bound = 1;
    return side;
  }
  if (total > kMax64)
    throw Error(
        "add_pb: the constraint's coefficients, normalised to sum coef*lit >= bound with positive "
        "coefficients, sum past 2^63-1");
  for (std::size_t k = 0; k < form.terms.size(); ++k) form.terms[k].coef = static_cast<int64_t>(form.coefs[k]);
  side.terms = std::move(form.terms);
  side.bound = static_cast<int64_t>(need);
  return side;
}

}  // namespace

// ---------------------------------------------------------------- options

Options Options::Preset(const std::string& name) {
  Options o;
  if (name == "fast") return o;
  if (name == "fast-luby") {
    o.luby = true;
    return o;
  }
  if (name == "fast-target") {
    o.target = true;
    return o;
  }
  std::string known;
  for (const std::string& p : Presets()) known += (known.empty() ? "" : ", ") + p;
  throw Error("Options::Preset: no configuration named \"" + name + "\" (known: " + known + ")");
}

std::vector<std::string> Options::Presets() { return {"fast", "fast-luby", "fast-target"}; }

// ---------------------------------------------------------------- the object

struct Solver::Impl {
  fast::Config cfg;
  std::unique_ptr<fast::Solver> core;
  bool loading = true;              // the core takes clauses as a formula (no solve, no PB yet)
  int maxVar = 0;                   // the largest variable mentioned
  std::vector<int> open;            // the clause add() builds
  std::vector<fast::Lit> lits;      // a clause or the assumptions for the core
  std::vector<fast::Lit> coreLits;  // the failed assumptions the core names
  std::vector<int> clauseLog;       // every clause, each ended by 0
  std::vector<Side> pbLog;          // every PB side kept
  std::vector<int> assumptions;

  Status last = Status::UNKNOWN;  // the answer val() and failed() refer to
  bool haveModel = false;
  bool modelInCore = false;        // the model is the core's assignment, which
                                   // nothing has changed since its answer
  std::vector<signed char> model;  // else per variable 1..maxVar: 1 true, -1 false
  // After UNSAT, per variable: bit 0 the positive literal failed, bit 1 the
  // negative one; failedVars lists the variables marked.
  std::vector<unsigned char> failedMark;
  std::vector<int> failedVars;

  long long conflictLimit = -1;
  double timeLimit = 0.0;
  double deadline = 0.0;  // thread CPU seconds; 0 = none
  unsigned ticks = 0;
  std::function<bool()> userTerminate;
  std::atomic<bool> stop{false};

  int learnMax = -1;
  std::function<void(const std::vector<int>&)> learn;
  std::vector<int> learnScratch;

  std::unique_ptr<ProofWriter> proof;
  Stats extra;  // minimize()'s own solvers' counters

  explicit Impl(const Options& o) {
    if (o.reduceInterval <= 0) throw Error("Options: reduceInterval must be positive");
    if (o.coreBudget < 0) throw Error("Options: coreBudget must not be negative");
    cfg.luby = o.luby;
    cfg.target = o.target;
    cfg.seed = o.seed;
    cfg.reduceInterval = o.reduceInterval;
    cfg.coreBudget = o.coreBudget;
    cfg.timeLimit = std::numeric_limits<double>::infinity();
    cfg.keepTrail = true;
    core = std::make_unique<fast::Solver>(cfg);
    core->SetTerminate([this] { return Stopping(); });
  }

  bool Stopping() {
    if (stop.load(std::memory_order_relaxed)) return true;
    if (deadline > 0.0 && (++ticks & 127u) == 0 && ThreadCpuSeconds() > deadline) return true;
    return userTerminate && userTerminate();
  }

  void Mention(int lit) { maxVar = std::max(maxVar, std::abs(lit)); }

  // Gives the core every variable mentioned.
  void Grow() {
    if (loading) {
      if (core->NumVars() < maxVar) core->GrowTables(maxVar);
      return;
    }
    while (core->NumVars() < maxVar) core->NewVar();
  }

  void EndLoading() {
    if (!loading) return;
    Grow();
    // Refuted by its units alone: the proof ends with the empty clause.
    if (!core->EndLoad() && proof) proof->EmptyClause();
    loading = false;
  }

  void RefuseAfterLoadWithProof(const char* what) const {
    if (proof && !loading)
      throw Error(std::string(what) +
                  ": a traced proof covers the clauses given before the first solve only; "
                  "call close_proof() first");
  }

  void Forget() {
    last = Status::UNKNOWN;
    haveModel = false;
    modelInCore = false;
    for (int v : failedVars) failedMark[static_cast<std::size_t>(v)] = 0;
    failedVars.clear();
  }

  void MarkFailed(int lit) {
    const int v = std::abs(lit);
    if (failedMark.size() <= static_cast<std::size_t>(v)) failedMark.resize(static_cast<std::size_t>(maxVar) + 1, 0);
    unsigned char& mark = failedMark[static_cast<std::size_t>(v)];
    if (mark == 0) failedVars.push_back(v);
    mark |= lit > 0 ? 1 : 2;
  }

  // A checked clause into the core and the log.
  void Commit(const std::vector<int>& lits) {
    // The core's clause memory holds 2^30 words; the caller's clauses leave
    // room for the learned ones.
    if (core->arena.size() + lits.size() + fast::kHeaderWords > kClauseWords)
      throw Error("add: the clauses fill the solver's clause memory (" + std::to_string(kClauseWords) + " words)");
    for (int lit : lits) Mention(lit);
    Forget();
    Grow();
    if (loading) {
      core->LoadClause(lits.data(), lits.size());
    } else {
      std::vector<fast::Lit>& c = this->lits;
      c.clear();
      for (int lit : lits) c.push_back(fast::LitOf(lit));
      core->AddClause(c);
    }
    clauseLog.insert(clauseLog.end(), lits.begin(), lits.end());
    clauseLog.push_back(0);
  }

  void AddSide(const Side& side) {
    if (side.always) return;
    EndLoading();
    if (side.never) {
      std::vector<fast::Lit> empty;
      core->AddClause(empty);
    } else if (side.clause) {
      std::vector<fast::Lit> c;
      for (const fast::Term& t : side.terms) {
        Mention(t.lit);
        c.push_back(fast::LitOf(t.lit));
      }
      Grow();
      core->AddClause(c);
    } else {
      for (const fast::Term& t : side.terms) Mention(t.lit);
      Grow();
      uint32_t which = 0;
      if (!core->AddPb(side.terms, side.bound, which)) {
        std::vector<fast::Lit> empty;
        core->AddClause(empty);
      }
    }
    pbLog.push_back(side);
  }

  void StartLimits() {
    deadline = timeLimit > 0.0 && std::isfinite(timeLimit) ? ThreadCpuSeconds() + timeLimit : 0.0;
    ticks = 0;
  }

  void CopyModel(const fast::Solver& from) {
    modelInCore = false;
    model.assign(static_cast<std::size_t>(maxVar) + 1, -1);
    for (int v = 1; v <= maxVar && v <= from.NumVars(); ++v)
      model[static_cast<std::size_t>(v)] = static_cast<signed char>(from.ModelValue(v));
    haveModel = true;
  }

  void HookLearn() {
    if (learnMax < 0 || !learn) {
      core->learnHook = nullptr;
      return;
    }
    core->learnHook = [this](const fast::Lit* lits, std::size_t size) {
      if (size > static_cast<std::size_t>(learnMax)) return;
      learnScratch.clear();
      for (std::size_t k = 0; k < size; ++k) learnScratch.push_back(fast::DimacsOf(lits[k]));
      learn(learnScratch);
    };
  }
};

Solver::Solver(const Options& options) : impl_(std::make_unique<Impl>(options)) {}
Solver::~Solver() {
  if (impl_) close_proof();
}
Solver::Solver(Solver&&) noexcept = default;
Solver& Solver::operator=(Solver&&) noexcept = default;

void Solver::add(int lit) {
  Impl& m = *impl_;
  if (lit == 0) {
    m.RefuseAfterLoadWithProof("add");
    // The clause leaves `open` empty also when Commit throws.
    struct Clear {
      std::vector<int>& open;
      ~Clear() { open.clear(); }
    } clear{m.open};
    m.Commit(m.open);
    return;
  }
  Checked(lit, "add");
  m.RefuseAfterLoadWithProof("add");
  m.open.push_back(lit);
}

void Solver::add_clause(const std::vector<int>& lits) {
  Impl& m = *impl_;
  if (!m.open.empty()) throw Error("add_clause: a clause begun with add() is not ended (add(0))");
  for (int lit : lits) Checked(lit, "add_clause");
  m.RefuseAfterLoadWithProof("add_clause");
  m.Commit(lits);
}

void Solver::add_pb(const std::vector<Term>& terms, Op op, int64_t bound) {
  Impl& m = *impl_;
  if (!m.open.empty()) throw Error("add_pb: a clause begun with add() is not ended (add(0))");
  if (m.proof) throw Error("add_pb: a DRAT proof cannot justify PB constraints; call close_proof() first");
  // Both sides are checked before either goes in.
  Side atLeast, atMost;
  atLeast.always = atMost.always = true;
  if (op != Op::AtMost) atLeast = MakeSide(terms, 1, bound);
  if (op != Op::AtLeast) atMost = MakeSide(terms, -1, bound);
  m.Forget();
  m.AddSide(atLeast);
  m.AddSide(atMost);
}

void Solver::assume(int lit) {
  Impl& m = *impl_;
  Checked(lit, "assume");
  if (m.proof) throw Error("assume: a DRAT proof covers searches without assumptions only");
  m.Mention(lit);
  m.assumptions.push_back(lit);
}

Status Solver::solve() {
  Impl& m = *impl_;
  if (!m.open.empty()) throw Error("solve: a clause begun with add() is not ended (add(0))");
  m.Forget();
  m.EndLoading();
  m.Grow();
  std::vector<fast::Lit>& assumed = m.lits;
  std::vector<fast::Lit>& core = m.coreLits;
  assumed.clear();
  for (int lit : m.assumptions) assumed.push_back(fast::LitOf(lit));
  m.assumptions.clear();
  m.HookLearn();
  m.StartLimits();
  const fast::Stats& s = m.core->Counters();
  const long long limit = m.conflictLimit >= 0 ? s.conflicts + m.conflictLimit : -1;
  const fast::Result r = m.core->Solve(assumed, core, limit);
  m.stop.store(false);
  switch (r) {
    case fast::Result::Sat:
      // val() reads the core's assignment until something changes it.
      m.haveModel = m.modelInCore = true;
      m.last = Status::SAT;
      break;
    case fast::Result::Unsat:
      for (fast::Lit l : core) m.MarkFailed(fast::DimacsOf(l));
      m.last = Status::UNSAT;
      break;
    case fast::Result::Unknown:
      m.last = Status::UNKNOWN;
      break;
  }
  return m.last;
}

int Solver::val(int lit) const {
  const Impl& m = *impl_;
  Checked(lit, "val");
  if (!m.haveModel) throw Error("val: no model (the last solve did not answer SAT)");
  const int v = std::abs(lit);
  const bool isTrue = m.modelInCore ? v <= m.core->NumVars() && m.core->ModelValue(v) > 0
                                    : v < static_cast<int>(m.model.size()) && m.model[static_cast<std::size_t>(v)] > 0;
  return (isTrue == (lit > 0)) ? lit : -lit;
}

bool Solver::failed(int lit) const {
  const Impl& m = *impl_;
  Checked(lit, "failed");
  if (m.last != Status::UNSAT) throw Error("failed: the last solve did not answer UNSAT");
  const std::size_t v = static_cast<std::size_t>(std::abs(lit));
  return v < m.failedMark.size() && (m.failedMark[v] & (lit > 0 ? 1 : 2)) != 0;
}

void Solver::limit_conflicts(long long conflicts) { impl_->conflictLimit = conflicts < 0 ? -1 : conflicts; }

void Solver::limit_time(double seconds) {
  if (std::isnan(seconds)) throw Error("limit_time: not a number");
  impl_->timeLimit = seconds;
}

void Solver::set_terminate(std::function<bool()> terminate) { impl_->userTerminate = std::move(terminate); }

void Solver::interrupt() { impl_->stop.store(true); }

void Solver::set_learn(int maxLength, std::function<void(const std::vector<int>&)> learn) {
  impl_->learnMax = maxLength;
  impl_->learn = std::move(learn);
}

Optimum Solver::minimize(const std::vector<Term>& objective, OptMode mode,
                         const std::function<void(int64_t)>& onModel) {
  Impl& m = *impl_;
  if (!m.open.empty()) throw Error("minimize: a clause begun with add() is not ended (add(0))");
  if (m.proof) throw Error("minimize: a DRAT proof cannot justify the objective's bounds; call close_proof() first");
  Linear form = Normalise(objective, 1, "minimize");
  Wide total = 0;
  for (Wide c : form.coefs) total += c;
  if (total > kMax64) throw Error("minimize: the objective's coefficients sum past 2^63-1");
  const Wide low = form.constant, high = form.constant + total;
  if (low < -kMax64 || high > kMax64) throw Error("minimize: the objective's values do not fit in 64 bits");
  const int64_t offset = static_cast<int64_t>(form.constant);
  for (const fast::Term& t : form.terms) m.Mention(t.lit);
  for (int lit : m.assumptions) m.Mention(lit);
  m.Forget();

  // A solver of its own: the constraints, the assumptions as units.
  fast::Config cfg = m.cfg;
  cfg.optMode = mode == OptMode::Linear  ? fast::OptMode::Linear
                : mode == OptMode::Cores ? fast::OptMode::Cores
                                         : fast::OptMode::CoresLinear;
  cfg.conflictLimit = m.conflictLimit;
  fast::Solver solver(cfg);
  solver.SetTerminate([&m] { return m.Stopping(); });
  solver.BeginLoad(m.maxVar);
  for (std::size_t b = 0, k = 0; k < m.clauseLog.size(); ++k)
    if (m.clauseLog[k] == 0) {
      solver.LoadClause(m.clauseLog.data() + b, k - b);
      b = k + 1;
    }
  solver.EndLoad();
  std::vector<fast::Lit> unit;
  for (const Side& side : m.pbLog) {
    uint32_t which = 0;
    if (side.clause) {
      unit.clear();
      for (const fast::Term& t : side.terms) unit.push_back(fast::LitOf(t.lit));
      solver.AddClause(unit);
      unit.clear();
    } else if (side.never || !solver.AddPb(side.terms, side.bound, which)) {
      solver.AddClause(unit);
    }
  }
  for (int lit : m.assumptions) {
    unit.assign(1, fast::LitOf(lit));
    solver.AddClause(unit);
  }
  m.assumptions.clear();
  m.StartLimits();

  Optimum out;
  if (form.terms.empty()) {
    const fast::Result r = solver.Solve();
    if (r == fast::Result::Sat) {
      m.CopyModel(solver);
      out.status = Status::SAT;
      out.optimal = true;
      out.best = out.lowerBound = offset;
      if (onModel) onModel(offset);
    } else {
      out.status = r == fast::Result::Unsat ? Status::UNSAT : Status::UNKNOWN;
    }
  } else {
    fast::Objective goal;
    for (std::size_t k = 0; k < form.terms.size(); ++k)
      goal.terms.push_back(fast::WeightedLit{fast::LitOf(form.terms[k].lit), static_cast<int64_t>(form.coefs[k])});
    goal.total = static_cast<int64_t>(total);
    const fast::MinimiseOutcome o = fast::Minimise(solver, goal, [&](const fast::FoundModel& found) {
      m.CopyModel(solver);
      if (onModel) onModel(offset + found.cost);
    });
    if (o.haveModel) {
      out.status = Status::SAT;
      out.best = offset + o.best;
      out.optimal = o.result != fast::Result::Unknown;
      out.lowerBound = out.optimal ? out.best : offset + std::max<int64_t>(0, o.lowerBound);
    } else {
      out.status = o.result == fast::Result::Unknown ? Status::UNKNOWN : Status::UNSAT;
      out.lowerBound = offset + std::max<int64_t>(0, o.lowerBound);
    }
  }
  m.stop.store(false);
  m.last = m.haveModel ? Status::SAT : out.status;
  const fast::Stats& s = solver.Counters();
  m.extra.conflicts += s.conflicts;
  m.extra.decisions += s.decisions;
  m.extra.propagations += s.propagations;
  m.extra.restarts += s.restarts;
  m.extra.learned += s.learned;
  m.extra.deleted += s.deleted;
  m.extra.pbImplied += s.pbImplied;
  return out;
}

void Solver::trace_proof(const std::string& path, bool binary) {
  Impl& m = *impl_;
  if (m.proof) throw Error("trace_proof: a proof is already traced");
  if (!m.loading || !m.clauseLog.empty() || !m.open.empty() || !m.pbLog.empty())
    throw Error("trace_proof: only before the first clause is added");
  if (!m.assumptions.empty()) throw Error("trace_proof: a DRAT proof covers searches without assumptions only");
  auto writer = std::make_unique<ProofWriter>();
  std::string error;
  if (!writer->Open(path, binary, error)) throw Error("trace_proof: cannot open " + path + ": " + error);
  m.proof = std::move(writer);
  m.core->SetProof(m.proof.get());
}

void Solver::close_proof() {
  Impl& m = *impl_;
  if (!m.proof) return;
  m.core->SetProof(nullptr);
  m.proof->Close();
  m.proof.reset();
}

int Solver::vars() const { return impl_->maxVar; }

Stats Solver::stats() const {
  const Impl& m = *impl_;
  const fast::Stats& s = m.core->Counters();
  Stats out = m.extra;
  out.conflicts += s.conflicts;
  out.decisions += s.decisions;
  out.propagations += s.propagations;
  out.restarts += s.restarts;
  out.learned += s.learned;
  out.deleted += s.deleted;
  out.pbImplied += s.pbImplied;
  return out;
}

}  // namespace draxen
