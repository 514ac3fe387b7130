// Shared by the front end's fuzz targets (fuzz_opb, fuzz_wcnf): random
// assignments drawn from the input's bytes, and the objective of a
// conversion as the engine itself reads it, so that the value mapping of the
// conversion is checked against the engine's normal form.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "ground/InputSource.h"
#include "opb/Opb.h"
#include "pb/PBConst.h"
#include "state/CnfReader.h"
#include "state/SolverState.h"

namespace fuzz {

// A wrong answer of the code under test: it aborts like a crash, so that the
// fuzzer keeps the input.
[[noreturn]] inline void Finding(const std::string& what) {
  std::fprintf(stderr, "finding: %s\n", what.c_str());
  std::abort();
}

// Draws that depend on the input alone (a fuzz target must be deterministic).
class Draws {
 public:
  Draws(const uint8_t* data, size_t size) {
    for (size_t k = 0; k < size; ++k) state_ = (state_ ^ data[k]) * 0x100000001b3ull;
    if (state_ == 0) state_ = 1;
  }
  uint64_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  // A complete assignment of variables 1..n (values[0] unused).
  draxen_opb::Assignment Values(int n) {
    draxen_opb::Assignment values(static_cast<std::size_t>(n) + 1, 0);
    for (int v = 1; v <= n; ++v) values[static_cast<std::size_t>(v)] = (Next() >> 32) & 1 ? 1 : -1;
    return values;
  }

 private:
  uint64_t state_ = 0xcbf29ce484222325ull;
};

// The objective block of a conversion of an objective alone (no
// constraints, so that no refutation can end the load) as the engine's own
// readers read it: its literals in the engine's normal form.  The engine
// must take what the converter writes; a refusal is a finding.
inline std::vector<PB_LITERAL> EngineObjective(const draxen_opb::Conversion& conv) {
  std::vector<PB_LITERAL> lits;
  try {
    CreateGlobalObjects();
    TheCnfReader->ReadCnf(*TextInput(conv.cnfText), "fuzz.cnf");
    LoadPBConstraints(*MemoryInput(conv.pbText), "fuzz.cnf.pb");
    if (ThePBConst->objIndex < 0) Finding("the engine finds no objective in the converted file");
    lits = ThePBConst->PBConstraints[static_cast<std::size_t>(ThePBConst->objIndex)].lits;
  } catch (const FatalExitException&) {
    Finding("the engine refuses the converted objective:\n" + conv.cnfText + conv.pbText);
  }
  ResetAllGlobals();
  return lits;
}

// The engine's value of an objective in normal form (its trueSum): the
// coefficients of the true literals.
inline std::int64_t EngineTrueSum(const std::vector<PB_LITERAL>& lits, const draxen_opb::Assignment& values) {
  std::int64_t sum = 0;
  for (const PB_LITERAL& l : lits)
    if ((values[static_cast<std::size_t>(l.var)] == 1) == l.positive) sum += l.coef;
  return sum;
}

}  // namespace fuzz
