// Conflict analysis by cutting planes on the fast core, on formulas decoded
// from arbitrary bytes: up to 10 variables, clauses and PB constraints whose
// coefficients are small or near 2^31, 2^61 or 2^62 (each constraint's sum
// within 63 bits), reductions every few conflicts.  Every learned PB
// constraint must hold in every model of the formula, a model must satisfy
// every constraint, an Unsat answer must have no model by brute force.  A
// breach aborts, which the fuzzer keeps as a finding.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "../fast/FastBrute.h"

namespace {

using namespace fast_brute;

struct Bytes {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool more() const { return at < size; }
  unsigned next() { return at < size ? data[at++] : 0u; }
};

struct Pb {
  std::vector<Term> terms;
  int64_t bound;
};

bool HoldsPb(const std::vector<Term>& terms, __int128 bound, uint64_t bits) {
  __int128 sum = 0;
  for (const Term& t : terms)
    if (Holds(LitOf(t.lit), bits)) sum += t.coef;
  return sum >= bound;
}

int64_t Coefficient(unsigned code, unsigned low) {
  const int64_t small = 1 + static_cast<int64_t>(low % 7);
  switch (code % 5) {
    case 1:
      return (int64_t{1} << 31) - small;
    case 2:
      return (int64_t{1} << 61) - small;
    case 3:
      return (int64_t{1} << 62) - small;
    default:
      return small;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes in{data, size};
  const int vars = 2 + static_cast<int>(in.next() % 9);
  const unsigned shape = in.next();
  std::vector<Clause> clauses;
  std::vector<Pb> pbs;
  while (in.more() && clauses.size() + pbs.size() < 24) {
    const unsigned head = in.next();
    const int length = 1 + static_cast<int>(head % static_cast<unsigned>(vars));
    std::vector<bool> used(static_cast<std::size_t>(vars) + 1, false);
    if (head & 0x80) {
      Pb p;
      int64_t sum = 0;
      for (int k = 0; k < length; ++k) {
        const unsigned lit = in.next(), coef = in.next();
        const int v = 1 + static_cast<int>(lit % static_cast<unsigned>(vars));
        if (used[static_cast<std::size_t>(v)]) continue;
        used[static_cast<std::size_t>(v)] = true;
        int64_t c = Coefficient(coef >> 3, coef);
        if (c > INT64_MAX - sum - 8 * vars) c = 1 + static_cast<int64_t>(coef % 7);
        sum += c;
        p.terms.push_back(Term{c, (lit & 0x80) ? -v : v});
      }
      const unsigned share = 1 + in.next() % 9;
      p.bound = static_cast<int64_t>(static_cast<__int128>(sum) * share / 10);
      if (p.bound < 1) p.bound = 1;
      pbs.push_back(p);
    } else {
      Clause c;
      for (int k = 0; k < length; ++k) {
        const unsigned lit = in.next();
        c.push_back(LitOf(1 + static_cast<int>(lit % static_cast<unsigned>(vars))) ^ ((lit >> 7) & 1u));
      }
      clauses.push_back(c);
    }
  }
  std::vector<uint64_t> models;
  for (uint64_t bits = 0; bits < (uint64_t{1} << vars); ++bits) {
    bool ok = Satisfies(clauses, bits);
    for (const Pb& p : pbs) ok = ok && HoldsPb(p.terms, p.bound, bits);
    if (ok) models.push_back(bits);
  }

  Config config;
  config.cuttingPlanes = true;
  config.reduceInterval = 1 + shape % 4;
  config.reduceStep = 1;
  config.luby = (shape & 16) != 0;
  config.target = (shape & 32) != 0;
  config.seed = static_cast<int>(shape >> 6);
  config.learnedPbLimit = (shape & 8) ? 2 : 500;
  Solver s(config);
  s.learnPbHook = [&models](const std::vector<PbTermRef>& terms, int64_t bound) {
    std::vector<Term> t;
    for (const PbTermRef& r : terms) {
      if (r.coef <= 0 || r.coef > bound) std::abort();
      t.push_back(Term{r.coef, DimacsOf(r.lit)});
    }
    for (uint64_t m : models)
      if (!HoldsPb(t, bound, m)) std::abort();
  };
  Load(s, clauses, vars);
  for (const Pb& p : pbs) {
    uint32_t which = 0;
    s.AddPb(p.terms, p.bound, which);
  }
  const Result r = s.Solve();
  if (r == Result::Sat) {
    const uint64_t m = ModelBits(s, vars);
    bool ok = Satisfies(clauses, m);
    for (const Pb& p : pbs) ok = ok && HoldsPb(p.terms, p.bound, m);
    if (!ok) std::abort();
  } else if (r == Result::Unsat) {
    if (!models.empty()) std::abort();
  } else {
    std::abort();  // no limit is set: the search must end
  }
  return 0;
}
