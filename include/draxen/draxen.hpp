// Draxen as a library: a SAT and pseudo-Boolean solver object over the fast
// core, incremental under assumptions, with linear and core-guided
// minimisation.
//
//   draxen::Solver s;                       // or Solver(Options::Preset("fast-luby"))
//   s.add_clause({1, -2});                  // or s.add(1); s.add(-2); s.add(0);
//   s.add_pb({{2, 1}, {3, 2}}, draxen::Op::AtLeast, 3);
//   s.assume(-1);
//   if (s.solve() == draxen::Status::SAT) int v2 = s.val(2);
//
// Literals are DIMACS integers: variable v is v, its negation -v.  A variable
// exists once a literal mentions it; variables go up to kMaxVar.
//
// Incremental use: clauses and constraints may be added after a solve and
// the next solve sees them; assumptions hold for the next solve only.
//
// Misuse (a literal 0 or past kMaxVar, val() without a model, failed()
// without an UNSAT answer, a proof asked for too late, a PB constraint that
// does not fit in 64 bits, ...) throws draxen::Error and leaves the object as
// it was.  A Solver is used by one thread at a time; distinct objects are
// independent and may run in parallel threads.  interrupt() alone may be
// called from another thread while solve() runs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// What libdraxen.so exports: the library is compiled with hidden visibility,
// and these declarations alone are marked for export.
#if defined(__GNUC__) || defined(__clang__)
#define DRAXEN_API __attribute__((visibility("default")))
#else
#define DRAXEN_API
#endif

namespace draxen {

// The largest variable: 2^28.
constexpr int kMaxVar = 1 << 28;

// What misuse throws; the message says what was wrong.
class DRAXEN_API Error : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// The answer of a solve, with the IPASIR codes.
enum class Status : int { UNKNOWN = 0, SAT = 10, UNSAT = 20 };

// The relation of a PB constraint  sum coef·lit  (op)  bound.
enum class Op { AtLeast, AtMost, Equal };

// How minimize() searches.
enum class OptMode {
  Linear,  // models from above, each tightening the bound past its cost
  Cores,   // unsatisfiable cores raising a lower bound
  Hybrid,  // cores for a conflict budget, then linear search
};

// A term of a PB constraint or an objective: any 64-bit coefficient (a
// negative one is taken over by the negated literal) and a literal.
struct Term {
  int64_t coef;
  int lit;
};

// The search's settings.  Preset() gives the named configurations of
// draxen-run's fast core: "fast" (glue restarts), "fast-luby" (Luby restarts
// of 100 conflicts), "fast-target" (glue restarts alternating with stable
// phases toward the longest assignment met).
struct DRAXEN_API Options {
  bool luby = false;                // Luby restarts in place of glue restarts
  bool target = false;              // alternating focused and stable phases
  int seed = 0;                     // != 0: a seeded order of the first decisions
  long long reduceInterval = 2000;  // conflicts before the first reduction (> 0)
  long long coreBudget = 20000;     // OptMode::Hybrid: conflicts given to the cores

  // Throws Error for an unknown name; Presets() lists the names.
  static Options Preset(const std::string& name);
  static std::vector<std::string> Presets();
};

// Counters of the searches so far.
struct Stats {
  long long conflicts = 0;
  long long decisions = 0;
  long long propagations = 0;
  long long restarts = 0;
  long long learned = 0;
  long long deleted = 0;
  long long pbImplied = 0;
};

// What minimize() found.
struct Optimum {
  Status status = Status::UNKNOWN;  // SAT: a model was found (best holds);
                                    // UNSAT: no model at all; UNKNOWN: a
                                    // limit or a stop before any model
  bool optimal = false;             // best is proved optimal
  int64_t best = 0;                 // the lowest objective value found
  int64_t lowerBound = 0;           // no model has a lower value (proved)
};

class DRAXEN_API Solver {
 public:
  explicit Solver(const Options& options = Options());
  ~Solver();
  Solver(Solver&&) noexcept;
  Solver& operator=(Solver&&) noexcept;
  Solver(const Solver&) = delete;
  Solver& operator=(const Solver&) = delete;

  // ---- constraints
  // Adds a literal to the clause being built; 0 ends it (an empty clause
  // makes every later solve UNSAT).
  void add(int lit);
  // Adds a whole clause (no 0 inside); throws while add() has a clause open.
  void add_clause(const std::vector<int>& lits);
  // Adds  sum coef·lit (op) bound.  Throws when the constraint's normalised
  // coefficients or bound do not fit in 64 bits, and while add() has a
  // clause open, or while a proof is traced.
  void add_pb(const std::vector<Term>& terms, Op op, int64_t bound);

  // ---- solving
  // An assumption for the next solve only.
  void assume(int lit);
  Status solve();
  // After SAT: lit when lit is true in the model, -lit when false (a
  // variable no constraint mentions is false).
  int val(int lit) const;
  // After UNSAT: whether the assumption lit is among those that cannot all
  // hold (the failed assumptions form an unsatisfiable subset).
  bool failed(int lit) const;

  // ---- limits and stops, for each later solve and minimize
  // Stops a solve after `conflicts` more conflicts (negative: no limit).
  void limit_conflicts(long long conflicts);
  // Stops a solve after `seconds` of the calling thread's CPU time (<= 0
  // or infinite: no limit).
  void limit_time(double seconds);
  // Asked about once per decision while searching; true stops the search
  // (UNKNOWN).  An empty function removes it.
  void set_terminate(std::function<bool()> terminate);
  // Stops the running or the next solve (UNKNOWN); the one call that may
  // come from another thread.
  void interrupt();
  // Calls learn with every learned clause of at most maxLength literals
  // (maxLength < 0 removes it).
  void set_learn(int maxLength, std::function<void(const std::vector<int>&)> learn);

  // ---- optimisation
  // Minimises  sum coef·lit  over the models of the constraints and the
  // assumptions given before (which it consumes as solve() does).
  // onModel is called with the value of each better model (val() holds the
  // model then and afterwards).  The constraints are left as they were.
  Optimum minimize(const std::vector<Term>& objective, OptMode mode = OptMode::Linear,
                   const std::function<void(int64_t)>& onModel = nullptr);

  // ---- proof and facts
  // Writes a DRAT proof of the searches to path (binary encoding when asked)
  // from now on.  Only before any clause is added: the proof then refers to
  // the clauses given before the first solve; after that solve, adding
  // clauses, PB constraints or assumptions throws until close_proof().
  void trace_proof(const std::string& path, bool binary = false);
  // Writes out and closes the proof (also done by the destructor).
  void close_proof();

  int vars() const;
  Stats stats() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace draxen
