// The PB reader and the preparation of the constraint store on arbitrary
// bytes, over a formula of 12 variables; then the same bytes read with
// 64-bit coefficients (ReadPbProblem).  The bytes are read from memory,
// decoded as a file would be: the seeds in each compressed form lead the
// target into the decoders too.  A file the 32-bit store takes must read the
// same with 64 bits: the same constraints, goals and terms.
#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "FuzzSupport.h"
#include "ground/InputSource.h"
#include "pb/PBConst.h"
#include "pb/PbProblem.h"
#include "state/CnfReader.h"
#include "state/SolverState.h"

namespace {

// A constraint as both stores can state it: type, goal, and the terms
// (variable, sign, coefficient > 0) in variable order.
using Term = std::tuple<int, bool, long long>;
struct Shape {
  bool isGE;
  bool isSE;
  long long goal;
  std::vector<Term> terms;
  bool operator==(const Shape& o) const {
    return isGE == o.isGE && isSE == o.isSE && goal == o.goal && terms == o.terms;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietStdout();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  bool narrowRead = false;
  std::vector<Shape> narrow;
  fuzz::Guarded([&] {
    CreateGlobalObjects();
    TheCnfReader->ReadCnf(*TextInput("p cnf 12 0\n"), "fuzz.cnf");
    LevelVars.resize(13);
    const auto pb = MemoryInput(bytes);
    LoadPBConstraints(*pb, "fuzz.cnf.pb");
    for (const PB_CONSTRAINT& c : ThePBConst->PBConstraints) {
      Shape s{c.isGE, c.isSE, c.goal, {}};
      for (const PB_LITERAL& l : c.lits)
        if (l.coef != 0) s.terms.emplace_back(l.var, l.positive, l.coef);
      std::sort(s.terms.begin(), s.terms.end());
      narrow.push_back(std::move(s));
    }
    narrowRead = true;
    ThePBConst->findInitUnitLits(-1);
  });
  fuzz::Guarded([&] {
    const auto pb = MemoryInput(bytes);
    const PbProblem wide = ReadPbProblem(*pb, "fuzz.cnf.pb", 12);
    if (!narrowRead) return;
    if (wide.constraints.size() != narrow.size()) __builtin_trap();
    for (std::size_t k = 0; k < narrow.size(); ++k) {
      const PbConstraint& c = wide.constraints[k];
      Shape s{c.isGE, c.isSE, c.goal, {}};
      for (const PbTerm& t : c.lits) s.terms.emplace_back(t.var, t.positive, t.coef);
      std::sort(s.terms.begin(), s.terms.end());
      if (!(s == narrow[k])) __builtin_trap();
    }
  });
  return 0;
}
