// The library's solver object (include/draxen/draxen.hpp) and its IPASIR
// functions, against exhaustive evaluation on small random problems: models
// are checked against every constraint, UNSAT answers and the failed
// assumptions against brute force, optima against the true minimum.
#include <draxen/ipasir.h>
#include <gtest/gtest.h>
#include <draxen/draxen.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/TestSupport.h"

namespace {

using Clause = std::vector<int>;

// A PB constraint as the caller gives it.
struct Pb {
  // Coefficients may be negative or zero and a literal may occur more than once; nothing is
  // normalised on this side.
  std::vector<draxen::Term> terms;
  draxen::Op op;
  int64_t bound;
};

// The plain record of what a solver was given, kept in step with it by the tests and evaluated by
// brute force. Assignments are 32-bit masks, so vars must stay below 32; the tests go up to 12, as
// the time doubles with each variable.
struct Problem {
  int vars = 0;
  std::vector<Clause> clauses;
  std::vector<Pb> pbs;
};

// Bit v-1 holds variable v. With bits 101 in binary, 1 and 3 are true and 2 is false, so the
// literal -2 is true. lit must not be 0, which would shift by -1.
bool LitTrue(uint32_t bits, int lit) {
  const bool v = (bits >> (std::abs(lit) - 1)) & 1u;
  return lit > 0 ? v : !v;
}

// A term counts when its literal is true, and repeated terms count each time. For 3·(1) and
// -2·(-2) with 1 true and 2 false, both count and the sum is 1.
int64_t Sum(const std::vector<draxen::Term>& terms, uint32_t bits) {
  int64_t s = 0;
  for (const draxen::Term& t : terms)
    if (LitTrue(bits, t.lit)) s += t.coef;
  return s;
}

// The operator that is neither AtLeast nor AtMost is taken as equality.
bool PbHolds(const Pb& c, uint32_t bits) {
  const int64_t s = Sum(c.terms, bits);
  return c.op == draxen::Op::AtLeast ? s >= c.bound : c.op == draxen::Op::AtMost ? s <= c.bound : s == c.bound;
}

// An empty clause makes the result false, as none_of holds over nothing, while an empty list of
// units demands nothing. units stands for assumptions, which have to hold beside the problem.
bool Holds(const Problem& p, uint32_t bits, const std::vector<int>& units = {}) {
  for (const Clause& c : p.clauses)
    if (std::none_of(c.begin(), c.end(), [&](int l) { return LitTrue(bits, l); })) return false;
  for (const Pb& c : p.pbs)
    if (!PbHolds(c, bits)) return false;
  return std::all_of(units.begin(), units.end(), [&](int l) { return LitTrue(bits, l); });
}

// Tries all 2^vars assignments and stops at the first that holds.
bool Satisfiable(const Problem& p, const std::vector<int>& units = {}) {
  for (uint32_t bits = 0; bits < (1u << p.vars); ++bits)
    if (Holds(p, bits, units)) return true;
  return false;
}

// The solver's model as bits over 1..vars.
uint32_t ModelBits(const draxen::Solver& s, int vars) {
  // Callable only while a model is readable, since val() throws otherwise. The checks are EXPECTs
  // because ASSERT cannot be used in a function that returns a value.
  uint32_t bits = 0;
  for (int v = 1; v <= vars; ++v) {
    const int value = s.val(v);
    EXPECT_TRUE(value == v || value == -v);
    if (value == v) bits |= 1u << (v - 1);
    EXPECT_EQ(s.val(-v), value);  // -v is false exactly when v is true
  }
  return bits;
}

// One to three literals, drawn independently: a literal may repeat, and a variable may occur with
// both signs, which makes the clause always true. The solver has to cope with both.
Clause RandomClause(std::mt19937& rng, int vars) {
  Clause c;
  const int size = 1 + static_cast<int>(rng() % 3);
  for (int k = 0; k < size; ++k) {
    const int v = 1 + static_cast<int>(rng() % static_cast<unsigned>(vars));
    c.push_back(rng() % 2 ? v : -v);
  }
  return c;
}

Pb RandomPb(std::mt19937& rng, int vars) {
  Pb c;
  const int size = 1 + static_cast<int>(rng() % 4);
  for (int k = 0; k < size; ++k) {
    const int v = 1 + static_cast<int>(rng() % static_cast<unsigned>(vars));
    // The parts of a braced list are evaluated from left to right, so the coefficient (-4 to 4) is
    // drawn before the sign and a seed gives the same problems with every compiler.
    c.terms.push_back({static_cast<int64_t>(rng() % 9) - 4, rng() % 2 ? v : -v});  // repeats, negatives, zeros
  }
  // The cast yields the values 0 to 2, one for each of the three operators. A change to the
  // enumeration has to be followed here.
  c.op = static_cast<draxen::Op>(rng() % 3);
  c.bound = static_cast<int64_t>(rng() % 9) - 2;
  return c;
}

void Give(draxen::Solver& s, const Pb& c) { s.add_pb(c.terms, c.op, c.bound); }

// Each answer checked: a model against the constraints and assumptions, an
// UNSAT answer against brute force, the failed assumptions as an
// unsatisfiable subset of the assumptions.
void CheckAnswer(draxen::Solver& s, draxen::Status answer, const Problem& p, const std::vector<int>& assumed) {
  // Brute force decides first and the solver's answer is compared with it. On a mismatch ASSERT
  // returns at once, as neither val() nor failed() could be read sensibly after the wrong answer.
  const bool sat = Satisfiable(p, assumed);
  ASSERT_EQ(answer, sat ? draxen::Status::SAT : draxen::Status::UNSAT);
  if (sat) {
    EXPECT_TRUE(Holds(p, ModelBits(s, p.vars), assumed));
    return;
  }
  // The set may be empty when the problem is unsatisfiable by itself, and it need not be minimal:
  // it only has to contradict the problem.
  std::vector<int> failed;
  for (int a : assumed)
    if (s.failed(a)) failed.push_back(a);
  EXPECT_FALSE(Satisfiable(p, failed)) << "the failed assumptions do not make the problem unsatisfiable";
}

// One solver per round receives constraints in six portions and is solved after each, with and
// without assumptions, so that what it keeps from one solve to the next is tested as well.
TEST(Library, IncrementalClausesAndPbUnderAssumptionsAgreeWithBruteForce) {
  std::mt19937 rng(7);
  for (int round = 0; round < 150; ++round) {
    Problem p;
    p.vars = 4 + round % 7;
    // The rounds take turns among the first three presets; the list must have at least three.
    draxen::Solver s(draxen::Options::Preset(draxen::Options::Presets()[round % 3]));
    for (int step = 0; step < 6; ++step) {
      for (int k = 0; k < p.vars / 2; ++k) {
        p.clauses.push_back(RandomClause(rng, p.vars));
        // Clauses go in by both routes in turn: literal by literal, closed with 0, and as a whole
        // list.
        if (k % 2) {
          for (int l : p.clauses.back()) s.add(l);
          s.add(0);
        } else {
          s.add_clause(p.clauses.back());
        }
      }
      if (round % 2) {
        p.pbs.push_back(RandomPb(rng, p.vars));
        Give(s, p.pbs.back());
      }
      // Up to three assumptions, which may repeat or contradict each other; with both 2 and -2 the
      // answer must be UNSAT whatever the clauses say.
      std::vector<int> assumed;
      for (int k = static_cast<int>(rng() % 4); k > 0; --k) {
        const int v = 1 + static_cast<int>(rng() % static_cast<unsigned>(p.vars));
        assumed.push_back(rng() % 2 ? v : -v);
        s.assume(assumed.back());
      }
      CheckAnswer(s, s.solve(), p, assumed);
      // The assumptions were for that solve only.
      CheckAnswer(s, s.solve(), p, {});
      // Constraints are only ever added, so an unsatisfiable problem stays so and further steps
      // would show nothing new.
      if (!Satisfiable(p)) break;
    }
    // Less than or equal, since the random constraints may not have mentioned the highest
    // variables.
    EXPECT_LE(s.vars(), p.vars);
  }
}

// The way the IPASIR check programs drive a solver: a long stack of
// assumptions whose last few change from one solve to the next, each
// failed core added back as a clause (a clause false where the search
// stopped), now and then a clause over the variables, and a model read
// through val() after assume() (which leaves the last answer standing) but
// not after add().  Every answer judged by brute force; failed() holds for
// assumptions only.
TEST(Library, AssumptionStacksThatChangeAtTheirEndWithCoresAddedBack) {
  std::mt19937 rng(11);
  // Counts the UNSAT answers, so that the last check can tell whether the part about cores was
  // exercised enough.
  int unsat = 0;
  for (int round = 0; round < 60; ++round) {
    Problem p;
    p.vars = 8 + round % 5;
    draxen::Solver s;
    for (int k = 0; k < p.vars * 2; ++k) {
      p.clauses.push_back(RandomClause(rng, p.vars));
      s.add_clause(p.clauses.back());
    }
    std::vector<int> stack;
    // One literal for each variable, so the full stack is a complete assignment and no variable is
    // assumed with both signs.
    for (int v = 1; v <= p.vars; ++v) stack.push_back(rng() % 2 ? v : -v);
    for (int call = 0; call < 25; ++call) {
      std::vector<int> assumed = stack;
      // Drops up to three literals from the end. The stack has at least eight, so the size cannot
      // wrap below zero.
      assumed.resize(assumed.size() - rng() % 4);
      // Flips some of the last three remaining literals. The beginning stays the same from call to
      // call, which lets a solver reuse its work on it.
      for (std::size_t k = assumed.size() - std::min<std::size_t>(assumed.size(), 3); k < assumed.size(); ++k)
        if (rng() % 2) assumed[k] = -assumed[k];
      for (int a : assumed) s.assume(a);
      const draxen::Status answer = s.solve();
      // A fatal failure inside CheckAnswer leaves only CheckAnswer. The macro ends the test too,
      // before the code below reads a model or a core that does not fit the answer.
      ASSERT_NO_FATAL_FAILURE(CheckAnswer(s, answer, p, assumed));
      if (answer == draxen::Status::SAT) {
        const uint32_t model = ModelBits(s, p.vars);
        s.assume(1);  // the model stays readable until the next solve
        EXPECT_EQ(ModelBits(s, p.vars), model);
        // Uses up the assumption made above, which would otherwise count in the next round's solve
        // and make the brute force judge a different question.
        s.solve();
      } else {
        ++unsat;
        // The failed assumptions cannot all hold, so the clause of their negations follows from
        // the problem: if 3 and -5 failed, it is (-3, 5).
        Clause core;
        for (int v = 1; v <= p.vars; ++v) {
          const bool pos = std::find(assumed.begin(), assumed.end(), v) != assumed.end();
          const bool neg = std::find(assumed.begin(), assumed.end(), -v) != assumed.end();
          EXPECT_TRUE(!s.failed(v) || pos) << v << " failed but not assumed";
          EXPECT_TRUE(!s.failed(-v) || neg) << -v << " failed but not assumed";
          if (s.failed(v)) core.push_back(-v);
          if (s.failed(-v)) core.push_back(v);
        }
        if (core.empty()) break;  // refuted without assumptions
        // The core goes into the record as well. Being implied, it removes no model, so the
        // brute-force answers stay the same.
        p.clauses.push_back(core);
        for (int l : core) s.add(l);
        s.add(0);
        // There is no model to read: the last answer was UNSAT, and a clause has been added since.
        EXPECT_THROW(s.val(1), draxen::Error);
      }
      if (rng() % 4 == 0) {
        p.clauses.push_back(RandomClause(rng, p.vars));
        s.add_clause(p.clauses.back());
      }
    }
  }
  // Of at most 1500 calls, more than 200 must have been refuted; otherwise the random problems
  // would hardly test the cores.
  EXPECT_GT(unsat, 200);
}

// The true minimum of sum coef·lit over the models (false: none).
bool BruteMinimum(const Problem& p, const std::vector<draxen::Term>& objective, int64_t& best) {
  // The flag marks the first model, whose value is taken whatever it is. Without a model, best is
  // left untouched and must not be read.
  bool any = false;
  for (uint32_t bits = 0; bits < (1u << p.vars); ++bits) {
    if (!Holds(p, bits)) continue;
    const int64_t v = Sum(objective, bits);
    if (!any || v < best) best = v;
    any = true;
  }
  return any;
}

TEST(Library, MinimizeFindsTheOptimumInEveryModeAndLeavesTheConstraints) {
  // The rounds go through the three modes in turn, all judged by the same brute-force minimum.
  const draxen::OptMode modes[] = {draxen::OptMode::Linear, draxen::OptMode::Cores, draxen::OptMode::Hybrid};
  std::mt19937 rng(11);
  for (int round = 0; round < 90; ++round) {
    Problem p;
    p.vars = 3 + round % 8;
    draxen::Solver s;
    for (int k = 0; k < p.vars; ++k) {
      p.clauses.push_back(RandomClause(rng, p.vars));
      s.add_clause(p.clauses.back());
    }
    if (round % 3 == 0) {
      p.pbs.push_back(RandomPb(rng, p.vars));
      Give(s, p.pbs.back());
    }
    std::vector<draxen::Term> objective;
    for (int k = 0; k < p.vars; ++k) {
      const int v = 1 + static_cast<int>(rng() % static_cast<unsigned>(p.vars));
      // Coefficients from -7 to 13 on random literals: the minimum can be negative, and a variable
      // may occur several times or with both signs.
      objective.push_back({static_cast<int64_t>(rng() % 21) - 7, rng() % 2 ? v : -v});
    }
    const draxen::OptMode mode = modes[round % 3];
    // The largest value there is, so that the first model reported passes the comparison below.
    int64_t last = INT64_MAX;
    // Called for each better model while minimize is still running. The model must be readable
    // already at that point, and its value must be the one reported.
    const draxen::Optimum o = s.minimize(objective, mode, [&](int64_t value) {
      EXPECT_LT(value, last) << "each model reported is better";
      last = value;
      EXPECT_EQ(Sum(objective, ModelBits(s, p.vars)), value);
    });
    int64_t best = 0;
    // Without a model there is no optimum to compare, so only the status is checked.
    if (!BruteMinimum(p, objective, best)) {
      EXPECT_EQ(o.status, draxen::Status::UNSAT);
      continue;
    }
    ASSERT_EQ(o.status, draxen::Status::SAT);
    EXPECT_TRUE(o.optimal);
    EXPECT_EQ(o.best, best) << "round " << round;
    EXPECT_EQ(o.lowerBound, best);
    // The last value reported must be the optimum itself, not merely a value close to it.
    EXPECT_EQ(last, best);
    // After minimize returns, val() must give a model of the optimal cost, not that of some later
    // search.
    const uint32_t bits = ModelBits(s, p.vars);
    EXPECT_TRUE(Holds(p, bits));
    EXPECT_EQ(Sum(objective, bits), best);
    // The objective's bound did not stay: every model is still a model.
    CheckAnswer(s, s.solve(), p, {});
  }
}

TEST(Library, MinimizeUnderAssumptionsAndWithAnEmptyObjective) {
  draxen::Solver s;
  s.add_clause({1, 2, 3});
  s.add_pb({{1, 1}, {1, 2}, {1, 3}}, draxen::Op::AtMost, 2);
  s.assume(-1);
  // With 1 assumed false, 2 or 3 must be true, and 3 is the cheaper at a cost of 3. In the next
  // call 1 is free again and satisfies the clause alone, so the minimum falls to 0.
  draxen::Optimum o = s.minimize({{5, 2}, {3, 3}});
  EXPECT_EQ(o.best, 3);
  EXPECT_EQ(s.val(1), -1);
  o = s.minimize({{5, 2}, {3, 3}});  // the assumption held for one call
  EXPECT_EQ(o.best, 0);
  // Nothing to minimise: any model is optimal at cost 0, even in the mode that works from cores.
  o = s.minimize({}, draxen::OptMode::Cores);
  EXPECT_EQ(o.status, draxen::Status::SAT);
  EXPECT_TRUE(o.optimal);
  EXPECT_EQ(o.best, 0);
}

TEST(Library, PbNormalisationAtTheEdgesOf64Bits) {
  const int64_t big = INT64_MAX;
  // With accepted false, add_pb must throw and answer is not looked at.
  struct Case {
    std::vector<draxen::Term> terms;
    draxen::Op op;
    int64_t bound;
    bool accepted;
    draxen::Status answer;
  };
  // The sixth row shows the limit. Turned into an AtLeast over positive coefficients it reads
  // 2^63·(1) + 2^63·(2) + 1·(-3) >= 2^63 + 1, which goes past the range and must be refused. The
  // row before the last two pairs of 3 and -3 on one literal cancels to nothing, so 0 = 0 holds.
  const Case cases[] = {
      {{{big, 1}, {big, 2}}, draxen::Op::AtLeast, big, true, draxen::Status::SAT},  // saturated to the bound
      {{{big, 1}, {big, 2}}, draxen::Op::AtLeast, 1, true, draxen::Status::SAT},
      {{{INT64_MIN, 1}}, draxen::Op::AtLeast, 0, true, draxen::Status::SAT},                         // forces 1 false
      {{{INT64_MIN, 1}, {INT64_MIN, 2}}, draxen::Op::AtMost, INT64_MIN, true, draxen::Status::SAT},  // a clause
      {{{INT64_MIN, 1}, {INT64_MIN, -1}}, draxen::Op::AtMost, INT64_MIN, true, draxen::Status::SAT},
      {{{INT64_MIN, 1}, {INT64_MIN, 2}, {1, 3}}, draxen::Op::AtMost, INT64_MIN, false, draxen::Status::UNKNOWN},
      {{{big, 1}, {big, 2}, {big, 3}}, draxen::Op::Equal, big, false, draxen::Status::UNKNOWN},  // sum past 2^63
      {{{1, 1}, {1, -1}}, draxen::Op::AtLeast, 1, true, draxen::Status::SAT},                    // x + not x = 1
      {{{1, 1}, {1, -1}}, draxen::Op::AtLeast, 2, true, draxen::Status::UNSAT},
      {{}, draxen::Op::AtLeast, 1, true, draxen::Status::UNSAT},
      {{}, draxen::Op::Equal, 0, true, draxen::Status::SAT},
      {{{3, 1}, {-3, 1}}, draxen::Op::Equal, 0, true, draxen::Status::SAT},
      {{{big, 1}, {big, 2}}, draxen::Op::AtLeast, INT64_MIN, true, draxen::Status::SAT},
  };
  for (const Case& c : cases) {
    draxen::Solver s;
    if (!c.accepted) {
      EXPECT_THROW(s.add_pb(c.terms, c.op, c.bound), draxen::Error);
      EXPECT_EQ(s.solve(), draxen::Status::SAT);  // nothing of it went in
      continue;
    }
    s.add_pb(c.terms, c.op, c.bound);
    ASSERT_EQ(s.solve(), c.answer);
  }
  draxen::Solver s;
  // -2^63 times variable 1 is at least 0 only when 1 is false. The table checks just the answer,
  // so the model of that row is looked at here.
  s.add_pb({{INT64_MIN, 1}}, draxen::Op::AtLeast, 0);
  ASSERT_EQ(s.solve(), draxen::Status::SAT);
  EXPECT_EQ(s.val(1), -1);
}

TEST(Library, MisuseThrowsAndLeavesTheSolverUsable) {
  using Action = std::function<void(draxen::Solver&)>;
  // setup brings a fresh solver into the state that makes the call wrong and must not throw
  // itself; misuse is the one call that must.
  struct Case {
    const char* what;
    Action setup;
    Action misuse;
  };
  // Shared by the cases that trace a proof, one after the other, and removed after the loop.
  const std::string proof = ::testing::TempDir() + "draxen_lib_misuse.drat";
  const Case cases[] = {
      {"assume 0", [](draxen::Solver&) {}, [](draxen::Solver& s) { s.assume(0); }},
      {"assume INT_MIN", [](draxen::Solver&) {}, [](draxen::Solver& s) { s.assume(INT_MIN); }},
      {"a literal past the largest variable", [](draxen::Solver&) {},
       [](draxen::Solver& s) { s.add(draxen::kMaxVar + 1); }},
      {"a clause with 0 inside", [](draxen::Solver&) {},
       [](draxen::Solver& s) {
         // Given to add(), a 0 ends the clause; inside a list it has no such meaning and is
         // refused.
         s.add_clause({1, 0, 2});
       }},
      {"val before any solve", [](draxen::Solver&) {}, [](draxen::Solver& s) { s.val(1); }},
      {"val after UNSAT", [](draxen::Solver& s) { s.assume(-1), s.assume(-2), s.solve(); },
       [](draxen::Solver& s) { s.val(1); }},
      {"val of 0", [](draxen::Solver& s) { s.solve(); }, [](draxen::Solver& s) { s.val(0); }},
      {"failed after SAT", [](draxen::Solver& s) { s.solve(); }, [](draxen::Solver& s) { s.failed(1); }},
      {"failed after a clause added", [](draxen::Solver& s) { s.assume(-1), s.solve(), s.add_clause({2}); },
       [](draxen::Solver& s) { s.failed(-1); }},
      {"add_pb with a clause open", [](draxen::Solver& s) { s.add(1); },
       [](draxen::Solver& s) {
         s.add_pb({{1, 1}}, draxen::Op::AtLeast, 1);
       }},
      {"add_clause with a clause open", [](draxen::Solver& s) { s.add(1); },
       [](draxen::Solver& s) { s.add_clause({1}); }},
      {"solve with a clause open", [](draxen::Solver& s) { s.add(1); }, [](draxen::Solver& s) { s.solve(); }},
      {"a proof after clauses", [](draxen::Solver&) {}, [&](draxen::Solver& s) { s.trace_proof(proof); }},
      {"a proof into a missing folder", [](draxen::Solver& s) { s.close_proof(); },
       [](draxen::Solver& s) { s.trace_proof("/nonexistent/folder/x.drat"); }},
      {"a PB constraint with a proof", [&](draxen::Solver& s) { s.trace_proof(proof); },
       [](draxen::Solver& s) {
         s.add_pb({{1, 1}}, draxen::Op::AtLeast, 1);
       }},
      {"an assumption with a proof", [&](draxen::Solver& s) { s.trace_proof(proof); },
       [](draxen::Solver& s) { s.assume(1); }},
      {"a proof after an assumption", [](draxen::Solver& s) { s.assume(1); },
       [&](draxen::Solver& s) { s.trace_proof(proof); }},
      {"a clause after a solve with a proof", [&](draxen::Solver& s) { s.trace_proof(proof), s.solve(); },
       [](draxen::Solver& s) { s.add_clause({3}); }},
      {"an objective past 2^63", [](draxen::Solver&) {},
       [](draxen::Solver& s) {
         // Both terms true would give 2^64 - 2, more than a signed 64-bit sum can hold.
         s.minimize({{INT64_MAX, 1}, {INT64_MAX, 2}});
       }},
      {"a limit that is not a number", [](draxen::Solver&) {}, [](draxen::Solver& s) { s.limit_time(NAN); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    draxen::Solver s;
    // Before the setup, one clause, unless the case is about proofs from the start.
    if (std::string(c.what).find("proof") == std::string::npos || std::string(c.what) == "a proof after clauses")
      s.add_clause({1, 2});
    // The setup stays outside EXPECT_THROW, so an exception from it is reported as an error of the
    // test and not mistaken for the expected one.
    c.setup(s);
    EXPECT_THROW(c.misuse(s), draxen::Error);
    // Ends the tracing some cases began; with it still on, adding a clause after a solve would be
    // refused. It is called for the cases without a proof as well, where it must do no harm.
    s.close_proof();
    s.add(1);  // ends a clause left open with {1}, or is one
    s.add(0);
    // What the setups leave behind agrees with 1 being true, so the solver must answer SAT, and
    // the unit clause allows only that value for 1.
    EXPECT_EQ(s.solve(), draxen::Status::SAT);
    EXPECT_EQ(s.val(1), 1);
  }
  std::remove(proof.c_str());
  EXPECT_THROW(draxen::Options::Preset("slow"), draxen::Error);
  // Options are checked when a solver is built from them, so the bad value can be stored without
  // complaint and the constructor throws.
  draxen::Options bad;
  bad.reduceInterval = 0;
  EXPECT_THROW(draxen::Solver{bad}, draxen::Error);
  // An Error is a std::logic_error with a message that says what was wrong.
  try {
    draxen::Solver().assume(0);
    FAIL();
  } catch (const std::logic_error& e) {
    EXPECT_NE(std::string(e.what()).find("literal 0"), std::string::npos) << e.what();
  }
}

// n+1 pigeons in n holes: unsatisfiable, and hard enough to need many conflicts.
void Pigeons(draxen::Solver& s, int holes) {
  // Numbers pigeon p in hole h from 1 upwards, row by row: with 5 holes, pigeon 2 in hole 3 is 2·5
  // + 3 + 1 = 14.
  const auto var = [holes](int p, int h) { return p * holes + h + 1; };
  // Each pigeon sits in some hole. The loop includes p == holes, which is the one pigeon too many.
  for (int p = 0; p <= holes; ++p) {
    Clause c;
    for (int h = 0; h < holes; ++h) c.push_back(var(p, h));
    s.add_clause(c);
  }
  // No two pigeons share a hole: one clause for each pair, with q starting after p so that no pair
  // comes twice.
  for (int h = 0; h < holes; ++h)
    for (int p = 0; p <= holes; ++p)
      for (int q = p + 1; q <= holes; ++q) s.add_clause({-var(p, h), -var(q, h)});
}

TEST(Library, LimitsAndStopsEndASolveWithUnknown) {
  {
    draxen::Solver s;
    Pigeons(s, 9);
    s.limit_conflicts(50);
    EXPECT_EQ(s.solve(), draxen::Status::UNKNOWN);
    EXPECT_GE(s.stats().conflicts, 50);
    // One conflict beyond the limit is tolerated. The statistics add up over the solves, so after
    // the second one the bound is twice 51, which is 102.
    EXPECT_LE(s.stats().conflicts, 51);
    EXPECT_EQ(s.solve(), draxen::Status::UNKNOWN);  // 50 more each time
    EXPECT_LE(s.stats().conflicts, 102);
    EXPECT_THROW(s.val(1), draxen::Error);
  }
  {
    draxen::Solver s;
    Pigeons(s, 10);
    int calls = 0;
    // Asks to stop at the 1001st call, so the search must have run for a while and must keep
    // asking.
    s.set_terminate([&calls] { return ++calls > 1000; });
    EXPECT_EQ(s.solve(), draxen::Status::UNKNOWN);
    // Takes the callback away, so that the next UNKNOWN can come only from the time limit.
    s.set_terminate(nullptr);
    s.limit_time(0.2);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(s.solve(), draxen::Status::UNKNOWN);
    // Far above the limit set, so that a slow or busy machine does not fail the test, yet a limit
    // that is ignored shows.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  }
  {
    draxen::Solver s;
    Pigeons(s, 10);
    // interrupt() comes from a second thread while solve() runs in this one. The pause gives the
    // search time to begin.
    std::thread stopper([&s] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      s.interrupt();
    });
    EXPECT_EQ(s.solve(), draxen::Status::UNKNOWN);
    // The thread holds a reference to s and must end before s is destroyed; destroying a thread
    // that is still joinable would end the program.
    stopper.join();
  }
  {
    // A new solver: the limits and the interrupt of those above must not reach it. Six pigeons in
    // five holes are few enough to be refuted completely.
    draxen::Solver s;
    Pigeons(s, 5);
    EXPECT_EQ(s.solve(), draxen::Status::UNSAT);  // the stop did not stay set
  }
}

TEST(Library, TwoSolversInTwoThreadsAnswerAsAlone) {
  // Each thread has its own generator, problems and solvers; the counter is all they share. It is
  // atomic, and the main thread judges it after both have ended.
  const auto work = [](unsigned seed, std::atomic<int>& wrong) {
    std::mt19937 rng(seed);
    for (int round = 0; round < 40; ++round) {
      Problem p;
      p.vars = 8;
      draxen::Solver s;
      for (int k = 0; k < 30; ++k) {
        p.clauses.push_back(RandomClause(rng, p.vars));
        s.add_clause(p.clauses.back());
      }
      const draxen::Status answer = s.solve();
      const bool sat = Satisfiable(p);
      if (answer != (sat ? draxen::Status::SAT : draxen::Status::UNSAT)) ++wrong;
      if (sat && answer == draxen::Status::SAT) {
        uint32_t bits = 0;
        // Reads the model directly instead of through ModelBits, whose EXPECTs would report from
        // inside the threads.
        for (int v = 1; v <= p.vars; ++v)
          if (s.val(v) > 0) bits |= 1u << (v - 1);
        if (!Holds(p, bits)) ++wrong;
      }
    }
  };
  std::atomic<int> wrong{0};
  // std::thread copies its arguments, so the counter has to be wrapped in std::ref. The two seeds
  // give the threads different problems.
  std::thread a(work, 1u, std::ref(wrong)), b(work, 2u, std::ref(wrong));
  a.join();
  b.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(Library, LearnedClausesFollowFromTheClauses) {
  std::mt19937 rng(5);
  int seen = 0;
  for (int round = 0; round < 40; ++round) {
    Problem p;
    p.vars = 12;
    draxen::Solver s;
    for (int k = 0; k < 52; ++k) {
      p.clauses.push_back(RandomClause(rng, p.vars));
      // One more literal, always positive, so every clause has two to four and the search has to
      // learn something instead of only following units.
      p.clauses.back().push_back(1 + static_cast<int>(rng() % 12));
      s.add_clause(p.clauses.back());
    }
    std::vector<Clause> learned;
    // Asks for learned clauses of at most three literals, and copies each one inside the callback.
    s.set_learn(3, [&learned](const std::vector<int>& c) { learned.push_back(c); });
    // The answer does not matter here: learned clauses must follow from the problem in either
    // case.
    s.solve();
    for (const Clause& c : learned) {
      ++seen;
      EXPECT_LE(c.size(), 3u);
      std::vector<int> negated;
      // A clause follows from the problem exactly when the problem with all its literals negated
      // has no model. For (3, -7) the units are -3 and 7.
      for (int l : c) negated.push_back(-l);
      EXPECT_FALSE(Satisfiable(p, negated)) << "a learned clause that the clauses do not imply";
    }
  }
  // Without any learned clause, the loop above would have checked nothing.
  EXPECT_GT(seen, 0);
}

TEST(Library, ProofOfARefutationChecks) {
  for (bool binary : {false, true}) {
    const std::string dir = ::testing::TempDir();
    const std::string cnf = dir + "draxen_lib_pigeons.cnf", proof = dir + "draxen_lib_pigeons.drat";
    {
      draxen::Solver s;
      // Tracing starts before the first clause, as the solver refuses it later.
      s.trace_proof(proof, binary);
      Pigeons(s, 5);
      EXPECT_EQ(s.solve(), draxen::Status::UNSAT);
      // Asking again after the refutation must give the same answer while the proof is still open.
      EXPECT_EQ(s.solve(), draxen::Status::UNSAT);
      std::ofstream out(cnf);
      // A second solver, only to learn the number of variables for the header.
      draxen::Solver counter;
      Pigeons(counter, 5);
      // Six clauses place the pigeons, and each of the 5 holes has 15 pairs of pigeons: 6 + 75 =
      // 81 clauses.
      out << "p cnf " << counter.vars() << " " << 6 + 5 * 15 << "\n";
      // Writes out the same clauses as Pigeons(s, 5), with the same numbering p·5 + h + 1. The two
      // must change together, as the proof is checked against this text.
      for (int p = 0; p <= 5; ++p) {
        for (int h = 0; h < 5; ++h) out << p * 5 + h + 1 << " ";
        out << "0\n";
      }
      for (int h = 0; h < 5; ++h)
        for (int p = 0; p <= 5; ++p)
          for (int q = p + 1; q <= 5; ++q) out << -(p * 5 + h + 1) << " " << -(q * 5 + h + 1) << " 0\n";
    }  // the destructor closes the proof
    EXPECT_GT(std::filesystem::file_size(proof), 0u);
    // Without the checker the test ends here, in the first pass, having shown only that a proof
    // was written.
    if (draxen_test::DratTrim().empty()) GTEST_SKIP() << draxen_test::DratTrimMissing();
    // The command goes through the shell for the redirection and its paths are not quoted, so none
    // of them may contain a blank.
    const std::string command = draxen_test::DratTrim() + " " + cnf + " " + proof + (binary ? " -i" : "") + " > " +
                                dir + "draxen_lib_drat.out 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(dir + "draxen_lib_drat.out");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The verdict is read from the output as well, so that a zero exit status alone does not count
    // as a checked proof.
    EXPECT_NE(text.find("s VERIFIED"), std::string::npos) << text;
    std::remove(cnf.c_str());
    std::remove(proof.c_str());
  }
}

TEST(Ipasir, TheCFunctionsAnswerAsTheSolverAndNeverCrashOnBadLiterals) {
  EXPECT_STREQ(ipasir_signature(), "draxen");
  void* s = ipasir_init();
  ASSERT_NE(s, nullptr);
  // Three clauses, each ended by 0: (1 or 2), (not 1 or 3) and (not 2 or 3). Whichever of 1 and 2
  // is true, 3 follows, so assuming -3 gives 20 and names -3 as failed.
  for (int lit : {1, 2, 0, -1, 3, 0, -2, 3, 0}) ipasir_add(s, lit);
  ipasir_assume(s, 0);        // ignored
  ipasir_assume(s, INT_MIN);  // ignored
  ipasir_assume(s, -3);
  EXPECT_EQ(ipasir_solve(s), 20);
  EXPECT_EQ(ipasir_failed(s, -3), 1);
  EXPECT_EQ(ipasir_val(s, 1), 0);  // no model
  EXPECT_EQ(ipasir_solve(s), 10);  // the assumption went
  EXPECT_EQ(ipasir_val(s, 3), 3);
  EXPECT_EQ(ipasir_val(s, INT_MIN), 0);
  EXPECT_EQ(ipasir_failed(s, 3), 0);
  int stops = 0;
  // A lambda without captures converts to a C function pointer, so its state travels through the
  // data pointer. This one asks to stop at its first call.
  ipasir_set_terminate(s, &stops, [](void* data) { return ++*static_cast<int*>(data) > 0 ? 1 : 0; });
  ipasir_set_learn(s, nullptr, 2, [](void*, int32_t*) {});
  ipasir_set_learn(s, nullptr, 2, nullptr);
  // The callback has to go before the next solve, as it would stop that solve and hide what the
  // refused literal does.
  ipasir_set_terminate(s, nullptr, nullptr);
  ipasir_add(s, INT_MIN);  // refused: the clause would say something else
  ipasir_add(s, 0);
  // 0 is the IPASIR code for no answer. With a clause lost, neither 10 nor 20 could be vouched
  // for.
  EXPECT_EQ(ipasir_solve(s), 0);
  ipasir_release(s);
  // A null handle must be tolerated: adding and releasing do nothing visible, and solving gives 0.
  ipasir_add(nullptr, 1);
  EXPECT_EQ(ipasir_solve(nullptr), 0);
  ipasir_release(nullptr);
}

}  // namespace
